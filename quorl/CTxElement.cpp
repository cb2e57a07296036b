#include "quorl/CTxElement.h"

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
  const QRect b = style_.Bounds(text_);
  int32_t x = box.left;
  if (style_.align == CFoStyle::kCentre) x = box.left + (box.Width() - b.Width()) / 2;
  if (style_.align == CFoStyle::kRight) x = box.right - b.Width();
  const int32_t y = box.top + (box.Height() - b.Height()) / 2;
  return {x, y, x + b.Width(), y + b.Height()};
}

void CTxElement::ResizeAroundTx(int32_t margin, bool redraw) {
  const QRect b = style_.Bounds(text_);
  const QRect r = Location();
  if (style_.align != CFoStyle::kCentre) inset_ = margin;  // the text keeps its margin
  SetLocation({r.left, r.top, r.left + b.Width() + 2 * margin, r.top + b.Height() + 2 * margin}, redraw);
}

void CTxElement::DrawSelf(CImage& dest, const QRect& area) {
  if (!text_.empty()) style_.Draw(dest, text_, TextBox(), QIntersect(area, PhLocation()));
}
