#pragma once
// The framework's file dialog inside the console: the entries of a folder (folders first), a name
// field, OK and Cancel. Opening needs an existing file; saving takes any name in an existing
// folder and says whether the file exists. Headless, a scripted path answers it.
#include <string>
#include <vector>

#include "quorl/CCanvas.h"

class CFileDialog : public CCanvas {
 public:
  enum Mode { kOpen, kSave };
  static constexpr int32_t kRowHeight = 18;
  // The dialog's size; it opens in the middle of the console.
  static constexpr int32_t kWidth = 420, kHeight = 302;
  static constexpr int32_t kRows = 10;

  CFileDialog(Mode mode, const std::string& folder, const std::string& filter,
              const std::string& defaultExtension, const std::string& initialName, CConsole* console);

  // 0 with the chosen path, or 24 when cancelled.
  int32_t Run(std::string& path);
  // The 0-based index of the first ending of `filter` (";"-separated) that `path` ends with,
  // letter case aside; 0 when none does.
  static uint16_t FilterIndexOf(const std::string& filter, const std::string& path);

  // For the loop and for tests.
  const std::string& Folder() const { return folder_; }
  const std::vector<std::string>& Entries() const { return entries_; }  // folders end in '/'
  const std::string& Name() const { return name_; }
  QRect RowRect(int32_t row) const;  // local, visible row
  static QRect OkRect() { return {335, 270, 410, 292}; }
  static QRect CancelRect() { return {250, 270, 325, 292}; }
  // The typed name's field; its text, in the dialog's text style, starts this far in.
  static QRect NameRect() { return {10, 240, kWidth - 10, 262}; }
  static constexpr int32_t kNameInset = 6;
  static constexpr int32_t kTextSize = 13;

 protected:
  void Draw(const QRect& area) override;

 private:
  void Enter(const std::string& folder);
  // 1 accepted, 0 stay, -1 cancelled.
  int32_t Accept();
  int32_t Press(QPoint local, int32_t clicks);
  int32_t Key(const CEvent& ev);
  bool Matches(const std::string& name) const;

  Mode mode_;
  std::string folder_;
  std::vector<std::string> filters_;
  std::string extension_;
  std::string name_;
  std::vector<std::string> entries_;
  int32_t selected_ = -1;
  int32_t top_ = 0;
  std::string result_;
};
