// The program: one copy per user (a second copy hands its files to the first and ends), then the
// application object in a real window until the user quits.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <SDL.h>

#include "app/CMainAppl.h"
#include "app/CSingleInstance.h"
#include "app/Memory.h"
#include "files/plugins/PluginChildCheck.h"
#include "files/plugins/PluginWriterChild.h"
#include "terraineditor/CTerrainEditorProgramPeers.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlMemory.h"
#include "quorl/sdl/CSdlBackend.h"

int main(int argc, char** argv) {
  // Started to try a plug-in file for the program (see PluginChildCheck.h): nothing else runs,
  // and nothing runs at exit either (a leak check there would turn a pass into a refusal).
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], kCheckPluginArgument) == 0)
    _exit(RunPluginCheck(argv[2], argc == 4 ? argv[3] : ""));
  // Started to host a movie writer while it writes (see PluginWriterChild.h), as plainly.
  if (argc == 3 && std::strcmp(argv[1], kHostWriterArgument) == 0) _exit(RunPluginWriter(argv[2]));
  const auto started = std::chrono::steady_clock::now();
  KeepLargeBlocksForReuse();
  bool newInstance = false;
  std::vector<std::string> paths;
  std::string pluginFolder;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--new-instance") == 0)
      newInstance = true;
    else if (std::strcmp(argv[i], "--plugin-dir") == 0 && i + 1 < argc)
      pluginFolder = CSingleInstance::AbsolutePath(argv[++i]);
    else
      paths.push_back(CSingleInstance::AbsolutePath(argv[i]));
  }

  CSingleInstance instance;
  if (!newInstance && instance.Claim(paths) == CSingleInstance::kHandedOver) return 0;

  // A termination signal ends the program without the questions a window close asks.
  CSdlBackend::CatchTerminationSignals();
  // The console is composed in software: a plain window surface shows it, and costs no graphics
  // context at start (the environment's SDL_RENDER_DRIVER still chooses otherwise).
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  QPoint screen{};
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) screen = {mode.w, mode.h};
  }
  const QPoint size = CMainAppl::ConsoleSizeFor(screen);
  const int32_t width = size.x, height = size.y;
  auto backend = std::make_unique<CSdlBackend>();
  CSdlBackend* sdl = backend.get();
  if (sdl->Open(CMainAppl::kTitle, width, height) != 0) {
    std::fprintf(stderr, "tarnvale: the window cannot be opened: %s\n", sdl->Error().c_str());
    return 1;
  }
  const uint64_t memory = PhysicalMemoryForPool();
  CMainAppl appl(std::move(backend), width, height, &instance);
  appl.SetPoolMemory(memory);
  std::error_code ec;
  appl.SetProgramPath(std::filesystem::read_symlink("/proc/self/exe", ec).string());
  // The interface above the shell: the document window, the palettes, the editors and the
  // program's peers.
  CTerrainEditorProgramPeers peers(appl.Controller());
  peers.SetPluginFolder(pluginFolder);
  appl.SetInterfaceWiring([&peers](CUIController&) { peers.Wire(); });
  if (appl.CreateEnvironments(instance.InstanceFolder().empty() ? CSingleInstance::Folder()
                                                                : instance.InstanceFolder()) != 0)
    std::fprintf(stderr, "tarnvale: no private folder for spool files; spooled memory stays in memory\n");
  appl.OpenCommandLine(paths);
  appl.SetFirstWindowHook([started] {
    if (std::getenv("TARNVALE_LOG_STARTUP")) {
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
              .count();
      std::fprintf(stderr, "tarnvale: first window after %lld ms\n", static_cast<long long>(ms));
    }
  });
  const int32_t result = appl.Run();
  if (result != 0) {
    std::fprintf(stderr, "tarnvale: start-up stopped: %s (error %d)\n", appl.StartUpFailure().c_str(),
                 int(appl.StartUpError()));
    return 1;
  }
  return 0;
}
