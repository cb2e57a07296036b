/*
 * Decides which text an element shows and where it lies. ShownText picks the text for measuring
 * and for drawing alike, so both agree on it. TextBox applies the offset and the inset to the
 * element's rectangle, and TxCoverage then aligns the measured text inside that box.
 */
#include "quorl/CTxElement.h"

#include "quorl/CIxText.h"
#include "quorl/QuorlTypes.h"

namespace {
CTxElement::TextConversion gConversion = nullptr;
}

// Defined here because the header only declares CIxText, and deleting it needs the complete type.
void CTxElement::ListDeleter::operator()(CIxText* list) const { delete list; }

void CTxElement::SetTextConversion(TextConversion conversion) { gConversion = conversion; }

int32_t CTxElement::SetTxList(CResourceEnv* env, const std::string& listName, bool redraw) {
  list_.reset();
  index_ = 0;
  // Null when memory runs out.
  std::unique_ptr<CIxText, ListDeleter> list(new CIxText(env, listName.c_str()));
  if (!list) return kResultOutOfMemory;
  const int32_t error = list->IsValid() ? kResultOK : list->Error();
  if (error == kResultOK) list_ = std::move(list);
  if (redraw) Invalidated();
  return error;
}

int32_t CTxElement::TxListCount() const { return list_ ? list_->Count() : 0; }

void CTxElement::SetTxIndex(int32_t index, bool redraw) {
  if (redraw) Invalidated();
  index_ = index;
  if (redraw) Invalidated();
}

std::string CTxElement::ShownText() const {
  // Past the first test text_ is empty, so returning it for a missing list or an index out of
  // range shows nothing.
  if (!text_.empty() || !list_ || index_ < 0 || index_ >= list_->Count()) return text_;
  const std::string stored = list_->Text(index_);
  return gConversion ? gConversion(stored) : stored;
}

void CTxElement::SetTxLocalString(const std::string& text, bool redraw) {
  if (redraw) Invalidated();
  text_ = text;
  if (redraw) Invalidated();
}

void CTxElement::SetTxStyle(const CFoStyle& style, bool redraw) {
  style_ = style;
  if (redraw) Invalidated();
}

void CTxElement::SetTxLogicalOrigin(int32_t inset, bool redraw) {
  inset_ = inset;
  if (inset < 0) style_.align = CFoStyle::kCentre;
  if (redraw) Invalidated();
}

void CTxElement::SetTxLogicalOrigin(QPoint offset, bool redraw) {
  offset_ = offset;
  if (redraw) Invalidated();
}

QRect CTxElement::TextBox() const {
  QRect r = QOffset(PhLocation(), offset_.x, offset_.y);
  // A negative inset moves no edge. With centred text a positive one still moves the left edge, so
  // an inset of 10 shifts the text right by 5.
  if (inset_ > 0) {
    if (style_.align == CFoStyle::kRight)
      r.right -= inset_;
    else
      r.left += inset_;
  }
  return r;
}

QRect CTxElement::TxCoverage() const {
  const QRect box = TextBox();
  const QRect b = style_.Bounds(ShownText());
  int32_t x = box.left;
  // In a box from 10 to 110, text 40 wide starts at 10 + (100 - 40) / 2 = 40 when centred and at
  // 70 when right-aligned.
  if (style_.align == CFoStyle::kCentre) x = box.left + (box.Width() - b.Width()) / 2;
  if (style_.align == CFoStyle::kRight) x = box.right - b.Width();
  const int32_t y = box.top + (box.Height() - b.Height()) / 2;
  return {x, y, x + b.Width(), y + b.Height()};
}

void CTxElement::ResizeAroundTx(int32_t margin, bool redraw) {
  const QRect b = style_.Bounds(ShownText());
  const QRect r = Location();
  if (style_.align != CFoStyle::kCentre) inset_ = margin;  // the text keeps its margin
  SetLocation({r.left, r.top, r.left + b.Width() + 2 * margin, r.top + b.Height() + 2 * margin}, redraw);
}

void CTxElement::DrawSelf(CImage& dest, const QRect& area) {
  const std::string shown = ShownText();
  // The offset can push the box outside the element, so the clip comes from the element's own
  // rectangle.
  if (!shown.empty()) style_.Draw(dest, shown, TextBox(), QIntersect(area, PhLocation()));
}
