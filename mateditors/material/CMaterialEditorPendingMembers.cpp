// Interim members of the texture trays and the texture transform panel, so the editor links and
// its channels work before those land: a tray binds and shows its texture, a channel slot gets a
// plain procedural texture, the panel only hides. The trays' and the panel's own files replace
// every definition here.
#include <cstdint>

#include "mateditors/material/CMaterialEditor.h"
#include "materials/C3dTexture.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"

// Searches the channels in order and returns the first texture that a driver assigns to this tray.
// The pointer is borrowed: no use is added, so a caller that keeps it must add its own.
C3dBaseTexture* CMaterialEditor::TrayTexture(int32_t tray) const {
  for (int32_t c = 0; c < C3dBaseMaterial::kChannelCount; ++c) {
    const CMatChannel& channel = working_.Channel(c);
    const int32_t slot = TraySlot(channel.driver, tray);
    if (slot >= 0 && channel.slot[slot]) return channel.slot[slot];
  }
  return nullptr;
}

// Translates a tray into a slot of the channel with this driver, or -1 when the channel does not
// use the tray. The two blends map trays 0 to 1 and 0 to 2 onto slots of the same number. A
// single-tray driver is one shifted bit: kTrayA << 2 gives slot 0 for tray 2 and -1 for the
// others.
int32_t CMaterialEditor::TraySlot(uint32_t driver, int32_t tray) {
  if (driver == CMatChannel::kBlendByAltitude) return tray <= 1 ? tray : -1;
  if (driver == CMatChannel::kBlendBySlotC) return tray <= 2 ? tray : -1;
  if (driver == (CMatChannel::kTrayA << tray)) return 0;
  return -1;
}

// The tray element keeps the texture's address in a user data word, and that word owns one use of
// it. Passing null releases the texture, clears the tray's step and row and hides the tray.
int32_t CMaterialEditor::BindTrayTexture(C3dBaseTexture* texture, int32_t tray) {
  CElement* element = Tray(tray);
  if (!element) return kResultOK;
  auto* old = reinterpret_cast<C3dBaseTexture*>(element->UserData(kTrayTextureWord));
  // Binding the same texture again must not add a second use, as just one is dropped later.
  if (old == texture) return kResultOK;
  if (texture) texture->AddUse();
  // The word is overwritten before the old texture can be deleted, so it never holds the address
  // of a deleted one.
  element->SetUserData(kTrayTextureWord, reinterpret_cast<intptr_t>(texture));
  if (old && old->DropUse() <= 0) delete old;
  if (texture) {
    element->Show(true);
  } else {
    element->SetUserData(kTrayStepWord, 0);
    element->SetUserData(kTrayRowWord, 0);
    element->Hide(true);
  }
  return kResultOK;
}

int32_t CMaterialEditor::NewChannelTexture(int32_t channel, int32_t slot) {
  C3dTexture* texture = C3dTexture::Create();
  if (!texture) return kNoMemory;
  texture->AddUse();
  // The slot must take its own use here. DropUse's result is ignored below, so nothing in this
  // method would delete the texture.
  working_.SetChannelTexture(texture, channel, slot);
  texture->DropUse();  // the slot holds it now
  return kResultOK;
}

void CMaterialEditor::SetScaleSliderLit(int32_t tray, bool lit, bool redraw) {
  CImElement* slider = ScaleSlider(tray);
  if (!slider) return;
  slider->SetImLogicalOrigin({0, lit ? kScaleSliderLitY : kScaleSliderDimY}, redraw);
  slider->SetImOpacity(lit ? 1.0 : kScaleSliderDimOpacity, redraw);
}

int32_t CMaterialEditor::RefreshTrays() {
  // Can be repeated freely, since BindTrayTexture returns early for a texture the tray already
  // has.
  for (int32_t t = 0; t < kTrayCount; ++t)
    if (C3dBaseTexture* texture = TrayTexture(t)) BindTrayTexture(texture, t);
  return kResultOK;
}

int32_t CMaterialEditor::RefreshTray(int32_t, bool) { return kResultOK; }
int32_t CMaterialEditor::RenderTrayThumbnails() { return kHandled; }
int32_t CMaterialEditor::FillPictureMenu() { return kResultOK; }
int32_t CMaterialEditor::UseProceduralTexture(int32_t) { return kResultOK; }
int32_t CMaterialEditor::UsePictureTexture(int32_t) { return kResultOK; }
// kResultOK lets HandleButtonMessage report the picture chooser's answer as handled.
int32_t CMaterialEditor::SetTrayPicture(int32_t, int32_t) { return kResultOK; }
int32_t CMaterialEditor::ChooseTrayTexture(QPoint, int32_t) { return kHandled; }
int32_t CMaterialEditor::RunMappingMenu(QPoint, int32_t) { return kResultOK; }
int32_t CMaterialEditor::EditTrayTexture(int32_t) { return kHandled; }
int32_t CMaterialEditor::ScaleSliderButtonDown(CElement*, CElement**, QPoint, const CEvent&) { return 0; }
// Records the tray and fills no fields. Placing and showing a hidden panel is done by
// HandleButtonMessage after this call.
int32_t CMaterialEditor::ShowTransformPanel(int32_t tray, bool) {
  panelTray_ = tray;
  return kResultOK;
}
int32_t CMaterialEditor::NudgeTransform(CElementMessage&, bool) { return kResultOK; }
int32_t CMaterialEditor::EditTransformField(int32_t, int32_t) { return kPressTaken; }
// Returning 0 leaves the popup's value unclaimed, and HandlePopupMessage passes that on.
int32_t CMaterialEditor::HandlePanelPopupValue(CElementMessage&) { return 0; }
int32_t CMaterialEditor::DragScaleControl(QPoint) { return kResultOK; }
int32_t CMaterialEditor::DragRotateControl(QPoint) { return kResultOK; }
int32_t CMaterialEditor::DragOffsetControl(QPoint) { return kResultOK; }
bool CMaterialEditor::TransformPanelShown() const { return panel_ && panel_->IsShown(); }
void CMaterialEditor::HideTransformPanel() {
  if (panel_) panel_->Hide(true);
}
