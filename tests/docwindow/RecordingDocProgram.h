#pragma once
// The program with a document window whose calls up to the palettes are recorded: the help lines
// it hands the control palette and the cameras the view controls are brought in line with.
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "DocWindowFixture.h"
#include "app/CElementMessage.h"
#include "app/CUIController.h"
#include "docwindow/CDocWindowPeers.h"
#include "quorl/QuorlClock.h"

struct RecordingDocPeers final : CDocWindowPeers {
  struct Lines {
    std::string first, second;
  };
  void ClearRenderButtonHighlight() override {}
  int32_t ShowRenderReport(const CDocSettings&, const CRenderStats&) override { return 0; }
  void ShowHelpLine(const CElementMessage& m) override {
    lines.push_back({m.elementName ? m.elementName : "", m.className ? m.className : ""});
  }
  void SyncViewControls(const C3dBaseCamera* camera) override { synced.push_back(camera); }

  std::vector<Lines> lines;
  std::vector<const C3dBaseCamera*> synced;
};

class RecordingDocProgram : public DocProgram {
 public:
  RecordingDocProgram() {
    appl.Controller().SetCanvasFactory(kWordDocWindow, [this](CUICommandFunction& f, CResourceEnv* env) {
      return NewCanvas<CDocWindow>(f, env, &docPeers, &appl.Controller());
    });
  }
  // Runs the step `ms` from now (during the polls of whatever loop is running then).
  void At(uint32_t ms, const std::function<void(CConsole&)>& step) {
    headless->Schedule(QuorlClock::Milliseconds() + ms, step);
  }
  // Posts the event `ms` from now (keys with no modifiers held, a press with the left button).
  void PostAt(uint32_t ms, CEvent::Kind kind, QPoint where = {}, int32_t key = 0) {
    At(ms, [kind, where, key](CConsole& c) {
      CEvent e;
      e.kind = kind;
      e.where = where;
      e.key = key;
      e.button = kind == CEvent::kButtonDown ? 1 : 0;
      c.Post(e);
    });
  }
  void KeyAt(uint32_t ms, int32_t vk) { PostAt(ms, CEvent::kKeyDown, {}, vk); }
  void MoveAt(uint32_t ms, QPoint desktop) { PostAt(ms, CEvent::kPointerMove, desktop); }
  void PressAt(uint32_t ms, QPoint desktop) { PostAt(ms, CEvent::kButtonDown, desktop); }

  RecordingDocPeers docPeers;
};

class RecordingDocTest : public ::testing::Test, public RecordingDocProgram {};
