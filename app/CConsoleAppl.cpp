/*
 * Brings up the base application, the default progress thread and the desktop console in that
 * order, ending in Fatality_ at a step that fails.
 */
#include "app/CConsoleAppl.h"

#include "quorl/CDynParms.h"
#include "quorl/CProgress.h"
#include "quorl/QuorlFatality.h"
#include "quorl/QuorlTypes.h"

CConsoleAppl::CConsoleAppl(std::unique_ptr<CBackend> backend, int32_t width, int32_t height)
    : CWinAppl(std::move(backend), width, height) {
  if (!IsValid()) Fatality_("Application initialization failed.");
  if (!CProgress::InitializeDefaultThread(64, CDynParms{4, 4}))
    Fatality_("Default thread initialization failed.");
  desktopConsole_ = std::make_unique<CDesktopConsole>(&Console());
  if (!desktopConsole_->IsValid()) Fatality_("Creation of the desktop console failed.");
  desktopConsole_->Set(CDesktopConsole::DefaultBanner());
}

CConsoleAppl::~CConsoleAppl() {
  // Reset by hand so that the console goes before the progress thread ends; the member's own
  // destruction would come after it.
  desktopConsole_.reset();
  CProgress::TerminateDefaultThread();
}

int32_t CConsoleAppl::DispatchKeyDown(const CEvent& key) {
  const uint32_t both = kModControl | kModShift;
  // Both bits must be set; further modifiers do no harm.
  if (key.key != kVkSpace || (key.modifiers & both) != both) return 0;
  if (desktopConsole_->Visible()) {
    desktopConsole_->Hide();
  } else {
    desktopConsole_->Show();
    desktopConsole_->ToFront();
  }
  return kResultHandled;
}
