// The material editor's texture trays: which texture each tray shows, replacing a tray's
// texture in every channel and key that uses it, the tray's texts and buttons, new procedural
// textures, the mapping menu, the texture editors and the scale sliders.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "editors/CEditorPeers.h"
#include "app/CharacterSets.h"
#include "app/CMenuTable.h"
#include "app/CUIController.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "mateditors/material/CMaterialEditor.h"
#include "mateditors/material/ScaleSliderDrag.h"
#include "mateditors/material/TransformFields.h"
#include "mateditors/material/TrayMenus.h"
#include "mateditors/material/TraySlots.h"
#include "mateditors/CMatEditorPeers.h"
#include "mateditors/presets/CPresetLibrary.h"
#include "mateditors/presets/CTexturePresetMenus.h"
#include "materials/C3dTexture.h"
#include "materials/CPictTexture.h"
#include "quorl/CAppl.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"

namespace {

// Tray children by entry.
enum : int32_t { kTrayNameEntry = 0, kTrayMappingEntry = 1, kTrayProceduralEntry = 8, kTrayPictureEntry = 9 };
// Keep the highest entry last: RefreshTray takes the last one, 10, as the bound and turns away a
// tray with fewer than eleven children before it indexes them.
constexpr int32_t kTrayButtonEntries[] = {0, 1, 5, 6, 7, 8, 9, 10};
constexpr int32_t kMappingKeyParameter = 0;

// The tray element carries its texture as a pointer stored in a user data word. A null tray or a
// zero word gives null.
C3dBaseTexture* WordTexture(const CElement* tray) {
  return tray ? reinterpret_cast<C3dBaseTexture*>(tray->UserData(CMaterialEditor::kTrayTextureWord))
              : nullptr;
}

// The counterpart of AddUse: the caller that gives up the last use also deletes the texture, so
// the pointer must not be used afterwards unless another holder is known.
void DropTexture(C3dBaseTexture* texture) {
  if (texture && texture->DropUse() <= 0) delete texture;
}

void SetEntryOpacity(CElement* tray, int32_t entry, double opacity, bool redraw) {
  // A missing tray or a short child list is passed over silently, so callers need not check the
  // layout first.
  if (!tray || size_t(entry) >= tray->Descendency().size()) return;
  if (auto* image = dynamic_cast<CImElement*>(tray->Descendency()[size_t(entry)]))
    image->SetImOpacity(opacity, redraw);
}

void ShowMappingText(CElement* tray, int32_t mode, bool redraw) {
  if (!tray || tray->Descendency().size() <= size_t(kTrayMappingEntry)) return;
  if (auto* text = dynamic_cast<CTxElement*>(tray->Descendency()[kTrayMappingEntry]))
    SetElementTextIndex(text, mode, redraw, 2);
}

// A new procedural texture holding a random texture preset, with no use yet; null when it
// cannot be made.
C3dTexture* NewRandomTexture(CMatEditorPeers& peers) {
  C3dTexture* texture = C3dTexture::Create();
  if (!texture) return nullptr;
  CPresetLibrary* library = peers.PresetLibrary();
  // The preset is optional: without a library or its texture menus the caller still gets the
  // texture as Create made it.
  if (library && library->TextureMenus()) library->TextureMenus()->LoadRandomTexturePreset(*texture);
  return texture;
}

}  // namespace

int32_t CMaterialEditor::TraySlot(uint32_t driver, int32_t tray) {
  return TraySlotOfDriver(driver, tray, UnlistedDriver::kSlotZero);
}

C3dBaseTexture* CMaterialEditor::TrayTexture(int32_t tray) const {
  return FirstTrayTexture(working_, tray, UnlistedDriver::kSlotZero);
}

// Swaps the tray's texture in the working material first, then keys the channels that changed and
// binds the tray element. A texture that arrives with no use would be deleted at the end if nobody
// took it, so callers that still need it hold a use of their own.
int32_t CMaterialEditor::SetTrayTexture(C3dBaseTexture* texture, int32_t tray, bool keepMapping) {
  if (!texture || !InRange(tray, kTrayCount)) return kResultOK;
  // One use of our own while the old holders let go, so the texture cannot go with them.
  texture->AddUse();
  const C3dBaseTexture* old = TrayTexture(tray);
  // The material may have no texture for this tray while the element still shows one; that one
  // then counts as the texture to replace.
  if (!old) old = WordTexture(Tray(tray));
  // The result has one bit per channel: 5, binary 101, makes the loop below key channels 0 and 2.
  const uint32_t keyed = PutTrayTexture(working_, *texture, tray, old, keepMapping);
  for (int32_t c = 0; c < C3dBaseMaterial::kChannelCount; ++c)
    if (keyed & (1u << c)) KeyMaterial(c);
  BindTrayTexture(texture, tray);
  DropTexture(texture);
  RestartPreview();
  if (TransformPanelShown()) ShowTransformPanel(tray, true);
  return kResultOK;
}

int32_t CMaterialEditor::BindTrayTexture(C3dBaseTexture* texture, int32_t tray) {
  CElement* element = Tray(tray);
  if (!element) return kResultOK;
  // Binding the same texture again changes nothing, so thumbnails already drawn are not started
  // over.
  if (WordTexture(element) == texture) return kResultOK;
  // The word is a bare pointer and trayTextures_ is the holder beside it; change both together, or
  // the word could outlive its texture.
  element->SetUserData(kTrayTextureWord, reinterpret_cast<intptr_t>(texture));
  trayTextures_[size_t(tray)].Reset(texture);
  if (texture) return RefreshTray(tray, true);
  // With no texture the step goes to 0, which tells RenderTrayThumbnails that this tray has no
  // work waiting, and the element is hidden.
  element->SetUserData(kTrayStepWord, 0);
  element->SetUserData(kTrayRowWord, 0);
  element->Hide(true);
  return kResultOK;
}

// Brings the tray's name, mapping text, buttons and opacities in line with its bound texture, then
// queues new thumbnails. It reads the texture from the element's word, so BindTrayTexture has to
// set that word first.
int32_t CMaterialEditor::RefreshTray(int32_t tray, bool redraw) {
  CElement* element = Tray(tray);
  C3dBaseTexture* texture = WordTexture(element);
  if (!texture) return kResultOK;
  const auto& children = element->Descendency();
  if (children.size() <= size_t(kTrayButtonEntries[std::size(kTrayButtonEntries) - 1]))
    return kResultOutOfMemory;
  element->Show(redraw);
  if (auto* name = dynamic_cast<CTxElement*>(children[kTrayNameEntry]))
    SetElementLocalText(name, MacToWindows(texture->Name() ? texture->Name() : ""), !redraw, 2);
  ShowMappingText(element, texture->MappingMode(), !redraw);
  for (int32_t entry : kTrayButtonEntries) {
    CElement* child = children[size_t(entry)];
    // The class character tells which tray a button belongs to: tray 3 gives '3'. This yields a
    // digit only for trays 0 to 9.
    child->SetClass(char('0' + tray));
    child->SetButtonDownProc(ForwardEventAsMessage);
  }
  const bool procedural = texture->GetKind() == C3dBaseTexture::kProceduralKind;
  SetEntryOpacity(element, kTrayProceduralEntry, procedural ? 1.0 : 0.0, false);
  SetEntryOpacity(element, kTrayPictureEntry, procedural ? 0.0 : 1.0, false);
  // A step other than 0 is the request for thumbnails. RenderTrayThumbnails runs a procedural
  // texture through a coarse pass, then a fine one, and sets the step back to 0; the row must
  // restart with it.
  element->SetUserData(kTrayStepWord, kCoarseStep);
  element->SetUserData(kTrayRowWord, 0);
  working_.PrepareTextures();
  if (redraw) element->Invalidated();
  return kResultOK;
}

int32_t CMaterialEditor::RefreshTrays() {
  for (int32_t t = 0; t < kTrayCount; ++t) {
    C3dBaseTexture* found = FirstTrayTexture(working_, t, UnlistedDriver::kNoSlot);
    // A tray for which the material has no texture is not unbound: it keeps its last one, and its
    // slider stays lit on the strength of that word.
    if (found) BindTrayTexture(found, t);
    SetScaleSliderLit(t, found || WordTexture(Tray(t)), false);
  }
  // The sliders were changed without redrawing, so their common parent is redrawn once here.
  if (scaleSliders_[0] && scaleSliders_[0]->Parent()) scaleSliders_[0]->Parent()->Invalidated();
  // A tray that took another texture let its old one go: an open panel must not keep showing it.
  if (TransformPanelShown()) ShowTransformPanel(panelTray_, true);
  return kResultOK;
}

// Works on a single slot of one channel; unlike SetTrayTexture it neither keys the material nor
// binds a tray.
int32_t CMaterialEditor::NewChannelTexture(int32_t channel, int32_t slot) {
  C3dBaseTexture* old = working_.GetChannelTexture(channel, slot);
  const bool keepMapping = old && old->GetKind() == C3dBaseTexture::kProceduralKind;
  C3dTexture* texture = NewRandomTexture(matPeers_);
  if (!texture) return kResultOutOfMemory;
  // The mapping is copied before the slot is refilled, because the slot may be all that keeps the
  // old texture alive.
  if (keepMapping) CopyMappingFields(*old, *texture);
  texture->AddUse();
  working_.SetChannelTexture(texture, channel, slot);
  DropTexture(texture);  // the slot holds it now
  return kResultOK;
}

int32_t CMaterialEditor::UseProceduralTexture(int32_t tray) {
  CElement* element = Tray(tray);
  C3dBaseTexture* current = WordTexture(element);
  // A tray that is already procedural keeps its texture; otherwise each press would replace it
  // with another random one.
  if (current && current->GetKind() == C3dBaseTexture::kProceduralKind) return kResultOK;
  SetEntryOpacity(element, kTrayProceduralEntry, 1.0, true);
  SetEntryOpacity(element, kTrayPictureEntry, 0.0, true);
  C3dTexture* texture = NewRandomTexture(matPeers_);
  if (!texture) return kResultOutOfMemory;
  texture->AddUse();
  SetTrayTexture(texture, tray, true);
  DropTexture(texture);
  if (TransformPanelShown()) ShowTransformPanel(tray, true);
  return kResultOK;
}

// A picture texture gets the picture menu. Any other tray gets the preset menu, or the preset
// library when Shift is held; with Command held it only restarts the preview.
int32_t CMaterialEditor::ChooseTrayTexture(QPoint desktop, int32_t tray) {
  C3dBaseTexture* texture = TrayTexture(tray);
  if (!texture) texture = WordTexture(Tray(tray));
  CAppl* appl = CAppl::Appl();
  if (texture && texture->GetKind() == C3dBaseTexture::kPictureKind) {
    if (int32_t err = FillPictureMenu()) return err;
    int32_t item = 0;
    // PopUp counts items from 1 and ItemCommand from 0, so item 1 reads command 0. The command is
    // the picture id that SetTrayPicture looks up.
    if (pictureMenu_ && pictureMenu_->PopUp(desktop, item) && item >= 1)
      SetTrayPicture(tray, int32_t(pictureMenu_->ItemCommand(item - 1)));
  } else if (!(appl && appl->CommandDown())) {
    CPresetLibrary* library = matPeers_.PresetLibrary();
    if (!library) return kResultNotFound;
    if (appl && appl->ShiftDown()) {
      // Both members are set before the library opens, so nothing pending from an earlier choice
      // is taken for this tray's.
      texturePresetPending_ = 0;
      texturePresetTray_ = tray;
      if (int32_t err = library->EnsureSetUp()) return err;
      if (int32_t err = library->OpenForTexture(kCanvasName, dynamic_cast<C3dTexture*>(texture),
                                                &texturePresetPending_))
        return err;
      library->PlaceAndShow(true);
      library->BringUpModal(false);
      return kResultHandled;
    }
    CTexturePresetMenus* menus = library->TextureMenus();
    if (!menus) return kResultNotFound;
    // Until the menu reports a choice the unique_ptr owns the texture, so a cancelled menu deletes
    // it. After release the use count takes over.
    std::unique_ptr<C3dTexture> chosen(C3dTexture::Create());
    if (!chosen) return kResultOutOfMemory;
    if (menus->PopUpTextureMenu(desktop, *chosen) == kResultHandled) {
      C3dTexture* owned = chosen.release();
      owned->AddUse();
      SetTrayTexture(owned, tray, true);
      DropTexture(owned);
    }
    return kResultHandled;
  }
  RestartPreview();
  return kResultOK;
}

// Changes the mapping on the texture itself, not on a copy, so every slot sharing that texture
// changes with it.
int32_t CMaterialEditor::RunMappingMenu(QPoint desktop, int32_t tray) {
  C3dBaseTexture* texture = TrayTexture(tray);
  if (!texture) texture = WordTexture(Tray(tray));
  if (!texture) return kResultOK;
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = CMenuTable::Create(Environment(), kMappingMenu, menu)) return err;
  if (int32_t err = menu->BuildPopup()) return err;
  CheckMappingMenu(*menu, *texture);
  int32_t item = 0;
  const bool chosen = menu->PopUp(desktop, item) && item >= 1;
  if (chosen && ApplyMappingItem(*texture, *menu, item))
    ShowMappingText(Tray(tray), texture->MappingMode(), true);
  menu.reset();
  if (chosen) KeyElement(texture, kMappingKeyParameter);
  RestartPreview();
  return kResultOK;
}

int32_t CMaterialEditor::EditTrayTexture(int32_t tray) {
  // Set before any return, so that the panels opened from here refer to this tray.
  panelTray_ = tray;
  C3dBaseTexture* texture = TrayTexture(tray);
  if (!texture) texture = WordTexture(Tray(tray));
  if (!texture) return kResultHandled;
  if (auto* procedural = dynamic_cast<C3dTexture*>(texture)) {
    peers_.EditTexture(procedural, kCanvasName);
    return kResultHandled;
  }
  if (int32_t err = peers_.ShowPicturesFor(kCanvasName, texture)) return err;
  return kResultHandled;
}

void CMaterialEditor::SetScaleSliderLit(int32_t tray, bool lit, bool redraw) {
  CImElement* slider = ScaleSlider(tray);
  if (!slider) return;
  if (!lit) {
    slider->SetImLogicalOrigin({0, kScaleSliderDimY}, redraw);
    slider->SetImOpacity(kScaleSliderDimOpacity, redraw);
    return;
  }
  // An opacity of exactly 1.0 is the mark of a lit slider; ScaleSliderButtonDown tests the same
  // value before it starts a drag.
  if (slider->ImOpacity() == 1.0) return;
  // Slides up one pixel per step, the opacity rising by an equal share of what is left.
  int32_t y = slider->ImLogicalOrigin().y;
  double opacity = slider->ImOpacity();
  while (y != kScaleSliderLitY) {
    const int32_t steps = std::abs(kScaleSliderLitY - y);
    // With 4 pixels to go and opacity 0.2, the step adds 0.8 / 4 = 0.2; the next adds 0.6 / 3 =
    // 0.2, and so on up to 1.
    opacity += (1.0 - opacity) / double(steps);
    y += y > kScaleSliderLitY ? -1 : 1;
    slider->SetImLogicalOrigin({0, y}, redraw);
    slider->SetImOpacity(opacity, redraw);
  }
  // Set outright, since the summed shares may miss 1.0 by a rounding error and the tests for a lit
  // slider compare exactly.
  slider->SetImOpacity(1.0, redraw);
}

int32_t CMaterialEditor::ScaleSliderButtonDown(CElement* element, CElement**, QPoint where, const CEvent&) {
  auto* slider = dynamic_cast<CImElement*>(element);
  CMaterialEditor* editor = Of(element);
  if (!slider || !editor || slider->ImOpacity() != 1.0) return 0;
  editor->DragScaleSlider(slider, where);
  return kResultHandled;
}

// Runs its own loop until the button is released, changing the texture live, and keys the scale
// once at the end rather than at each movement.
int32_t CMaterialEditor::DragScaleSlider(CElement* element, QPoint) {
  auto* slider = dynamic_cast<CImElement*>(element);
  CAppl* appl = CAppl::Appl();
  if (!slider || !appl) return kResultOK;
  const int32_t tray = int32_t(slider->UserData(0));
  C3dBaseTexture* texture = TrayTexture(tray);
  if (!texture) texture = WordTexture(Tray(tray));
  if (!texture) return kResultOK;
  const bool wasHidden = appl->PointerHidden();
  if (!wasHidden) appl->HidePointer();
  const QPoint start = slider->ImLogicalOrigin();
  const CImage* picture = slider->Image();
  const int32_t height = picture ? picture->Height() : slider->Location().bottom - slider->Location().top;
  // The drag keeps the scales from the press and works each new set out from them, so steps do not
  // compound.
  ScaleSliderDrag drag(texture->Scale(), appl->ShiftDown());
  ShowTransformPanel(tray, true);
  changed_ = 0;
  bool changed = false;
  const QPoint press = appl->PointerLoc();
  int32_t y = start.y;
  while (appl->ButtonStillDown()) {
    const QPoint now = appl->PointerLoc();
    if (now.y == press.y) continue;
    // From origin 27, a move of 5 pixels down gives 32. The pointer then returns to the press
    // point, so the next difference counts from there and the screen edge cannot stop the drag.
    const int32_t next = std::clamp(y + (now.y - press.y), 0, std::max(0, height));
    appl->MoveCursorTo(press);
    if (next == y) continue;
    y = next;
    slider->SetImLogicalOrigin({start.x, y}, true);
    C3dVector scales;
    drag.ScalesAt(y, height, scales);
    texture->SetScale(scales);
    ShowScaleFields();
    changed = true;
  }
  // The picture slides back; the scales stay.
  while (y != start.y) {
    y += y > start.y ? -1 : 1;
    slider->SetImLogicalOrigin({start.x, y}, true);
  }
  if (changed) {
    KeyElement(texture, kTextureScaleParameter);
    RestartPreview();
  }
  // Restores the pointer only if this method hid it.
  if (!wasHidden) appl->ShowPointer();
  return kResultOK;
}
