/*
 * Paints one line of text over a canvas as wide as the given console, or one pixel wide without
 * one; Set stores the text and invalidates the canvas.
 */
#include "app/CDesktopConsole.h"

#include <sys/utsname.h>

#include "quorl/CConsole.h"

CDesktopConsole::CDesktopConsole(CConsole* console)
    : CCanvas("desktop console", {0, 0, console ? console->Width() : 1, kHeight}, console) {
  SetBkColor(0xFF2B3036u);
  style_.size = 11;
  style_.color = 0xFFD8DCE0u;
}

void CDesktopConsole::Set(const std::string& banner) {
  banner_ = banner;
  Invalidate();
}

std::string CDesktopConsole::DefaultBanner() {
  std::string os = "Linux";
  utsname u{};
  // When uname fails, the banner still names the system as plain "Linux".
  if (uname(&u) == 0) os = std::string(u.sysname) + " " + u.release + " " + u.machine;
  return "Quorl framework 1.0 on " + os;
}

void CDesktopConsole::Draw(const QRect& area) {
  CCanvas::Draw(area);
  style_.Draw(Destination(), banner_, {4, 0, Local().right - 4, kHeight}, area);
}
