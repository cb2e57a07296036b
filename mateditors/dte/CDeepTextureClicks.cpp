// The deep texture editor's element messages: clicks of the main panel (the sub-panels' groups go
// to their own handlers) and the colour wells' live and final colours.
#include <initializer_list>
#include <cstring>
#include <string>

#include "app/ElementBinding.h"
#include "mateditors/dte/CDeepTextureEditor.h"
#include "mateditors/dte/TextureGrey.h"
#include "mateditors/presets/CPresetLibrary.h"
#include "materials/C3dTexture.h"
#include "palettes/ColorSwatch.h"
#include "quorl/CAppl.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlResults.h"

namespace {
// False while there is no application object.
bool AltDown() { return CAppl::Appl() && CAppl::Appl()->OptionDown(); }

// The slot of "c1 <word>" .. "c0 <word>", or -1.
int32_t SlotOf(const char* name, const char* word) {
  if (!name) return -1;
  for (int32_t slot = 0; slot < CDeepTextureEditor::kSlotCount; ++slot)
    if (std::string(name) == std::string(CDeepTextureEditor::SlotName(slot)) + " " + word) return slot;
  return -1;
}

// The well index 0-11 of "c1 color0" .. "c0 color2", or -1.
int32_t WellOf(const char* name) {
  // Three wells belong to each slot: "c2 color1" has slot 1 and k 1, which gives well 3 * 1 + 1 =
  // 4.
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t slot = SlotOf(name, ("color" + std::to_string(k)).c_str());
    if (slot >= 0) return 3 * slot + k;
  }
  return -1;
}
}  // namespace

// Follows one colour choice from start to end. The begin message keeps the undo state once, so a
// whole drag undoes in one step; notify messages write the live colour; the remaining kind writes
// the final one. It returns 0 throughout, and HandleElementMessage goes on to the base class
// either way.
int32_t CDeepTextureEditor::HandleColourMessage(CElementMessage& message) {
  if (message.kind == CElementMessage::kDragBegin) {
    if (!message.GroupIs("comp color")) return 0;
    KeepUndo();
    // The well's loop runs this on its passes once a colour has changed.
    samplePass_ = reinterpret_cast<ColorSamplePass*>(message.data[1]);
    return 0;
  }
  const int32_t well = WellOf(message.elementName);
  if (well < 0) return 0;
  // Drops the top byte: 0xFF336699 becomes 0x00336699.
  uint32_t colour = uint32_t(message.data[0]) & 0x00FFFFFFu;
  if (message.kind == CElementMessage::kNotify) {
    if (!message.GroupIs("comp color")) return 0;
    // With a caller's image the colour turns grey before both the well and the component take it,
    // so the two agree.
    if (callerImage_) colour = FrameworkGrey(colour);
    SetWellColour(well, colour);
    SetComponentColour(well, colour);
    if (samplePass_) *samplePass_ = [this] { RefreshPendingPreviews(); };
    return 0;
  }
  // The pointer came with the begin message and belongs to that drag, so it is dropped before
  // anything else can write through it.
  samplePass_ = nullptr;
  if (message.AnswerFlag() == 0) return 0;
  if (callerImage_) colour = WeightedGrey(colour);
  SetWellColour(well, colour);
  SetComponentColour(well, colour);
  // The drag's loop no longer runs a pass, so the previews are refreshed directly.
  RefreshPendingPreviews();
  return 0;
}

// Picks the handler by the element's group first and its name second. Clicks that are taken give
// kResultHandled; names no branch knows give 0. Groups and names must match those bound in the
// element tables.
int32_t CDeepTextureEditor::HandleElementClick(CElementMessage& message) {
  const char* name = message.elementName ? message.elementName : "";
  if (message.GroupIs("objmatpresets") && message.NameIs(kCanvasName)) {
    CPresetLibrary* library = Library();
    // The library's texture is taken when the answer flag is 0, presetTaken_ is set and the
    // library holds a texture. The flag is cleared in either case, so one setting of it serves one
    // answer.
    if (message.AnswerFlag() == 0 && presetTaken_ && library && library->LibraryTexture()) {
      KeepUndo();
      TakeLibraryTexture(*library->LibraryTexture());
    }
    presetTaken_ = 0;
    return kResultHandled;
  }
  if (message.GroupIs(kCanvasName)) {
    if (message.NameIs("cancel") || message.NameIs("ok")) {
      EndModal();
      CloseEditor(message.NameIs("cancel"));
      return kResultHandled;
    }
    if (message.NameIs("add texture")) return OpenPresetLibrary(), kResultHandled;
    if (message.NameIs("c0 name")) {
      const int32_t err = ChooseTexturePreset(message.point1);
      // Both 0 and kResultHandled count as a handled click; other values are errors and go to the
      // caller.
      return err && err != kResultHandled ? err : kResultHandled;
    }
    if (int32_t slot = SlotOf(name, "random"); slot >= 0) {
      // RandomizeComponent and ResetComponent keep no undo themselves, while SetComponentCount
      // does, so it is kept here just for the first two.
      KeepUndo();
      RandomizeComponent(slot);
      return kResultHandled;
    }
    if (message.NameIs("comp1 hilite")) return SetComponentCount(1), kResultHandled;
    // Clicking the current count steps back by one: with 2 shown this gives 1, with 1 or 3 shown
    // it gives 2.
    if (message.NameIs("comp2 hilite")) return SetComponentCount(shownCount_ == 2 ? 1 : 2), kResultHandled;
    if (message.NameIs("comp3 hilite")) return SetComponentCount(shownCount_ == 3 ? 2 : 3), kResultHandled;
    if (int32_t slot = SlotOf(name, "reset"); slot >= 0 && slot < kGlobalSlot) {
      KeepUndo();
      ResetComponent(slot);
      return kResultHandled;
    }
    if (message.NameIs("blend mode 0") || message.NameIs("blend mode 1"))
      return ChooseBlendMode(message.point1, message.NameIs("blend mode 0") ? 0 : 1), kResultHandled;
    const struct {
      const char* rock;
      Panel panel;
    } rocks[] = {{"noise rock", kNoisePanel}, {"filter rock", kFilterPanel}, {"phase rock", kPhasePanel}};
    // The panel is put on the first component before it is shown or hidden, so it opens there
    // whatever was selected last.
    for (const auto& r : rocks) {
      if (!message.NameIs(r.rock)) continue;
      if (r.panel == kNoisePanel) SelectNoiseComponent(0, false);
      if (r.panel == kFilterPanel) SelectFilterComponent(0, false);
      if (r.panel == kPhasePanel) SelectPhaseComponent(0, false);
      CElement* panel = panels_[size_t(r.panel)];
      if (panel->IsShown())
        panel->Hide(true);
      else
        panel->Show(true);
      return kResultHandled;
    }
    return 0;
  }
  if (message.GroupIs("dte nfp")) {
    for (const char* word : {"filter", "phase", "noise"}) {
      const int32_t slot = SlotOf(name, word);
      if (slot < 0) continue;
      const bool alt = AltDown();
      // The three panels move to the clicked slot together. The second argument is true for the
      // clicked kind, or for the three of them with Alt: "c2 phase" without Alt passes false,
      // true, false with slot 1.
      SelectFilterComponent(slot, alt || std::strcmp(word, "filter") == 0);
      SelectPhaseComponent(slot, alt || std::strcmp(word, "phase") == 0);
      SelectNoiseComponent(slot, alt || std::strcmp(word, "noise") == 0);
      return kResultHandled;
    }
    return 0;
  }
  if (message.GroupIs("dte comp output")) {
    for (const char* word : {"color", "alpha", "bump"}) {
      const int32_t slot = SlotOf(name, word);
      if (slot < 0 || slot >= kGlobalSlot) continue;
      // The toggle button has already changed its opacity, but the data still holds the old
      // outputs, so this is the last moment to keep them.
      KeepUndo();
      SetComponentOutputs(slot);
      return kResultHandled;
    }
    return 0;
  }
  if (message.GroupIs("dte prev type")) {
    const char* shapes[3] = {"sphere preview", "cube preview", "flat preview"};
    for (int32_t i = 0; i < 3; ++i)
      if (message.NameIs(shapes[i])) return SetPreviewShape(i), kResultHandled;
    return 0;
  }
  if (message.GroupIs("dte color mode")) {
    const int32_t slot = SlotOf(name, "color mode");
    auto* element = dynamic_cast<CImElement*>(SlotElement(slot, "color mode"));
    if (slot < 0 || !element) return 0;
    const double opacity = element->ImOpacity();
    // The button shows its pressed picture while the menu is up. It must be drawn before
    // ChooseColourMode, which waits for the user; index and opacity are put back afterwards.
    element->SetIndex(1, false);
    element->SetImOpacity(kLit, true);
    if (Console()) UpdateIfVisible();
    ChooseColourMode(message.point1, slot);
    element->SetIndex(0, false);
    element->SetImOpacity(opacity, true);
    return kResultHandled;
  }
  if (message.GroupIs("dte filter")) return HandleFilterClick(message);
  if (message.GroupIs("dte noise")) return HandleNoiseClick(message);
  if (message.GroupIs("dte phase")) return HandlePhaseClick(message);
  if (message.GroupIs("dte nedit")) return HandleSetupClick(message);
  return 0;
}
