/*
 * Lets the user set a document's size, aspect, render resolution, anti-aliasing and report option.
 * SetTitle loads these from the document window and Open raises the dialog with the width field
 * focused. Each control then sends a message to HandleElementMessage, which changes the members
 * and shows the result, mostly through ShowValues. The document is left alone until Confirm, which
 * queues the size as a message and, once that has succeeded, closes the dialog and writes the
 * render options to the window.
 */
#include "editors/CDocSetupDialog.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "editors/CEditorPeers.h"
#include "app/ButtonBehaviours.h"
#include "app/CUICommandFunction.h"
#include "app/CUIController.h"
#include "app/ElementBinding.h"
#include "app/ElementForwarders.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "app/widgets/TypedNumber.h"
#include "quorl/CEditControl.h"
#include "docwindow/AntiAliasingCodes.h"
#include "docwindow/CDocumentView.h"
#include "app/CenterOnConsole.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CTimer.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"

namespace {
constexpr const char* kDocSetupWidthField = "doc res x";
constexpr const char* kDocSetupHeightField = "doc res y";
constexpr const char* kDocSetupAspectXField = "doc aspect x";
constexpr const char* kDocSetupAspectYField = "doc aspect y";
constexpr const char* kDocSetupFieldNames[] = {kDocSetupWidthField, kDocSetupHeightField,
                                               kDocSetupAspectXField, kDocSetupAspectYField};
constexpr const char* kDocSetupChecks[] = {"check aa", "check aa normal", "check aa fine", "check report",
                                           "constrain prop"};
constexpr const char* kDocSetupNewTitleList = "new doc title";
constexpr const char* kDocSetupFallbackTitle = "Untitled";
// Resolution texts sit this far from their element's edge.
constexpr int32_t kDocSetupTextInset = 5;
// Stands in for a typed aspect of 0 or less, which would otherwise make the ratio in
// StoreTypedValue zero, negative or a division by zero.
constexpr float kDocSetupSmallestAspect = 0.01f;

bool DocSetupNameIs(const char* name, const char* wanted) { return name && std::strcmp(name, wanted) == 0; }

// The whole part of a typed side held to 1..limit: `clamped` tells whether it had to be.
int32_t DocSetupTypedSide(double value, int32_t limit, bool& clamped) {
  // 640.7 becomes 640 without counting as clamped, while 0.5 becomes 1 and does. A value that is
  // not a number fails both comparisons and also ends as 1. The flag is only ever set here, so the
  // caller must start it at false.
  if (value >= 1 && value <= limit) return int32_t(value);
  clamped = true;
  return value > limit ? limit : 1;
}

// Flips red, green and blue and keeps the top byte: 0xFF102030 becomes 0xFFEFDFCF. Applied twice
// it gives the first color back, which is how Highlight removes a highlight.
uint32_t DocSetupInverted(uint32_t color) { return (color & 0xFF000000u) | (~color & 0x00FFFFFFu); }

// A title wider than its line is cut at its end, "..." saying so, as the movie dialog's folder is
// cut (the Windows character set has one byte a character).
std::string DocSetupFittedTitle(const std::string& title, const CFoStyle& style, int32_t room) {
  const auto width = [&style](const std::string& s) { return style.Bounds(s).Width(); };
  if (width(title) <= room) return title;
  // One character is dropped at a time until the rest and its dots fit. In a very narrow line keep
  // reaches 0 and the dots stand alone, even if they are too wide themselves.
  size_t keep = title.size();
  while (keep > 0 && width(title.substr(0, keep) + "...") > room) --keep;
  return title.substr(0, keep) + "...";
}

void DocSetupInvertTextColor(CTxElement* text) {
  if (!text) return;
  CFoStyle style = text->TxStyle();
  style.color = DocSetupInverted(style.color);
  text->SetTxStyle(style);
}
}  // namespace

CDocSetupDialog::CDocSetupDialog(CUICommandFunction& function, CResourceEnv* env, CUIController& controller,
                                 CEditorPeers& peers)
    : CPaletteCanvas(function, env, kCanvasName),
      controller_(controller),
      peers_(peers),
      fields_(CTextFieldSet::kNotify | CTextFieldSet::kNotifyBroadcast | CTextFieldSet::kForgetOnLeave |
              CTextFieldSet::kNotifyLeave) {}

CDocSetupDialog::~CDocSetupDialog() { fields_.DeleteAll(); }

// The window is looked up on each call and not kept. It can be null, so callers test it before
// use.
CDocumentView* CDocSetupDialog::Window() const { return CDocumentView::Of(controller_); }

int32_t CDocSetupDialog::SetupFromResource(CResourceEnv* env) {
  if (int32_t err = fields_.StartDialog(*this, env, kCanvasName)) return err;
  char name[40];
  for (int32_t i = 0; i < kResolutionCount; ++i) {
    Resolution& entry = resolutions_[size_t(i)];
    // The reset also clears the selected flag. Highlight does nothing when the flag already has
    // the wanted value, so the call after this loop depends on it.
    entry = Resolution{};
    CElement* found = nullptr;
    std::snprintf(name, sizeof name, "render res %d", int(i));
    // The choice element is required, and setup stops with an error if it cannot be bound. The
    // title and band are optional: their pointers stay null and later code tests them.
    if (int32_t err = FindAndBindElement(this, name, &found, ResolutionButtonDown, nullptr, nullptr))
      return err;
    entry.choice = dynamic_cast<CTxElement*>(found);
    std::snprintf(name, sizeof name, "render res %d title", int(i));
    found = nullptr;
    FindByName(name, &found);
    entry.title = dynamic_cast<CTxElement*>(found);
    if (entry.title) entry.title->SetTxLogicalOrigin(kDocSetupTextInset, false);
    std::snprintf(name, sizeof name, "render res %d band", int(i));
    found = nullptr;
    FindByName(name, &found);
    entry.band = dynamic_cast<CImElement*>(found);
    if (entry.band) entry.band->SetImOpacity(0.0, false);
  }
  Highlight(kUnitResolution, true);
  // Must agree with the entry highlighted just above, because ResolutionButtonDown ignores a press
  // on the current one.
  current_ = kUnitResolution;
  for (const char* check : kDocSetupChecks)
    if (int32_t err = BindElement(this, check, ForwardEventAsMessage, nullptr, nullptr)) return err;
  constrain_ = true;
  for (int32_t i = 0; i < kDocSizePresetCount; ++i) {
    std::snprintf(name, sizeof name, "doc size%d", int(i));
    CElement* preset = nullptr;
    if (int32_t err = FindAndBindElement(this, name, &preset, PresetButtonDown, nullptr, nullptr)) return err;
    if (auto* im = dynamic_cast<CImElement*>(preset)) im->SetImOpacity(0.0, false);
  }
  for (const char* field : kDocSetupFieldNames) {
    CElement* element = nullptr;
    if (int32_t err = fields_.CreateNumeric(this, field, &element)) return err;
    // Comparing pointers is enough here, since the array holds this very constant.
    if (field == kDocSetupWidthField) fields_.SetRemembered(element);
  }
  return kResultOK;
}

// A given title is shortened to the element's width. Without one, the first string of the
// new-document list is shown, and the fixed fallback only when that list cannot be read or is
// empty.
void CDocSetupDialog::ShowDocTitle(const char* title) {
  CElement* found = nullptr;
  FindByName("doc title", &found);
  auto* text = dynamic_cast<CTxElement*>(found);
  if (!text) return;
  if (title) {
    text->SetTxString(DocSetupFittedTitle(title, text->TxStyle(), text->PhLocation().Width()), false);
  } else if (text->SetTxList(Environment(), kDocSetupNewTitleList, false) == 0 && text->TxListCount() > 0) {
    text->SetTxString("", false);
    text->SetTxIndex(0, false);
  } else {
    text->SetTxString(kDocSetupFallbackTitle, false);
  }
  text->SetTxLogicalOrigin(-1);
}

// Loads the dialog's values from the document window. Without a window, the size, render size and
// anti-aliasing choices keep what they held before.
void CDocSetupDialog::SetTitle(const char* title, bool newDocument) {
  newDocument_ = newDocument;
  ShowDocTitle(title);
  if (CDocumentView* window = Window()) {
    const QPoint size = window->DocumentSize();
    bool clamped = false;
    width_ = DocSetupTypedSide(size.x, kDocMaxWidth, clamped);
    height_ = DocSetupTypedSide(size.y, kDocMaxHeight, clamped);
    // A new document starts with a render size equal to its own size; an open one brings the size
    // it is rendered at. ShowValues looks for the entry that matches.
    render_ = newDocument ? QPoint{width_, height_} : window->RenderSize();
    const int32_t code = window->GetRenderOption(0);
    // A code that is neither of these two leaves both flags false, and anti-aliasing then shows as
    // off.
    aaNormal_ = code == int32_t(kAntiAliasNormalCode);
    aaFine_ = code == int32_t(kAntiAliasFineCode);
    report_ = window->GetRenderOption(2) != 0;
  }
  peers_.RenderReportChoice(report_);
  aaOn_ = aaNormal_ || aaFine_;
  // Called without a preset name, this serves to derive the aspect from the size just loaded.
  // Showing waits for the next call, which also matches the render size.
  ApplyPreset(nullptr, false);
  ShowValues(true, false, true);
}

int32_t CDocSetupDialog::Open() {
  // Asked again while it is up, it stays at its one modal level.
  if (!Visible()) {
    CenterOnConsole(*this);
    BringUpModal(false);
  }
  CElement* width = nullptr;
  FindByName(kDocSetupWidthField, &width);
  if (width) fields_.SetRemembered(width);
  if (CEditField* field = ElementEditField(width)) {
    // The other text fields lose the focus first, so that typing goes to the width field alone.
    if (width->Parent()) DefocusTextEdits(width->Parent());
    field->Focus(true);
    field->SetSelection(0, CEditField::kSelectAll);
    field->Redraw(true);
  }
  return kResultOK;
}

void CDocSetupDialog::ApplyPreset(const char* presetName, bool show) {
  DocSize size;
  const int32_t index = DocSizePresetIndex(presetName);
  const CConsole* console = Console();
  const QPoint consoleSize = console ? QPoint{console->Width(), console->Height()} : QPoint{0, 0};
  // A name that is no preset, or a preset that yields no size for this console, falls back to the
  // present size with an aspect worked out from it. Without a console the area is based on 0 by 0.
  if (index < 0 || !DocSizePreset(index, DocWindowArea(consoleSize), size)) {
    size.width = width_;
    size.height = height_;
    AspectOfSize(size.width, size.height, size.aspectX, size.aspectY);
  }
  width_ = size.width;
  height_ = size.height;
  aspectX_ = size.aspectX;
  aspectY_ = size.aspectY;
  if (show) ShowValues(true, index >= 0, false);
}

CEditField* CDocSetupDialog::FieldNamed(const char* name) const {
  CElement* element = nullptr;
  FindByName(name ? name : "", &element);
  return ElementEditField(element);
}

// Gives the value the dialog holds for a field, which can differ from the text the field shows.
// For an unknown name it returns false and leaves value untouched.
bool CDocSetupDialog::TakenValue(const char* name, double& value) const {
  if (DocSetupNameIs(name, kDocSetupWidthField))
    value = width_;
  else if (DocSetupNameIs(name, kDocSetupHeightField))
    value = height_;
  else if (DocSetupNameIs(name, kDocSetupAspectXField))
    value = aspectX_;
  else if (DocSetupNameIs(name, kDocSetupAspectYField))
    value = aspectY_;
  else
    return false;
  return true;
}

// Only the focused field can still show something other than the value taken from it, so the loop
// ends after that one. Typing 0 as a width, for instance, is taken as 1; at "ok" the field changes
// to 1 with a beep.
void CDocSetupDialog::ShowHeldAtOk() {
  for (const char* name : kDocSetupFieldNames) {
    CEditField* field = FieldNamed(name);
    double taken = 0;
    if (!field || !FieldHasFocus(field) || !TakenValue(name, taken)) continue;
    // Sizes take the whole part of what is typed, aspects the number itself.
    const bool size = DocSetupNameIs(name, kDocSetupWidthField) || DocSetupNameIs(name, kDocSetupHeightField);
    const std::string text = field->GetText();
    const double typed = field->GetNumber();
    // A width of 640.7 taken as 640 counts as equal. Aspects are compared as floats because they
    // are stored that way: a typed 1.33 read as a double would differ from its own stored value.
    if (!ReadsAsNumber(text) || (size ? std::trunc(typed) != taken : float(typed) != float(taken))) {
      ShowField(name, taken, true);
      QuorlBeep_();
    }
    return;
  }
}

// Runs while a field is being typed in as well as when it is left. Values are taken both times,
// but the typed field itself is corrected, with a beep, only on leaving, so a half-typed number is
// not overwritten.
void CDocSetupDialog::StoreTypedValue(const char* name, bool left) {
  // Text that is no number ("-e.3" of a path typed ahead, a sign alone, nothing) is not taken:
  // once its field is left it shows the value it stands for again, with a beep.
  if (CEditField* field = FieldNamed(name); field && !ReadsAsNumber(field->GetText())) {
    double taken = 0;
    if (left && TakenValue(name, taken)) {
      ShowField(name, taken, true);
      QuorlBeep_();
    }
    return;
  }
  const double value = fields_.LastValue();
  bool clamped = false;
  const bool widthTyped = DocSetupNameIs(name, kDocSetupWidthField),
             heightTyped = DocSetupNameIs(name, kDocSetupHeightField);
  const bool aspectXTyped = DocSetupNameIs(name, kDocSetupAspectXField),
             aspectYTyped = DocSetupNameIs(name, kDocSetupAspectYField);
  if (widthTyped) width_ = DocSetupTypedSide(value, kDocMaxWidth, clamped);
  if (heightTyped) height_ = DocSetupTypedSide(value, kDocMaxHeight, clamped);
  if (aspectXTyped || aspectYTyped) {
    float aspect = float(value);
    // Written as a negation so that a value that is not a number is caught along with 0 and
    // negative ones.
    if (!(value > 0)) aspect = kDocSetupSmallestAspect, clamped = true;
    (aspectXTyped ? aspectX_ : aspectY_) = aspect;
  }
  if (!widthTyped && !heightTyped && !aspectXTyped && !aspectYTyped) return;
  // Width over height, 4 to 3 giving 1.333. A newly typed aspect is already in it, so the side
  // worked out below follows the new proportion.
  const double ratio = double(aspectX_) / double(aspectY_);
  // A new horizontal aspect keeps the height and moves the width: at height 480, 16 to 9 asks for
  // 853.3 before rounding. A new vertical aspect keeps the width and moves the height.
  if (aspectXTyped) {
    width_ = RoundedSide(height_ * ratio, kDocMaxWidth);
    ShowField(kDocSetupWidthField, width_, false);
  } else if (aspectYTyped) {
    height_ = RoundedSide(width_ / ratio, kDocMaxHeight);
    // Only the other side's field is rewritten; the field being typed in keeps its text.
    ShowField(kDocSetupHeightField, height_, false);
  } else if (!constrain_) {
    // Without the constraint both sides are free, and the aspect is recomputed from them instead.
    AspectOfSize(width_, height_, aspectX_, aspectY_);
    ShowField(kDocSetupAspectXField, aspectX_, false);
    ShowField(kDocSetupAspectYField, aspectY_, false);
  } else if (widthTyped) {
    // The height counts as too large from 0.51 above the limit: 0.4 over gives 0.89 with the added
    // 0.49 and passes, 0.6 over gives 1.09 and does not. The height is then held at its limit and
    // the width worked back from it, so the typed width itself may shrink.
    if (width_ / ratio + 0.49 >= kDocMaxHeight + 1) {
      height_ = kDocMaxHeight;
      width_ = RoundedSide(kDocMaxHeight * ratio, kDocMaxWidth);
      clamped = true;
    } else {
      height_ = RoundedSide(width_ / ratio, kDocMaxHeight);
    }
    ShowField(kDocSetupHeightField, height_, false);
  } else {
    // The same test with the sides exchanged: a width beyond its limit is held there and the typed
    // height is worked back from it.
    if (height_ * ratio + 0.49 >= kDocMaxWidth + 1) {
      width_ = kDocMaxWidth;
      height_ = RoundedSide(kDocMaxWidth / ratio, kDocMaxHeight);
      clamped = true;
    } else {
      width_ = RoundedSide(height_ * ratio, kDocMaxWidth);
    }
    ShowField(kDocSetupWidthField, width_, false);
  }
  if (clamped && left) {
    // The value is read from the members after all adjustments, so a side reduced to keep the
    // proportion shows what was really taken.
    const double shown = widthTyped ? width_ : heightTyped ? height_ : aspectXTyped ? aspectX_ : aspectY_;
    ShowField(name, shown, true);
    QuorlBeep_();
  }
  // The fields are not rewritten, since that would move the focus to the width in the middle of
  // typing. The resolution entries are recomputed and the unit one is chosen again, whatever was
  // chosen before.
  ShowValues(false, true, false);
}

void CDocSetupDialog::ShowField(const char* name, double value, bool selectAll) {
  CTextFieldSet::ShowNumberIn(*this, name, value, selectAll);
}

void CDocSetupDialog::ShowCheck(const char* name, bool on) {
  CElement* found = nullptr;
  FindByName(name, &found);
  if (auto* im = dynamic_cast<CImElement*>(found)) im->SetImOpacity(on ? 1.0 : 0.0);
}

void CDocSetupDialog::Highlight(int32_t index, bool on) {
  Resolution& entry = resolutions_[size_t(index)];
  // Inverting a color is a toggle, so repeating a state would undo the highlight. This test makes
  // repeated calls harmless. The index is not checked and must lie within the entries.
  if (entry.selected == on) return;
  entry.selected = on;
  DocSetupInvertTextColor(entry.choice);
  DocSetupInvertTextColor(entry.title);
  if (entry.band) entry.band->SetImOpacity(on ? 1.0 : 0.0);
}

// An index of -1 clears every highlight but leaves current_ as it was.
void CDocSetupDialog::ChooseResolution(int32_t index) {
  for (int32_t i = 0; i < kResolutionCount; ++i) Highlight(i, i == index);
  if (index >= 0) current_ = index;
}

// writeFields rewrites the four numbers and moves the focus to the width. selectUnit returns to
// the unit resolution. matchRender highlights the entry equal to render_ and, coming last,
// overrides selectUnit. The checks and resolution entries are refreshed in every case.
void CDocSetupDialog::ShowValues(bool writeFields, bool selectUnit, bool matchRender) {
  if (writeFields) {
    ShowField(kDocSetupWidthField, width_, false);
    ShowField(kDocSetupHeightField, height_, false);
    ShowField(kDocSetupAspectXField, aspectX_, false);
    ShowField(kDocSetupAspectYField, aspectY_, false);
    fields_.RedrawInRect(nullptr);
    CElement* width = nullptr;
    FindByName(kDocSetupWidthField, &width);
    if (CEditField* field = ElementEditField(width)) {
      if (width->Parent()) DefocusTextEdits(width->Parent());
      field->Focus(true);
      field->SetSelection(0, CEditField::kSelectAll);
      field->Redraw(true);
    }
  }
  ShowCheck("check aa", aaOn_);
  ShowCheck("check aa normal", aaOn_ && aaNormal_);
  ShowCheck("check aa fine", aaOn_ && aaFine_);
  ShowCheck("check report", report_);
  ShowCheck("constrain prop", constrain_);
  for (int32_t i = 0; i < kResolutionCount; ++i) {
    Resolution& entry = resolutions_[size_t(i)];
    // Fractions are cut off, not rounded: with a factor of 0.5, a width of 641 gives 320.
    const int32_t w = int32_t(float(width_) * kResolutionFactors[i]);
    const int32_t h = int32_t(float(height_) * kResolutionFactors[i]);
    // A side of 0 pixels would make a picture of nothing: not offered either.
    const bool offered = w >= 1 && h >= 1 && w <= kDocMaxWidth && h <= kDocMaxHeight;
    // Width and height both 0 mark an entry that is not offered. The loop below hides it on that
    // sign, and ChosenRenderSize passes over it.
    entry.width = offered ? w : 0;
    entry.height = offered ? h : 0;
  }
  if (selectUnit) ChooseResolution(kUnitResolution);
  int32_t matched = -1;
  for (int32_t i = 0; i < kResolutionCount; ++i) {
    Resolution& entry = resolutions_[size_t(i)];
    const bool hidden = entry.width == 0 && entry.height == 0;
    for (CTxElement* text : {entry.choice, entry.title}) {
      if (!text) continue;
      if (hidden)
        text->Hide();
      else
        text->Show();
    }
    // An entry that is no longer offered also loses its highlight, so that no hidden choice stays
    // selected.
    if (hidden) Highlight(i, false);
    if (!hidden && entry.choice) {
      char text[40];
      std::snprintf(text, sizeof text, "%ld x %ld", long(entry.width), long(entry.height));
      entry.choice->SetTxString(text, false);
      entry.choice->SetTxLogicalOrigin(kDocSetupTextInset);
    }
    // In small documents several factors can cut down to the same size; the first match wins.
    if (!hidden && entry.width == render_.x && entry.height == render_.y && matched < 0) matched = i;
  }
  if (matchRender) {
    // If no entry has the render size, nothing is highlighted and current_ stays. Confirming then
    // uses the unit resolution through ChosenRenderSize.
    for (int32_t i = 0; i < kResolutionCount; ++i) Highlight(i, i == matched);
    if (matched >= 0) current_ = matched;
  }
}

// Only the choice texts count; a title, a band or a null element gives -1.
int32_t CDocSetupDialog::ResolutionIndex(const CElement* element) const {
  for (int32_t i = 0; i < kResolutionCount; ++i)
    if (element && resolutions_[size_t(i)].choice == element) return i;
  return -1;
}

int32_t CDocSetupDialog::AntiAliasCode() const {
  if (!aaOn_) return int32_t(kAntiAliasOffCode);
  return int32_t(aaFine_ ? kAntiAliasFineCode : kAntiAliasNormalCode);
}

// Switching off keeps the normal or fine choice in its flags, so switching on again brings it
// back. If neither was ever chosen, normal is taken, so that "on" always has a quality.
void CDocSetupDialog::ToggleAntiAlias() {
  aaOn_ = !aaOn_;
  if (aaOn_ && !aaNormal_ && !aaFine_) aaNormal_ = true;
  ShowCheck("check aa", aaOn_);
  ShowCheck("check aa normal", aaOn_ && aaNormal_);
  ShowCheck("check aa fine", aaOn_ && aaFine_);
}

QPoint CDocSetupDialog::ChosenRenderSize() const {
  const Resolution* chosen = nullptr;
  for (const Resolution& entry : resolutions_)
    if (entry.selected) chosen = &entry;
  // With nothing selected, or a selected entry that is not offered, the unit resolution is used
  // instead.
  if (!chosen || (chosen->width == 0 && chosen->height == 0)) chosen = &resolutions_[kUnitResolution];
  return {chosen->width, chosen->height};
}

int32_t CDocSetupDialog::Confirm() {
  const QPoint render = ChosenRenderSize();
  const int32_t code = AntiAliasCode();
  // The name alone tells the receiver whether to make a new document or resize the open one; the
  // sizes and options travel in the same fields for both.
  CElementMessage size(CElementMessage::kUsed, newDocument_ ? "new document" : "size document", nullptr,
                       CEditedDocument::kCanvasName, CElementMessage::kBroadcast);
  size.point1 = {width_, height_};
  size.point2 = render;
  size.SetVariant(code);
  size.SetVariantValue(report_ ? 1 : 0);
  // Queued before anything changes: a size that cannot be queued leaves the dialog up with its
  // values, and the document as it was.
  const bool queued = deferral_ ? deferral_(size) : Function().Defer(size);
  if (!queued) {
    // Telling beeps.
    if (CAppl* appl = CAppl::Appl()) appl->Tell(kResultOutOfMemory);
    return kResultHandled;
  }
  render_ = render;
  EndModal();
  if (CDocumentView* window = Window()) {
    // The flag is added to those already set, so the window's other flags survive.
    window->SetDocumentFlags(window->DocumentFlags() | kDocChanged);
    CElementMessage antiAlias(CElementMessage::kUsed, "render options menu", nullptr,
                              CEditedDocument::kCanvasName, CElementMessage::kBroadcast);
    antiAlias.data[0] = code;
    window->SetRenderOption(antiAlias);
    // The copy keeps the name, group and kind of the first message; only the option code and its
    // value differ.
    CElementMessage reportOption = antiAlias;
    reportOption.data[0] = int32_t(MakeFourCC("rprt"));
    reportOption.SetVariant(report_ ? 1 : 0);
    window->SetRenderOption(reportOption);
  }
  // The report choice is handed to the peers only after confirmation, so cancelling leaves theirs
  // unchanged.
  peers_.SetRenderReportChoice(report_);
  return kResultHandled;
}

// The order of the tests matters. A request from another group opens the dialog, even when hidden;
// then messages of other groups go to the base class. Of its own group, a hidden dialog takes only
// the new-document request, and the controls are heard only while it is visible.
int32_t CDocSetupDialog::HandleElementMessage(CElementMessage& message) {
  if (message.kind != CElementMessage::kUsed) return CPaletteCanvas::HandleElementMessage(message);
  if (message.NameIs(kCanvasName) && !message.GroupIs(kCanvasName)) {
    if (int32_t err = EnsureSetUp()) return err;
    // Asked from a palette, it shows the open document, never the values of an earlier opening.
    if (!Visible()) {
      CDocumentView* window = Window();
      SetTitle(window ? window->Title().c_str() : nullptr, false);
    }
    Open();
    return kResultHandled;
  }
  if (!message.GroupIs(kCanvasName)) return CPaletteCanvas::HandleElementMessage(message);
  if (!Visible()) {
    // A new document that waited for the save prompt is set up now, as 'ndoc' does at once.
    if (!message.NameIs(kCanvasName) || message.Variant() != CEditedDocument::kDocSetupForNewDocument)
      return 0;
    if (int32_t err = EnsureSetUp()) return err;
    SetTitle(nullptr, true);
    Open();
    return kResultHandled;
  }
  const char* cls = message.className;
  if (DocSetupNameIs(cls, CTextFieldSet::kTextEditClass)) {
    // The second data value tells leaving the field from typing in it, which decides whether
    // StoreTypedValue may correct the text.
    StoreTypedValue(message.elementName, message.data[1] == CTextFieldSet::kFieldLeft);
  } else if (DocSetupNameIs(cls, kPresetClass)) {
    ApplyPreset(message.elementName, true);
  } else if (DocSetupNameIs(cls, kResolutionClass)) {
    CElement* element = nullptr;
    FindByName(message.elementName ? message.elementName : "", &element);
    ChooseResolution(ResolutionIndex(element));
  } else if (message.NameIs("constrain prop")) {
    constrain_ = !constrain_;
    ShowCheck("constrain prop", constrain_);
  } else if (message.NameIs("check report")) {
    report_ = !report_;
    ShowCheck("check report", report_);
  } else if (message.NameIs("check aa")) {
    ToggleAntiAlias();
  } else if (message.NameIs("check aa normal") || message.NameIs("check aa fine")) {
    // The two quality checks act as a pair of radios, one of them on at a time, and are ignored
    // while anti-aliasing is off.
    if (aaOn_) {
      aaFine_ = message.NameIs("check aa fine");
      aaNormal_ = !aaFine_;
      ShowCheck("check aa normal", aaNormal_);
      ShowCheck("check aa fine", aaFine_);
    }
  } else if (message.NameIs("cancel")) {
    // Nothing has been written to the document yet, so closing is all that cancelling needs.
    EndModal();
  } else if (message.NameIs("ok")) {
    // The field being typed in shows what "ok" takes from it, as when it is left.
    ShowHeldAtOk();
    return Confirm();
  } else {
    return CPaletteCanvas::HandleElementMessage(message);
  }
  return kResultHandled;
}

// Lights the preset for at least two ticks and as long as the button is held, and sends the
// message only after release. The pointer's position is not checked again, so moving off the
// preset does not cancel it.
int32_t CDocSetupDialog::PresetButtonDown(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  auto* highlight = dynamic_cast<CImElement*>(element);
  CConsole* console = ElementConsole(element);
  if (highlight) highlight->SetImOpacity(1.0);
  // Draws the highlight at once; the delay and the waiting loop below would otherwise hold it
  // back.
  if (console) console->Update();
  CTimer::DelayTicks(2);
  if (console)
    while (ButtonStillHeld(console)) {}
  CElementMessage message(CElementMessage::kUsed, element, CElementMessage::kBroadcast);
  // The class name is what leads HandleElementMessage to ApplyPreset, whichever preset was
  // pressed.
  message.className = kPresetClass;
  const int32_t result = element->Notification(message.kind, &message);
  CTimer::DelayTicks(2);
  if (highlight) highlight->SetImOpacity(0.0);
  if (console) console->Update();
  return result;
}

int32_t CDocSetupDialog::ResolutionButtonDown(CElement* element, CElement** out, QPoint, const CEvent&) {
  if (out) *out = element;
  auto* dialog = dynamic_cast<CDocSetupDialog*>(element ? element->Canvas() : nullptr);
  if (!dialog) return 0;
  const int32_t index = dialog->ResolutionIndex(element);
  // Pressing the current resolution again does nothing, and neither does an element that is no
  // choice text.
  if (index < 0 || index == dialog->current_) return 0;
  if (!element->IsShown()) {
    QuorlBeep_();
    return 0;
  }
  // Recorded before the message goes out, so another press on the same entry is already ignored;
  // ChooseResolution sets the highlight when the message arrives.
  dialog->current_ = index;
  CElementMessage message(CElementMessage::kUsed, element, 0);
  message.className = kResolutionClass;
  return element->Notification(message.kind, &message);
}
