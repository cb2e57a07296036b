#pragma once
// A headless console with a loop and a script driver, for the interface tests.
#include <gtest/gtest.h>

#include <memory>

#include "quorl/CConsole.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CRunLoop.h"
#include "quorl/CScriptDriver.h"

class ConsoleFixture : public ::testing::Test {
 protected:
  ConsoleFixture() {
    auto backend = std::make_unique<CHeadlessBackend>();
    headless = backend.get();
    console = std::make_unique<CConsole>(640, 480, std::move(backend));
    loop = std::make_unique<CRunLoop>(*console);
    script = std::make_unique<CScriptDriver>(*console, *headless);
  }
  // Runs the loop until the script has run and `extraTicks` more ticks passed.
  void RunScript(uint32_t extraTicks = 2) {
    script->Wait(extraTicks).Then([this](CConsole&) { loop->Stop(); });
    loop->Run();
  }

  CHeadlessBackend* headless = nullptr;
  std::unique_ptr<CConsole> console;
  std::unique_ptr<CRunLoop> loop;
  std::unique_ptr<CScriptDriver> script;
};
