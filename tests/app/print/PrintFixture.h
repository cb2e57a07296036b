#pragma once
// The application on the headless backend with its resources open, the run's print settings (the
// controller's) at their start values, and stand-ins for the printing system's commands: `lpstat`
// and `lp` shell scripts first in PATH. The fake lp writes its arguments one per line and copies the file it
// was given before it ends with the status FAKE_LP_STATUS names.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../ShellFixture.h"
#include "app/ApplResources.h"
#include "app/print/CPrintSettings.h"
#include "quorl/CConsole.h"
#include "quorl/CFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CMessageBox.h"
#include "quorl/CResourceEnv.h"

class PrintTest : public ShellTest {
 protected:
  PrintTest()
      : resources_(CFileSp(std::string(TARNVALE_DATA_DIR) + "/application.dat"), CFile::kPermRead),
        oldPath_(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
        oldTmp_(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "") {
    SetApplicationResources(&resources_);
    setenv("PATH", (bin_.Path() + ":" + oldPath_).c_str(), 1);
    setenv("FAKE_LP_LOG", LpLog().c_str(), 1);
    setenv("FAKE_LP_COPY", LpCopy().c_str(), 1);
    setenv("TMPDIR", spool_.Path().c_str(), 1);
    unsetenv("FAKE_LP_STATUS");
    FakeLpstat("printf 'office\\nbad name\\n-x\\nlab\\n'");
    FakeCommand("lp",
                "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$FAKE_LP_LOG\"; done\n"
                "for a in \"$@\"; do last=\"$a\"; done\n"
                "cp \"$last\" \"$FAKE_LP_COPY\"\n"
                "exit ${FAKE_LP_STATUS:-0}");
  }
  ~PrintTest() override {
    SetApplicationResources(nullptr);
    setenv("PATH", oldPath_.c_str(), 1);
    if (oldTmp_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", oldTmp_.c_str(), 1);
  }

  // The run's print settings, which the controller keeps.
  CPrintSettings& Settings() { return appl.Controller().PrintSettings(); }

  void FakeCommand(const std::string& name, const std::string& body) {
    const std::string path = bin_.Path() + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
  }
  void FakeLpstat(const std::string& body) { FakeCommand("lpstat", body); }

  std::string LpLog() const { return out_.Path() + "/lp-args"; }
  std::string LpCopy() const { return out_.Path() + "/lp-file.pdf"; }
  std::vector<std::string> LpArguments() const {
    std::vector<std::string> lines;
    std::ifstream in(LpLog());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // What the temporary folder holds (the printer's spool files must be gone afterwards).
  std::vector<std::string> SpoolFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(spool_.Path()))
      names.push_back(e.path().filename().string());
    return names;
  }
  const std::string& OutFolder() const { return out_.Path(); }

  // A step that notes the message box showing now (message and caption) and dismisses it.
  void NoteMessageBox(std::vector<std::string>& seen) {
    script.WaitMs(5).Then([&seen](CConsole& c) {
      for (CCanvas* canvas : c.ZOrder())
        if (auto* box = dynamic_cast<CMessageBox*>(canvas); box && box->Visible())
          seen.push_back(box->Caption() + ": " + box->Message());
    });
    script.WaitMs(5).Key(kVkReturn, 13);
  }
  void Type(const std::string& digits) {
    for (char d : digits) script.WaitMs(2).Key(d, uint32_t(d));
  }
  void Erase(int32_t count) {
    for (int32_t i = 0; i < count; ++i) script.WaitMs(2).Key(kVkBack);
  }

  CResourceEnv resources_;
  TempFolder bin_, out_, spool_;
  std::string oldPath_, oldTmp_;
};
