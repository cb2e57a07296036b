#pragma once
// The framework's file dialog inside the console: the entries of a folder (folders first), a name
// field, a message line, OK and Cancel. A typed name is taken as typed: an absolute path, a `~/`
// path or one relative to the folder shown; a proposed name shows selected, so typing replaces it.
// Return (or OK) enters a folder or chooses a file.
// Opening needs a readable file; saving needs a writable folder and asks before replacing a
// file. What stops a choice is said on the message line. Headless, a scripted path answers it.
#include <string>
#include <vector>

#include "quorl/CCanvas.h"
#include "quorl/CFoStyle.h"

class CFileDialog : public CCanvas {
 public:
  enum Mode { kOpen, kSave };
  static constexpr int32_t kRowHeight = 18;
  // The dialog's size; it opens in the middle of the console.
  static constexpr int32_t kWidth = 420, kHeight = 340;
  static constexpr int32_t kRows = 10;
  // The message's text: its colour, size, and the two lines it may take (a long path breaks at
  // its slashes).
  static constexpr uint32_t kMessageColour = 0xFFA0281Eu;
  static constexpr int32_t kMessageSize = 12, kMessageLineHeight = 15, kMessageLines = 2;

  // Starts in `folder`; when it is empty or cannot be listed, in the home folder.
  CFileDialog(Mode mode, const std::string& folder, const std::string& filter,
              const std::string& defaultExtension, const std::string& initialName, CConsole* console);

  // 0 with the chosen path, or 24 when cancelled.
  int32_t Run(std::string& path);
  // A save whose whole path has more bytes than this is refused, saying so: what the file is for
  // (a writer's path field) takes less than the system does.
  void LimitPath(size_t bytes) { pathLimit_ = bytes; }
  // The 0-based index of the first ending of `filter` (";"-separated) that `path` ends with,
  // letter case aside; 0 when none does.
  static uint16_t FilterIndexOf(const std::string& filter, const std::string& path);

  // The path a typed name stands for, seen from `folder`: `~` and `~/...` start at the home
  // folder, an absolute path stands as typed, anything else is relative to `folder`.
  static std::string ResolveTyped(const std::string& folder, const std::string& typed);
  // The user's home folder ($HOME, else the password database's, else "/").
  static std::string HomeFolder();

  // For the loop and for tests.
  const std::string& Folder() const { return folder_; }
  const std::vector<std::string>& Entries() const { return entries_; }  // folders end in '/'
  const std::string& Name() const { return name_; }
  // Whether the whole name is selected (the one proposed, or after Ctrl+A): typing replaces it.
  bool NameProposed() const { return nameProposed_; }
  // Why the last Return or OK did not choose (empty when nothing is said).
  const std::string& Message() const { return message_; }
  QRect RowRect(int32_t row) const;  // local, visible row
  // The first entry the list shows.
  int32_t Top() const { return top_; }
  // The list's scroll bar, shown when it holds more entries than rows; a wheel notch scrolls
  // this many rows.
  static QRect ScrollBarRect() { return {kWidth - 19, 51, kWidth - 11, 51 + kRows * kRowHeight}; }
  static constexpr int32_t kWheelRows = 3;
  static QRect MessageRect() { return {12, 266, kWidth - 12, 266 + kMessageLines * kMessageLineHeight}; }
  static QRect OkRect() { return {335, 308, 410, 330}; }
  static QRect CancelRect() { return {250, 308, 325, 330}; }
  // The message's text style, and the message as its lines are drawn (at most kMessageLines).
  static CFoStyle MessageStyle();
  static std::vector<std::string> MessageLines(const std::string& message);
  // The typed name's field; its text, in the dialog's text style, starts this far in.
  static QRect NameRect() { return {10, 240, kWidth - 10, 262}; }
  static constexpr int32_t kNameInset = 6;
  static constexpr int32_t kTextSize = 13;

 protected:
  void Draw(const QRect& area) override;

 private:
  // Lists the folder; false (nothing changed) when it is no folder or cannot be listed.
  bool Enter(const std::string& folder);
  void Say(std::string message);
  // 1 accepted, 0 stay, -1 cancelled.
  int32_t Accept();
  int32_t Press(QPoint local, int32_t clicks);
  int32_t Key(const CEvent& ev);
  // Moves the list by `rows` (down when positive), within its entries.
  void ScrollBy(int32_t rows);
  bool Scrolls() const { return int32_t(entries_.size()) > kRows; }
  bool Matches(const std::string& name) const;

  Mode mode_;
  std::string folder_;
  std::vector<std::string> filters_;
  std::string extension_;
  std::string name_;
  // The name the dialog proposed, shown selected: the first key typed replaces it whole.
  bool nameProposed_ = false;
  std::vector<std::string> entries_;
  int32_t selected_ = -1;
  int32_t top_ = 0;
  std::string message_;
  std::string replacing_;  // the file a second Save replaces
  size_t pathLimit_ = 0;   // 0: the system's
  std::string result_;
};
