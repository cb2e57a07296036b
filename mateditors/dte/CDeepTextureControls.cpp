// The deep texture editor's main panel: the component count and the controls each component
// shows, output kinds, colours, blend modes and colour maps, random and reset, and undo.
#include <initializer_list>
#include <algorithm>
#include <memory>
#include <string>

#include "app/ButtonBehaviours.h"
#include "app/CMenuTable.h"
#include "app/CharacterSets.h"
#include "app/ElementBinding.h"
#include "mateditors/dte/CDeepTextureEditor.h"
#include "materials/C3dTexture.h"
#include "materials/texture/TxtRandom.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"

namespace {
// Elements that are not image elements, and null, are passed over, so callers need not check their
// lookups.
void SetOpacity(CElement* element, double opacity, bool redraw) {
  if (auto* im = dynamic_cast<CImElement*>(element)) im->SetImOpacity(opacity, redraw);
}
bool IsLit(const CElement* element) {
  auto* im = dynamic_cast<const CImElement*>(element);
  // Any opacity other than 0 counts, not just kLit.
  return im && im->ImOpacity() != 0;
}
CTxtColorMap& ColourMapOf(CTxtData& data, int32_t slot) {
  // Slots 0 to 2 use their component's own map; other values fall to the map of the whole texture.
  return slot >= 0 && slot < 3 ? data.components[slot].colorMap : data.colorMap;
}
uint32_t& MapColour(CTxtColorMap& map, int32_t k) {
  return k == 0 ? map.colorA : k == 1 ? map.colorB : map.colorC;
}
}  // namespace

// There is a single undo state and each call overwrites it, so call this once per user action and
// before the data changes.
void CDeepTextureEditor::KeepUndo() { working_->CopyTo(undo_.get()); }

void CDeepTextureEditor::PrepareWorking() { working_->Prepare(true); }

// Choosing the count already shown returns before KeepUndo; otherwise a click without effect would
// cost the user the earlier undo state.
int32_t CDeepTextureEditor::SetComponentCount(int32_t count) {
  if (count == shownCount_) return 0;
  KeepUndo();
  // shownCount_ mirrors the count in the data, and the two must change together.
  shownCount_ = count;
  Data().componentCount = count;
  SetOpacity(Element("comp2 hilite"), count >= 2 ? kLit : 0, true);
  SetOpacity(Element("comp3 hilite"), count >= 3 ? kLit : 0, true);
  RestartPreview(kGlobalSlot);
  PrepareWorking();
  ShowComponentControls(2, count > 1);
  ShowComponentControls(3, count > 2);
  if (panels_[kMainPanel]) panels_[kMainPanel]->Invalidated();
  return 0;
}

// Components count from 1 here and slots from 0. Component 2 means slot 1, so the "c2 ..."
// controls, together with "blend mode 0" and "c1 activate area".
void CDeepTextureEditor::ShowComponentControls(int32_t component, bool show) {
  const int32_t slot = component - 1;
  auto showOne = [show](CElement* e) {
    if (!e) return;
    if (show)
      e->Show(false);
    else
      e->Hide(false);
  };
  for (const char* word : {"color0", "color1", "color2", "color", "alpha", "bump", "filter", "phase", "noise",
                           "name", "preview", "reset", "random", "color mode"})
    showOne(SlotElement(slot, word));
  showOne(Element(component == 2 ? "blend mode 0" : "blend mode 1"));
  if (CElement* area = Element(component == 2 ? "c1 activate area" : "c2 activate area")) {
    // The activate area goes the opposite way: it covers the place of a missing component, where a
    // click adds it.
    if (show)
      area->Hide(false);
    else
      area->Show(false);
  }
}

// Rebuilds the flags from the buttons, which must therefore show their new state already. With
// color and bump lit and alpha dark the result is kTxtColor | kTxtBump.
int32_t CDeepTextureEditor::SetComponentOutputs(int32_t component) {
  uint32_t bits = IsLit(SlotElement(component, "color")) ? uint32_t(kTxtColor) : 0u;
  if (IsLit(SlotElement(component, "alpha"))) bits |= kTxtValue;
  if (IsLit(SlotElement(component, "bump"))) bits |= kTxtBump;
  Data().components[component].outputFlags = bits;
  RestartPreview(component);
  RestartPreview(kGlobalSlot);
  PrepareWorking();
  return 0;
}

void CDeepTextureEditor::SetWellColour(int32_t well, uint32_t colour) {
  CImElement* w = well >= 0 && well < kWellCount ? wells_[size_t(well)] : nullptr;
  if (!w) return;
  w->SetValue(0, double(colour & 0x00FFFFFFu));
  if (const CImage* shown = w->Image()) {
    // The shown image is const, so a copy is painted and then set as the new picture.
    CImage picture(*shown);
    // The frame stays; the inside shows the colour.
    const QRect inside{2, 2, picture.Width() - 2, picture.Height() - 2};
    // The top byte is set to full, as the colour comes without one.
    picture.SetIVs(0xFF000000u | colour, &inside);
    w->SetImage(picture, true);
  }
}

int32_t CDeepTextureEditor::SetComponentColour(int32_t well, uint32_t colour) {
  if (well < 0 || well >= kWellCount) return 0;
  const int32_t slot = well / 3;
  // Well 7 belongs to slot 7 / 3 = 2 and colour 7 % 3 = 1, so it changes colorB of the third
  // component. No undo is kept here, because this runs repeatedly during a drag.
  MapColour(ColourMapOf(Data(), slot), well % 3) = colour;
  RestartPreview(slot);
  RestartPreview(kGlobalSlot);
  PrepareWorking();
  return 0;
}

void CDeepTextureEditor::ShowBlendModeNames(bool redraw) {
  if (!blendMenu_) return;
  for (int32_t which = 0; which < 2; ++which) {
    auto* text = dynamic_cast<CTxElement*>(Element(which == 0 ? "blend mode 0" : "blend mode 1"));
    const int32_t item = Data().blendMode[which];
    // A mode outside the menu shows as empty text.
    const std::string name = item >= 0 && item < blendMenu_->Count() ? blendMenu_->Item(item).Text() : "";
    if (text) SetElementLocalText(text, MacToWindows(name), redraw, 1);
  }
}

int32_t CDeepTextureEditor::ChooseBlendMode(QPoint point, int32_t which) {
  if (!blendMenu_ || which < 0 || which > 1) return 0;
  // A reference into the working data: assigning to it changes the texture at once, so KeepUndo
  // has to come first. Modes count from 0 and menu items from 1, so mode 4 is item 5.
  int32_t& mode = Data().blendMode[which];
  blendMenu_->CheckItem(mode + 1, true, nullptr, true);
  CAppl* appl = CAppl::Appl();
  CConsole* console = Console();
  if (!(appl && appl->OptionDown())) {
    int32_t item = 0;
    if (blendMenu_->PopUp(point, item) && item >= 1) {
      KeepUndo();
      mode = item - 1;
      RestartPreview(kGlobalSlot);
      PrepareWorking();
      ShowBlendModeNames(true);
    }
    ToFront();
    return 0;
  }
  // Alt: every horizontal move steps the mode by one; the pointer goes back after each.
  if (!console) return 0;
  const bool wasHidden = appl->PointerHidden();
  if (!wasHidden) appl->HidePointer();
  // Kept once before the loop, so undo returns to the mode from before the press and not to the
  // last step.
  KeepUndo();
  appl->MoveCursorTo(point);
  int32_t item = mode + 1;
  while (ButtonStillHeld(console)) {
    const QPoint now = console->PointerLoc();
    if (now.x != point.x) {
      // At either end the clamp gives the same item again, and the step is then ignored.
      const int32_t next = std::clamp(item + (now.x < point.x ? -1 : 1), 1, blendMenu_->Count());
      // Without moving the pointer back, it would stay off the start point and step the mode on
      // each pass.
      appl->MoveCursorTo(point);
      if (next != item) {
        item = next;
        mode = item - 1;
        RestartPreview(kGlobalSlot);
        PrepareWorking();
        ShowBlendModeNames(true);
        console->Update();
      }
    }
    // The loop keeps control until the button is released, so the previews have to be refreshed
    // from inside it.
    RefreshPendingPreviews();
  }
  if (!wasHidden) appl->ShowPointer();
  return 0;
}

// The menu holds two settings. Item 1 is the RGB mode, and from item 4 on the items are kinds, so
// item 6 sets kind 2. The checks made before the popup use the same offsets.
int32_t CDeepTextureEditor::ChooseColourMode(QPoint point, int32_t slot) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = CMenuTable::Create(Environment(), kColourModeMenu, menu)) return err;
  if (int32_t err = menu->BuildPopup()) return err;
  CTxtColorMap& map = ColourMapOf(Data(), slot);
  menu->CheckItem(map.mode == 0 ? 1 : 2, true, nullptr, true);
  menu->CheckItem(map.kind + 4, true, nullptr, true);
  int32_t item = 0;
  if (!menu->PopUp(point, item) || item < 1) return 0;
  KeepUndo();
  if (item <= 3)
    map.mode = item == 1 ? kTxtColorModeRgb : kTxtColorModeHls;
  else
    map.kind = item - 4;
  RestartPreview(slot);
  RestartPreview(kGlobalSlot);
  PrepareWorking();
  return 0;
}

// Carries the data over to the controls after the data was replaced as a whole. shownCount_ is
// read first, since the highlights and the component controls below depend on it.
void CDeepTextureEditor::RefreshAllControls() {
  CTxtData& data = Data();
  shownCount_ = data.componentCount;
  SetOpacity(Element("comp1 hilite"), kLit, false);
  SetOpacity(Element("comp2 hilite"), shownCount_ >= 2 ? kLit : 0, false);
  SetOpacity(Element("comp3 hilite"), shownCount_ >= 3 ? kLit : 0, false);
  for (int32_t well = 0; well < kWellCount; ++well)
    SetWellColour(well, MapColour(ColourMapOf(data, well / 3), well % 3) & 0x00FFFFFFu);
  // Runs over the three components even when fewer are shown, so a hidden one is right when it
  // appears.
  for (int32_t c = 0; c < 3; ++c) {
    const uint32_t bits = data.components[c].outputFlags;
    SetOpacity(SlotElement(c, "color"), (bits & kTxtColor) ? kLit : 0, false);
    SetOpacity(SlotElement(c, "alpha"), (bits & kTxtValue) ? kLit : 0, false);
    SetOpacity(SlotElement(c, "bump"), (bits & kTxtBump) ? kLit : 0, false);
  }
  ShowBlendModeNames(false);
  RefreshFilterPanel();
  RefreshNoisePanel();
  RefreshPhasePanel();
  ShowComponentControls(2, shownCount_ > 1);
  ShowComponentControls(3, shownCount_ > 2);
  if (panels_[kMainPanel]) panels_[kMainPanel]->Invalidated();
}

// Exchanges the working and undo textures through a third one, so a second call brings the change
// back. If the third cannot be made, nothing has been altered yet.
int32_t CDeepTextureEditor::SwapWithUndo() {
  std::unique_ptr<C3dTexture> temporary(C3dTexture::Create());
  if (!temporary) return kResultOutOfMemory;
  working_->CopyTo(temporary.get());
  undo_->CopyTo(working_.get());
  temporary->CopyTo(undo_.get());
  PrepareWorking();
  if (SetupOpen()) RefreshSetupControls();
  RefreshAllControls();
  RestartAllPreviews();
  return kResultHandled;
}

int32_t CDeepTextureEditor::RandomizeComponent(int32_t slot) {
  if (slot < 0 || slot >= kSlotCount) return 0;
  if (slot < kGlobalSlot)
    RandomizeTxtComponent(Data().components[slot]);
  else
    RandomizeTxtData(Data());
  // The panels turn to the slot that changed, so their controls show the new values.
  SelectFilterComponent(slot, false);
  SelectNoiseComponent(slot, false);
  SelectPhaseComponent(slot, false);
  if (slot == kGlobalSlot)
    RestartAllPreviews();
  else
    RestartPreview(slot);
  RestartPreview(kGlobalSlot);
  PrepareWorking();
  RefreshAllControls();
  // The click left the button lit; it goes dark again once the work is done.
  SetOpacity(SlotElement(slot, "random"), 0, true);
  return 0;
}

int32_t CDeepTextureEditor::ResetComponent(int32_t slot) {
  if (slot < 0 || slot >= kGlobalSlot) return 0;
  // Puts back the component held in baseline_. The global slot is refused above, as it has no
  // component of its own.
  Data().components[slot] = baseline_[size_t(slot)];
  RestartPreview(slot);
  RestartPreview(kGlobalSlot);
  PrepareWorking();
  RefreshAllControls();
  SetOpacity(SlotElement(slot, "reset"), 0, true);
  return 0;
}
