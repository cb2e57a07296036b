#pragma once
// The canvas that shows an open popup menu and the loop that tracks the pointer over it.
#include "quorl/CCanvas.h"
#include "quorl/CFoStyle.h"
#include "quorl/CNativeMenu.h"

class CMenuWindow : public CCanvas {
 public:
  static constexpr int32_t kItemHeight = 20;
  static constexpr int32_t kSeparatorHeight = 7;

  CMenuWindow(const CNativeMenu& menu, QPoint desktop, CConsole* console);
  // Runs until a choice or a dismissal: the command, 0 when dismissed, or -1 when the choice was
  // made by a press outside that should go on to the console (the menu bar reopening).
  int32_t Run();
  // Index of the item at a desktop point, -1 when none.
  int32_t ItemAt(QPoint desktop) const;
  QRect ItemRect(int32_t index) const;  // local

 protected:
  void Draw(const QRect& area) override;

 private:
  int32_t Choose(int32_t index);
  void Highlight(int32_t index);

  const CNativeMenu& menu_;
  CFoStyle style_;
  int32_t hover_ = -1;
};
