// What the display palette reads from and writes into the document window: the background, the
// wireframe's shadows, depth cue and details, and the background and detail menus.
#include <memory>

#include "app/CMenuTable.h"
#include "docwindow/CDocumentView.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "objects/ObjectClasses.h"
#include "palettes/CColorPicker.h"
#include "palettes/CDisplayPalette.h"
#include "quorl/CAppl.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"

namespace {
// Carries the display settings both ways between the palette and the document window.
// SyncWithDocument reads the wireframe view into the tools and the choice members, ApplyToDocument
// writes them back, and the background and detail menus act at once on a single choice. Details
// are kept here as 1-based menu choices while the view holds the values themselves, so DetailValue
// and DetailChoice convert at every crossing. Without a document window or its wireframe view both
// transfers return with nothing changed.
constexpr int32_t kSmallestDetail = 8;
constexpr int32_t kSecondInteractiveDetail = 12;
constexpr double kPercent = 0.01;

struct BackgroundItem {
  FourCC code;
  int32_t choice;
  uint32_t color;
};
constexpr BackgroundItem kBackgrounds[] = {
    {MakeFourCC("bblc"), CDisplayPalette::kPlainBackground, CDisplayPalette::kBlack},
    {MakeFourCC("bwht"), CDisplayPalette::kPlainBackground, CDisplayPalette::kWhite},
    {MakeFourCC("bppr"), 100, CDisplayPalette::kDefaultBackgroundColor},
    {MakeFourCC("bspr"), 101, CDisplayPalette::kDefaultBackgroundColor},
    {MakeFourCC("bgrd"), 102, CDisplayPalette::kDefaultBackgroundColor},
    {MakeFourCC("bpad"), 103, CDisplayPalette::kDefaultBackgroundColor},
    {MakeFourCC("bpgr"), 104, CDisplayPalette::kDefaultBackgroundColor},
    {MakeFourCC("bgrn"), 105, CDisplayPalette::kDefaultBackgroundColor},
};

// Adding 0.5 rounds to the nearest whole percent before the cast cuts the fraction. A float
// strength of 0.29 divides to just under 29 and would otherwise show as 28.
int32_t Percent(float strength) { return int32_t(strength / kPercent + 0.5); }
}  // namespace

int32_t CDisplayPalette::DetailValue(int32_t menu, int32_t item) {
  // Only the menus' items: a larger one would ask the preview meshes for millions of segments.
  if (item < 1 || item > kDetailChoices) return 0;
  if (menu == kInteractiveDetailMenu) {
    if (item == 1) return kSmallestDetail;
    if (item == 2) return kSecondInteractiveDetail;
    // Items 1 to 5 give 8, 12, 16, 24 and 32: item 2 is an extra step between 8 and 16, which
    // shifts the later multiples of 8 down by one.
    return kSmallestDetail * item - kSmallestDetail;
  }
  // The full and selected details double with each item: item 1 gives 1 << 3 = 8 and item 5 gives
  // 1 << 7 = 128.
  return int32_t(1) << (item + 2);
}

int32_t CDisplayPalette::DetailChoice(int32_t menu, int32_t value) {
  // Undoes DetailValue by whole division: 12 / 8 + 1 = 2 and 32 / 8 + 1 = 5. The value 8 needs its
  // own case, as the division would give 2 and clash with 12.
  if (menu == kInteractiveDetailMenu) return value == kSmallestDetail ? 1 : value / kSmallestDetail + 1;
  for (int32_t n = 1; n <= kDetailChoices; ++n)
    if (DetailValue(menu, n) == value) return n;
  // A value that no item stands for comes back unchanged. For 100 the choice is 100, DetailValue
  // then answers 0 for it, and ApplyToDocument keeps the view's own detail.
  return value;
}

void CDisplayPalette::SyncWithDocument(bool reset) {
  CDocumentView* doc = Document();
  CWireframeView* wire = doc ? doc->WireframeView() : nullptr;
  if (!wire) return;
  if (reset) {
    // The reset has to come before the reads further down, so that the tools and choices pick up
    // the defaults and not the old settings.
    wire->ResetDisplayOptions();
    RebuildClassPreviewMeshes(uint32_t(wire->SelectedDetail()), uint32_t(wire->InteractiveDetail()),
                              uint32_t(wire->FullDetail()));
    doc->SetDocumentFlags(doc->DocumentFlags() & ~uint32_t(CEditedDocument::kNanoEditMode));
    // ApplyToDocument derives the nano edit flag from this opacity, so flag and opacity are
    // cleared together; a leftover opacity would switch the mode on again.
    if (CImElement* nano = ToolElement(kNanoEditMode)) nano->SetImOpacity(0.0, true);
    if (CImElement* plop = ToolElement(kPlopRenderMode)) plop->SetValue(2, 1);
    if (CElement* patch = doc->PatchFrame()) patch->Show(true);
  }
  // The background runs the other way from the rest: the palette's own choice is put into the
  // window, with or without a reset.
  SetBackground(backgroundChoice_, backgroundColor_);
  if (CImElement* cue = ToolElement(kDepthCue)) cue->SetValue(2, Percent(wire->DepthCueStrength()));
  SetToggle(kHideUnderground, wire->HideUnderground());
  // This tool is inverted: it is on while the view draws no shadows. ApplyToDocument inverts it
  // again.
  SetToggle(kWireShadows, !wire->Shadows());
  interactiveChoice_ = DetailChoice(kInteractiveDetailMenu, wire->InteractiveDetail());
  fullChoice_ = DetailChoice(kFullDetailMenu, wire->FullDetail());
  selectedChoice_ = DetailChoice(kSelectedDetailMenu, wire->SelectedDetail());
}

void CDisplayPalette::ApplyToDocument() {
  CDocumentView* doc = Document();
  CWireframeView* wire = doc ? doc->WireframeView() : nullptr;
  if (!wire) return;
  SetBackground(backgroundChoice_, backgroundColor_);
  if (const CImElement* cue = ToolElement(kDepthCue))
    wire->SetDepthCueStrength(float(cue->Value(2) * kPercent));
  wire->SetHideUnderground(ToolValue(kHideUnderground));
  wire->SetShadows(!ToolValue(kWireShadows));
  // 0 means that no choice was made. The interactive detail then takes item 3, a value of 16,
  // while the full and selected details keep what the view has.
  if (interactiveChoice_ == 0) interactiveChoice_ = kDefaultInteractiveChoice;
  // A choice never made keeps the view's detail.
  auto detail = [](int32_t menu, int32_t choice, int32_t current) {
    const int32_t value = choice > 0 ? DetailValue(menu, choice) : 0;
    return value > 0 ? value : current;
  };
  // The order here is full, selected, interactive, but RebuildClassPreviewMeshes takes selected,
  // interactive, full. All are plain integers, so the compiler does not notice a swap.
  wire->SetDetails(detail(kFullDetailMenu, fullChoice_, wire->FullDetail()),
                   detail(kSelectedDetailMenu, selectedChoice_, wire->SelectedDetail()),
                   detail(kInteractiveDetailMenu, interactiveChoice_, wire->InteractiveDetail()));
  doc->Redraw(true);
  const CImElement* nano = ToolElement(kNanoEditMode);
  const uint32_t flags = doc->DocumentFlags() & ~uint32_t(CEditedDocument::kNanoEditMode);
  // Only the nano edit bit is changed and the other document flags pass through. Without the tool
  // the bit stays cleared.
  doc->SetDocumentFlags(nano && nano->ImOpacity() != 0.0 ? flags | CEditedDocument::kNanoEditMode : flags);
}

int32_t CDisplayPalette::LoadMenu(int32_t number, std::unique_ptr<CMenuTable>& out) {
  if (int32_t err = CMenuTable::Create(Environment(), number, out)) return err;
  return out->BuildPopup();
}

int32_t CDisplayPalette::PopUpBackgroundMenu(QPoint desktop) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenu(kBackgroundMenu, menu)) return err;
  int32_t chosen = 0;
  if (!menu->PopUp(desktop, chosen)) return kResultOK;
  // The chosen item counts from 1, the index of ItemCommand from 0.
  return ChooseBackground(FourCC(menu->ItemCommand(chosen - 1)));
}

int32_t CDisplayPalette::ChooseBackground(FourCC code) {
  // The picker is set up only when 'bclr' is chosen. With no picker, or when its set-up fails, the
  // code matches nothing in the table and ends at the default plain colour below.
  if (code == MakeFourCC("bclr") && picker_ && picker_->EnsureSetUp() == kResultOK) {
    // The picker answers "background selector" when it is confirmed; nothing changes now.
    CElement* selector = nullptr;
    FindByName("background selector", &selector);
    picker_->Open(kDefaultBackgroundColor, selector, {});
    picker_->BringUpModal(false);
    picker_->FocusRemembered();
    return kResultOK;
  }
  for (const BackgroundItem& item : kBackgrounds)
    if (item.code == code) return SetBackground(item.choice, item.color);
  return SetBackground(kPlainBackground, kDefaultBackgroundColor);
}

int32_t CDisplayPalette::PopUpDetailMenu(QPoint desktop) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenu(kDetailMenu, menu)) return err;
  const int32_t numbers[3] = {kInteractiveDetailMenu, kFullDetailMenu, kSelectedDetailMenu};
  const int32_t choices[3] = {interactiveChoice_, fullChoice_, selectedChoice_};
  // The submenus must outlive the PopUp call: the parent menu is given pointers to their popups,
  // and the answer is compared with those pointers afterwards.
  std::unique_ptr<CMenuTable> subs[3];
  for (int32_t i = 0; i < 3; ++i) {
    if (int32_t err = LoadMenu(numbers[i], subs[i])) return err;
    // A choice can be 0 or a raw value handed through by DetailChoice, so it is checked against
    // the menu's length before an item is marked.
    if (choices[i] >= 1 && choices[i] <= subs[i]->Count())
      subs[i]->CheckItem(choices[i], true, nullptr, true);
    menu->CustomPopup().AttachSubmenu(i + 1, &subs[i]->CustomPopup());
  }
  int32_t chosen = 0;
  CPopupMenuWindow* from = nullptr;
  if (!menu->PopUp(desktop, chosen, &from) || chosen == 0) return kResultOK;
  // The item number alone is ambiguous, since item 3 exists in each detail menu; the popup it came
  // from decides which detail changes.
  for (int32_t i = 0; i < 3; ++i)
    if (from == &subs[i]->CustomPopup()) return ChooseDetail(numbers[i], chosen);
  return kResultOK;
}

int32_t CDisplayPalette::ChooseDetail(int32_t menu, int32_t item) {
  CDocumentView* doc = Document();
  CWireframeView* wire = doc ? doc->WireframeView() : nullptr;
  if (!wire || item == 0) return kResultOK;
  // Kept so that the choices can be put back if the real-time view fails to rebuild.
  const int32_t kept[3] = {interactiveChoice_, fullChoice_, selectedChoice_};
  const int32_t value = DetailValue(menu, item);
  if (value <= 0) return kResultOK;
  // SetDetails takes all three values, so the two that are not being changed are read from the
  // view and passed back as they are.
  int32_t full = wire->FullDetail(), selected = wire->SelectedDetail(),
          interactive = wire->InteractiveDetail();
  if (menu == kInteractiveDetailMenu) interactiveChoice_ = item, interactive = value;
  if (menu == kFullDetailMenu) fullChoice_ = item, full = value;
  if (menu == kSelectedDetailMenu) selectedChoice_ = item, selected = value;
  wire->SetDetails(full, selected, interactive);
  int32_t result = kResultOK;
  // The new details must already be in the view here, because the real-time view rebuilds from the
  // document. The preview meshes follow only on success, so a failed rebuild leaves them at the
  // old details.
  if (CRealtimeView::IsActive()) result = CRealtimeView::RebuildFromDocument();
  if (result != kResultOK) {
    // The view has put the document's details back; the choices follow.
    if (CAppl* appl = CAppl::Appl()) appl->Tell(result);
    interactiveChoice_ = kept[0], fullChoice_ = kept[1], selectedChoice_ = kept[2];
  } else {
    RebuildClassPreviewMeshes(uint32_t(selected), uint32_t(interactive), uint32_t(full));
  }
  doc->Redraw(false);
  doc->UpdateView(false);
  ReportWireChange(*doc);
  return result;
}
