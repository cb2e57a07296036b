/*
 * Keeps the pixel size, the dpi and the printed size of an export render in step while the user
 * edits any of them. LoadFromDocument takes the size from the window given by SetDocWindow and
 * fixes the aspect ratio. From then on HandleElementMessage passes each typed number to
 * UpdateField, which recomputes the other values from that ratio and rewrites the other fields.
 * "ok" closes the dialog and hands the size, the rotate choice and the dpi to the window's
 * RenderToDisk.
 */
#include "editors/CExportRenderDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/ButtonBehaviours.h"
#include "app/CharacterSets.h"
#include "app/ElementBinding.h"
#include "app/widgets/CEditField.h"
#include "docwindow/CDocumentView.h"
#include "files/documents/CDocSettings.h"
#include "editors/CheckAndRadioProcedures.h"
#include "quorl/CAppl.h"
#include "quorl/CIxText.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"

namespace {
// The five fields, in the order the set creates them.
constexpr const char* kExportFieldNames[] = {"size x", "size y", "dpi", "outsize x", "outsize y"};
// The values index kExportFieldNames and the fields in their order of creation, so all three must
// keep the same order. UpdateField also relies on the pixel fields and the dpi coming before the
// printed sizes.
enum : int32_t { kSizeX, kSizeY, kDpi, kOutsizeX, kOutsizeY, kExportFieldCount };
constexpr const char* kRotateCheck = "auto rotate check";
// The largest multiplier tried to make the ratio whole, and how near a whole number counts.
constexpr int32_t kLargestAspectMultiplier = 99;
constexpr double kWholeTolerance = 0.001;

// Gives -1 for null or an unknown name; ShowFields takes that as no field to skip, UpdateField as
// nothing to do.
int32_t ExportFieldIndex(const char* name) {
  for (int32_t i = 0; name && i < kExportFieldCount; ++i)
    if (std::strcmp(name, kExportFieldNames[i]) == 0) return i;
  return -1;
}

bool NearWhole(double value) { return std::fabs(value - std::round(value)) < kWholeTolerance; }
}  // namespace

// Chooses the scale of the number and the index of the matching unit text in "info text 2"; the
// trailing space parts the two. For example, 1920 x 1080 x 4 = 8294400 bytes gives "8.29 " with
// unit 2, 691200 gives "691 " with unit 3, and 10000 is still written in full with unit 4.
CExportRenderDialog::MemoryText CExportRenderDialog::FormatMemory(uint64_t bytes) {
  char text[48];
  MemoryText out;
  if (bytes >= 1000000001ull) {
    std::snprintf(text, sizeof text, "%.2f ", double(bytes) * 1e-9);
    out.unit = 1;
  } else if (bytes >= 1000001ull) {
    std::snprintf(text, sizeof text, "%.2f ", double(bytes) * 1e-6);
    out.unit = 2;
  } else if (bytes <= 10000ull) {
    std::snprintf(text, sizeof text, "%ld ", long(bytes));
    out.unit = 4;
  } else {
    std::snprintf(text, sizeof text, "%ld ", long(double(bytes) * 0.001));
    out.unit = 3;
  }
  out.number = text;
  return out;
}

// Both notices are needed: numbers are taken as they are typed, and a held value is written back
// only once the field is left.
CExportRenderDialog::CExportRenderDialog(CUICommandFunction& function, CResourceEnv* env)
    : CPaletteCanvas(function, env, kCanvasName),
      fields_(CTextFieldSet::kNotify | CTextFieldSet::kNotifyLeave) {}

// The fields go while the canvas they were created on still exists, since the base class is
// destroyed after this body.
CExportRenderDialog::~CExportRenderDialog() { fields_.DeleteAll(); }

// The canvas has to be built before anything can be found on it by name. A missing text fails the
// set-up here with kResultNotFound.
int32_t CExportRenderDialog::SetupFromResource(CResourceEnv* env) {
  if (int32_t err = fields_.StartDialog(*this, env, kCanvasName)) return err;
  if (int32_t err = BindElement(this, kRotateCheck, CheckButtonDown, nullptr, nullptr)) return err;
  for (const char* name : {"doc title", "info text 1", "info text 2", kLimitText})
    if (!Text(name)) return kResultNotFound;
  for (const char* name : kExportFieldNames)
    if (int32_t err = fields_.CreateNumeric(this, name)) return err;
  return kResultOK;
}

CTxElement* CExportRenderDialog::Text(const char* name) const {
  return dynamic_cast<CTxElement*>(FindSubElement(Root(), name));
}

// Reads one entry of the element's own text list and converts it from the Mac character set. A
// missing element, list or entry gives an empty string, so callers can join the parts without
// testing.
std::string CExportRenderDialog::OwnText(CTxElement* element, int32_t index) const {
  const CIxText* list = element ? element->TxList() : nullptr;
  return list && index < list->Count() ? MacToWindows(list->Text(index)) : std::string();
}

// Looks for the smallest multiplier that makes the width side whole. 1500 x 1000 has ratio 1.5:
// times 1 is not whole, times 2 is 3, so the aspect is 3:2. When none up to 99 fits, as for 1000 x
// 997, the plain ratio over 1 stays and still serves the calculations.
void CExportRenderDialog::ComputeAspect() {
  const float ratio = float(width_) / float(std::max(height_, 1));
  aspectW_ = ratio;
  aspectH_ = 1;
  for (int32_t i = 1; i <= kLargestAspectMultiplier; ++i) {
    const float scaled = float(i) * ratio;
    if (scaled - std::floor(scaled) < kWholeTolerance) {
      aspectW_ = scaled;
      aspectH_ = i;
      return;
    }
  }
}

// Without a window, or when not active, the earlier values stay and the result is still kResultOK.
// This is the one place where the aspect is computed, so later typing keeps the document's ratio.
int32_t CExportRenderDialog::LoadFromDocument(bool active) {
  if (!active || !window_) return kResultOK;
  const QPoint size = window_->RenderSize();
  width_ = std::clamp(size.x, 1, kMaxPixels);
  height_ = std::clamp(size.y, 1, kMaxPixels);
  SetInfoText(MakeFourCC("titl"), window_->Title().c_str());
  ComputeAspect();
  char ratio[48];
  std::snprintf(ratio, sizeof ratio, " %ld:%ld", long(aspectW_), long(aspectH_));
  SetInfoText(MakeFourCC("inf1"), (OwnText(Text("info text 1"), 0) + ratio).c_str());
  // Four bytes a pixel, multiplied in 64 bits: 65535 x 65535 x 4 is 17179344900, beyond 32 bits.
  bytes_ = uint64_t(width_) * uint64_t(height_) * 4u;
  outWidth_ = double(width_) / dpi_;
  outHeight_ = double(height_) / dpi_;
  ShowRotate();
  ShowFields(nullptr, false);
  ShowMemory();
  return kResultOK;
}

void CExportRenderDialog::ShowRotate() {
  ShowTriStateCheck(dynamic_cast<CImElement*>(FindSubElement(Root(), kRotateCheck)),
                    rotate_ ? kCheckOn : kCheckOff);
}

// Joins entry 0 of the text, the number and the entry of the unit that FormatMemory chose.
void CExportRenderDialog::ShowMemory() {
  CTxElement* element = Text("info text 2");
  const MemoryText memory = FormatMemory(bytes_);
  SetInfoText(MakeFourCC("inf2"),
              (OwnText(element, 0) + memory.number + OwnText(element, memory.unit)).c_str());
  // The largest picture a render makes, said before any render: the rule, or that the size is
  // beyond it.
  if (CTxElement* limit = Text(kLimitText)) {
    SetElementText(limit, OwnText(limit, Fits() ? 0 : 1).c_str(), false, CFoStyle::kCentre);
    limit->TxChanged();
  }
}

// The same test picks the limit text and gates "ok", so what the dialog says and what it accepts
// agree.
bool CExportRenderDialog::Fits() const { return CDocSettings::RenderSizeFits(width_, height_); }

// An unknown code is ignored, and a null text empties the element.
void CExportRenderDialog::SetInfoText(FourCC which, const char* text) {
  const char* name = which == MakeFourCC("titl")   ? "doc title"
                     : which == MakeFourCC("inf1") ? "info text 1"
                     : which == MakeFourCC("inf2") ? "info text 2"
                                                   : nullptr;
  CTxElement* element = name ? Text(name) : nullptr;
  if (!element) return;
  SetElementText(element, text ? text : "", false, CFoStyle::kCentre);
  element->TxChanged();
}

double CExportRenderDialog::FieldValue(int32_t index) const {
  switch (index) {
    case kSizeX:
      return width_;
    case kSizeY:
      return height_;
    case kDpi:
      return dpi_;
    case kOutsizeX:
      return outWidth_;
    default:
      return outHeight_;
  }
}

// Rewrites the fields from the values but skips the named one, so that text still being typed is
// not replaced. With `force` that field is rewritten too and a beep says its value was changed.
// Near-whole values are shown without decimals, others with two: 5 as "5", 6.6667 as "6.67".
void CExportRenderDialog::ShowFields(const char* name, bool force) {
  const int32_t named = ExportFieldIndex(name);
  for (int32_t i = 0; i < kExportFieldCount && i < fields_.Count(); ++i) {
    CEditField* field = fields_.Field(i);
    if (!field || (i == named && !force)) continue;
    const double value = FieldValue(i);
    char text[48];
    if (NearWhole(value))
      std::snprintf(text, sizeof text, "%ld", long(std::round(value)));
    else
      std::snprintf(text, sizeof text, "%.2f", value);
    field->SetText(text);
    if (force) field->Redraw(false);
  }
  if (force) QuorlBeep_();
}

void CExportRenderDialog::UpdateField(const char* name, double value, bool left) {
  const int32_t index = ExportFieldIndex(name);
  if (index < 0) return;
  bool clamped = false;
  // A value within the range passes unchanged; one outside is moved to the nearer limit and noted
  // in `clamped`. Pixels and dpi lose their fraction in the casts below, which does not count as
  // held.
  auto hold = [&clamped](double v, double low, double high) {
    if (v >= low && v <= high) return v;
    clamped = true;
    return std::trunc(std::clamp(v, low, high));
  };
  const double maxPixels = kMaxPixels;
  switch (index) {
    case kSizeX:
      width_ = int32_t(hold(value, 1, maxPixels));
      break;
    case kSizeY:
      height_ = int32_t(hold(value, 1, maxPixels));
      break;
    case kDpi:
      dpi_ = int32_t(hold(value, 1, kMaxDpi));
      break;
    case kOutsizeX:
      outWidth_ = hold(value, 1, kMaxInches);
      break;
    default:
      outHeight_ = hold(value, 1, kMaxInches);
      break;
  }
  // The other side follows the ratio. When it would leave 1..65535 it is held there and the
  // typed side is worked out back from it, so the ratio still holds.
  if (index == kSizeX || index == kSizeY) {
    // With a 4:3 aspect a typed width of 800 gives a height of 600. A typed height of 60000 would
    // need a width of about 80000, so the width is held at 65535 and the height is worked back to
    // 49151.
    const bool typedWidth = index == kSizeX;
    const double other =
        typedWidth ? std::trunc(aspectH_ / aspectW_ * width_) : std::trunc(aspectW_ / aspectH_ * height_);
    if (other < 1 || other > maxPixels) {
      const int32_t held = int32_t(std::clamp(other, 1.0, maxPixels));
      const double back =
          typedWidth ? std::trunc(aspectW_ / aspectH_ * held) : std::trunc(aspectH_ / aspectW_ * held);
      const int32_t typed = int32_t(std::clamp(back, 1.0, maxPixels));
      (typedWidth ? height_ : width_) = held;
      (typedWidth ? width_ : height_) = typed;
      // Marks the typed side as changed as well, so its field is rewritten once it is left.
      clamped = true;
    } else {
      (typedWidth ? height_ : width_) = int32_t(other);
    }
  } else if (index == kOutsizeX) {
    outHeight_ = aspectH_ / aspectW_ * outWidth_;
  } else if (index == kOutsizeY) {
    outWidth_ = aspectW_ / aspectH_ * outHeight_;
  }
  // After a change of pixels or dpi the pixels stand and the printed size follows: 1440 pixels at
  // 144 dpi print 10 wide. After a change of the printed size the dpi stands and the pixels
  // follow: 8 x 6 at 300 dpi is 2400 x 1800.
  if (index <= kDpi) {
    outWidth_ = double(width_) / dpi_;
    outHeight_ = double(height_) / dpi_;
  } else {
    width_ = int32_t(std::clamp(std::trunc(dpi_ * outWidth_), 1.0, maxPixels));
    height_ = int32_t(std::clamp(std::trunc(dpi_ * outHeight_), 1.0, maxPixels));
  }
  bytes_ = uint64_t(width_) * uint64_t(height_) * 4u;
  ShowMemory();
  // A held value replaces the typed text only when the field is left, so a number can pass through
  // out-of-range stages while it is typed.
  ShowFields(name, clamped && left);
}

int32_t CExportRenderDialog::HandleElementMessage(CElementMessage& message) {
  // While hidden, the dialog answers one message: a use of the element named after the canvas that
  // comes from another group, which brings it up. The rest get 0.
  if (!Visible()) {
    if (message.kind != CElementMessage::kUsed || !message.NameIs(kCanvasName) ||
        message.GroupIs(kCanvasName))
      return 0;
    if (int32_t err = EnsureSetUp()) return err;
    BringUpModal(false);
    return kResultHandled;
  }
  if (message.kind != CElementMessage::kUsed || !message.GroupIs(kCanvasName))
    return CPaletteCanvas::HandleElementMessage(message);
  // The number comes from the field set, not from the message. The base class still gets the
  // message afterwards.
  if (message.className && std::strcmp(message.className, CTextFieldSet::kTextEditClass) == 0) {
    UpdateField(message.elementName, fields_.LastValue(), message.data[1] == CTextFieldSet::kFieldLeft);
    return CPaletteCanvas::HandleElementMessage(message);
  }
  if (message.NameIs(kRotateCheck)) {
    rotate_ = !rotate_;
    ShowRotate();
    return kResultHandled;
  }
  if (message.NameIs("cancel")) {
    EndModal();
    return kResultHandled;
  }
  if (message.NameIs("ok")) {
    // A size no render makes stays in the dialog, which says why: nothing to lose, nothing asked.
    if (!Fits()) {
      QuorlBeep_();
      return kResultHandled;
    }
    // The dialog closes before the render starts, because RenderToDisk may bring up a file dialog
    // of its own. Without a window nothing is rendered and the result counts as success.
    EndModal();
    const int32_t result = window_ ? window_->RenderToDisk({width_, height_}, rotate_, dpi_) : kResultOK;
    // A cancelled file dialog is the user's own answer; anything else failed and is said.
    if (result != kResultOK && result != kResultHandled && result != kResultCancelled)
      if (CAppl* appl = CAppl::Appl()) appl->Tell(result);
    return kResultHandled;
  }
  return CPaletteCanvas::HandleElementMessage(message);
}
