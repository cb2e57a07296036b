#pragma once
// The time palette in the program on the headless backend: built by the program's own factory but
// as a palette that counts (and, when asked, fails) its scene evaluations, with peers that record
// the make-movie dialog's openings. Helpers send its drag steps and presses and read its elements.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "PaletteFixture.h"
#include "app/CElementMessage.h"
#include "editing/CTimeUndo.h"
#include "palettes/CPalettePeers.h"
#include "palettes/CTimePalette.h"
#include "quorl/CScriptDriver.h"
#include "scene/C3dAnimElement.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"

// The make-movie dialog as a test sees it: there or not, and how often it was opened. The other
// palettes are the program's.
class RecordingPalettePeers : public CPalettePeers {
 public:
  explicit RecordingPalettePeers(CPalettePeers& program) : program_(program) {}
  bool HasMakeMovieDialog() override { return hasDialog; }
  int32_t OpenMakeMovieDialog() override {
    ++opened;
    return openResult;
  }
  void ShowClockTime(CTimeContext& clock, bool redraw) override { program_.ShowClockTime(clock, redraw); }
  void RereadSky() override { program_.RereadSky(); }
  CNanoEditor* DragNanoEditor() override { return program_.DragNanoEditor(); }
  bool hasDialog = false;
  int32_t opened = 0;
  int32_t openResult = 0;

 private:
  CPalettePeers& program_;
};

// The palette with its evaluations counted: each one's clock frame, and an error from the
// evaluation numbered `failFrom` on (1-based; 0 never fails).
class CountingTimePalette : public CTimePalette {
 public:
  using CTimePalette::CTimePalette;
  std::vector<uint32_t> evaluatedFrames;
  int32_t failFrom = 0;
  int32_t failWith = 9;

 protected:
  int32_t EvaluateDocument(CEditedDocument& doc) override {
    evaluatedFrames.push_back(Clock() ? Clock()->currentFrame : 0);
    if (failFrom > 0 && int32_t(evaluatedFrames.size()) >= failFrom) return failWith;
    return CTimePalette::EvaluateDocument(doc);
  }
};

class TimePaletteProgram : public PaletteProgram {
 public:
  TimePaletteProgram() {
    appl.SetInterfaceWiring([this](CUIController& c) {
      if (!recorder) recorder = std::make_unique<PaletteRecorder>(c.Function());
      CUIController* controller = &c;
      c.SetCanvasFactory(
          kWordTimePalette,
          [this, controller](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
            auto palette = NewCanvas<CountingTimePalette>(f, env, controller);
            if (palette) palette->SetPalettePeers(dialog.get());
            return palette;
          });
      peers.Wire();
    });
  }

  CountingTimePalette& Palette() {
    auto* t = dynamic_cast<CountingTimePalette*>(appl.Controller().Canvas(kWordTimePalette));
    EXPECT_NE(t, nullptr);
    return *t;
  }
  // Runs `steps` with the palette, its window and its clock once the program is up; on a heartbeat
  // when asked, so that input the script schedules fires during the steps' own polls.
  void RunTime(const std::function<void(CountingTimePalette&, CDocWindow&, CTimeContext&)>& steps,
               uint32_t ms = 300, bool onHeartbeat = false) {
    auto run = [this, &steps](CDocWindow& w) {
      CountingTimePalette& t = Palette();
      ASSERT_TRUE(t.IsSetUp());
      steps(t, w, w.Model().Clock());
    };
    if (onHeartbeat)
      RunOnHeartbeat(run, ms);
    else
      RunWithWindow(run, ms);
  }

  // A drag step of one of the palette's handles, moved by dx.
  static int32_t DragStep(CTimePalette& t, const char* element, int32_t dx) {
    const bool onLine = std::string(element) == "guide working cap right";
    CElementMessage m(CElementMessage::kNotify, element, "i",
                      onLine ? "guide line" : CTimePalette::kCanvasName, 0);
    m.point2 = {dx, 0};
    return t.HandleElementMessage(m);
  }
  // A press of one of the palette's elements as its procedure reports it.
  static int32_t Press(CTimePalette& t, const char* element, int32_t action = 0) {
    CElementMessage m(CElementMessage::kUsed, element, "i", CTimePalette::kCanvasName, 0);
    m.SetSenderAction(action);
    return t.HandleElementMessage(m);
  }
  static CImElement* Element(CTimePalette& t, const char* name) { return Image(t, name); }
  // The last action of the window's undo ring, when it is a time undo.
  static const CTimeUndo* LastTimeUndo(CDocWindow& w) {
    return dynamic_cast<const CTimeUndo*>(w.EditBuffer().Ring().LastAction());
  }
  // Keys a parameter of an element at a document time.
  static void KeyAt(C3dAnimElement* element, double time, int32_t parameter) {
    ASSERT_NE(element, nullptr);
    bool changed = false;
    ASSERT_EQ(element->SetKey(time, changed, parameter), 0);
  }

  std::unique_ptr<RecordingPalettePeers> dialog = std::make_unique<RecordingPalettePeers>(peers);
};

class TimePaletteProgramTest : public ::testing::Test, public TimePaletteProgram {};
