#pragma once
// An element that shows one line of text in a style, placed by the style's alignment (or a
// logical origin) inside the element's rectangle.
#include <string>

#include "quorl/CElement.h"
#include "quorl/CFoStyle.h"

class CTxElement : public CElement {
 public:
  CTxElement(const std::string& name, const QRect& location = {}, char cls = 't')
      : CElement(name, cls, location) {}

  const std::string& TxString() const { return text_; }
  // The text as given (already in the Windows character set).
  void SetTxLocalString(const std::string& text, bool redraw = true);
  void SetTxString(const std::string& text, bool redraw = true) { SetTxLocalString(text, redraw); }
  const CFoStyle& TxStyle() const { return style_; }
  void SetTxStyle(const CFoStyle& style, bool redraw = true);
  // Horizontal inset from the left (or right, for right-aligned text); negative centres it.
  void SetTxLogicalOrigin(int32_t inset, bool redraw = true);
  // A two-dimensional origin: the text's box moves by (x, y) inside the element, clipped to it
  // (scrolling credits).
  void SetTxLogicalOrigin(QPoint offset, bool redraw = true);
  QPoint TxLogicalOrigin() const { return offset_; }
  // The text's rectangle in canvas coordinates.
  QRect TxCoverage() const;
  // Fits the element around its text with `margin` pixels on each side, keeping its top-left;
  // text that is not centred is inset by the margin.
  void ResizeAroundTx(int32_t margin = 2, bool redraw = true);
  void TxChanged() { Invalidated(); }

 protected:
  void DrawSelf(CImage& dest, const QRect& area) override;

 private:
  QRect TextBox() const;

  std::string text_;
  CFoStyle style_;
  int32_t inset_ = 0;
  QPoint offset_{};
};
