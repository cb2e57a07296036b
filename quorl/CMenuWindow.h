#pragma once
// The canvas that shows an open popup menu and the loop that tracks the pointer over it.
#include "quorl/CCanvas.h"
#include "quorl/CFoStyle.h"
#include "quorl/CNativeMenu.h"

class CMenuWindow : public CCanvas {
 public:
  static constexpr int32_t kItemHeight = 20;
  static constexpr int32_t kSeparatorHeight = 7;
  // Answers of Run besides a command and 0: Left or Right was pressed with no submenu to enter
  // or leave (a menu bar opens its neighbour).
  static constexpr int32_t kMoveLeft = -3;
  static constexpr int32_t kMoveRight = -4;

  // `opener` (desktop) is what was clicked to open it, such as a menu title; empty for a popup,
  // whose opener is then the few pixels around the pointer.
  CMenuWindow(const CNativeMenu& menu, QPoint desktop, CConsole* console, const QRect& opener = {});
  // Runs until a choice or a dismissal: the command, 0 when dismissed, or kMoveLeft/kMoveRight.
  // Opened by a press, it chooses where the press is released; released on the opener, it stays
  // open until the next click, which chooses an item or, outside it, closes it. Up and Down move
  // over the enabled items, Enter chooses, Right enters a submenu, Left leaves it, Escape closes.
  int32_t Run();
  // Index of the item at a desktop point, -1 when none.
  int32_t ItemAt(QPoint desktop) const;
  QRect ItemRect(int32_t index) const;  // local

 protected:
  void Draw(const QRect& area) override;

 private:
  int32_t Choose(int32_t index);
  void Highlight(int32_t index);
  // The next enabled item from the highlighted one in `step` direction, wrapping; -1 when none.
  int32_t NextItem(int32_t step) const;
  int32_t HandleKey(const CEvent& ev);

  const CNativeMenu& menu_;
  QRect opener_;
  CFoStyle style_;
  int32_t hover_ = -1;
};
