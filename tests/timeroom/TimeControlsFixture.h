#pragma once
// The time controls strip in a stub owner canvas: the program on the headless backend, and a canvas
// laid out as the terrain editor lays its strip out ("terrain time controls" of terraineditor.dat),
// which forwards the strip's messages as an owner does and keeps every message it sees. Its event
// and time callbacks record each call and answer from a table (0 where the table says nothing).
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TimeRoomFixture.h"
#include "app/CElementMessage.h"
#include "app/CPaletteCanvas.h"
#include "docwindow/CDocWindow.h"
#include "palettes/CTimePalette.h"
#include "quorl/CFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CImElement.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CScriptDriver.h"
#include "quorl/CTxElement.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"
#include "timeroom/timecontrols/CTimeControls.h"

class StripOwnerCanvas : public CPaletteCanvas, public CTimeControlsOwner {
 public:
  static constexpr const char* kLayout = "terrain time controls";

  StripOwnerCanvas(CUICommandFunction& f, CResourceEnv* env) : CPaletteCanvas(f, env, "strip owner") {}

  int32_t SetupFromResource(CResourceEnv* env) override {
    if (!env) return 13;
    if (!Root())
      if (int32_t err = SetupFromRes(*env, kLayout)) return err;
    CElement* group = nullptr;
    FindByName("time controls", &group);
    return strip.Setup(this, group, env, false);
  }
  // The owner's part: the strip's messages first, "ok" and "cancel" itself.
  int32_t HandleElementMessage(CElementMessage& m) override {
    Keep(m);
    if (int32_t r = strip.HandleMessage(m)) return r;
    if (m.kind == CElementMessage::kUsed && (m.NameIs("ok") || m.NameIs("cancel")) &&
        m.GroupIs("time controls")) {
      strip.ClearTargets();
      strip.SyncTimePalette();
      return 26;
    }
    return CPaletteCanvas::HandleElementMessage(m);
  }
  CTimeControls& TimeControls() override { return strip; }

  // The element of that name, or null.
  template <class T = CElement>
  T* Named(const char* name) {
    CElement* e = nullptr;
    FindByName(name, &e);
    return dynamic_cast<T*>(e);
  }
  // The messages of that name, in order.
  std::vector<CElementMessage> Seen(const char* name) const {
    std::vector<CElementMessage> out;
    for (const auto& m : messages)
      if (m.NameIs(name)) out.push_back(m);
    return out;
  }

  CTimeControls strip;
  std::vector<CElementMessage> messages;

 private:
  void Keep(const CElementMessage& m) {
    CElementMessage kept = m;
    kept.elementName = Text(m.elementName);
    kept.className = Text(m.className);
    kept.groupName = Text(m.groupName);
    messages.push_back(kept);
  }
  const char* Text(const char* name) {
    texts_.emplace_back(name ? name : "");
    return texts_.back().c_str();
  }
  std::deque<std::string> texts_;
};

// The owner's two callbacks: each call recorded; the answer from the table by event code, or by
// the time call's number (1-based).
struct StripCallbacks {
  struct TimeCall {
    double seconds;
    bool playing;
  };
  std::vector<int32_t> events;
  std::map<int32_t, int32_t> eventAnswers;
  std::function<void(int32_t)> onEvent;  // the owner's own work for an event (fill targets ...)
  std::vector<TimeCall> times;
  std::map<size_t, int32_t> timeAnswers;
  std::function<void(double&)> onTime;  // the owner's own work with the time (moving it ...)

  void Install(CTimeControls& strip) {
    strip.SetEventCallback([this](int32_t code) {
      events.push_back(code);
      if (onEvent) onEvent(code);
      auto it = eventAnswers.find(code);
      return it == eventAnswers.end() ? 0 : it->second;
    });
    strip.SetTimeCallback([this](double& seconds, bool playing) {
      times.push_back({seconds, playing});
      if (onTime) onTime(seconds);
      auto it = timeAnswers.find(times.size());
      return it == timeAnswers.end() ? 0 : it->second;
    });
  }
  size_t Count(int32_t code) const { return size_t(std::count(events.begin(), events.end(), code)); }
  void Clear() {
    events.clear();
    times.clear();
  }
};

class TimeControlsProgram : public TimeRoomProgram {
 public:
  // Starts the program, sets the stub owner up with the strip wired to the document's clock and
  // the time palette, shows it and runs `steps`; stops `ms` later.
  void RunStrip(const std::function<void(StripOwnerCanvas&, CTimeContext&)>& steps, uint32_t ms = 300) {
    RunWithWindow(
        [this, &steps](CDocWindow& w) {
          const std::filesystem::path file = std::filesystem::path(TARNVALE_DATA_DIR) / "terraineditor.dat";
          env = std::make_unique<CResourceEnv>(CFileSp(file.string()), CFile::kPermRead);
          ASSERT_TRUE(env->IsValid()) << file;
          owner = std::make_unique<StripOwnerCanvas>(appl.Controller().Function(), env.get());
          callbacks.Install(owner->strip);
          CDocWindow* window = &w;
          owner->strip.SetClockSource([window] { return &window->Model().Clock(); });
          owner->strip.SetTimePaletteSync([this] {
            if (CTimePalette* t = peers.TimePalette()) t->SyncWithDocument(true, false);
          });
          ASSERT_EQ(owner->EnsureSetUp(), 0);
          owner->SetLocation({100, 200, 580, 288});
          owner->BringUpModal(false);
          steps(*owner, w.Model().Clock());
        },
        ms);
  }

  // Desktop point of an element of the owner, its centre by default.
  QPoint At(const char* name) {
    const QRect r = owner->Named(name)->PhLocation();
    return owner->LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  // A message to the strip as its elements send it.
  int32_t Send(const char* name, int32_t kind = CElementMessage::kUsed,
               const char* group = CTimeControls::kGroup, int32_t action = 0) {
    CElementMessage m(kind, name, nullptr, group, 0);
    m.SetSenderAction(action);
    return owner->strip.HandleMessage(m);
  }

  std::unique_ptr<CResourceEnv> env;
  std::unique_ptr<StripOwnerCanvas> owner;
  StripCallbacks callbacks;
};

class TimeControlsTest : public ::testing::Test, public TimeControlsProgram {};
