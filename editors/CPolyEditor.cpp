/*
 * Runs a dialog that smooths the selected meshes and sets their solid flag. Opening it reads the
 * selection into a mesh count, a polygon total and a common solid state; the check box edits that
 * state, and "ok" writes it back. Smoothing acts at once: progress events arrive during the mesh
 * calls and become "update status" messages, which the dialog's own handler turns into status
 * text. The slider reports in the same way, by a message that stores the angle. Setup must succeed
 * before the heartbeat can bring back the normal status text.
 */
#include "editors/CPolyEditor.h"

#include <algorithm>
#include <cmath>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "app/CUIController.h"
#include "app/DialogSetup.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "docwindow/CEditedDocument.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "quorl/CAppl.h"
#include "quorl/CBackend.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/CIxText.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "scene/CObjectTable.h"

namespace {
constexpr const char* kStatusElement = "status text";
constexpr const char* kSliderElement = "slider";
constexpr int32_t kStatusInset = 5;

// The numbers in place of the text's "%ld" marks, in order; other text stays as it is.
std::string FillNumbers(const std::string& format, std::initializer_list<int32_t> numbers) {
  // Each mark takes the next number, and a mark left without one becomes empty: "%ld of %ld" with
  // only 3 gives "3 of ". Surplus numbers are dropped.
  std::string out;
  auto next = numbers.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format.compare(i, 3, "%ld") == 0) {
      out += next != numbers.end() ? std::to_string(*next++) : std::string();
      // Two characters here and one from the loop pass the three of the mark.
      i += 2;
    } else {
      out += format[i];
    }
  }
  return out;
}

// The new value travels in data[0] of a kind 2 message, the form in which HandleElementMessage
// expects the slider's angle.
int32_t SendSliderMessage(CElement* element, int32_t value) {
  CElementMessage message(2, element, 0);
  message.data[0] = value;
  return element->Notification(message.kind, &message);
}

template <class Visit>
void ForEachSelectedMesh(CObjectTable* objects, Visit visit) {
  // Selected objects of other kinds are skipped, and without a table nothing is visited. The
  // cursor carries the place in the selection from one call to the next, so it has to live outside
  // the loop.
  if (!objects) return;
  uint32_t cursor = 0;
  C3dObject* object = nullptr;
  while (objects->NextSelected(object, cursor) == kResultOK)
    if (auto* mesh = dynamic_cast<C3dTriMeshType2*>(object);
        mesh && mesh->GetKind() == C3dTriMeshType2::kKind)
      visit(*mesh);
}
}  // namespace

CPolyEditor::CPolyEditor(CUICommandFunction& function, CResourceEnv* env, CUIController& controller)
    : CPaletteCanvas(function, env, kCanvasName), controller_(controller) {}

// Both registrations hold a plain pointer to this dialog, so they must go before it does;
// otherwise a later heartbeat or progress event would reach a destroyed object.
CPolyEditor::~CPolyEditor() {
  if (subscribed_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CPolyEditor::Heartbeat);
  CProgress::RemoveFromTLCF(this);
}

CEditedDocument* CPolyEditor::Window() const { return CEditedDocument::Of(controller_); }
CTxElement* CPolyEditor::Status() const {
  return dynamic_cast<CTxElement*>(FindSubElement(Root(), kStatusElement));
}

// Binds the controls, gives the slider its angle and its drawing routine, and subscribes to the
// heartbeat last. Any step that fails ends the setup with its error, so a missing slider or status
// text leaves the dialog unsubscribed on a first setup.
int32_t CPolyEditor::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  if (int32_t err = StartDialogSetup(*this, *env, kCanvasName, kDialogHeartbeat | kDialogOkOnly)) return err;
  for (const char* name : {"smooth", "unsmooth", "check solid"})
    if (int32_t err = BindElement(this, name, ForwardEventAsMessage, nullptr, nullptr)) return err;
  if (int32_t err = BindElement(this, kSliderElement, DragAngleSlider, nullptr, nullptr)) return err;
  CElement* slider = FindSubElement(Root(), kSliderElement);
  if (!slider) return kResultNotFound;
  slider->SetValue(0, angle_);
  slider->SetImageProc(&CPolyEditor::DrawAngleSlider);
  CTxElement* status = Status();
  if (!status) return kResultNotFound;
  status->SetTxLogicalOrigin(kStatusInset, false);
  CAppl* appl = CAppl::Appl();
  if (!appl) return kResultNotValid;
  // Removing first keeps a repeated setup from registering the same heartbeat twice.
  appl->RemoveFromHCF(this, &CPolyEditor::Heartbeat);
  subscribed_ = appl->SubscribeToHCF(this, &CPolyEditor::Heartbeat);
  return subscribed_ ? kResultOK : kResultNotValid;
}

// The table is kept by pointer and not owned. Smoothing and "ok" walk its selection again later,
// so it must stay alive as long as the dialog works on it.
int32_t CPolyEditor::Open(CObjectTable& objects) {
  objects_ = &objects;
  SyncSolidFlag(true);
  return kResultOK;
}

// A missing status element, a missing list or an index past its end gives an empty text, so
// callers can join entries without checking.
std::string CPolyEditor::StatusEntry(int32_t index) const {
  const CTxElement* status = Status();
  const CIxText* list = status ? status->TxList() : nullptr;
  const char* text = list && index < list->Count() ? list->Text(index) : nullptr;
  return text ? text : "";
}

std::string CPolyEditor::StatusShown() const {
  const CTxElement* status = Status();
  return status ? status->TxString() : "";
}

// Three states share one element: 0 hides it, 1 shows picture 0 for solid, and 2 shows picture 1
// for a mixed selection.
void CPolyEditor::ShowSolidCheck() {
  auto* check = dynamic_cast<CImElement*>(FindSubElement(Root(), "check solid"));
  if (!check) return;
  if (solid_ == 0) {
    check->Hide(true);
    return;
  }
  check->SetIndex(solid_ == 2 ? 1 : 0, false);
  check->Show(true);
}

// With read true the selection is summed up into the dialog; with read false the dialog's solid
// state goes out to the selected meshes.
void CPolyEditor::SyncSolidFlag(bool read) {
  if (read) {
    solid_ = 0;
    meshCount_ = 0;
    polygonTotal_ = 0;
    ForEachSelectedMesh(objects_, [this](C3dTriMeshType2& mesh) {
      const uint8_t flag = (mesh.RenderFlags() & kSolidFlag) ? 1 : 0;
      // The first mesh sets the state and a later one that differs makes it 2, which then stays:
      // flags 1, 1, 0 give 1, 1, 2.
      if (meshCount_ == 0)
        solid_ = flag;
      else if (flag != solid_ && solid_ != 2)
        solid_ = 2;
      ++meshCount_;
      polygonTotal_ += mesh.GetPolygonCount();
    });
    if (CElement* slider = FindSubElement(Root(), kSliderElement)) {
      slider->SetValue(0, angle_);
      slider->Invalidated();
    }
    ShowSolidCheck();
    // The format depends on the mesh count just taken, so it is rebuilt after the walk over the
    // selection.
    BuildProgressFormat();
    ShowStatus(kNormal, 0, 0, 0);
    return;
  }
  // A mixed state is not written, so that each mesh keeps the flag it had.
  if (solid_ != 2) {
    bool differs = false;
    // The first walk only looks: when the meshes already have the wanted flag, the older edit
    // stays undoable.
    ForEachSelectedMesh(objects_, [&](C3dTriMeshType2& mesh) {
      differs = differs || ((mesh.RenderFlags() & kSolidFlag) != 0) != (solid_ == 1);
    });
    // The solid flag has no undo of its own: a change drops the older edit, so that Undo cannot
    // take that back in this one's place.
    if (differs) ForgetUndo();
    ForEachSelectedMesh(objects_,
                        [this](C3dTriMeshType2& mesh) { mesh.SetRenderFlags(kSolidFlag, solid_ == 1); });
  }
  if (CRealtimeView::IsActive()) CRealtimeView::RenderFrame(false);
  if (CEditedDocument* window = Window()) window->ObjInfoChanged(CEditedDocument::kChangeProperties);
}

// With two or more meshes the prefix adds a mark for the mesh number. ShowStatus tests the same
// count to decide whether it passes three numbers or two, so both tests must change together.
void CPolyEditor::BuildProgressFormat() {
  format_ = (meshCount_ >= 2 ? StatusEntry(kMeshPrefixText) : std::string()) + StatusEntry(kProgressText);
}

// The code decides what the numbers mean: for kSlider a is the angle; for kProgress a is the
// mesh's number, b the phase and c the percentage. The other codes ignore them, and an unknown
// code leaves the text as it is.
void CPolyEditor::ShowStatus(FourCC code, int32_t a, int32_t b, int32_t c) {
  CTxElement* status = Status();
  if (!status || !status->TxList()) return;
  std::string text;
  if (code == kNormal)
    text = (meshCount_ >= 2 ? FillNumbers(StatusEntry(kMeshCountText), {meshCount_}) : std::string()) +
           FillNumbers(StatusEntry(kPolygonText), {polygonTotal_});
  else if (code == kPrepare)
    text = StatusEntry(kPrepareText);
  else if (code == kDone)
    text = StatusEntry(kDoneText);
  else if (code == kSlider)
    text = FillNumbers(StatusEntry(kAngleText), {a});
  else if (code == kProgress)
    text = (meshCount_ >= 2 ? FillNumbers(format_, {a, b, c}) : FillNumbers(format_, {b, c})) + "%";
  else
    return;
  status->SetTxString(text, false);
  status->TxChanged();
}

// A total of 2500 gives a report every 25 steps. A total below 50 rounds to 0, and then every
// further step reports.
void CPolyEditor::BeginProgress(int32_t phase, int32_t total) {
  phase_ = phase;
  total_ = total;
  steps_ = 0;
  // About one report per hundredth of the work.
  reportStep_ = int32_t(std::lround(total / 100.0));
  nextReport_ = reportStep_;
}

void CPolyEditor::StepProgress(int32_t step) {
  steps_ = step;
  if (steps_ < nextReport_) return;
  // The next mark counts from the step reached, not from the missed mark: with a distance of 25, a
  // jump to 60 sets it to 85, so a large jump gives one report.
  nextReport_ = steps_ + reportStep_;
  ++reports_;
  CElementMessage update(CElementMessage::kUsed, "update status", nullptr, kCanvasName, 0);
  HandleElementMessage(update);
}

// The events carry a fraction of the current mesh call, turned into steps by the total: 0.5 of
// 2400 polygons is step 1200. Phase and total come from SmoothSelected, which sets them before it
// calls the mesh.
void CPolyEditor::ProgressEvent(void* subscriber, int32_t event, const CProgressRecord& record) {
  auto* editor = static_cast<CPolyEditor*>(subscriber);
  if (!editor->Visible()) return;
  if (event == CProgress::kEventStart) editor->BeginProgress(editor->runningPhase_, editor->total_);
  if (event == CProgress::kEventProgress) editor->StepProgress(int32_t(record.fraction * editor->total_));
}

void CPolyEditor::ForgetUndo() {
  if (CEditedDocument* window = Window())
    if (int32_t err = window->ForgetUndo())
      if (CAppl* appl = CAppl::Appl()) appl->Tell(err);
}

// Works through every selected mesh even after a failure and returns the first error. The progress
// subscription lasts only for this walk.
int32_t CPolyEditor::SmoothSelected(int32_t angle, bool smooth) {
  processed_ = 0;
  // Smoothing changes the meshes at once and has no undo of its own: the older edit goes.
  bool any = false;
  // An empty selection changes nothing, so the older edit is dropped only when there is a mesh to
  // work on.
  ForEachSelectedMesh(objects_, [&](C3dTriMeshType2&) { any = true; });
  if (any) ForgetUndo();
  ShowStatus(kPrepare, 0, 0, 0);
  CProgress::SubscribeToTLCF(this, &CPolyEditor::ProgressEvent);
  int32_t result = kResultOK;
  ForEachSelectedMesh(objects_, [&](C3dTriMeshType2& mesh) {
    // Counted before the work, so that the status names the mesh under way, starting at 1.
    ++processed_;
    // Progress events come from inside the calls below and read these two fields, so they must be
    // set first.
    total_ = mesh.GetPolygonCount();
    runningPhase_ = 1;
    // Face normals are computed anew in both directions; only smoothing goes on to the second
    // phase.
    if (int32_t err = mesh.ComputeFaceNormals(); err && result == kResultOK) result = err;
    if (smooth) {
      runningPhase_ = 2;
      if (int32_t err = mesh.SmoothNormals(double(angle)); err && result == kResultOK) result = err;
      mesh.SetSmoothing(1);
    } else {
      mesh.SetSmoothing(0);
    }
  });
  CProgress::RemoveFromTLCF(this);
  ShowStatus(kDone, 0, 0, 0);
  return result;
}

// The base class gets the key first, and Escape counts only when nothing else has claimed it.
int32_t CPolyEditor::HandleKeyDown(const CEvent& event) {
  if (const int32_t answer = CPaletteCanvas::HandleKeyDown(event)) return answer;
  if (!UnclaimedEscape(event)) return 0;
  EndModal();
  return kResultHandled;
}

// A hidden dialog takes no messages. Messages of another group, and those of its own that match
// nothing here, go to the base class.
int32_t CPolyEditor::HandleElementMessage(CElementMessage& message) {
  if (!Visible()) return 0;
  if (!message.GroupIs(kCanvasName)) return CPaletteCanvas::HandleElementMessage(message);
  if (message.kind == CElementMessage::kUsed) {
    if (message.NameIs("update status")) {
      // The product is formed in 64 bits because steps times 100 can pass the 32-bit range:
      // 30,000,000 steps already give 3,000,000,000. A total of 0 shows 0 percent.
      percent_ = total_ > 0 ? int32_t(int64_t(steps_) * 100 / total_) : 0;
      ShowStatus(kProgress, processed_, phase_, percent_);
      return kResultHandled;
    }
    if (message.NameIs("smooth") || message.NameIs("unsmooth")) {
      if (int32_t err = SmoothSelected(angle_, message.NameIs("smooth")))
        if (CAppl* appl = CAppl::Appl()) appl->Tell(err);
      return kResultHandled;
    }
    if (message.NameIs("check solid")) {
      // A mixed state becomes solid on the first click, and after that the state alternates. The
      // meshes stay untouched until "ok".
      solid_ = solid_ == 1 ? 0 : 1;
      ShowSolidCheck();
      return kResultHandled;
    }
    if (message.NameIs("ok")) {
      EndModal();
      SyncSolidFlag(false);
      return kResultHandled;
    }
  }
  if (message.kind == 2 && message.NameIs(kSliderElement)) {
    angle_ = std::clamp(int32_t(message.data[0]), 0, kMaxAngle);
    ShowStatus(kSlider, angle_, 0, 0);
    return kResultHandled;
  }
  return CPaletteCanvas::HandleElementMessage(message);
}

// Brings the mesh and polygon counts back after a passing text such as the angle, unless the base
// class says that this beat is to be ignored.
int32_t CPolyEditor::Heartbeat(void* data, CCFEntryParms* parms) {
  auto* editor = static_cast<CPolyEditor*>(data);
  if (!editor->IgnoresHeartbeat(parms)) editor->ShowStatus(kNormal, 0, 0, 0);
  return 0;
}

// Vertical motion changes the angle, and moving up raises it. The slider's width sets the scale:
// at 90 pixels wide one pixel is 180 / 90 = 2 degrees. Each change is sent as a message, so the
// stored angle and the status follow during the drag.
int32_t CPolyEditor::DragAngleSlider(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CAppl* appl = CAppl::Appl();
  if (!appl || !element) return 0;
  // At least 1, since the width divides below.
  const int32_t width = std::max(1, element->PhLocation().Width());
  int32_t value = int32_t(element->Value(0));
  int32_t anchor = appl->PointerLoc().y;
  while (ButtonStillHeld(CConsole::Console())) {
    const int32_t y = appl->PointerLoc().y;
    const int32_t step = (y - anchor) * kMaxAngle / width;
    // A motion too small for one degree leaves the anchor in place, so it adds up: at a width of
    // 360 the first pixel gives 0 and the second gives 1.
    if (step == 0) continue;
    value = std::clamp(value - step, 0, kMaxAngle);
    element->SetValue(0, value);
    element->Invalidated();
    SendSliderMessage(element, value);
    anchor = y;
    // The loop keeps the event loop from painting: the bar and the angle show as they change.
    if (CConsole* console = CConsole::Console()) console->Update();
  }
  // Sent once more after release, so a click without any motion also reports the value.
  element->SetValue(0, value);
  element->Invalidated();
  return SendSliderMessage(element, value);
}

int32_t CPolyEditor::DrawAngleSlider(CElement* element, void*, CImage& image) {
  if (!element) return kResultOK;
  const QRect area = image.ActiveArea();
  const int32_t width = area.Width();
  // The bar grows from the right edge: 90 degrees on a width of 200 fill the right 100 pixels.
  const int32_t filled = width * std::clamp(int32_t(element->Value(0)), 0, kMaxAngle) / kMaxAngle;
  image.SetActiveArea(QRect{area.right - filled, area.top, area.right, area.bottom});
  image.SetIVs(0xFF000000u | kSliderColour);
  // The image goes back with the active area it came with, not the narrowed one.
  image.SetActiveArea(area);
  return kResultOK;
}
