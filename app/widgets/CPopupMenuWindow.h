#pragma once
// The option menus that palettes and editors pop up: a list drawn by the program in a canvas of
// its own, with check marks, greyed items, separators, submenus opening on hover, scrolling when
// the list is taller than the screen, choice by click, by drag and release or by Enter, and
// closing by Esc, Alt or a click elsewhere. Tracking runs a nested loop; every pass is a tick.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quorl/CCanvas.h"
#include "quorl/CFoStyle.h"

class CPopupMenuWindow {
 public:
  struct Item {
    int32_t id = 0;
    std::string text;  // empty for a separator
    bool check = false;
    bool greyed = false;
    bool separator = false;
    bool highlighted = false;
    CPopupMenuWindow* submenu = nullptr;
  };
  enum Side : int32_t { kLeft = 0, kCentred = 1, kRight = 2 };
  static constexpr int32_t kSlots = 100;
  static constexpr int32_t kMinRowHeight = 18;
  static constexpr uint32_t kHoverMs = 400;

  CPopupMenuWindow();
  virtual ~CPopupMenuWindow();
  CPopupMenuWindow(const CPopupMenuWindow&) = delete;
  CPopupMenuWindow& operator=(const CPopupMenuWindow&) = delete;

  bool IsValid() const { return valid_; }
  bool AddItem(int32_t id, const char* text, bool check, bool greyed, CPopupMenuWindow* submenu);
  void RemoveAllItems();
  bool AttachSubmenu(int32_t id, CPopupMenuWindow* submenu);
  // write false reads the byte into `value`, true writes it; false when no item has the id.
  bool CheckState(bool write, int32_t id, uint8_t& value);
  bool GreyState(bool write, int32_t id, uint8_t& value);

  // Runs the popup at a desktop point: the popup the choice came from (this or a submenu), or
  // null when it cannot run. `chosen` is the chosen id, 0 when nothing was chosen.
  CPopupMenuWindow* Track(QPoint desktop, int32_t& chosen, int32_t maxWidth, int32_t spacing, int32_t side,
                          int32_t flashCount, bool* submenuChosen = nullptr);

  int32_t Count() const { return int32_t(items_.size()); }
  const Item& ItemAt(int32_t index) const { return items_[size_t(index)]; }
  // Geometry of the last (or current) track, for tests and submenus.
  int32_t Width() const { return width_; }
  int32_t RowHeight() const { return rowHeight_; }
  int32_t VisibleRows() const { return visibleRows_; }
  int32_t FirstVisible() const { return firstVisible_; }
  int32_t HighlightedRow() const { return highlightedRow_; }
  int32_t SideUsed() const { return side_; }
  QRect WindowRect() const { return windowRect_; }
  bool Tracking() const { return tracking_; }
  // The popups open on the console, in the order they opened (a submenu after its parent).
  static int32_t OpenCount(const CConsole& console);
  static CPopupMenuWindow* OpenPopup(const CConsole& console, int32_t index);

 private:
  class Window;
  friend class Window;
  // What the popups of one cascade share while it tracks (the outermost Track keeps it): the
  // popups open now, in the order they opened, and whether the button went down in a popup or
  // was dragged away from where the popup opened.
  struct Cascade {
    std::array<CPopupMenuWindow*, kSlots> open{};
    bool dragging = false;
  };

  // Takes this popup into its cascade's open popups, or out of them; false when none is free or
  // it was not there.
  bool Register(bool add);
  int32_t CascadeCount() const;

  Item* FindItem(int32_t id);
  void PlaceWindow();
  int32_t RowAt(QPoint desktop, int32_t outside, bool clamp) const;
  bool IsUpScrollRow(int32_t row) const { return row == 1 && firstVisible_ > 0; }
  bool IsDownScrollRow(int32_t row) const {
    return row == visibleRows_ && firstVisible_ + visibleRows_ != Count();
  }
  Item* ItemAtRow(int32_t row);
  void HoverTrack(QPoint desktop, bool buttonDown);
  void HoverUpdate(QPoint desktop, bool buttonDown, uint32_t modifiers);
  void ChooseAt(QPoint desktop);
  bool OpenSubmenu(int32_t row, CPopupMenuWindow* submenu);
  void Scroll(int32_t delta);
  void Highlight(int32_t row);
  void DrawAll();
  void DrawRow(int32_t row);
  bool SubmenuOpen() const;
  void CloseAll();
  void Close();

  std::vector<Item> items_;
  CFoStyle style_;
  bool valid_ = false;
  bool tracking_ = false;
  bool closing_ = false;
  uint32_t colors_[5];  // text, grey text, highlighted text, background, highlight
  CPopupMenuWindow* chosenFrom_ = this;
  int32_t width_ = 0;
  int32_t textHeight_ = 0;
  int32_t rowHeight_ = 0;
  int32_t highlightedRow_ = 0;
  int32_t visibleRows_ = 0;
  int32_t chosenId_ = 0;
  int32_t spacing_ = 0;
  int32_t firstVisible_ = 0;
  int32_t flashCount_ = 0;
  QPoint openPoint_{};
  int32_t side_ = kRight;
  bool inside_ = false;
  uint32_t hoverStart_ = 0;
  bool postedUp_ = false;  // a hover on a submenu item asks for a release there
  int32_t hoverRow_ = 0;
  uint32_t hoverRowStart_ = 0;
  bool submenuChosen_ = false;
  QRect windowRect_{};
  std::unique_ptr<CCanvas> window_;
  Cascade* cascade_ = nullptr;  // while tracking
};
