/*
 * Runs the modal dialog that edits the sky, fog, sun, moon and cloud settings on private copies.
 * SetupFromResource must come first: it binds the elements and sizes the moon disc, whose radius
 * Open needs to turn the phase angles into a direction. Open then fills the copies, and BringUp
 * shows the dialog. Element messages arrive in HandleElementMessage, which passes them on as tab
 * changes, drags, typed values or presses on the current tab. On "ok" Apply turns the sun position
 * and the phase direction back into settings, stores them in the palette's record and has the
 * palette write the sky.
 */
#include "editors/skyfog/CSkyFogEditor.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "app/ButtonBehaviours.h"
#include "app/CUIController.h"
#include "app/Cursors.h"
#include "app/ElementBinding.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "docwindow/CEditedDocument.h"
#include "editors/CEditorPeers.h"
#include "app/CenterOnConsole.h"
#include "editors/skyfog/SkyFogFieldMap.h"
#include "materials/C3dTexture.h"
#include "palettes/CSkyFogPalette.h"
#include "palettes/ColorSwatch.h"
#include "quorl/CAppl.h"
#include "quorl/CImElement.h"
#include "quorl/CMessageBox.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"

namespace {
// Both arrays are indexed by the tab number less one. The second names the field that
// FocusFirstField tries before the others of the tab.
const char* const kContainerNames[3] = {"tab 1 container", "tab 2 container", "tab 3 container"};
const char* const kFirstFields[3] = {"illusion a text", "cloud text speed", "atmos text radius"};

// The checks and choices of each tab (state shown by opacity).
const char* const kSunMoonChecks[] = {"illusion check",     "rings check",      "secondary rings check",
                                      "phase check",        "moon image check", "disable check",
                                      "link to view check", "stars check",      "comets check"};
const char* const kCloudChecks[] = {"cloud check stratus", "cloud check cumulus", "cloud check shadows",
                                    "cloud check link",    "cloud check fixed",   "cloud arrow stratus",
                                    "cloud arrow cumulus"};
const char* const kCloudButtons[] = {
    "cloud plus turbulence", "cloud minus turbulence", "cloud plus complexity", "cloud minus complexity",
    "cloud randomize",       "cloud editor",           "cloud reset",           "cloud dir active"};
const char* const kCloudPreviews[CSkyFogEditor::kCloudLayers] = {"cloud preview stratus",
                                                                 "cloud preview cumulus"};
// The drag elements, pressed like the checks.
// A wind bar's well takes the press too, so that an empty bar can be dragged.
const char* const kDragItems[] = {
    "cloud dir scrubber",  "cloud dir speed", "cloud dir turbulence", "speed well",        "turbulence well",
    "illusion item",       "ring item",       "moon phase control",   "earthshine slider", "softness slider",
    "atmos item rainbows", "atmos item vol",  "atmos item blend"};
// Cursor resources of the drag elements that have one (user-data word 1): the slider's for the
// one-axis items, the pad's for the two-axis ones.
constexpr int32_t kCursorSlider = 112, kCursorPad = 124;
constexpr const char* kNoSunDirection =
    "A sun position of 0, 0, 0 points nowhere: give x, y or z a value other than 0 (the position is a "
    "direction from the middle of the scene).";
const struct {
  const char* name;
  int32_t cursor;
} kDragCursors[] = {{"illusion item", kCursorSlider},    {"atmos item vol", kCursorSlider},
                    {"ring item", kCursorPad},           {"moon phase control", kCursorPad},
                    {"atmos item rainbows", kCursorPad}, {"atmos item blend", kCursorPad}};

const char* const kAtmosphereChecks[] = {"atmos check rainbows", "atmos check secondary", "atmos check vol",
                                         "atmos check vol fine", "atmos check vol rough", "atmos check blend",
                                         "atmos check fog",      "atmos check haze"};

// A plain press: the element's message once the button is down, to this canvas only, so that
// the check's state (its opacity) is never flashed.
int32_t SkyPlainPress(CElement* element, CElement** out, QPoint where, const CEvent&) {
  if (out) *out = element;
  CElementMessage message(CElementMessage::kUsed, element, where, where, 0);
  return element->Notification(message.kind, &message);
}
bool IsDragItem(const char* name) {
  for (const char* item : kDragItems)
    if (name && std::strcmp(item, name) == 0) return true;
  return false;
}
}  // namespace

CSkyFogEditor::CSkyFogEditor(CUICommandFunction& function, CResourceEnv* env, CEditorPeers& peers)
    : CPaletteCanvas(function, env, kCanvasName), peers_(&peers) {
  // All three sets send a notice for each accepted change and another when a field is left.
  // StoreTypedValue needs both: the first keeps the working copy current, the second lets it
  // correct the text shown.
  for (auto& set : fields_)
    set = std::make_unique<CTextFieldSet>(CTextFieldSet::kSkipDisabled | CTextFieldSet::kArrowSteps |
                                          CTextFieldSet::kNotify | CTextFieldSet::kRememberOnTab |
                                          CTextFieldSet::kNotifyLeave);
}

// The heartbeat subscription holds a pointer to this editor, so it must end before the object
// goes. The application object may already be gone, hence the test.
CSkyFogEditor::~CSkyFogEditor() {
  if (subscribed_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CSkyFogEditor::HeartbeatCallback);
  for (auto& set : fields_) set->DeleteAll();
}

CSkyFogPalette* CSkyFogEditor::Palette() const { return peers_->SkyPalette(); }

// May be called again after a failure: the canvas is loaded and centred only while there is no
// root, and the fields are made anew. An element that cannot be bound ends the set-up with its
// error, while missing moon pictures do not.
int32_t CSkyFogEditor::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  for (auto& set : fields_) set->DeleteAll();  // a set-up tried again starts afresh
  if (!Root()) {
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
    CenterOnConsole(*this);
  }
  if (int32_t err = BindElement(this, "ok", FlashButtonDown, nullptr, FlashOnReturnKey)) return err;
  if (int32_t err = BindElement(this, "cancel", FlashButtonDown, nullptr, FlashOnEscapeKey)) return err;
  for (const char* tab : {"tab 1", "tab 2", "tab 3"})
    if (int32_t err = BindElement(this, tab, SkyPlainPress, nullptr, nullptr)) return err;
  for (int32_t tab = 1; tab <= 3; ++tab)
    if (int32_t err = BindTab(tab)) return err;
  // Each drag item must exist, so a missing one fails the set-up. This pass has to follow BindTab,
  // since FindInTabs searches the containers that BindTab records.
  for (const char* name : kDragItems) {
    CElement* item = FindInTabs(name);
    if (!item) return kResultNotFound;
    item->SetButtonDownProc(SkyPlainPress);
    item->SetPointerProc(SkyItemPointer);
  }
  for (const auto& drag : kDragCursors)
    if (CElement* item = FindInTabs(drag.name)) item->SetValue(1, drag.cursor);
  moonControl_ = Check("moon phase control");
  if (CElement* bar = FindInTabs("cloud dir speed")) speedBar_ = bar->Location();
  if (CElement* bar = FindInTabs("cloud dir turbulence")) turbulenceBar_ = bar->Location();
  for (int32_t layer = 0; layer < kCloudLayers; ++layer) {
    const CImElement* preview = CloudPreviewElement(layer);
    if (preview && preview->Image()) previewPictures_[size_t(layer)] = *preview->Image();
  }
  LoadMoonPictures(*env);  // without them the control keeps its resource picture
  // A missing control gives an empty rectangle of width 0, which Init raises to a radius of 1; a
  // control 100 wide gives 50. Open and Apply both convert the phase with this radius.
  const QRect moonRect = moonControl_ ? moonControl_->PhLocation() : QRect{};
  moon_.Init(moonRect.right - moonRect.left, working_.moonPhaseHardness);
  SetRootOptions(RootOptions() | kTakesHeartbeat);
  CAppl* appl = CAppl::Appl();
  if (!appl) return 13;
  // Removing first keeps a repeated set-up from subscribing the same callback twice.
  appl->RemoveFromHCF(this, &CSkyFogEditor::HeartbeatCallback);
  subscribed_ = appl->SubscribeToHCF(this, &CSkyFogEditor::HeartbeatCallback);
  return subscribed_ ? kResultOK : 13;
}

// Takes a tab number from 1 to 3. The container is recorded before its elements are bound, and the
// first element that fails to bind ends the work. Number fields are the exception: one that fails
// is passed over.
int32_t CSkyFogEditor::BindTab(int32_t tab) {
  CElement* container = Root() ? FindSubElement(Root(), kContainerNames[tab - 1]) : nullptr;
  if (!container) return kResultNotFound;
  containers_[size_t(tab - 1)] = container;
  auto bindAll = [container](const auto& names) -> int32_t {
    for (const char* name : names) {
      CElement* element = nullptr;
      if (int32_t err = FindAndBindSubElement(container, name, &element, SkyPlainPress, nullptr, nullptr))
        return err;
    }
    return 0;
  };
  int32_t err = 0;
  if (tab == 1) err = bindAll(kSunMoonChecks);
  if (tab == 2) err = bindAll(kCloudChecks);
  if (tab == 2 && !err) err = bindAll(kCloudPreviews);
  // Binds six chips, from "cloud color 0 stratus" to "cloud color 2 cumulus". The break leaves
  // only the inner loop; the outer loop stops because its condition tests err as well.
  if (tab == 2 && !err)
    for (int32_t i = 0; i < 3 && !err; ++i)
      for (const char* layer : {" stratus", " cumulus"}) {
        const std::string chip = "cloud color " + std::to_string(i) + layer;
        CElement* element = nullptr;
        if ((err = FindAndBindSubElement(container, chip, &element, ColorSwatchPress, nullptr, nullptr)))
          break;
      }
  if (tab == 2 && !err)
    for (const char* name : kCloudButtons) {
      CElement* element = nullptr;
      if ((err = FindAndBindSubElement(container, name, &element, FlashButtonDown, nullptr, nullptr))) break;
    }
  if (tab == 3) err = bindAll(kAtmosphereChecks);
  if (err) return err;
  CTextFieldSet& set = Fields(tab);
  for (const SkyFogField& entry : kSkyFogFields) {
    if (entry.tab != tab) continue;
    CElement* element = nullptr;
    // A field that cannot be made leaves its value untyped; the others still work.
    if (set.CreateNumeric(this, entry.name, &element, container) == 0 && !set.Remembered())
      set.SetRemembered(element);
  }
  return 0;
}

// The tabs are searched in order and the first match wins, so an element's name has to be unique
// across all three tabs. Containers not yet bound are skipped.
CElement* CSkyFogEditor::FindInTabs(const char* name) const {
  for (CElement* container : containers_) {
    if (CElement* found = container ? FindSubElement(container, name) : nullptr) return found;
  }
  return nullptr;
}

CImElement* CSkyFogEditor::Check(const char* name) const {
  return dynamic_cast<CImElement*>(FindInTabs(name));
}

// The picture's opacity is the check's state: any value other than 0 is on. A missing element, or
// one that is not a CImElement, reads as off.
bool CSkyFogEditor::CheckOn(const char* name) const {
  const CImElement* check = Check(name);
  return check && check->ImOpacity() != 0.0;
}

void CSkyFogEditor::SetCheck(const char* name, bool on) {
  if (CImElement* check = Check(name)) check->SetImOpacity(on ? 1.0 : 0.0, Visible());
}

// The settings are copied first because the later steps read working_. The phase is kept as a
// direction while the dialog is open, and Apply turns it back into whole degrees.
int32_t CSkyFogEditor::Open(const SkyFogSettings& settings) {
  working_.CopyFrom(settings);
  CopyCloudsFromSky();
  for (int32_t layer = 0; layer < kCloudLayers; ++layer) RestartCloudPreview(layer);
  phase_ = PhaseVectorFromAngles(working_.moonPhaseAngle, working_.moonPhaseTA, moon_.Radius());
  LoadSunPosition();
  Refresh();
  // Shows the current tab again.
  SelectTab(0);
  return kResultOK;
}

void CSkyFogEditor::CopyCloudsFromSky() {
  for (int32_t layer = 0; layer < kCloudLayers; ++layer) CopyCloudFromSky(layer);
}

// Starts the layer over as not edited, so Apply leaves the sky's texture alone until the flag is
// set again. Without a palette, window, sky or source texture there is no copy, and a copy that
// fails is dropped instead of being kept half filled.
void CSkyFogEditor::CopyCloudFromSky(int32_t layer) {
  CSkyFogPalette* palette = Palette();
  CEditedDocument* window = palette ? palette->DocWindow() : nullptr;
  C3dBaseSky* sky = window ? window->Sky() : nullptr;
  auto& copy = clouds_[size_t(layer)];
  edited_[size_t(layer)] = false;
  C3dTexture* source = sky ? sky->CloudTexture(layer) : nullptr;
  if (!source) {
    copy.reset();
    return;
  }
  if (!copy) copy.reset(C3dTexture::Create());
  if (copy && source->CopyTo(copy.get()) != 0) copy.reset();
}

// Shows the direction as whole hundredths of a unit vector, with the fraction cut off. A direction
// of (0, 1, 1) has length 1.414, so its parts of 0.707 give 0, 70, 70. A zero direction gives 0,
// 0, 0, which "ok" refuses.
void CSkyFogEditor::LoadSunPosition() {
  const C3dVector& d = working_.sunDirection;
  const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  const double parts[3] = {d.x, d.y, d.z};
  for (size_t i = 0; i < 3; ++i)
    sunPosition_[i] = length > 0 ? int32_t(std::trunc(parts[i] / length * 100.0)) : 0;
}

// The dialog is brought up before the focus is set, because FocusFirstField passes over a first
// field that is not visible.
void CSkyFogEditor::BringUp() {
  BringUpModal(false);
  FocusFirstField();
}

void CSkyFogEditor::FocusFirstField() {
  CTextFieldSet& set = Fields(tab_);
  CElement* first = FindInTabs(kFirstFields[tab_ - 1]);
  CEditField* field = first ? ElementEditField(first) : nullptr;
  if (field && field->Visible() && field->Enabled()) {
    set.SetRemembered(first);
    set.FocusRemembered();
    return;
  }
  // The first field is blank and disabled: the next one that takes keys.
  if (Container(tab_)) {
    DefocusTextEdits(Container(tab_));
    if (CEditField* next = FocusNextTextEdit(Container(tab_), true)) set.SetRemembered(set.ElementOf(next));
  }
}

int32_t CSkyFogEditor::SelectTab(int32_t tab) {
  if (tab == tab_) return kResultOK;
  // A number outside 1..3 becomes the current tab. Open's 0 therefore gets past the early return
  // above and shows the current tab afresh, which passing tab_ itself would not do.
  if (tab < 1 || tab > 3) tab = tab_;
  // The hovered element may be on a tab about to hide.
  if (hovered_ && ElementCursor(hovered_) != kCursorArrow) SetCursorNamed(nullptr, false);
  hovered_ = lastPointerHit_ = nullptr;
  // The edit fields are hidden and shown apart from their containers. Those of the other tabs go
  // before the containers change, and those of the chosen tab come back once its container is
  // shown.
  for (int32_t other = 1; other <= 3; ++other)
    if (other != tab) Fields(other).Fields().HideAll();
  for (int32_t other = 1; other <= 3; ++other) {
    CElement* container = Container(other);
    if (!container) continue;
    if (other == tab)
      container->Show(false);
    else
      container->Hide(false);
  }
  // The current tab shows marked (its second picture), the others at rest.
  for (int32_t other = 1; other <= 3; ++other) {
    const char name[] = {'t', 'a', 'b', ' ', char('0' + other), 0};
    if (auto* button = dynamic_cast<CImElement*>(Root() ? FindSubElement(Root(), name) : nullptr))
      button->SetIndex(other == tab ? 1 : 0, false);
  }
  if (Root()) Root()->Invalidated();
  Fields(tab).Fields().ShowAll();
  // Must be set before FocusFirstField, which works on tab_. While the dialog is hidden no focus
  // is given; BringUp does that later.
  tab_ = tab;
  if (Visible()) FocusFirstField();
  return kResultOK;
}

// --- readouts ---------------------------------------------------------------------------------

void CSkyFogEditor::ShowFieldValue(const char* name, double value) {
  CElement* element = FindInTabs(name);
  CEditField* field = element ? ElementEditField(element) : nullptr;
  if (!field) return;
  field->Enable(true);
  CTextFieldSet::ShowNumber(field, value);
  field->Redraw(field->Focused());
}

void CSkyFogEditor::ShowField(const char* name) {
  const SkyFogField* entry = FindSkyFogField(name);
  if (!entry) return;
  // An entry with neither kind of member stands for a sun position field, whose value lives in
  // sunPosition_. The axis is the letter at index 9 of its name: "position y text" gives 'y' - 'x'
  // = 1.
  if (!entry->field && !entry->byteField) {
    const size_t axis = size_t(name[9] - 'x');  // "position x text"
    ShowFieldValue(name, sunPosition_[axis]);
    return;
  }
  ShowFieldValue(name, SkyFogFieldValue(working_, *entry));
}

void CSkyFogEditor::DisableTextField(const char* name) {
  CElement* element = FindInTabs(name);
  CEditField* field = element ? ElementEditField(element) : nullptr;
  if (!field) return;
  field->Enable(false);
  if (field->Focused() && element->Parent()) DefocusTextEdits(element->Parent());
  field->SetText(" ");
  field->Redraw(false);
}

void CSkyFogEditor::StoreTypedValue(const char* name, bool left) {
  const SkyFogField* entry = FindSkyFogField(name);
  if (!entry) return;
  bool clamped = false;
  // The field's notice procedure sets LastValue just before it sends the notice, so the value has
  // to be read while that notice is being handled.
  const int32_t value = HoldSkyFogValue(*entry, Fields(entry->tab).LastValue(), clamped);
  if (!entry->field && !entry->byteField)
    sunPosition_[size_t(name[9] - 'x')] = value;
  else
    SetSkyFogFieldValue(working_, *entry, value);
  // The stored value is held to its range on every change, but the text is left alone while the
  // user types, since a number out of range may be on its way to a valid one. Leaving the field
  // shows the held value and beeps.
  if (clamped && left) {
    ShowField(name);
    QuorlBeep_();
  }
}

// --- messages ---------------------------------------------------------------------------------

int32_t CSkyFogEditor::HandleElementMessage(CElementMessage& message) {
  if (message.GroupIs(CEditorPeers::kTextureEditorGroup) && message.NameIs(kCanvasName)) {
    TakeEditedCloud(message);
    return kResultHandled;
  }
  if (message.GroupIs(kCanvasName)) {
    // The colour travels in the first data word. There is no return here, so the base class gets
    // the message too.
    if (message.kind == CElementMessage::kNotify || message.kind == CElementMessage::kDragEnd)
      ChipColour(message.elementName, uint32_t(message.data[0]));
    if (message.kind == CElementMessage::kUsed) {
      for (int32_t tab = 1; tab <= 3; ++tab) {
        const char tabName[] = {'t', 'a', 'b', ' ', char('0' + tab), 0};
        if (message.NameIs(tabName)) {
          SelectTab(tab);
          return kResultHandled;
        }
      }
      // Nothing has to be undone: the edits are in the working copies, which the next Open fills
      // again.
      if (message.NameIs("cancel")) {
        EndModal();
        return kResultHandled;
      }
      if (message.NameIs("ok")) {
        // This test comes before EndModal, so the dialog stays open and the position can be
        // corrected.
        if (sunPosition_[0] == 0 && sunPosition_[1] == 0 && sunPosition_[2] == 0) {
          // No direction to put the sun in: say so rather than keep the old one unseen.
          CMessageBox box(kNoSunDirection, Console());
          box.Run();
          return kResultHandled;
        }
        EndModal();
        if (int32_t err = Apply())
          if (CAppl* appl = CAppl::Appl()) appl->Tell(err);
        return 0;  // the palette hears "ok" too
      }
      if (FindInTabs(message.elementName) && IsDragItem(message.elementName)) {
        DragItem(message.elementName);
        return CPaletteCanvas::HandleElementMessage(message);
      }
      // Typed values are told by the class name in the notice and find their tab through the field
      // table. Other elements go to the handler of the current tab.
      const bool typed =
          message.className && std::strcmp(message.className, CTextFieldSet::kTextEditClass) == 0;
      if (typed)
        StoreTypedValue(message.elementName, message.data[1] == CTextFieldSet::kFieldLeft);
      else if (tab_ == 1)
        HandleSunMoonTab(message.elementName);
      else if (tab_ == 2)
        HandleCloudsTab(message.elementName);
      else
        HandleAtmosphereTab(message.elementName);
    }
    return CPaletteCanvas::HandleElementMessage(message);
  }
  if (message.kind == CElementMessage::kUsed && message.NameIs(kCanvasName)) {
    BringUp();
    return kResultHandled;
  }
  return CPaletteCanvas::HandleElementMessage(message);
}

void CSkyFogEditor::Repaint(const QRect* local) {
  if (!Visible()) return;
  CCanvas::Repaint(local);
  Fields(tab_).RedrawInRect(local);
}

// --- ok ---------------------------------------------------------------------------------------

void CSkyFogEditor::StoreSkySettings(const SkyFogSettings& settings) {
  if (CSkyFogPalette* palette = Palette()) palette->Record().CopyFrom(settings);
}

// The opposite of LoadSunPosition. The vector is made unit again, so the fractions cut off there
// hardly matter: 0, 70, 70 gives 0, 0.707, 0.707. A position of 0, 0, 0 has no direction and
// returns the old one.
C3dVector CSkyFogEditor::SunDirectionFromPosition(const C3dVector& old) const {
  const double x = sunPosition_[0] * 0.01, y = sunPosition_[1] * 0.01, z = sunPosition_[2] * 0.01;
  const double length = std::sqrt(x * x + y * y + z * z);
  if (length == 0) return old;
  return C3dVector{x / length, y / length, z / length};
}

// Options that are switched off do not keep the values edited for them: those go back to what the
// record held. The old record must therefore be copied before StoreSkySettings overwrites it.
int32_t CSkyFogEditor::Apply() {
  CSkyFogPalette* palette = Palette();
  if (!palette) return kResultNotValid;
  SkyFogSettings old;
  old.CopyFrom(palette->Record());
  working_.sunDirection = SunDirectionFromPosition(old.sunDirection);
  if (!working_.growAtHorizon) working_.illuminationScale = old.illuminationScale;
  if (!working_.rings) {
    working_.outerRings = 0;
    working_.ringIntensity = old.ringIntensity;
    working_.ringWidth = old.ringWidth;
  }
  if (!working_.moonPhase) {
    working_.moonPhaseAngle = old.moonPhaseAngle;
    working_.moonPhaseTA = old.moonPhaseTA;
    working_.moonPhaseES = old.moonPhaseES;
    working_.moonPhaseHardness = old.moonPhaseHardness;
  } else {
    // The angle and tilt are written through the last two arguments. The old tilt is passed for a
    // full or new moon, which has no tilt of its own.
    AnglesFromPhaseVector(phase_, old.moonPhaseTA, moon_.Radius(), working_.moonPhaseAngle,
                          working_.moonPhaseTA);
  }
  // These two checks have no flag among the settings used here; switched off, they are stored as
  // zeros in the values they govern.
  if (!CheckOn("atmos check vol")) working_.visibleAir500 = working_.visibleAir1000 = 0;
  if (!CheckOn("atmos check blend")) working_.hazeTakesLight = working_.fogTakesLight = 0;
  StoreSkySettings(working_);
  CEditedDocument* window = palette->DocWindow();
  C3dBaseSky* sky = window ? window->Sky() : nullptr;
  // Only layers marked as edited are copied back, and only where the sky has a texture to take
  // them. This happens before WriteSky, as does storing the record.
  for (int32_t layer = 0; layer < kCloudLayers; ++layer) {
    C3dTexture* target = sky ? sky->CloudTexture(layer) : nullptr;
    if (edited_[size_t(layer)] && clouds_[size_t(layer)] && target) clouds_[size_t(layer)]->CopyTo(target);
  }
  return palette->WriteSky(true);
}

// --- moon phase direction ------------------------------------------------------------------

// The renderer lights the moon's disc from L = (-sin A cos B, -sin A sin B, cos A) (x to the
// right, y up, z towards the viewer; A the phase angle, B the tilt): 0 degrees is a full moon,
// 180 a new one. The control's mask lights its disc from the direction whose angle from the
// viewer's axis is twice the arcsine of the phase direction's reach across the disc (its distance
// from the axis, scaled by the mask's (r - 8) / r): the near half of the phase sphere shows full
// to about half, the far half (angles counted from the far pole) about half to new. These two
// conversions go through that light, so that the control shows the moon the render draws.
C3dVector CSkyFogEditor::PhaseVectorFromAngles(int32_t angle, int32_t tilt, int32_t radius) {
  constexpr double kRadians = 0.0174532925199399995, kHalfPi = 1.57079632679489661923;
  const double a = angle * kRadians, b = tilt * kRadians;
  // Taking the arccosine of the cosine folds any angle into 0..180 degrees: 300 becomes 60. The
  // limits keep a rounding error from pushing the argument outside the range acos accepts.
  const double lit = std::acos(std::fmax(-1.0, std::fmin(1.0, std::cos(a))));  // 0 full .. pi new
  // The lit side: towards -(cos B, sin B) while sin A is positive, towards +(cos B, sin B) else.
  const double side = std::sin(a) < 0.0 ? 1.0 : -1.0;
  const double reach = CMoonShade::Reach(radius);
  const bool near = lit <= kHalfPi;
  // At radius 50 the reach is 42 / 50 = 0.84. Angle 60 with tilt 0 gives sin 30 / 0.84 = 0.595
  // across and a depth of 0.804, so the vector is (-0.595, 0, -0.804). A small disc can pass 1 and
  // is held there: at radius 20 the reach is 0.6, and angle 90 would give 1.18.
  const double across = std::fmin(1.0, std::sin(near ? lit / 2.0 : (2.0 * kHalfPi - lit) / 2.0) / reach);
  const double depth = std::sqrt(std::fmax(0.0, 1.0 - across * across));
  return C3dVector{side * std::cos(b) * across, side * std::sin(b) * across, near ? -depth : depth};
}

void CSkyFogEditor::AnglesFromPhaseVector(const C3dVector& phase, int32_t oldTilt, int32_t radius,
                                          int32_t& angle, int32_t& tilt) {
  constexpr double kPi = 3.14159265358979323846, kDegrees = 57.29577951;
  const double across = std::sqrt(phase.x * phase.x + phase.y * phase.y);
  // Undoes the division by the reach: 0.595 across at radius 50 gives 0.5, whose arcsine is 30
  // degrees, and the near half (z not above 0) doubles that to a phase of 60.
  const double half = std::asin(std::fmin(1.0, CMoonShade::Reach(radius) * std::fmin(1.0, across)));
  // The phase the control shows: 0 full .. pi new.
  const double lit = phase.z <= 0.0 ? 2.0 * half : kPi - 2.0 * half;
  // This also guards the divisions by across below, which would fail at the centre of the disc.
  if (std::fabs(std::sin(lit)) < 1e-9 || across < 1e-12) {
    // Full or new: no lit side to take a tilt from.
    angle = int32_t(std::lround(lit * kDegrees)) % 360;
    tilt = oldTilt;
    return;
  }
  const double dx = phase.x / across, dy = phase.y / across;  // the lit side on the disc
  // The side that is lit decides between the two angles with the same phase. A phase of 60 lit on
  // the right becomes 300, and on the left it stays 60. Turning the direction round in the second
  // case keeps the tilt within -90..90 in both. The remainder turns an angle that rounds up to
  // 360, such as 359.7, into 0.
  if (dx > 0.0) {
    angle = int32_t(std::lround((2.0 * kPi - lit) * kDegrees)) % 360;
    tilt = int32_t(std::lround(std::atan2(dy, dx) * kDegrees));
  } else {
    angle = int32_t(std::lround(lit * kDegrees));
    tilt = int32_t(std::lround(std::atan2(-dy, -dx) * kDegrees));
  }
}
