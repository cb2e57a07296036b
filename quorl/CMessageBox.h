#pragma once
// The framework's message box: a caption (optional), a message and an OK button in the middle of
// the console, shown until OK, Enter or Esc. The message is broken into lines that fit the box
// (a long path at its slashes), and the box grows to hold them. A scripted answer or a finished
// script dismisses it headless.
#include <string>
#include <vector>

#include "quorl/CCanvas.h"
#include "quorl/CFoStyle.h"

class CMessageBox : public CCanvas {
 public:
  static constexpr int32_t kWidth = 440;
  static constexpr int32_t kMargin = 16;
  static constexpr int32_t kTextTop = 14;  // the first line's top, below the caption when there is one

  CMessageBox(const std::string& message, CConsole* console, const std::string& caption = {});
  void Run();
  const std::string& Message() const { return message_; }
  const std::string& Caption() const { return caption_; }
  // The message as shown, one text a line, and where each line is drawn (local).
  const std::vector<std::string>& Lines() const { return lines_; }
  QRect LineRect(size_t line) const;
  QRect OkRect() const;  // local
  // The style the message is drawn in.
  static CFoStyle MessageStyle();
  // The message broken into lines no wider than `width` in the style.
  static std::vector<std::string> BreakIntoLines(const std::string& message, const CFoStyle& style,
                                                 int32_t width);

 protected:
  void Draw(const QRect& area) override;

 private:
  int32_t FirstLineTop() const;

  std::string message_;
  std::string caption_;
  std::vector<std::string> lines_;
};
