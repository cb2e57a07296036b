#pragma once
// The desktop console: a 15-pixel banner across the top of the desktop with the framework's
// version and the system's description. Hidden at start; Ctrl+Shift+Space toggles it.
#include <string>

#include "quorl/CCanvas.h"
#include "quorl/CFoStyle.h"

class CDesktopConsole : public CCanvas {
 public:
  static constexpr int32_t kHeight = 15;

  explicit CDesktopConsole(CConsole* console);
  void Set(const std::string& banner);
  const std::string& Banner() const { return banner_; }
  // The banner text: framework version and operating system.
  static std::string DefaultBanner();

 protected:
  void Draw(const QRect& area) override;

 private:
  std::string banner_;
  CFoStyle style_;
};
