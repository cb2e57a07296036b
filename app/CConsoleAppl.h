#pragma once
// The application base between the framework's application and ours: it checks that the
// framework came up, starts the default progress service and owns the desktop console.
#include <memory>

#include "app/CDesktopConsole.h"
#include "quorl/CWinAppl.h"

class CConsoleAppl : public CWinAppl {
 public:
  CConsoleAppl(std::unique_ptr<CBackend> backend, int32_t width, int32_t height);
  ~CConsoleAppl() override;

  CDesktopConsole* DesktopConsole() const { return desktopConsole_.get(); }
  // Ctrl+Shift+Space shows or hides the desktop console.
  int32_t DispatchKeyDown(const CEvent& key) override;

 private:
  std::unique_ptr<CDesktopConsole> desktopConsole_;
};
