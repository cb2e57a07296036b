// The deep texture editor's filter panel: the value curve of one slot, its type, count, A and B,
// and a drawing of the curve over two sine periods.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/ButtonBehaviours.h"
#include "app/CMenuTable.h"
#include "app/CharacterSets.h"
#include "app/ElementBinding.h"
#include "mateditors/dte/CDeepTextureEditor.h"
#include "mateditors/dte/FilterCurve.h"
#include "materials/C3dTexture.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"

namespace {
// The position in this table is the slot number, so "filter comp4" stands for slot 3, the
// texture's own filter. Binding, lighting and click handling all rely on that order.
constexpr const char* kFilterSlotNames[CDeepTextureEditor::kSlotCount] = {"filter comp1", "filter comp2",
                                                                          "filter comp3", "filter comp4"};

// Any slot outside 0-2 falls through to the texture's own filter. The result is a reference into
// the data passed in, so writing through it edits the working texture at once; call KeepUndo
// first.
CTxtFilter& FilterOf(CTxtData& data, int32_t slot) {
  return slot >= 0 && slot < 3 ? data.components[slot].filter : data.filter;
}

// The selected slot lives in user data 0 of the filter panel, where SelectFilterComponent puts it.
// A missing panel or an out-of-range value gives slot 0, so callers can index with the result
// unchecked.
int32_t FilterSlot(CDeepTextureEditor& editor) {
  CElement* panel = editor.PanelElement(CDeepTextureEditor::kFilterPanel);
  const intptr_t slot = panel ? panel->UserData(0) : 0;
  return slot >= 0 && slot < CDeepTextureEditor::kSlotCount ? int32_t(slot) : 0;
}

void ShowFilterText(CDeepTextureEditor& editor, const char* name, const std::string& text, bool redraw) {
  if (auto* t = dynamic_cast<CTxElement*>(editor.Element(name))) SetElementLocalText(t, text, redraw, 1);
}

// Five significant digits without trailing zeros: 0.123456 shows as 0.12346 and 1.0 as 1.
std::string FilterNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.5g", value);
  return text;
}

std::string FilterCount(int32_t value) { return std::to_string(value); }

// The pointer is hidden for a drag and comes back where the press was.
struct FilterHiddenPointer {
  CAppl* appl;
  QPoint press;
  bool wasHidden;
  FilterHiddenPointer(CAppl* a, QPoint p) : appl(a), press(p), wasHidden(a->PointerHidden()) {
    if (!wasHidden) appl->HidePointer();
  }
  // Runs on leaving the drag procedure. The pointer is moved before it is shown, so it reappears
  // at the press point, and it stays hidden if it was hidden before the drag.
  ~FilterHiddenPointer() {
    appl->MoveCursorTo(press);
    if (!wasHidden) appl->ShowPointer();
  }
};

// "filter A value", "filter B value", "filter C value": an endless horizontal drag whose pace grows
// with how fast the pointer moves.
int32_t FilterValueDrag(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CDeepTextureEditor* editor = CDeepTextureEditor::Of(element);
  CAppl* appl = CAppl::Appl();
  CConsole* console = editor ? editor->Console() : nullptr;
  if (!editor || !appl || !console) return kResultHandled;
  // Taken once before the loop, so a single Ctrl+Z takes back the whole drag and not just its last
  // step.
  editor->KeepUndo();
  const QPoint press = console->PointerLoc();
  FilterHiddenPointer pointer(appl, press);
  FilterDragPace pace;
  while (ButtonStillHeld(console)) {
    const QPoint now = console->PointerLoc();
    if (now.x != press.x) {
      const int32_t d = now.x - press.x;
      // Putting the pointer back makes each reading a distance since the last pass and keeps the
      // drag from stopping at the screen edge. With the press at x 300, a reading of 304 gives d =
      // 4; the next reading of 303 gives 3, not -1.
      appl->MoveCursorTo(press);
      editor->ChangeFilterValue(element, d, pace.Moved(d), true);
      console->Update();
    } else {
      pace.Still();
    }
    // Runs on every pass, moved or not, so previews restarted by a change keep refining while the
    // button is held still.
    editor->RefreshPendingPreviews();
  }
  return kResultHandled;
}

// "filter preview": right raises A, up raises B; Shift keeps A, Ctrl keeps B.
int32_t FilterCurveDrag(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  CDeepTextureEditor* editor = CDeepTextureEditor::Of(element);
  CAppl* appl = CAppl::Appl();
  CConsole* console = editor ? editor->Console() : nullptr;
  if (!editor || !appl || !console) return kResultHandled;
  CElement* aValue = editor->Element("filter A value");
  CElement* bValue = editor->Element("filter B value");
  editor->KeepUndo();
  const QPoint press = console->PointerLoc();
  FilterHiddenPointer pointer(appl, press);
  // One pace per axis, so a fast move to the side does not speed up a slow vertical one.
  FilterDragPace paceA, paceB;
  while (ButtonStillHeld(console)) {
    const QPoint now = console->PointerLoc();
    if (now.x != press.x || now.y != press.y) {
      int32_t dx = now.x - press.x, dy = now.y - press.y;
      appl->MoveCursorTo(press);
      // The pointer is already back at the press point, so movement along a locked axis is dropped
      // and does not jump in when the key is released. With both keys held nothing changes.
      if (appl->ShiftDown()) dx = 0;
      if (appl->ControlDown()) dy = 0;
      // When both axes move, only the B call updates, so the curve is drawn and the previews
      // restarted once per pass. For dx = 3, dy = -2, A changes by 3 without an update, then B by
      // +2 with one.
      if (dx != 0) editor->ChangeFilterValue(aValue, dx, paceA.Moved(dx), dy == 0);
      if (dy != 0) editor->ChangeFilterValue(bValue, -dy, paceB.Moved(dy), true);
      if (dx == 0) paceA.Still();
      if (dy == 0) paceB.Still();
      console->Update();
    } else {
      paceA.Still();
      paceB.Still();
    }
    editor->RefreshPendingPreviews();
  }
  return kResultHandled;
}
}  // namespace

int32_t CDeepTextureEditor::BindFilterElements() {
  CElement* panel = panels_[kFilterPanel];
  CElement* e = nullptr;
  for (const char* name : kFilterSlotNames) {
    // The first element that fails to bind ends the set-up with its error; those before it stay
    // bound.
    if (int32_t err = FindAndBindSubElement(panel, name, &e, MessageButton, OpacityHover, nullptr))
      return err;
    e->SetGroup("dte filter");
  }
  for (const char* name : {"filter list", "filter reset"}) {
    if (int32_t err = FindAndBindSubElement(panel, name, &e, MessageButton, OpacityHover, nullptr))
      return err;
    e->SetGroup("dte filter");
  }
  for (const char* name : {"filter A value", "filter B value", "filter C value"}) {
    if (int32_t err = FindAndBindSubElement(panel, name, &e, FilterValueDrag, OpacityHover, nullptr))
      return err;
    e->SetUserData(2, kValueCursor);
  }
  if (int32_t err =
          FindAndBindSubElement(panel, "filter preview", &e, FilterCurveDrag, OpacityHover, nullptr))
    return err;
  e->SetUserData(2, kTwoWayCursor);
  return 0;
}

int32_t CDeepTextureEditor::SelectFilterComponent(int32_t slot, bool show) {
  if (slot < 0 || slot >= kSlotCount) return 0;
  for (int32_t i = 0; i < kSlotCount; ++i)
    if (auto* b = dynamic_cast<CImElement*>(Element(kFilterSlotNames[i])))
      b->SetImOpacity(i == slot ? kLit : 0, true);
  // Must come before RefreshFilterPanel, which reads the slot back from here.
  panels_[kFilterPanel]->SetUserData(0, slot);
  // An error is kept until the end, so the panel still opens when asked for. A false show leaves
  // the panel's visibility as it is.
  const int32_t err = RefreshFilterPanel();
  if (show) panels_[kFilterPanel]->Show(true);
  return err;
}

// Sets every part without redrawing and invalidates the panel once at the end. It also creates the
// type menu on first use, which ChooseFilterType depends on.
int32_t CDeepTextureEditor::RefreshFilterPanel() {
  const int32_t slot = FilterSlot(*this);
  const CTxtFilter& filter = FilterOf(Data(), slot);
  ShowFilterText(*this, "filter A value", FilterNumber(filter.a), false);
  ShowFilterText(*this, "filter B value", FilterNumber(filter.b), false);
  ShowFilterText(*this, "filter C value", FilterCount(filter.count), false);
  if (!filterMenu_)
    if (int32_t err = CMenuTable::Create(Environment(), kFilterTypeMenu, filterMenu_)) return err;
  // A type the menu has no entry for shows an empty name and is not used as an index.
  const std::string name =
      filter.type >= 0 && filter.type < filterMenu_->Count() ? filterMenu_->Item(filter.type).Text() : "";
  ShowFilterText(*this, "filter list", MacToWindows(name), false);
  for (int32_t i = 0; i < kSlotCount; ++i)
    if (auto* b = dynamic_cast<CImElement*>(SlotElement(i, "filter")))
      b->SetImOpacity(i == slot ? kLit : 0, false);
  DrawFilterCurve(false);
  panels_[kFilterPanel]->Invalidated();
  return 0;
}

int32_t CDeepTextureEditor::HandleFilterClick(CElementMessage& message) {
  for (int32_t slot = 0; slot < kSlotCount; ++slot) {
    if (!message.NameIs(kFilterSlotNames[slot])) continue;
    // A click moves all three panels to the same slot; Alt decides whether the noise and phase
    // panels are asked to show as well.
    const bool alt = CAppl::AltHeld();
    SelectFilterComponent(slot, true);
    SelectNoiseComponent(slot, alt);
    SelectPhaseComponent(slot, alt);
    return kResultHandled;
  }
  if (message.NameIs("filter list")) return ChooseFilterType(message.point1), kResultHandled;
  if (message.NameIs("filter reset")) return ResetFilter(), kResultHandled;
  return 0;
}

int32_t CDeepTextureEditor::ChooseFilterType(QPoint point) {
  if (!filterMenu_) return 0;
  const int32_t slot = FilterSlot(*this);
  // Menu items count from 1 and types from 0: type 2 is checked as item 3, and picking item 3
  // stores type 2.
  filterMenu_->CheckItem(FilterOf(Data(), slot).type + 1, true, nullptr, true);
  int32_t item = 0;
  // Dismissing the menu leaves both the filter and the undo texture untouched.
  if (filterMenu_->PopUp(point, item) && item >= 1) {
    KeepUndo();
    FilterOf(Data(), slot).type = item - 1;
    RestartPreview(slot);
    // The texture's own preview is restarted too, because it depends on the components' filters.
    RestartPreview(kGlobalSlot);
    PrepareWorking();
    ShowFilterText(*this, "filter list", MacToWindows(filterMenu_->Item(item - 1).Text()), true);
    DrawFilterCurve(true);
  }
  ToFront();
  return 0;
}

// Puts back count, A and B but keeps the chosen type.
int32_t CDeepTextureEditor::ResetFilter() {
  KeepUndo();
  const int32_t slot = FilterSlot(*this);
  CTxtFilter& filter = FilterOf(Data(), slot);
  filter.count = 2;
  filter.a = 1.0f;
  filter.b = 0.0f;
  RefreshFilterPanel();
  RestartPreview(slot);
  RestartPreview(kGlobalSlot);
  PrepareWorking();
  return kResultHandled;
}

// Does not keep an undo copy; the drags do that once before their first call. An element with any
// other name changes nothing.
void CDeepTextureEditor::ChangeFilterValue(CElement* element, int32_t change, int32_t speed, bool update) {
  if (!element) return;
  const int32_t slot = FilterSlot(*this);
  CTxtFilter& filter = FilterOf(Data(), slot);
  std::string text;
  if (element->Name() == "filter A value") {
    filter.a = float(filter.a + FilterValueChange(change, speed));
    text = FilterNumber(filter.a);
  } else if (element->Name() == "filter B value") {
    filter.b = float(filter.b + FilterValueChange(change, speed));
    text = FilterNumber(filter.b);
  } else if (element->Name() == "filter C value") {
    // The count takes the change as it is, one per pixel, and ignores the speed that scales A and
    // B.
    filter.count += change;
    text = FilterCount(filter.count);
  } else {
    return;
  }
  if (auto* t = dynamic_cast<CTxElement*>(element)) SetElementLocalText(t, text, update, 1);
  // Without update the value and its text are already changed, but curve and previews wait for a
  // later call that updates.
  if (!update) return;
  // The curve is read when the texture is evaluated: no preparation needed.
  RestartPreview(slot);
  RestartPreview(kGlobalSlot);
  DrawFilterCurve(true);
}

int32_t CDeepTextureEditor::DrawFilterCurve(bool redraw) {
  auto* preview = dynamic_cast<CImElement*>(Element("filter preview"));
  if (!preview || !preview->Image()) return 9;
  // Draws on a copy of the picture now shown, which also sets the size; if drawing fails, the
  // element keeps its old picture.
  CImage image(*preview->Image());
  if (int32_t err = DrawFilterCurveInto(image, FilterOf(Data(), FilterSlot(*this)))) return err;
  // Shown opaque: the curve on black.
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t x = 0; x < image.Width(); ++x) image.SetPixel(x, y, image.Pixel(x, y) | 0xFF000000u);
  preview->SetImage(image, redraw);
  return 0;
}
