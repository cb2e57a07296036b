#pragma once
// The framework's message box: a caption (optional), a message and an OK button in the middle of
// the console, shown until OK, Enter or Esc; or, asked as a question, the answer's button and a
// button that declines. The message is broken into lines that fit the box (a long path at its
// slashes), and the box grows to hold them. A scripted answer or a finished script dismisses it
// headless.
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
  // The question with the two buttons, `yes` rightmost: true for it or Enter; false for `no`,
  // Esc, a quit, or input that ran out headless. A scripted answer: non-zero is yes.
  bool Ask(const std::string& yes, const std::string& no);
  // The same question where Return answers `no`, for an answer that replaces someone's file: a
  // Return typed ahead for another step does not give it.
  enum ReturnAnswer { kReturnDeclines };
  bool Ask(const std::string& yes, const std::string& no, ReturnAnswer);
  const std::string& Message() const { return message_; }
  const std::string& Caption() const { return caption_; }
  // The message as shown, one text a line, and where each line is drawn (local).
  const std::vector<std::string>& Lines() const { return lines_; }
  QRect LineRect(size_t line) const;
  QRect OkRect() const;  // local; the answer's button of a question
  QRect NoRect() const;  // local; shown only for a question
  // The style the message is drawn in.
  static CFoStyle MessageStyle();
  // The message broken into lines no wider than `width` in the style; a line break in it starts a
  // new line.
  static std::vector<std::string> BreakIntoLines(const std::string& message, const CFoStyle& style,
                                                 int32_t width);

 protected:
  void Draw(const QRect& area) override;

 private:
  // Shows the box until it is answered: 1 yes (OK), 0 no.
  int32_t Loop();
  int32_t FirstLineTop() const;

  std::string message_;
  std::string caption_;
  std::vector<std::string> lines_;
  std::string yes_ = "OK";
  std::string no_;  // empty: no second button
  bool returnDeclines_ = false;
};
