#pragma once
// The console's menu bar: a strip along the top of the console with the titles of its menus.
// A press on a title opens that menu; the chosen command goes to the loop's client.
#include <memory>
#include <vector>

#include "quorl/CCanvas.h"
#include "quorl/CFoStyle.h"
#include "quorl/CNativeMenu.h"

class CConsoleMenuBar : public CCanvas {
 public:
  static constexpr int32_t kHeight = 22;

  explicit CConsoleMenuBar(CConsole* console = nullptr);

  // Inserts before `position` (at the end when out of range); answers the index used.
  int32_t InsertMenu(std::unique_ptr<CNativeMenu> menu, int32_t position = -1);
  // Takes a menu out of the bar; null when it is not there.
  std::unique_ptr<CNativeMenu> RemoveMenu(const CNativeMenu* menu);
  int32_t MenuCount() const { return int32_t(menus_.size()); }
  CNativeMenu* Menu(int32_t index) const;
  bool EnableCommand(int32_t command, bool enable);
  bool CheckCommand(int32_t command, bool check);
  void ShowBar() { Show(), ToFront(); }
  void HideBar() { Hide(); }
  bool BarHidden() const { return !Visible(); }
  QRect BarRect() const { return Location(); }
  // The menu whose title is at a desktop point, -1 when none.
  int32_t TitleAt(QPoint desktop) const;
  // Opens menu `index` below its title: the command chosen, or 0.
  int32_t TrackMenu(int32_t index);

  int32_t HandleButtonDown(const CEvent& event) override;
  bool TakesKeys() const override { return false; }

 protected:
  void Draw(const QRect& area) override;

 private:
  QRect TitleRect(int32_t index) const;  // local

  std::vector<std::unique_ptr<CNativeMenu>> menus_;
  CFoStyle style_;
};
