#pragma once
// The real program in a window on the SDL backend, with the palettes wired as start-up wires
// them, for the palettes' smoke tests under a virtual X display; and the pixel counts their
// screenshots are checked by.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "../docwindow/DocWindowFixture.h"
#include "app/CUICommandFunction.h"
#include "palettes/CPaletteProgramPeers.h"
#include "quorl/CConsole.h"
#include "quorl/sdl/CSdlBackend.h"

struct PaletteSmokeProgram {
  // The folder for the screenshots, or null where there is no display or no folder.
  static const char* ShotFolder() {
    const char* dir = std::getenv("TARNVALE_SCREENSHOT_DIR");
    return dir && std::getenv("DISPLAY") ? dir : nullptr;
  }

  // Runs the program until `beat` (subscribed to the heartbeat with `data`) stops it. `join` runs
  // as the interface is wired, before the peers: a scripted hand put on the bus there sees every
  // message first. The program's answer, or -1 when the window cannot be opened (`failure`).
  int32_t Run(const std::function<void(CUIController&)>& join, CAppl::HeartbeatProc beat, void* data) {
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
    auto backend = std::make_unique<CSdlBackend>();
    sdl = backend.get();
    if (sdl->Open(CMainAppl::kTitle, 1024, 768) != 0) {
      failure = sdl->Error();
      return -1;
    }
    CMainAppl program(std::move(backend), 1024, 768);
    CPaletteProgramPeers programPeers(program.Controller());
    appl = &program;
    peers = &programPeers;
    const std::filesystem::path folder(TARNVALE_DATA_DIR);
    program.SetApplFolder(folder.parent_path().string());
    program.SetDataFolder(folder.string());
    program.SetInterfaceWiring([&](CUIController& c) {
      if (join) join(c);
      programPeers.Wire();
    });
    if (!program.Loop().SubscribeToHCF(data, beat)) return -1;
    const int32_t result = program.Run();
    failure = program.StartUpFailure();
    program.Loop().RemoveFromHCF(data);
    appl = nullptr;
    peers = nullptr;
    sdl = nullptr;
    return result;
  }

  // The screen as shown now (after an update), or an empty picture.
  CImage Shoot() {
    appl->Console().Update();
    CImage shot;
    if (sdl->ReadScreen(shot) != 0) return {};
    return shot;
  }

  DocTempFolder config, home;
  CMainAppl* appl = nullptr;
  CSdlBackend* sdl = nullptr;
  CPaletteProgramPeers* peers = nullptr;
  std::string failure;
};

// The pixels of a shot inside a rectangle that pass a test (colours as 0xRRGGBB).
inline size_t SmokeCountIn(const CImage& shot, const QRect& r, const std::function<bool(uint32_t)>& test) {
  size_t n = 0;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) n += test(shot.Pixel(x, y) & 0xFFFFFF);
  return n;
}
inline size_t SmokeColoursIn(const CImage& shot, const QRect& r) {
  std::set<uint32_t> seen;
  SmokeCountIn(shot, r, [&](uint32_t p) { return seen.insert(p).second; });
  return seen.size();
}
