// The material editor's routing of element messages and keys, its menus and the strip's requests.
#include <algorithm>
#include <cstring>
#include <memory>

#include "app/CElementMessage.h"
#include "app/CMenuTable.h"
#include "app/ElementBinding.h"
#include "app/CUIController.h"
#include "app/widgets/CTextEditPopup.h"
#include "docwindow/CEditedDocument.h"
#include "mateditors/RunObjectMenu.h"
#include "mateditors/material/CMaterialEditor.h"
#include "mateditors/CMatEditorPeers.h"
#include "mateditors/presets/CPresetLibrary.h"
#include "materials/C3dBaseTexture.h"
#include "materials/C3dTexture.h"
#include "quorl/CAppl.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"
#include "scene/animation/CTrackTable.h"

namespace {
using Flags = C3dBaseMaterial::FlagBits;

// One item of a shading menu: checked when (flags & mask) == want and none of `none` is set;
// choosing it clears `clear`, then sets `set`, or toggles `toggle`.
struct ShadingItem {
  // The item number as CMenuTable counts it. RunShadingMenu checks item by item from 1, and a
  // number with no row here, such as surface item 5, is never checked and changes nothing when
  // chosen.
  int32_t item;
  // `none` gives the modes an order of precedence. With both kGlow and kThick set, surface item 4
  // matches its mask but is refused by kThick, so item 3 alone is checked among items 1 to 4.
  uint32_t mask, want, none;
  // A row with `toggle` set never reaches `clear` and `set`, because ShadingItemFlags returns as
  // soon as it has flipped the bits.
  uint32_t clear, set, toggle;
};
// Surface items 1 to 4 exclude one another, so choosing one clears these four low bits before its
// own flag goes in.
constexpr uint32_t kModeBits = 0xF;
// Rows 1 to 4 are alternatives and the rest are independent switches. The two shadow rows want 0,
// so their check mark stands for the flag being clear, and choosing them still flips the flag.
constexpr ShadingItem kSurfaceItems[] = {
    {1, Flags::kThick | Flags::kGlow | Flags::kClear, 0, 0, kModeBits, 0, 0},
    {2, Flags::kClear, Flags::kClear, Flags::kThick | Flags::kGlow, kModeBits, Flags::kClear, 0},
    {3, Flags::kThick, Flags::kThick, 0, kModeBits, Flags::kThick, 0},
    {4, Flags::kGlow, Flags::kGlow, Flags::kThick, kModeBits, Flags::kGlow, 0},
    {6, Flags::kSeeThrough, Flags::kSeeThrough, 0, 0, 0, Flags::kSeeThrough},
    {7, Flags::kNoShadowCast, 0, 0, 0, 0, Flags::kNoShadowCast},
    {8, Flags::kNoShadowReceive, 0, 0, 0, 0, Flags::kNoShadowReceive},
    {9, Flags::kBumpFades, Flags::kBumpFades, 0, 0, 0, Flags::kBumpFades},
    {10, Flags::kByHeight, Flags::kByHeight, 0, 0, 0, Flags::kByHeight},
    {11, Flags::kDeepening, Flags::kDeepening, 0, 0, 0, Flags::kDeepening},
};
// Rows 1 to 3 are alternatives, with gradient winning over scattering. Row 1 is checked when
// neither of those two is set, whether or not kFlatVolume is, although choosing it does set
// kFlatVolume.
constexpr ShadingItem kVolumeItems[] = {
    {1, Flags::kGradientVolume | Flags::kScatteringVolume, 0, 0, Flags::kVolumeBits, Flags::kFlatVolume, 0},
    {2, Flags::kGradientVolume, Flags::kGradientVolume, 0, Flags::kVolumeBits, Flags::kGradientVolume, 0},
    {3, Flags::kScatteringVolume, Flags::kScatteringVolume, Flags::kGradientVolume, Flags::kVolumeBits,
     Flags::kScatteringVolume, 0},
    {5, Flags::kSeeThrough, Flags::kSeeThrough, 0, 0, 0, Flags::kSeeThrough},
    {6, Flags::kNoShadowCast, 0, 0, 0, 0, Flags::kNoShadowCast},
    {7, Flags::kNoShadowReceive, 0, 0, 0, 0, Flags::kNoShadowReceive},
    {8, Flags::kByHeight, Flags::kByHeight, 0, 0, 0, Flags::kByHeight},
    {9, Flags::kDeepening, Flags::kDeepening, 0, 0, 0, Flags::kDeepening},
};

// Any menu number other than kVolumeShadingMenu searches the surface table. The pointer leads into
// a static table, and callers must expect null for an item without a row.
const ShadingItem* FindShadingItem(int32_t menu, int32_t item) {
  const bool volume = menu == CMaterialEditor::kVolumeShadingMenu;
  const ShadingItem* begin = volume ? std::begin(kVolumeItems) : std::begin(kSurfaceItems);
  const ShadingItem* end = volume ? std::end(kVolumeItems) : std::end(kSurfaceItems);
  for (const ShadingItem* i = begin; i != end; ++i)
    if (i->item == item) return i;
  return nullptr;
}

// The trays' buttons lie near the editor's lower edge: a panel with its corner there would hang
// out of the editor, its own "ok" cut off. It moves back inside (its top left wins when it is the
// larger).
QRect KeptInside(const QRect& placed, const CElement& parent) {
  // Location serves here for the size alone. The limits are built from the parent's own origin,
  // since `placed` is in the parent's local coordinates.
  const QRect area = parent.Location();
  const QPoint origin = parent.Origin();
  const int32_t right = origin.x + area.Width(), bottom = origin.y + area.Height();
  // The inner min pulls the panel back from the far edge and the outer max stops it at the near
  // one. With an origin of 0 and a width of 400, a panel at 350..500 gets max(-350, -100) = -100
  // and lands at 250..400. One at 50..600 gets max(-50, -200) = -50 and starts at 0, still hanging
  // out on the right.
  const int32_t dx = std::max(origin.x - placed.left, std::min(0, right - placed.right));
  const int32_t dy = std::max(origin.y - placed.top, std::min(0, bottom - placed.bottom));
  return QOffset(placed, dx, dy);
}

// `upper` must be a capital letter, as adding 32 gives its small form: 'Z' is 90 and 'z' is 122.
// Testing the key as well as the character finds the letter even when Ctrl changes the character
// delivered.
bool IsKey(const CEvent& event, int32_t upper) {
  return event.key == upper || int32_t(event.character) == upper || int32_t(event.character) == upper + 32;
}
}  // namespace

// Reads the flags and changes nothing, so the menu can be checked from any flag word. An item
// without a row counts as unchecked.
bool CMaterialEditor::ShadingItemChecked(int32_t menu, int32_t item, uint32_t flags) {
  const ShadingItem* i = FindShadingItem(menu, item);
  return i && (flags & i->mask) == i->want && (flags & i->none) == 0;
}

// Returns the new flag word and leaves storing it to the caller. For surface item 1, flags of 0x13
// become 0x10: the four mode bits go and the others stay.
uint32_t CMaterialEditor::ShadingItemFlags(int32_t menu, int32_t item, uint32_t flags) {
  const ShadingItem* i = FindShadingItem(menu, item);
  if (!i) return flags;
  if (i->toggle) return flags ^ i->toggle;
  return (flags & ~i->clear) | i->set;
}

// ---- Element messages ------------------------------------------------------------------------

int32_t CMaterialEditor::HandleElementMessage(CElementMessage& message) {
  // A hidden editor claims nothing, so its 0 leaves the message to others.
  if (!Visible()) return 0;
  // The time strip sees the message before the editor does, and any non-zero answer from it ends
  // the routing here.
  if (int32_t result = strip_.HandleMessage(message)) return result;
  switch (message.kind) {
    case CElementMessage::kUsed:
      return HandleButtonMessage(message);
    case CElementMessage::kDragBegin:
      return HandlePressMessage(message);
    case CElementMessage::kNotify:
      return HandleLiveChange(message);
    case CElementMessage::kDragEnd:
      return HandleFinalChange(message);
    default:
      return CPaletteCanvas::HandleElementMessage(message);
  }
}

// Routes by group first, then by element name. The popup, the preset library, the texture editor
// and the picture chooser answer under groups of their own, so they must be dealt with before the
// test that turns away everything outside the editor's canvas group.
int32_t CMaterialEditor::HandleButtonMessage(CElementMessage& m) {
  if (m.GroupIs(kPopupGroup)) return HandlePopupMessage(m);
  if (m.GroupIs(kPresetsGroup) && m.NameIs(kCanvasName)) return HandlePresetAnswer(m);
  // These buttons close the whole editor, "ok" passing true and "cancel" false. The transform
  // panel's "ok" comes under kPanelGroup and is handled further down.
  if (m.GroupIs(CTimeControls::kGroup) && (m.NameIs("ok") || m.NameIs("cancel")))
    return Close(m.NameIs("ok"));
  const char* cls = m.className ? m.className : "";
  // The tray number travels as the first character of the class name: "2" gives tray 2, and
  // anything outside '0' to '3' gives tray 0.
  const int32_t tray = cls[0] >= '0' && cls[0] <= '3' ? cls[0] - '0' : 0;
  if (m.GroupIs(kPanelGroup)) {
    if (m.NameIs("ok")) {
      HideTransformPanel();
      return kResultHandled;
    }
    // The copy is taken before the drag starts, because the drag functions change the texture
    // while they run and return only after the button is released.
    TakeUndoCopy();
    if (m.NameIs("scale control")) return DragScaleControl(m.point1), kResultHandled;
    if (m.NameIs("rotate control")) return DragRotateControl(m.point1), kResultHandled;
    if (m.NameIs("offset control")) return DragOffsetControl(m.point1), kResultHandled;
    return kResultHandled;
  }
  if (m.GroupIs(kDeepTextureGroup) && m.NameIs(kCanvasName)) {
    // The answer does not say which tray it concerns, so panelTray_ has to still hold the tray
    // that was being edited.
    RefreshTray(panelTray_, false);
    RestartPreview();
    return kResultHandled;
  }
  if (m.GroupIs(kPicturesGroup) && m.NameIs(kCanvasName)) {
    // Its "cancel" answers too (flag 1): the tray keeps its picture then.
    if (m.AnswerFlag() != 0) return kResultHandled;
    if (int32_t err = SetTrayPicture(panelTray_, -2)) return err;
    return kResultHandled;
  }
  if (!m.GroupIs(kCanvasName)) return 0;
  const QPoint local = QuorlDesktopToLocal(m.point1);
  auto in = [&](CElement* e) { return e && e->Parent() ? e->Parent()->ParentToLocal(local) : local; };
  (void)in;
  // The comma operator runs the drag first and then returns kResultHandled, so the drag's own
  // result is dropped. The tray lines below use the same form.
  if (m.NameIs("preview")) return preview_.DragCamera(m.point1, nullptr, previewRect_), kResultHandled;
  if (m.NameIs("grid top") || m.NameIs("grid bottom")) {
    TakeUndoCopy();
    TrackGrids(m.point1);
    return kResultHandled;
  }
  if (m.NameIs("value sliders")) {
    TakeUndoCopy();
    TrackValueSliders(m.point1);
    return kResultHandled;
  }
  if (m.NameIs("tray texture sel")) return TakeUndoCopy(), UseProceduralTexture(tray), kResultHandled;
  if (m.NameIs("tray pict sel")) return TakeUndoCopy(), UsePictureTexture(tray), kResultHandled;
  if (m.NameIs("tray name") || m.NameIs("tray name popup"))
    return TakeUndoCopy(), ChooseTrayTexture(m.point1, tray), kResultHandled;
  if (m.NameIs("tray map popup") || m.NameIs("tray mapping mode"))
    return TakeUndoCopy(), RunMappingMenu(m.point1, tray), kResultHandled;
  if (m.NameIs("tray edit button")) {
    // Filling comes before placing. A panel that is already open changes its tray and stays where
    // the user has dragged it.
    ShowTransformPanel(tray, true);
    // A hidden panel opens with its corner at the press.
    if (panel_ && !panel_->IsShown()) {
      CElement* parent = panel_->Parent();
      const QPoint corner = parent ? parent->ParentToLocal(local) : local;
      const QRect r = panel_->Location();
      // Moves the top left corner to the press and keeps the size. A panel at (10,10)-(210,160)
      // pressed at (300,200) moves by (290,190) to (300,200)-(500,350), and KeptInside then
      // corrects it.
      QRect placed = QOffset(r, corner.x - r.left, corner.y - r.top);
      if (parent) placed = KeptInside(placed, *parent);
      panel_->SetLocation(placed, false);
      panel_->Show(true);
    }
    return kResultHandled;
  }
  if (m.NameIs("tray deep edit")) return EditTrayTexture(tray), kResultHandled;
  if (m.NameIs("copy")) {
    // clipboardHeld_ is set after the copy has succeeded, so a first copy that fails leaves paste
    // beeping instead of bringing in an unfilled material.
    if (int32_t err = clipboard_.CopyFrom(working_)) return err;
    clipboardHeld_ = true;
    return kResultHandled;
  }
  // Paste, Reset and Random replace the whole material: Ctrl+Z right after brings back the one
  // before the press.
  if (m.NameIs("paste")) {
    // Tested before TakeUndoCopy, so a paste with nothing to paste does not replace the undo copy.
    if (!clipboardHeld_) return QuorlBeep_(), kResultHandled;
    // Unlike the slider and tray presses, these replacements stop when the undo copy fails, so the
    // material is not overwritten without a way back.
    if (int32_t err = TakeUndoCopy()) return err;
    if (int32_t err = working_.CopyFrom(clipboard_)) return err;
    RefreshFromMaterial();
    RestartPreview();
    return kResultHandled;
  }
  if (m.NameIs("reset")) {
    if (int32_t err = TakeUndoCopy()) return err;
    working_.SetDefaults();
    RestartPreview();
    RefreshFromMaterial();
    KeyMaterial(-1);
    return kResultHandled;
  }
  if (m.NameIs("randomize")) {
    if (int32_t err = TakeUndoCopy()) return err;
    return Randomize();
  }
  if (m.NameIs("right arrow")) {
    if (int32_t err = OpenPresetLibrary()) return err;
    return kResultHandled;
  }
  if (m.NameIs("standard mat")) {
    TakeUndoCopy();
    return ToggleVolumeMode();
  }
  if (m.NameIs("shading mode")) {
    TakeUndoCopy();
    RunShadingMenu(m.point1);
    return kResultHandled;
  }
  if (m.NameIs("down arrow")) return RunPreviewObjectMenu(m.point1), kResultHandled;
  return 0;
}

// Finishes what the preset library was opened for. The pending bytes tell whether a material, a
// texture or neither is awaited, and a texture goes to the tray remembered in texturePresetTray_.
// The result stays kResultOK unless taking the texture fails.
int32_t CMaterialEditor::HandlePresetAnswer(CElementMessage& m) {
  // Only the library's "ok" (answer flag 0) is taken; either way both pending bytes are cleared.
  int32_t result = kResultOK;
  if (m.AnswerFlag() == 0) {
    if (materialPresetPending_) {
      // With automatic keys on, the document's duration is extended and the strip updated before
      // the material is evaluated at the current time. EvaluateAtTime refreshes the controls
      // itself, which is why the other branch calls RefreshFromMaterial directly.
      if (AutoKeyOn()) {
        if (CEditedDocument* window = Window()) window->Model().Clock().ExtendDuration();
        strip_.UpdateKeyIndicator(false);
        strip_.UpdateGuides();
        EvaluateAtTime(DocumentTime(), false);
      } else {
        RefreshFromMaterial();
      }
      RestartPreview();
    }
    if (texturePresetPending_) result = TakeTexturePreset(texturePresetTray_);
  }
  materialPresetPending_ = 0;
  texturePresetPending_ = 0;
  return result;
}

// Gives the tray a copy of its own, so later edits do not reach the library's texture. With no
// library or nothing chosen, it returns kResultOK and the tray keeps what it has.
int32_t CMaterialEditor::TakeTexturePreset(int32_t tray) {
  CPresetLibrary* library = matPeers_.PresetLibrary();
  const C3dTexture* chosen = library ? library->LibraryTexture() : nullptr;
  if (!chosen) return kResultOK;
  C3dTexture* texture = C3dTexture::Create();
  if (!texture) return kResultOutOfMemory;
  // This use keeps the copy alive while it is filled and handed over. Dropping it at the end
  // deletes the texture if nobody else holds it, which also cleans up after a failed CopyTo.
  texture->AddUse();
  int32_t err = chosen->CopyTo(texture);
  if (!err) {
    // The id is carried over separately, before the texture goes to the tray.
    texture->SetId(chosen->Id());
    err = SetTrayTexture(texture, tray, true);
  }
  if (texture->DropUse() <= 0) delete texture;
  RestartPreview();
  return err;
}

int32_t CMaterialEditor::OpenPresetLibrary() {
  // Cleared before opening, so a value left from an earlier visit cannot be taken for this one's
  // answer. The library receives the address of this byte, and HandlePresetAnswer reads it
  // afterwards.
  materialPresetPending_ = 0;
  CPresetLibrary* library = matPeers_.PresetLibrary();
  if (!library) return kResultNotFound;
  if (int32_t err = library->EnsureSetUp()) return err;
  if (int32_t err = library->OpenForMaterial(kCanvasName, &working_, &materialPresetPending_)) return err;
  library->PlaceAndShow(true);
  library->BringUpModal(false);
  return kResultOK;
}

int32_t CMaterialEditor::HandlePressMessage(CElementMessage& m) {
  // With Shift the press is left to the field's drag; the message carries no modifiers.
  CAppl* appl = CAppl::Appl();
  if (m.GroupIs(kPanelTextGroup) && !(appl && appl->ShiftDown())) {
    // The order must match the panel's entries and the transform field table, because the position
    // here becomes the entry number. "rotate z" is i = 5, giving entry kFirstFieldEntry + 5 and
    // axis 5 % 3 = 2.
    static constexpr const char* kFields[] = {"scale x",  "scale y",  "scale z",  "rotate x", "rotate y",
                                              "rotate z", "offset x", "offset y", "offset z"};
    for (int32_t i = 0; i < 9; ++i)
      if (m.NameIs(kFields[i])) return EditTransformField(kFirstFieldEntry + i, i % 3);
  }
  return 0;
}

// Follows a drag while it is still going on. No key is set here: HandleFinalChange does that once,
// when the drag ends.
int32_t CMaterialEditor::HandleLiveChange(CElementMessage& m) {
  if (m.GroupIs(kPanelTextGroup)) {
    // Only a press with Shift drags a field; the step is fine while Shift stays held.
    CAppl* appl = CAppl::Appl();
    // point2.x carries the horizontal step. A step of zero changes nothing but still counts as
    // handled.
    if (m.point2.x != 0) NudgeTransform(m, appl && appl->ShiftDown());
    return kResultHandled;
  }
  if (m.GroupIs(kCanvasName) && (m.NameIs("color dot") || m.NameIs("volume color"))) {
    // Keeps the low 24 bits, the colour itself: 0xFF336699 becomes 0x336699.
    const uint32_t colour = uint32_t(m.GetCode()) & 0xFFFFFF;
    const int32_t row = m.className && m.className[0] >= '0' ? m.className[0] - '0' : 0;
    if (m.NameIs("color dot"))
      SetChannelColor(row, colour, true);
    else
      SetVolumeColor(colour, true);
    RestartPreview();
    return kResultHandled;
  }
  return 0;
}

int32_t CMaterialEditor::HandleFinalChange(CElementMessage& m) {
  if (m.GroupIs(kCanvasName) && (m.NameIs("color dot") || m.NameIs("volume color"))) {
    // The closing message carries a colour too, so it is applied first and the key then records
    // the final value.
    HandleLiveChange(m);
    const int32_t row = m.className && m.className[0] >= '0' ? m.className[0] - '0' : 0;
    KeyMaterial(m.NameIs("color dot") ? row : kVolumeColorParam);
    return kResultHandled;
  }
  if (m.GroupIs(kPanelTextGroup)) {
    // The start of the name picks the parameter to key, whichever axis was dragged: "rotate y"
    // gives 3. A name with none of the three beginnings gives 0 and sets no key.
    const int32_t parameter = std::strncmp(m.elementName, "scale", 5) == 0    ? 1
                              : std::strncmp(m.elementName, "rotate", 6) == 0 ? 3
                              : std::strncmp(m.elementName, "offset", 6) == 0 ? 2
                                                                              : 0;
    if (parameter) {
      KeyElement(ShownPanelTexture(), parameter);
      RestartPreview();
    }
    return kResultHandled;
  }
  return 0;
}

// The number popup serves both the sliders and the panel. A request to move on goes to
// ActivateNextField with its direction, "slider text" goes to the sliders, and any other name is
// looked up among the panel's fields.
int32_t CMaterialEditor::HandlePopupMessage(CElementMessage& m) {
  if (m.NameIs(CTextEditPopup::kNextName))
    return ActivateNextField(m.className, m.data[CTextEditPopup::kNextBackWord] != 0);
  if (m.NameIs("slider text")) return HandleSliderPopupValue(m);
  return HandlePanelPopupValue(m);
}

// ---- Keys and presses ------------------------------------------------------------------------

int32_t CMaterialEditor::HandleKeyDown(const CEvent& event) {
  // Keys are taken when the editor stands at the current modal level, so a modal element above it,
  // such as the preset library, keeps its own keys.
  if (!Visible() || Level() != Function().ModalLevel()) return 0;
  if (event.modifiers & kModControl) {
    if (IsKey(event, 'C')) {
      if (int32_t err = clipboard_.CopyFrom(working_)) return err;
      clipboardHeld_ = true;
      return kResultHandled;
    }
    if (IsKey(event, 'V')) {
      if (!clipboardHeld_) return QuorlBeep_(), kResultHandled;
      TakeUndoCopy();
      if (int32_t err = working_.CopyFrom(clipboard_)) return err;
      RefreshFromMaterial();
      RestartPreview();
      return kResultHandled;
    }
    if (IsKey(event, 'Z')) return UndoEdit();
  }
  const CTextEditPopup* popup = CTextEditPopup::On(Console());
  const bool typing = popup && popup->Visible();
  // Tab opens the first slider's number when none is being typed. While the popup is up, the key
  // falls through to the base class.
  if (event.key == kVkTab && !typing) return ShowSliderPopup(0) == 0 ? kResultHandled : 0;
  // Return answers the panel in front (as its "ok" does), not the editor under it.
  if (event.key == kVkReturn && !typing && TransformPanelShown()) {
    HideTransformPanel();
    return kResultHandled;
  }
  return CPaletteCanvas::HandleKeyDown(event);
}

int32_t CMaterialEditor::HandleButtonDown(const CEvent& event) {
  // A press beside the number being typed (an "ok", another field) takes it first, as Return does.
  if (CTextEditPopup* popup = CTextEditPopup::On(Console()); popup && popup->Visible()) popup->Close(true);
  return CPaletteCanvas::HandleButtonDown(event);
}

// ---- Menus -----------------------------------------------------------------------------------

int32_t CMaterialEditor::RunShadingMenu(QPoint desktop) {
  // The button shows pressed while its menu is up: its second picture, not an overlay.
  auto* look = dynamic_cast<CImElement*>(middle_ ? FindSubElement(middle_, "shading mode") : nullptr);
  if (look) look->SetIndex(1, true);
  const int32_t number = volumeMode_ ? kVolumeShadingMenu : kSurfaceShadingMenu;
  std::unique_ptr<CMenuTable> menu;
  // No early return from here on: the last lines must run after a failure too, or the button would
  // stay in its pressed picture.
  int32_t result = CMenuTable::Create(Environment(), number, menu);
  if (!result && menu) result = menu->BuildPopup();
  if (!result && menu) {
    // Menu items count from 1. The check marks are worked out from the current flags on every
    // opening, so nothing has to keep the menu in step in between.
    for (int32_t item = 1; item <= menu->Count(); ++item)
      menu->CheckItem(item, ShadingItemChecked(number, item, working_.Flags()), nullptr, true);
    int32_t chosen = 0;
    if (menu->PopUp(desktop, chosen) && chosen > 0) {
      const uint32_t before = working_.Flags();
      const uint32_t after = ShadingItemFlags(number, chosen, before);
      // Two calls are needed, since one turns bits off and the other turns them on. Going from 0x5
      // to 0x6, the first clears 0x1 and the second sets 0x6.
      working_.SetFlags(before & ~after, false);
      working_.SetFlags(after, true);
      RestartPreview();
    }
  }
  if (look) look->SetIndex(0, true);
  return result;
}

int32_t CMaterialEditor::RunPreviewObjectMenu(QPoint desktop) {
  auto* look = dynamic_cast<CImElement*>(middle_ ? FindSubElement(middle_, "down arrow") : nullptr);
  if (look) look->SetIndex(1, true);
  const int32_t result = RunObjectMenu(preview_, Environment(), kPreviewObjectMenu, desktop);
  if (look) look->SetIndex(0, true);
  return result;
}

// ---- Time ------------------------------------------------------------------------------------

int32_t CMaterialEditor::EvaluateAtTime(double time, bool renderNow) {
  bool changed = false;
  working_.Evaluate(time, changed, -1);
  RefreshFromMaterial();
  // The panel's numbers are text written earlier, so they have to be filled in again after the
  // texture values may have moved with time.
  if (TransformPanelShown()) ShowTransformPanel(panelTray_, true);
  preview_.Renderer().Restart(true);
  if (renderNow) {
    // The count puts an end to the loop should the renderer keep reporting work pending.
    for (int32_t guard = 0; guard < 100000 && preview_.Renderer().Pending(); ++guard)
      preview_.Render(nullptr, previewRect_);
    // Rendered at once, it must also show at once: the heartbeat finds nothing left to draw.
    ShowPreviewPicture(true);
  }
  return kResultOK;
}

// Answers the time strip's requests for the material and its textures at the document's current
// time. Without a document window there is no clock, and 0 is returned.
int32_t CMaterialEditor::HandleStripRequest(int32_t code) {
  CEditedDocument* window = Window();
  if (!window) return 0;
  CTimeContext& clock = window->Model().Clock();
  const double now = clock.documentTime;
  switch (code) {
    case CTimeControls::kEventAddKeys: {
      // The duration is extended before the key is set. SetKey's own result goes back to the
      // strip.
      clock.ExtendDuration();
      bool changed = false;
      return working_.SetKey(now, changed, -1);
    }
    case CTimeControls::kEventDeleteKeys: {
      CAppl* appl = CAppl::Appl();
      // Shift removes the material's whole animation; without it, just the keys at the current
      // time go.
      if (appl && appl->ShiftDown())
        working_.ClearAnimation();
      else
        working_.DeleteKeysAt(now);
      bool changed = false;
      // With keys gone, the values at this time may differ, so the material is evaluated again
      // before the controls and the preview are refreshed.
      working_.Evaluate(now, changed, -1);
      RefreshFromMaterial();
      preview_.Renderer().Restart(true);
      return 0;
    }
    case CTimeControls::kEventFillAddTargets:
    case CTimeControls::kEventFillDeleteTargets: {
      // Parameter ranges are inclusive, hence the count less one: 12 parameters give 0 to 11. The
      // material goes in first, and the last argument sets it apart from the tray textures that
      // follow.
      if (int32_t err = strip_.AddTarget(&working_, 0, working_.GetParamCount() - 1, true)) return err;
      for (int32_t t = 0; t < kTrayCount; ++t)
        if (C3dBaseTexture* texture = TrayTexture(t))
          if (int32_t err = strip_.AddTarget(texture, 0, texture->GetParamCount() - 1, false)) return err;
      return 0;
    }
    case CTimeControls::kEventNextKey:
    case CTimeControls::kEventPrevKey: {
      const bool next = code == CTimeControls::kEventNextKey;
      // The search starts from the far end in its direction: the document's end for the next key,
      // 0 for the previous.
      double found = next ? clock.documentDuration : 0.0;
      if (next)
        working_.GetNextKeyTime(found, now, 0, false);
      else
        working_.GetPrevKeyTime(found, now, false);
      // std::clamp needs its upper bound not to lie below its lower one, so a negative duration is
      // raised to 0 first.
      clock.SetTime(std::clamp(found, 0.0, std::max(0.0, clock.documentDuration)));
      return 0;
    }
    case CTimeControls::kEventAskKey: {
      // A key on the material itself settles the question. Otherwise the textures in the slots of
      // channels that have a driver are asked, and the first one with a key at this time is
      // enough.
      if (working_.Tracks().HasKeyAt(now)) return kResultHandled;
      for (int32_t c = 0; c < C3dBaseMaterial::kChannelCount; ++c) {
        const CMatChannel& channel = working_.Channel(c);
        if (!channel.driver) continue;
        for (C3dBaseTexture* texture : channel.slot)
          if (texture && texture->Tracks().HasKeyAt(now)) return kResultHandled;
      }
      return 0;
    }
    default:
      return 0;
  }
}
