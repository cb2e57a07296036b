#pragma once
// The real program in an SDL window under a virtual X display, wired with the editors' peers and
// its own configuration folders: `drive` runs on a heartbeat once the document window has shown
// for a while (the splash is gone, the palettes are up), then the program stops. A shot reads
// the window's composed screen back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../docwindow/DocWindowFixture.h"
#include "editors/CEditorProgramPeers.h"
#include "quorl/CConsole.h"
#include "quorl/sdl/CSdlBackend.h"
#include "support/ProgramInWindow.h"

struct EditorsSmokeRun {
  CMainAppl* appl = nullptr;
  CSdlBackend* sdl = nullptr;
  CEditorProgramPeers* peers = nullptr;
  std::vector<std::pair<std::string, CImage>> shots;
  std::function<void(EditorsSmokeRun&)> drive;
  int32_t beats = 0;
  bool done = false;

  void Shoot(const std::string& name) {
    appl->Console().Update();
    CImage shot;
    if (sdl->ReadScreen(shot) == 0) shots.emplace_back(name, std::move(shot));
  }
};

// The folder for the shots, or "" when the test must be skipped (no display or no folder).
inline std::string EditorsSmokeShotFolder() { return SmokeShotsFolder(); }

// Starts the program, runs `drive` once it is up and returns the program's result. `Peers` may
// be a layer above the editors' (one that also wires the texture and material editors).
template <class Peers = CEditorProgramPeers>
inline int32_t RunEditorsSmoke(EditorsSmokeRun& run) {
  auto beat = [](void* data, CCFEntryParms*) -> int32_t {
    auto* r = static_cast<EditorsSmokeRun*>(data);
    CDocWindow* window = r->peers->Window();
    if (r->done || !window || !window->Visible() || ++r->beats < 10) return 0;
    r->done = true;
    r->drive(*r);
    r->appl->Stop();
    return 0;
  };
  const int32_t result =
      RunProgramInWindow<Peers>(&run, beat, [&run](CMainAppl& appl, CSdlBackend& sdl, Peers& peers) {
        run.appl = &appl;
        run.sdl = &sdl;
        run.peers = &peers;
      });
  run.appl = nullptr;
  run.peers = nullptr;
  return result;
}
