/*
 * Edits the selected lights in a modal dialog with a small rendered preview. Open reads the
 * lights, prepares one of two preview scenes and starts the preview; dials, swatch and gel replies
 * then update the settings and reach the lights through ApplyToLights. The message handlers don't
 * render: they leave that to Heartbeat, which calls RenderPreview while previewPending_ is set.
 * Close commits with undo or restores the lights, and only then drops the list of lights, the
 * preview light and the document.
 */
#include "editors/CLightEditor.h"

#include <algorithm>
#include <cstdio>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "app/CUIController.h"
#include "app/DialogSetup.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "docwindow/CEditedDocument.h"
#include "editors/CEditorPeers.h"
#include "palettes/ColorSwatch.h"
#include "quorl/CAppl.h"
#include "quorl/CBackend.h"
#include "materials/C3dBaseMaterial.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dLight.h"

namespace {
constexpr uint32_t kLightSwatchOpaque = 0xFF000000u;
constexpr const char* kPreviewElement = "light preview";
constexpr const char* kIntensityDial = "light intensity";
constexpr const char* kSoftnessDial = "light softness";
constexpr const char* kColourSwatch = "light color";
constexpr const char* kStatusText = "status text";

// Kind 2 reports a value while the dial is dragged, kind 3 the final one on release. The message
// lives on the stack, so it is valid only during the notification.
int32_t SendDialMessage(CElement* element, int32_t kind, int32_t value) {
  CElementMessage message(kind, element, 0);
  message.data[0] = value;
  return element->Notification(message.kind, &message);
}
}  // namespace

CLightEditor::CLightEditor(CUICommandFunction& function, CResourceEnv* env, CUIController& controller,
                           CEditorPeers& peers)
    : CPaletteCanvas(function, env, kCanvasName), controller_(controller), peers_(&peers) {}

CLightEditor::~CLightEditor() {
  // Heartbeat receives the editor as a bare pointer, so the subscription has to end before the
  // members go away.
  if (subscribed_)
    if (CAppl* appl = CAppl::Appl()) appl->RemoveFromHCF(this, &CLightEditor::Heartbeat);
  edited_.clear();
  LetGoOfDocument();
  RemovePreviewLight();
}

CEditedDocument* CLightEditor::Window() const { return CEditedDocument::Of(controller_); }
CElement* CLightEditor::Named(const char* name) const { return FindSubElement(Root(), name); }
C3dLight* CLightEditor::PreviewLight() const { return dynamic_cast<C3dLight*>(preview_.Clone()); }

// Picture 0 is kept for the value 0; whatever lies above it shows at least picture 1. With 11
// pictures, 1 gives 1, 45 gives 10 * 45 * 0.01 + 1 = 5.5 and so 5, and 100 gives 11, held to the
// last picture, 10.
int32_t CLightEditor::DialPicture(int32_t value, int32_t count) {
  if (value <= 0 || count <= 1) return 0;
  return std::min(count - 1, int32_t((count - 1) * value * 0.01 + 1));
}

int32_t CLightEditor::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  if (int32_t err = StartDialogSetup(*this, *env, kCanvasName, kDialogHeartbeat)) return err;
  if (int32_t err = BindElement(this, "texture gels", PressButtonDown, nullptr, nullptr)) return err;
  if (int32_t err = BindElement(this, "picttextures", PressButtonDown, nullptr, nullptr)) return err;
  if (int32_t err = BindElement(this, kIntensityDial, DragValueDial, nullptr, nullptr)) return err;
  if (int32_t err = BindElement(this, kSoftnessDial, DragValueDial, nullptr, nullptr)) return err;
  if (int32_t err = BindElement(this, kColourSwatch, ColorSwatchPress, nullptr, nullptr)) return err;
  if (int32_t err = BindElement(this, "light options", ForwardDesktopPointAsMessage, nullptr, nullptr))
    return err;
  if (int32_t err = BindElement(this, kPreviewElement, ForwardEventAsMessage, nullptr, nullptr)) return err;
  CElement* preview = Named(kPreviewElement);
  if (!preview) return kResultNotFound;
  previewRect_ = preview->PhLocation();
  // The preview is built once, at the size of its element; a repeated setup keeps the picture it
  // has.
  if (!preview_.Picture()) {
    preview_.SetDocument(&document_);
    // Coarse blocks first, so that a drag shows its effect at once; no anti-aliasing pass.
    CPreviewRenderer& renderer = preview_.Renderer();
    renderer.SetBlockSize(kPreviewBlockSize);
    renderer.SetInitialBlockSize(1);
    renderer.SetAntiAliasing(false);
    renderer.SetScanLineMarker(false);
    if (int32_t err =
            preview_.Build(previewRect_.right - previewRect_.left, previewRect_.bottom - previewRect_.top,
                           true, true, CPreviewScene::kCurrent))
      return err;
  }
  if (auto* image = dynamic_cast<CImElement*>(preview); image && preview_.Picture())
    image->SetImage(*preview_.Picture(), false);
  if (!dynamic_cast<CImElement*>(Named(kColourSwatch))) return kResultOutOfMemory;
  ShowSwatch(0xFFFFFF);
  if (CElement* status = Named(kStatusText)) status->Hide(false);
  CAppl* appl = CAppl::Appl();
  if (!appl) return 13;
  // Removing first keeps a repeated setup from subscribing the editor twice.
  appl->RemoveFromHCF(this, &CLightEditor::Heartbeat);
  subscribed_ = appl->SubscribeToHCF(this, &CLightEditor::Heartbeat);
  return subscribed_ ? kResultOK : 13;
}

// Value 0 keeps the colour without opacity, while the picture needs the opaque form. The picture
// is made at least one pixel wide and high, even for an element with an empty rectangle.
void CLightEditor::ShowSwatch(uint32_t colour) {
  auto* swatch = dynamic_cast<CImElement*>(Named(kColourSwatch));
  if (!swatch) return;
  swatch->SetValue(0, double(colour));
  const QRect r = swatch->PhLocation();
  CImage picture(std::max(1, r.right - r.left), std::max(1, r.bottom - r.top));
  picture.SetIVs(kLightSwatchOpaque | colour);
  swatch->SetImage(picture, true);
}

// One light of these four kinds is enough, so a mixed selection keeps the softness dial in use.
// Entries whose light is null are passed over.
bool CLightEditor::AnyHasSoftness() const {
  for (const EditedLight& e : edited_) {
    if (!e.light) continue;
    const FourCC kind = e.light->GetKind();
    if (kind == MakeFourCC("cone") || kind == MakeFourCC("cyln") || kind == MakeFourCC("cube") ||
        kind == MakeFourCC("pyrm"))
      return true;
  }
  return false;
}

void CLightEditor::ShowDial(const char* name, int32_t value) {
  auto* dial = dynamic_cast<CImElement*>(Named(name));
  if (!dial) return;
  // DragValueDial starts from this stored value, so the number and the picture must be set
  // together.
  dial->SetValue(0, value);
  dial->SetIndex(DialPicture(value, dial->PictureCount()));
}

void CLightEditor::ShowStatus(const char* dial, int32_t value) {
  auto* status = dynamic_cast<CTxElement*>(Named(kStatusText));
  if (!status) return;
  // On the dragged dial's row: one place for both dials read as the intensity.
  if (const CElement* control = Named(dial)) {
    QRect at = status->Location();
    // Only the row changes, not the height: a text 12 high beside a dial whose top is 80 ends up
    // from 80 to 92.
    const int32_t height = at.bottom - at.top;
    at.top = control->Location().top;
    at.bottom = at.top + height;
    status->SetLocation(at);
  }
  char text[16];
  std::snprintf(text, sizeof text, "%ld", long(value));
  status->SetTxString(text);
  status->Show(true);
}

// Holds control until the button is released, turning horizontal movement into steps. A message
// goes out on every pass, even without movement; the element itself gets the final value only
// after the loop.
int32_t CLightEditor::DragValueDial(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CAppl* appl = CAppl::Appl();
  if (!appl || !element) return 0;
  int32_t value = int32_t(element->Value(0));
  int32_t anchor = appl->PointerLoc().x;
  while (ButtonStillHeld(CConsole::Console())) {
    const int32_t step = (appl->PointerLoc().x - anchor) / kPixelsPerStep;
    if (step != 0) {
      value = std::clamp(value + step, 0, kDialMax);
      // The anchor moves by whole steps only, so leftover pixels count towards the next one: if a
      // step were 3 pixels, a move of 7 would give 2 steps, shift the anchor by 6 and keep 1. It
      // also moves while the value is held at an end, so turning back takes effect without first
      // undoing the overshoot.
      anchor += step * kPixelsPerStep;
    }
    SendDialMessage(element, 2, value);
  }
  element->SetValue(0, value);
  return SendDialMessage(element, 3, value);
}

int32_t CLightEditor::Heartbeat(void* data, CCFEntryParms* parms) {
  auto* editor = static_cast<CLightEditor*>(data);
  if (!editor->IgnoresHeartbeat(parms)) editor->RenderPreview();
  return 0;
}

// Called from the heartbeat. With nothing pending it merely invalidates the element; otherwise it
// renders, asks the renderer whether work is left, and shows the picture so far, so later
// heartbeats carry on until the renderer is done.
void CLightEditor::RenderPreview() {
  CElement* preview = Named(kPreviewElement);
  if (!previewPending_) {
    if (preview) preview->Invalidated();
    return;
  }
  preview_.Render(nullptr, previewRect_);
  previewPending_ = preview_.Renderer().Pending();
  if (auto* image = dynamic_cast<CImElement*>(preview); image && preview_.Picture())
    image->SetImage(*preview_.Picture(), true);
}

int32_t CLightEditor::HandleElementMessage(CElementMessage& message) {
  if (message.kind == CElementMessage::kUsed && message.NameIs(kCanvasName) &&
      !message.GroupIs(kCanvasName)) {
    // Replies from the gel library and the picture list carry the dialog's own name, just like a
    // request to open; only the group tells them apart. A reply that arrives while the dialog is
    // hidden is ignored instead of opening it.
    if (message.GroupIs(kLibraryGroup) || message.GroupIs(kPicturesGroup)) {
      if (!Visible()) return 0;
      return HandleReply(message);
    }
    if (Visible()) return 0;
    return Open();
  }
  if (!Visible()) return 0;
  if (!message.GroupIs(kCanvasName)) return CPaletteCanvas::HandleElementMessage(message);
  return HandleOwnMessage(message);
}

int32_t CLightEditor::Open() {
  if (int32_t err = EnsureSetUp()) return err;
  touched_ = 0;
  // An error ends the opening only if no light was read; with at least one in the list the dialog
  // opens for those.
  if (int32_t err = ReadSelectedLights()) {
    if (edited_.empty()) return err;
  }
  if (previewMode_ == 1)
    UseScenePreview();
  else
    preview_.SetupLightPreview();
  RestartPreview();
  BringUpModal(false);
  return kResultHandled;
}

int32_t CLightEditor::HandleReply(CElementMessage& message) {
  if (message.kind != CElementMessage::kUsed) return CPaletteCanvas::HandleElementMessage(message);
  // A nonzero answer flag leaves the gel as it was and only restarts the preview.
  if (message.AnswerFlag() != 0) {
    RestartPreview();
    return kResultHandled;
  }
  if (message.GroupIs(kPicturesGroup)) return UsePictureGel();
  const C3dBaseMaterial* chosen = peers_->GelLibraryMaterial();
  if (!chosen) return kResultHandled;
  // The lights get a copy, so that ApplyGelMode changes the copy and not the library's material.
  C3dBaseMaterial* gel = C3dBaseMaterial::Create();
  if (!gel) return kResultOutOfMemory;
  // This use holds the gel while it is filled and handed out. Dropping it below deletes the gel if
  // nobody else took a use, which also covers a failed copy.
  gel->AddUse();
  int32_t result = gel->CopyFrom(*chosen);
  if (result == kResultOK) {
    ApplyGelMode(*gel, settings_.gel);
    ApplyToLights(1, gel);
  }
  if (gel->DropUse() <= 0) delete gel;
  return result == kResultOK ? kResultHandled : result;
}

int32_t CLightEditor::HandleOwnMessage(CElementMessage& message) {
  const int32_t kind = message.kind;
  if (kind == CElementMessage::kUsed) {
    if (message.NameIs("ok")) return Close(true);
    if (message.NameIs("cancel")) return Close(false);
    if (message.NameIs(kPreviewElement)) {
      // Only in mode 0 does a drag in the preview turn its camera; in the other mode the press is
      // taken without effect.
      if (previewMode_ == 0) {
        preview_.DragCamera(message.point2, nullptr, previewRect_);
        RestartPreview();
      }
      return kResultHandled;
    }
    if (message.NameIs("texture gels")) {
      // The library comes up for this editor with no material of its own to edit.
      if (int32_t err = peers_->OpenGelLibrary(nullptr, nullptr)) return err;
      return kResultHandled;
    }
    if (message.NameIs("picttextures")) {
      peers_->RequestPicture(kCanvasName);
      return kResultHandled;
    }
    if (message.NameIs("light options")) return RunOptionsMenu(message.point1);
  }
  const bool intensity = message.NameIs(kIntensityDial);
  if (intensity || message.NameIs(kSoftnessDial)) {
    if (kind == 2 && !intensity && !AnyHasSoftness()) {
      // Radial lights have no softness: the dial stays where their 0 puts it.
      ShowDial(kSoftnessDial, 0);
      return kResultHandled;
    }
    if (kind == 2) {
      // Limited again here, as the value comes from a message and goes on to both the settings and
      // the dial's picture.
      const int32_t value = std::clamp(int32_t(message.data[0]), 0, kDialMax);
      (intensity ? settings_.intensity : settings_.softness) = value;
      ShowDial(intensity ? kIntensityDial : kSoftnessDial, value);
      ShowStatus(intensity ? kIntensityDial : kSoftnessDial, value);
      ApplyToLights(0, nullptr);
      return kResultHandled;
    }
    if (kind == 3) {
      // DragValueDial stored the dragged value in the element just before sending this message, so
      // the 0 has to be put back once more.
      if (!intensity && !AnyHasSoftness()) ShowDial(kSoftnessDial, 0);
      if (CElement* status = Named(kStatusText); status && status->IsShown()) status->Hide(true);
      return kResultHandled;
    }
  }
  if (kind == 3 && message.NameIs(kColourSwatch)) {
    settings_.colour = uint32_t(message.data[0]) & 0xFFFFFF;
    ApplyToLights(0, nullptr);
    ShowSwatch(settings_.colour);
    return kResultHandled;
  }
  return CPaletteCanvas::HandleElementMessage(message);
}

// The lights are committed or restored while edited_ still lists them; clearing it earlier would
// lose track of them.
int32_t CLightEditor::Close(bool apply) {
  EndModal();
  int32_t result = kResultOK;
  if (apply)
    result = CommitWithUndo();
  else
    RestoreLights();
  edited_.clear();
  RemovePreviewLight();
  // File > New frees the window's tables, sky and sun while the editor is closed; the next Open
  // points the scene preview at the document of then.
  LetGoOfDocument();
  ShowSwatch(kClosedSwatchColour);
  // A failed commit is told to the user after the clean-up, with the dialog already closed; the
  // message itself still counts as handled.
  if (result != kResultOK)
    if (CAppl* appl = CAppl::Appl()) appl->Tell(result);
  return kResultHandled;
}
