// The nano preview with a stand-in for the renderer: when a change restarts it, stops it or
// renders it at once, which sky it shows, the sky-only lists, the heartbeat's deferral and the
// progress display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PaletteFixture.h"
#include "quorl/CConsole.h"
#include "quorl/CProgress.h"
#include "quorl/CTxElement.h"
#include "objects/C3dBaseCamera.h"
#include "render/sky/C3dBaseSky.h"

namespace {

// Records the renderer's part: restarts (running or stopped) and steps (interruptible or not).
class StubRendererPalette : public CControlPalette {
 public:
  using CControlPalette::CControlPalette;
  // Holds the calls in the order they came, so that a test can tell a restart followed by an
  // immediate step from a restart alone.
  std::vector<std::string> calls;
  bool running = false;

 protected:
  void RestartRenderer(bool run) override {
    running = run;
    calls.push_back(run ? "restart" : "stop");
  }
  bool RendererRunning() const override { return running; }
  int32_t StepRenderer(bool interruptible) override {
    calls.push_back(interruptible ? "step" : "now");
    // One step counts as a finished picture, so a test that wants a further step must set running
    // again itself.
    running = false;
    return 0;
  }
};

class NanoPreview : public PaletteTest {
 protected:
  NanoPreview() {
    CUIController* controller = &appl.Controller();
    // The factory is replaced in the constructor, before RunPalette builds the palette. The
    // static_casts to StubRendererPalette in the tests are valid only because of this.
    controller->SetCanvasFactory(
        kWordControlPalette,
        [controller](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          return NewCanvas<StubRendererPalette>(f, env, controller);
        });
  }
  static int32_t Choose(PaletteProgram& program, CControlPalette& p, int32_t item) {
    // The answer must be queued before the message is sent, since handling the message opens the
    // menu and takes the answer.
    program.headless->QueueAnswer(item);
    CElementMessage m(CElementMessage::kUsed, "nano preview options menu", nullptr,
                      CControlPalette::kCanvasName, 0);
    return p.HandleElementMessage(m);
  }
};

CElementMessage Changed(int32_t code) {
  CElementMessage m(CElementMessage::kNotify, "objinfochanged", nullptr, "control palette",
                    CElementMessage::kBroadcast);
  m.SetChangeCode(code);
  return m;
}

// Code 0x5 has bits 0x1 and 0x4 but not 0x2, so without auto-update it leaves the renderer alone.
// "now" in the expected list is a step that can't be interrupted; a lone "restart" leaves the
// drawing to later pulses.
TEST_F(NanoPreview, WhatAChangeDoesToThePreview) {
  const struct {
    const char* what;
    int32_t code;
    bool wirePreview, autoUpdate;
    std::vector<std::string> calls;
  } cases[] = {
      {"bit 0x2 without auto-update stops it", 0x2, false, false, {"stop"}},
      {"other bits without auto-update leave it", 0x5, false, false, {}},
      {"with auto-update it restarts for the heartbeat", 0x5, false, true, {"restart"}},
      {"a negative code renders at once", -1, false, true, {"restart", "now"}},
      {"the wireframe preview renders at once", 0x4, true, false, {"restart", "now"}},
      {"forced from the palette, for the heartbeat",
       CDocWindow::kChangeWholeDocument,
       false,
       false,
       {"restart"}},
  };
  RunPalette([&](CControlPalette& palette, CDocWindow& w) {
    auto& p = static_cast<StubRendererPalette&>(palette);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // Item 15 toggles auto-update, so it is chosen only when the state differs from the one the
      // case needs.
      if (p.AutoUpdate() != c.autoUpdate) Choose(*this, p, 15);
      const uint32_t flags = w.DocumentFlags() & ~CDocWindow::kWirePreview;
      w.SetDocumentFlags(c.wirePreview ? flags | CDocWindow::kWirePreview : flags);
      p.running = true;
      // Cleared after the menu and flag changes, so that only the calls caused by the message are
      // compared.
      p.calls.clear();
      // The whole-document code marks the forced case here: it sends the palette its own "nano
      // preview" message instead of a change notice with that code.
      CElementMessage m = c.code == CDocWindow::kChangeWholeDocument
                              ? CElementMessage(CElementMessage::kNotify, "nano preview", nullptr,
                                                CControlPalette::kCanvasName, CElementMessage::kBroadcast)
                              : Changed(c.code);
      EXPECT_EQ(p.HandleElementMessage(m), 26);
      EXPECT_EQ(p.calls, c.calls);
    }
  });
}

TEST_F(NanoPreview, WhenTheSkyIsAPlainBackground) {
  RunPalette([&](CControlPalette& p, CDocWindow& w) {
    const struct {
      const char* what;
      int32_t modeItem, cameraItem;  // menu items: 1 full, 2 sky only; 5 current, 6 camera, 7 director, 8 top
      int32_t viewCamera;
      bool skyKeepsBackground;
      bool plain;
    } cases[] = {
        {"the top view", 1, 8, CDocWindow::kMainCamera, false, true},
        {"the current view through the main camera", 1, 5, CDocWindow::kMainCamera, false, false},
        {"the current view through the director", 1, 5, CDocWindow::kDirectorCamera, false, false},
        {"the current view through the top view", 1, 5, CDocWindow::kTopCamera, false, true},
        {"the main camera, sky flag 0x80 clear", 1, 6, CDocWindow::kTopCamera, false, true},
        {"the main camera, sky flag 0x80 set", 1, 6, CDocWindow::kTopCamera, true, false},
        {"the director, sky flag 0x80 set", 1, 7, CDocWindow::kTopCamera, true, false},
        {"sky only", 2, 8, CDocWindow::kMainCamera, false, false},
    };
    ASSERT_NE(w.Sky(), nullptr);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      Choose(*this, p, c.modeItem);
      Choose(*this, p, c.cameraItem);
      // The window's camera matters only for item 5, the current view. The rows for items 6 and 7
      // set it to the top view to show that a camera chosen in the menu overrules it.
      w.SetViewCamera(w.Camera(c.viewCamera));
      const uint32_t flags = w.Sky()->Flags() & ~uint32_t(C3dBaseSky::kAtmosphere);
      w.Sky()->SetFlags(c.skyKeepsBackground ? flags | C3dBaseSky::kAtmosphere : flags);
      ASSERT_EQ(p.PreparePreviewSky(), 0);
      // The flag is read from the preview's own sky, while the loop sets its flags on the window's
      // sky; PreparePreviewSky carries the state across.
      EXPECT_EQ(bool(p.PreviewSky()->Flags() & C3dBaseSky::kOrthographicView), c.plain);
    }
  });
}

TEST_F(NanoPreview, SkyOnlyRendersTheSkyThroughItsOwnCamera) {
  RunPalette([&](CControlPalette& p, CDocWindow& w) {
    // With more than one object in the document, the count of 1 below proves that the preview uses
    // its own list and not the document's.
    ASSERT_GT(w.ObjectTable().Count(), 1u) << "the document has objects";
    Choose(*this, p, 2);
    EXPECT_EQ(p.PreviewMode(), MakeFourCC("skyo"));
    EXPECT_EQ(p.PreviewCamera(), p.SkyCamera());
    ASSERT_NE(p.SkyObjects(), nullptr);
    EXPECT_EQ(p.Job().objects, p.SkyObjects());
    ASSERT_EQ(p.SkyObjects()->Count(), 1u);
    EXPECT_EQ(p.SkyObjects()->At(0), p.SkyCamera());
    ASSERT_EQ(p.Job().lights->Count(), 1u);
    EXPECT_EQ(static_cast<void*>(p.Job().lights->At(0)), static_cast<void*>(w.Sun()));
  });
}

TEST_F(NanoPreview, AButtonDownDefersTheStepsBySixtyTicks) {
  RunPalette([&](CControlPalette& palette, CDocWindow&) {
    auto& p = static_cast<StubRendererPalette&>(palette);
    CConsole& console = *p.Console();
    // A pulse at an exact tick of the virtual clock: whether the preview stepped.
    auto pulseAt = [&](uint32_t tick) {
      while (QuorlClock::Ticks() < tick) QuorlClock::Advance(1);
      // Emptied before the pulse, so that the result speaks for this pulse alone.
      p.calls.clear();
      p.Pulse();
      return !p.calls.empty();
    };
    p.RenderPreviewNow();
    p.running = true;
    const uint32_t start = QuorlClock::Ticks() + 40;
    EXPECT_TRUE(pulseAt(start)) << "steps while nothing is pressed";
    p.running = true;
    CEvent down;
    down.kind = CEvent::kButtonDown, down.button = 1, down.where = {1000, 760};
    console.Post(down);
    console.FlushQueue();
    // The wait runs from the pulse that sees the button down, here at start + 6, and not from the
    // release. With a wait of 60 ticks, the pulse at +58 still does nothing and the one at +64
    // steps, though the button has long been up.
    const uint32_t pressed = start + 6;
    EXPECT_FALSE(pulseAt(pressed)) << "a button down defers";
    CEvent up = down;
    up.kind = CEvent::kButtonUp;
    console.Post(up);
    console.FlushQueue();
    EXPECT_FALSE(pulseAt(pressed + 30));
    EXPECT_FALSE(pulseAt(pressed + 58)) << "58 ticks after the pulse that found the button down";
    EXPECT_TRUE(pulseAt(pressed + 64)) << "64 ticks after it";
  });
}

TEST_F(PaletteTest, ProgressShowsItsPercentagesAndAHundredAtAnEarlyEnd) {
  std::vector<std::string> bottoms;
  RunPalette([&](CControlPalette&, CDocWindow&) {
    recorder->messages.clear();
    {
      // Two advances of 2 out of 10 give 20 and then 40 per cent. The block then ends, and the
      // destructor has to finish the display from there.
      CProgress progress(10, "Working");
      QuorlClock::Advance(300);
      progress.Advance(nullptr, 2);
      QuorlClock::Advance(300);
      progress.Advance(nullptr, 2);
    }
    for (const auto& m : recorder->messages)
      if (m.kind == CElementMessage::kHelpLine) bottoms.push_back(m.className);
  });
  ASSERT_GE(bottoms.size(), 4u);
  EXPECT_EQ(bottoms.front(), "") << "cleared at the start";
  // The shown text is "12" followed by the percentage, so 20 per cent reads "1220%" and the
  // closing 100 reads "12100%".
  EXPECT_NE(std::find(bottoms.begin(), bottoms.end(), "1220%"), bottoms.end());
  EXPECT_NE(std::find(bottoms.begin(), bottoms.end(), "1240%"), bottoms.end());
  ASSERT_GE(bottoms.size(), 2u);
  EXPECT_EQ(bottoms[bottoms.size() - 2], "12100%") << "an end at 40 per cent shows 100 first";
  EXPECT_EQ(bottoms.back(), "") << "then both lines are cleared";
}

}  // namespace
