/*
 * Edits the tube thickness of the selected tori. The "torus" element holds the value in whole
 * 1/256 units, radii_ the radii in model units. Open reads them from the first selected torus and
 * keeps a copy in baseline_; dragging and typing then change radii_.minor and redraw a private
 * preview torus, as the heartbeat does too. The document's tori stay untouched until "ok", when
 * Close has SyncRadii write the radii that differ from the baseline. SetupFromResource has to run
 * before all this, since it binds the elements and builds the preview scene.
 */
#include "editors/CTorusEditor.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "app/ButtonBehaviours.h"
#include "app/CUIController.h"
#include "app/DialogSetup.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "docwindow/CEditedDocument.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "editing/CTorusUndo.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dTorusType.h"
#include "quorl/CAppl.h"
#include "quorl/CBackend.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"

namespace {
constexpr const char* kTorusElement = "torus";
constexpr const char* kRadiusField = "text radius";
// The outer radius the preview torus is drawn at: its whole ring stays inside the frame.
constexpr double kPreviewOuterRadius = 2.6;

int32_t SendTorusMessage(CElement* element, int32_t kind) {
  CElementMessage message(kind, element, 0);
  message.data[0] = intptr_t(element->Value(0));
  return element->Notification(message.kind, &message);
}
}  // namespace

// kNotify reports typed keys and kNotifyLeave the moment the field is left, the two cases
// StoreTypedValue tells apart. Without kArrowSteps, Up and Down do not step the number.
CTorusEditor::CTorusEditor(CUICommandFunction& function, CResourceEnv* env, CUIController& controller)
    : CPaletteCanvas(function, env, kCanvasName),
      controller_(controller),
      fields_(CTextFieldSet::kNotify | CTextFieldSet::kNotifyLeave) {}

CTorusEditor::~CTorusEditor() {
  // The heartbeat is registered with this object as its data, so it is withdrawn before the object
  // goes.
  if (subscribed_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CTorusEditor::Heartbeat);
  fields_.DeleteAll();
}

CEditedDocument* CTorusEditor::Window() const { return CEditedDocument::Of(controller_); }
CElement* CTorusEditor::Named(const char* name) const { return FindSubElement(Root(), name); }

int32_t CTorusEditor::EditedValue() const {
  const CElement* torus = Named(kTorusElement);
  return torus ? int32_t(torus->Value(0)) : 0;
}

int32_t CTorusEditor::SetupFromResource(CResourceEnv* env) {
  // Comes first: it deletes the fields of an earlier set-up and starts the canvas whose elements
  // are bound below.
  if (int32_t err = fields_.StartDialog(*this, env, kCanvasName, kDialogHeartbeat)) return err;
  if (int32_t err = BindElement(this, "slider radius", ForwardEventAsMessage, nullptr, nullptr)) return err;
  if (int32_t err = BindElement(this, kTorusElement, DragTorusRadius, nullptr, nullptr)) return err;
  if (int32_t err = fields_.CreateNumeric(this, kRadiusField)) return err;
  if (int32_t err = SetupPreviewScene()) return err;
  auto* torus = dynamic_cast<CImElement*>(Named(kTorusElement));
  if (!torus || !torus->Image()) return kResultOutOfMemory;
  // Copied before DrawPreview puts a picture into the element, because every frame is drawn over a
  // new copy of this image.
  background_ = std::make_unique<CImage>(*torus->Image());
  if (!background_->IsValid()) return kResultOutOfMemory;
  CAppl* appl = CAppl::Appl();
  if (!appl) return kResultNotValid;
  // Removed before it is added, so that a set-up run again leaves one subscription, not two.
  appl->RemoveFromHCF(this, &CTorusEditor::Heartbeat);
  subscribed_ = appl->SubscribeToHCF(this, &CTorusEditor::Heartbeat);
  return subscribed_ ? kResultOK : kResultNotValid;
}

int32_t CTorusEditor::SetupPreviewScene() {
  if (torus_) return kResultOK;
  C3dObject* camera = C3dBaseCamera::Create();
  if (!camera) return kResultOutOfMemory;
  camera_.reset(static_cast<C3dBaseCamera*>(camera));
  SetupPreviewCamera();
  if (int32_t err = CreatePreviewTorus()) return err;
  if (!objects_.Append(torus_.get(), 1)) return kResultOutOfMemory;
  view_.reset(new (std::nothrow) CWireframeView(nullptr));
  if (!view_) return kResultOutOfMemory;
  view_->SetObjectList(&objects_);
  view_->SetViewCamera(camera_.get());
  return kResultOK;
}

void CTorusEditor::SetupPreviewCamera() {
  camera_->SetDefaults();
  camera_->SetFieldOfView(C3dBaseCamera::kDefaultFieldOfView);
  camera_->SetTransform(C3dVector(0.0, 0.0, 0.0), C3dVector(1.0, 1.0, 1.0),
                        C3dVector(0.0, 1.25, -4.596194077713));
}

int32_t CTorusEditor::CreatePreviewTorus() {
  C3dObject* made = C3dTorusType::Create();
  if (!made) return kResultOutOfMemory;
  torus_.reset(static_cast<C3dTorusType*>(made));
  if (!torus_->IsValid()) return kResultNotValid;
  torus_->SetShape(3.0, 1.0);
  // Tipped towards the camera so that the ring and its tube both show.
  torus_->SetTransform(C3dVector(-M_PI / 3, -M_PI / 4, 0.0), C3dVector(4.0, 1.0, 4.0),
                       C3dVector(0.0, 1.25, 0.0));
  torus_->SetFlags(C3dObject::kSelected, true);
  return kResultOK;
}

int32_t CTorusEditor::Open() { return SyncRadii(true); }

void CTorusEditor::FocusRadiusField() {
  CElement* element = nullptr;
  if (FindByName(kRadiusField, &element) != 0) return;
  CEditField* field = ElementEditField(element);
  if (!field || !field->Enabled()) return;
  field->Focus(true);
  field->SetSelection(0, CEditField::kSelectAll);
}

void CTorusEditor::ShowValue() {
  CElement* element = nullptr;
  if (FindByName(kRadiusField, &element) != 0) return;
  CEditField* field = ElementEditField(element);
  if (!field) return;
  CTextFieldSet::ShowNumber(field, EditedValue());
  field->Redraw(true);
}

// Reading takes the radii of the first torus in the selection, while writing goes to all selected
// tori. When no torus is found, the radii stay as they were and become the baseline.
int32_t CTorusEditor::SyncRadii(bool read) {
  CEditedDocument* window = Window();
  CElement* element = Named(kTorusElement);
  if (read) {
    if (window && element) {
      CDynArray<C3dObject*>& selected = window->Model().Selection();
      for (uint32_t i = 0; i < selected.Count(); ++i) {
        auto* torus = dynamic_cast<C3dTorusType*>(selected[i]);
        if (!torus || torus->GetKind() != C3dTorusType::kKind) continue;
        radii_.major = torus->MajorRadius();
        radii_.minor = torus->MinorRadius();
        radii_.outer = radii_.major + radii_.minor;
        // Value 0 is the tube, value 1 the drag limit while the outer radius is kept, value 2 the
        // limit while the major radius is kept. Radii 3 and 1 give 256, 512 and 768. Half the
        // outer radius is the limit because major = outer - minor: at 512 both radii are 2, and a
        // thicker tube would exceed the ring's own radius.
        element->SetValue(0, std::trunc(radii_.minor * 256.0));
        element->SetValue(2, std::trunc(radii_.major * 256.0));
        element->SetValue(1, std::trunc(radii_.outer * 256.0 * 0.5));
        if (torus_) torus_->SetShape(radii_.major, radii_.minor);
        break;
      }
    }
    baseline_ = radii_;
    ShowValue();
    return kResultOK;
  }
  if (!window) return kResultOK;
  std::unique_ptr<CTorusUndo> undo(new (std::nothrow) CTorusUndo());
  if (!undo) return kResultOutOfMemory;
  CTimeContext& clock = window->Model().Clock();
  const double now = clock.documentTime;
  if (clock.autoKey) clock.ExtendDuration();
  bool found = false, keyMade = false;
  CDynArray<C3dObject*>& selected = window->Model().Selection();
  for (uint32_t i = 0; i < selected.Count(); ++i) {
    auto* torus = dynamic_cast<C3dTorusType*>(selected[i]);
    if (!torus || torus->GetKind() != C3dTorusType::kKind) continue;
    found = true;
    undo->AddTorus(torus);
    bool changed = false;
    // A radius is written only if it differs from the baseline, beside the torus's own other
    // radius. Read from a torus (3, 1), a minor of 0.5 with the outer radius kept makes the major
    // 3.5, and a second torus (5, 2) becomes (3.5, 0.5) too; with the major radius kept it becomes
    // (5, 0.5).
    if (radii_.minor != baseline_.minor) {
      torus->SetShape(torus->MajorRadius(), radii_.minor);
      if (clock.autoKey && torus->SetKey(now, changed, C3dTorusType::kParamMinorRadius) == kResultOK)
        keyMade = true;
    }
    if (radii_.major != baseline_.major) {
      torus->SetShape(radii_.major, torus->MinorRadius());
      if (clock.autoKey && torus->SetKey(now, changed, C3dTorusType::kParamMajorRadius) == kResultOK)
        keyMade = true;
    }
    torus->TransformChanged(C3dObject::TakeChangeSerial(), 6);
  }
  // A failed push leaves the tori changed without undo.
  if (found) window->PushUndo(std::move(undo));
  if (keyMade) window->AddedKey();
  window->Redraw(true);
  window->ObjInfoChanged(CEditedDocument::kChangeProperties);
  return kResultOK;
}

int32_t CTorusEditor::DrawPreview() {
  auto* element = dynamic_cast<CImElement*>(Named(kTorusElement));
  if (!torus_ || !element || !background_) return kResultOK;
  const CAppl* appl = CAppl::Appl();
  // The modifier is read at every draw. Held, the preview torus keeps its major radius; otherwise
  // the ring gives way to the tube: with an outer radius of 4, a minor of 1.5 leaves a major of
  // 2.5.
  if (appl && appl->OptionDown()) {
    torus_->SetShape(torus_->MajorRadius(), radii_.minor);
  } else {
    radii_.major = radii_.outer - radii_.minor;
    torus_->SetShape(radii_.major, radii_.minor);
  }
  // Drawn at one size that fits the frame, whatever the torus's own: the tube's share shows.
  const double major = torus_->MajorRadius(), minor = torus_->MinorRadius();
  // Radii 3 and 1 give a fit of 0.65 and are drawn as 1.95 and 0.65; the test keeps a sum of zero
  // from being divided by.
  const double fit = major + minor > 0 ? kPreviewOuterRadius / (major + minor) : 1.0;
  torus_->SetShape(major * fit, minor * fit);
  CImage picture(*background_);
  view_->SetDestination(&picture);
  const int32_t err = view_->SetupCamera();
  if (!err) view_->DrawScene(0);
  // The true radii come back before an error is answered, because the next draw with the modifier
  // held reads the major radius from this torus.
  torus_->SetShape(major, minor);
  if (err) return err;
  element->SetImage(picture, true);
  return kResultOK;
}

int32_t CTorusEditor::Heartbeat(void* data, CCFEntryParms* parms) {
  auto* editor = static_cast<CTorusEditor*>(data);
  if (!editor->IgnoresHeartbeat(parms)) editor->DrawPreview();
  return 0;
}

int32_t CTorusEditor::DragTorusRadius(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CAppl* appl = CAppl::Appl();
  if (!appl || !element) return 0;
  int32_t a = int32_t(element->Value(0));
  int32_t x0 = appl->PointerLoc().x;
  // Chosen once, at the press: a modifier pressed or released during the drag does not move the
  // limit.
  const int32_t limit = int32_t(element->Value(appl->OptionDown() ? 2 : 1));
  SendTorusMessage(element, 1);
  // Stays inside the one press until the button is released. Each pass sends a kind-2 message,
  // moved or not, on which HandleElementMessage takes the value and redraws the preview.
  while (ButtonStillHeld(CConsole::Console())) {
    const int32_t x = appl->PointerLoc().x;
    if (x != x0) {
      // The movement is added to the value already held, so turning back at the limit works at
      // once: with a limit of 512, 500 moved by 30 stops at 512, and 5 back gives 507. The inner
      // max keeps the upper bound from falling below the lower one, which std::clamp requires.
      a = std::clamp(a + (x - x0), 1, std::max(1, limit));
      element->SetValue(0, a);
    }
    SendTorusMessage(element, 2);
    x0 = x;
  }
  element->SetValue(0, a);
  return SendTorusMessage(element, 3);
}

// The element gets whole units while radii_.minor keeps a typed fraction: 100.5 stores 100 in the
// element and 100.5 / 256 as the radius. A typed 600 counts as 512, a radius of 2, at once, but
// the field goes on showing 600 until it is left.
void CTorusEditor::StoreTypedValue(double value, bool left) {
  const bool outside = value > kMaxValue || value < kMinValue;
  if (outside) value = std::trunc(std::clamp(value, double(kMinValue), double(kMaxValue)));
  if (CElement* element = Named(kTorusElement)) element->SetValue(0, std::trunc(value));
  if (outside && left) {
    ShowValue();
    QuorlBeep_();
  }
  radii_.minor = value * kUnit;
  DrawPreview();
}

void CTorusEditor::TakeDraggedValue() {
  radii_.minor = EditedValue() * kUnit;
  DrawPreview();
  ShowValue();
}

int32_t CTorusEditor::Close(bool apply) {
  EndModal();
  if (apply) SyncRadii(false);
  return kResultHandled;
}

int32_t CTorusEditor::HandleElementMessage(CElementMessage& message) {
  if (!Visible()) return 0;
  if (!message.GroupIs(kCanvasName)) return CPaletteCanvas::HandleElementMessage(message);
  if (message.kind == CElementMessage::kUsed) {
    if (message.NameIs(kRadiusField)) {
      StoreTypedValue(fields_.LastValue(), message.data[1] == CTextFieldSet::kFieldLeft);
      return CPaletteCanvas::HandleElementMessage(message);
    }
    if (message.NameIs("ok")) return Close(true);
    if (message.NameIs("cancel")) return Close(false);
    if (message.NameIs("slider radius")) {
      auto* slider = dynamic_cast<CImElement*>(Named("slider radius"));
      if (slider) slider->SetImOpacity(1.0);
      CEvent press;
      // The slider has no value of its own: its press runs the drag on the torus element. The call
      // returns only when the button is up, so the full opacity lasts as long as the drag.
      DragTorusRadius(Named(kTorusElement), nullptr, message.point2, press);
      if (slider) slider->SetImOpacity(0.5);
      return kResultHandled;
    }
  }
  if (message.kind == 2 && message.NameIs(kTorusElement)) {
    TakeDraggedValue();
    return kResultHandled;
  }
  return CPaletteCanvas::HandleElementMessage(message);
}
