#pragma once
// The framework's message box: a caption (optional), a message and an OK button in the middle of
// the console, shown until OK, Enter or Esc. A scripted answer or a finished script dismisses it
// headless.
#include <string>

#include "quorl/CCanvas.h"

class CMessageBox : public CCanvas {
 public:
  CMessageBox(const std::string& message, CConsole* console, const std::string& caption = {});
  void Run();
  const std::string& Message() const { return message_; }
  const std::string& Caption() const { return caption_; }
  QRect OkRect() const;  // local

 protected:
  void Draw(const QRect& area) override;

 private:
  std::string message_;
  std::string caption_;
};
