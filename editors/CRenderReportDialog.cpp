/*
 * Fills a dialog with the figures of one render: times, pixels, and rays as totals and per pixel.
 * The caller hands over the statistics, which are copied and then written row by row into text
 * elements found during setup. Small counts appear in full, while large numbers are divided by a
 * power of a thousand and printed through an abbreviation format. Those formats may come from a
 * resource list, so each is checked before it replaces a built-in one.
 */
#include "editors/CRenderReportDialog.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/ButtonBehaviours.h"
#include "app/DialogSetup.h"
#include "app/ElementBinding.h"
#include "quorl/CIxText.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlResults.h"

namespace {
constexpr const char* kBuiltInAbbreviations[CRenderReportDialog::kAbbreviations] = {
    "%.2f mil", "%.2f bil", "%.2f tri", "%.2f qua", "%.2f qui"};
// Counts up to this are shown in full; numbers from it on are shortened.
constexpr double kFirstAbbreviated = 1e6;
// The same limit for whole counts, but inclusive: a count of 1000000 prints in full, while a
// fractional number of that size prints as "1.00 mil".
constexpr uint64_t kLargestFullCount = 1000000;
// Right-aligned texts keep this distance from the element's right edge.
constexpr int32_t kRightInset = 5;

// A stored format is used only when it takes exactly one double ("%.2f mil"): anything else
// would read arguments that are not there.
bool TakesOneDouble(const std::string& format) {
  int32_t conversions = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    // A doubled percent sign prints one and takes no argument, so it does not count.
    if (++i < format.size() && format[i] == '%') continue;
    while (i < format.size() && std::strchr("-+ #0", format[i])) ++i;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
    if (i < format.size() && format[i] == '.') {
      ++i;
      while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
    }
    // Only a plain floating-point conversion passes. "%d", "%s", a "*" width and a lone "%" at the
    // end are all turned down.
    if (i >= format.size() || !std::strchr("fFeEgG", format[i])) return false;
    ++conversions;
  }
  return conversions == 1 && format.size() < 64;
}
}  // namespace

// The order is fixed: this array runs parallel to the element array, and ShowStats reaches the ray
// rows by index, with each total directly followed by its per-pixel text.
const char* const CRenderReportDialog::kTextNames[kTextCount] = {
    "report doc title",   "report time text",       "report pixels rendered", "report pixels antialiased",
    "primary rays total", "primary rays per pixel", "shadow rays total",      "shadow rays per pixel",
    "total rays total",   "total rays per pixel",   "ray hits total",         "ray hits per pixel",
    "ray misses total",   "ray misses per pixel",   "intersects total",       "intersects per pixel"};

CRenderReportDialog::CRenderReportDialog(CUICommandFunction& function, CResourceEnv* env)
    : CPaletteCanvas(function, env, kCanvasName) {
  for (int32_t i = 0; i < kAbbreviations; ++i) abbreviations_[i] = kBuiltInAbbreviations[i];
}

int32_t CRenderReportDialog::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  if (int32_t err = StartDialogSetup(*this, *env, kCanvasName, kDialogOkOnly)) return err;
  for (int32_t i = 0; i < kTextCount; ++i) {
    CElement* e = nullptr;
    if (int32_t err = FindAndBindElement(this, kTextNames[i], &e, nullptr, nullptr, nullptr)) return err;
    // An element that exists but holds no text fails the setup.
    texts_[i] = dynamic_cast<CTxElement*>(e);
    if (!texts_[i]) return kResultNotValid;
  }
  const CIxText list(env, kAbbreviationsList, kAbbreviations);
  // A short list or an unsuitable entry leaves the built-in format at that place.
  for (int32_t i = 0; i < kAbbreviations && i < list.Count(); ++i)
    if (TakesOneDouble(list.Text(i))) abbreviations_[i] = list.Text(i);
  return kResultOK;
}

// Without statistics it returns 1 and keeps the earlier report. Otherwise they are copied, so the
// caller's record need not outlive the call.
int32_t CRenderReportDialog::SetStats(const char* title, const CRenderStats* stats) {
  if (!stats) return 1;
  stats_ = *stats;
  SetCentredText(texts_[kTitle], title ? title : "");
  ShowStats();
  return 0;
}

void CRenderReportDialog::ShowStats() {
  SetCentredText(texts_[kTime], TimeText(stats_));
  SetCount(texts_[kPixelsRendered], stats_.pixelsRendered);
  SetCount(texts_[kPixelsAntialiased], stats_.pixelsAntialiased);
  // These stand in the order of the rows, from primary rays to intersects.
  const uint64_t totals[] = {
      stats_.primaryRays,  stats_.shadowRays,     stats_.primaryRays + stats_.shadowRays,
      stats_.firstHitHits, stats_.firstHitMisses, stats_.firstHitHits + stats_.firstHitMisses};
  // Nothing rendered leaves nothing to share out: every per-pixel row shows 0.00.
  const double pixels = stats_.pixelsRendered;
  for (int32_t i = 0; i < 6; ++i) {
    // Two texts belong to each row, hence the step of 2: i = 1 reaches the shadow rays. With
    // 640000 pixels, 960000 rays show 1.50 per pixel.
    SetCount(texts_[kPrimaryTotal + 2 * i], totals[i]);
    SetNumber(texts_[kPrimaryPerPixel + 2 * i], pixels > 0 ? double(totals[i]) / pixels : 0.0);
  }
}

// Escape closes the report as "ok" does, unless the base class or another taker has used the key.
int32_t CRenderReportDialog::HandleKeyDown(const CEvent& event) {
  if (const int32_t answer = CPaletteCanvas::HandleKeyDown(event)) return answer;
  if (!UnclaimedEscape(event)) return 0;
  EndModal();
  return kResultHandled;
}

int32_t CRenderReportDialog::HandleElementMessage(CElementMessage& message) {
  if (!Visible()) return 0;
  if (message.kind == CElementMessage::kUsed && message.GroupIs(kCanvasName) && message.NameIs("ok")) {
    EndModal();
    return kResultHandled;
  }
  return CPaletteCanvas::HandleElementMessage(message);
}

void CRenderReportDialog::SetCentredText(CTxElement* element, const std::string& text) {
  if (!element) return;
  SetElementText(element, text, false, CFoStyle::kCentre);
  element->SetTxLogicalOrigin(0, false);
  element->TxChanged();
}

void CRenderReportDialog::SetCount(CTxElement* element, uint64_t count) {
  if ((count >> 32) != 0 || count > kLargestFullCount) {
    SetNumber(element, double(count));
    return;
  }
  if (!element) return;
  char text[32];
  // The limit above keeps the count small enough for a long of 32 bits.
  std::snprintf(text, sizeof text, "%ld", long(count));
  SetElementText(element, text, false, CFoStyle::kRight);
  element->SetTxLogicalOrigin(kRightInset, false);
  element->TxChanged();
}

void CRenderReportDialog::SetNumber(CTxElement* element, double number) {
  if (!element) return;
  SetElementText(element, NumberText(number), false, CFoStyle::kRight);
  element->SetTxLogicalOrigin(kRightInset, false);
  element->TxChanged();
}

std::string CRenderReportDialog::NumberText(double number) const {
  char text[96];
  // Written as a negated test so that a value that is not a number also ends here instead of
  // choosing a unit.
  if (!(number >= kFirstAbbreviated)) {
    std::snprintf(text, sizeof text, "%.2f", number);
    return text;
  }
  // Entry k from 10^(6+3k) on, the number in those units.
  int32_t k = 0;
  double unit = kFirstAbbreviated;
  // For 2.5e9 the unit grows once to 1e9, giving "2.50 bil". The last entry has no successor, so
  // 1e21 shows as 1000.00 of its unit.
  while (k + 1 < kAbbreviations && number >= unit * 1000.0) {
    unit *= 1000.0;
    ++k;
  }
  std::snprintf(text, sizeof text, abbreviations_[k].c_str(), number / unit);
  return text;
}

std::string CRenderReportDialog::TimeText(const CRenderStats& stats) {
  // Zeroed first, so the buffer is an empty string before the time text is appended.
  char text[64] = {};
  stats.AppendReportTimeText(text, sizeof text);
  return text;
}
