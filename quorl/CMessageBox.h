#pragma once
// The framework's message box: a caption (optional), a message and an OK button in the middle of
// the console, shown until OK, Enter or Esc; or, asked as a question, the answer's button and a
// button that declines. A scripted answer or a finished script dismisses it headless.
#include <string>

#include "quorl/CCanvas.h"

class CMessageBox : public CCanvas {
 public:
  CMessageBox(const std::string& message, CConsole* console, const std::string& caption = {});
  void Run();
  // The question with the two buttons, `yes` rightmost: true for it or Enter; false for `no`,
  // Esc, a quit, or input that ran out headless. A scripted answer: non-zero is yes.
  bool Ask(const std::string& yes, const std::string& no);
  const std::string& Message() const { return message_; }
  const std::string& Caption() const { return caption_; }
  QRect OkRect() const;  // local; the answer's button of a question
  QRect NoRect() const;  // local; shown only for a question

 protected:
  void Draw(const QRect& area) override;

 private:
  // Shows the box until it is answered: 1 yes (OK), 0 no.
  int32_t Loop();

  std::string message_;
  std::string caption_;
  std::string yes_ = "OK";
  std::string no_;  // empty: no second button
};
