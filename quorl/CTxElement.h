#pragma once
// An element that shows one line of text in a style, placed by the style's alignment (or a
// logical origin) inside the element's rectangle. Its text is its own string, or, while that is
// empty, the current text of its own text list (stored texts, shown through the conversion the
// application installs).
#include <memory>
#include <string>

#include "quorl/CElement.h"
#include "quorl/CFoStyle.h"

class CIxText;
class CResourceEnv;

class CTxElement : public CElement {
 public:
  using TextConversion = std::string (*)(const std::string& stored);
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

  // The element's own text list, read by name from `env`: 0, or the list's error (the element
  // then has no list). The index starts at 0.
  int32_t SetTxList(CResourceEnv* env, const std::string& listName, bool redraw = true);
  const CIxText* TxList() const { return list_.get(); }
  int32_t TxListCount() const;
  int32_t TxIndex() const { return index_; }
  // Any index may be set; one outside the list shows nothing.
  void SetTxIndex(int32_t index, bool redraw = true);
  // What the element shows: its own string, else its list's current text converted.
  std::string ShownText() const;
  // How stored list texts become shown ones (identity until the application sets one).
  static void SetTextConversion(TextConversion conversion);

 protected:
  void DrawSelf(CImage& dest, const QRect& area) override;

 private:
  QRect TextBox() const;

  struct ListDeleter {
    void operator()(CIxText* list) const;
  };

  std::string text_;
  std::unique_ptr<CIxText, ListDeleter> list_;
  int32_t index_ = 0;
  CFoStyle style_;
  int32_t inset_ = 0;
  QPoint offset_{};
};
