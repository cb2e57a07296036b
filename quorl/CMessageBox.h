#pragma once
// The framework's error box: a message and an OK button in the middle of the console, shown
// until OK, Enter or Esc. A scripted answer or a finished script dismisses it headless.
#include <string>

#include "quorl/CCanvas.h"

class CMessageBox : public CCanvas {
 public:
  CMessageBox(const std::string& message, CConsole* console);
  void Run();
  QRect OkRect() const;  // local

 protected:
  void Draw(const QRect& area) override;

 private:
  std::string message_;
};
