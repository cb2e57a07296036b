#pragma once
// The program with the sky & fog palette in front (brought up by its tab), and helpers that drag
// its controls through the script on the virtual clock.
#include <functional>
#include <vector>

#include "PaletteFixture.h"
#include "editing/CUndoRing.h"
#include "palettes/CSkyFogPalette.h"

class SkyFogPaletteProgram : public PaletteProgram {
 public:
  CSkyFogPalette* Sky() {
    return dynamic_cast<CSkyFogPalette*>(appl.Controller().Canvas(kWordSkyFogPalette));
  }
  // Runs the steps with the palette in front.
  void RunSky(const std::function<void(CSkyFogPalette&, CDocWindow&)>& steps, uint32_t ms = 300) {
    RunPalette(
        [this, steps](CControlPalette&, CDocWindow& w) {
          CSkyFogPalette* p = Sky();
          ASSERT_NE(p, nullptr) << "no sky & fog palette";
          ASSERT_TRUE(p->IsSetUp());
          CElementMessage front(CElementMessage::kUsed, "sky&fog text", nullptr, "edit palette",
                                CElementMessage::kBroadcast);
          appl.Controller().Function().Broadcast(front);
          ASSERT_TRUE(p->Visible());
          recorder->messages.clear();
          steps(*p, w);
        },
        ms);
  }
  // Adds to the script: presses the element at a point of it (its centre by default), moves by each step,
  // releases; `after` runs once the release is handled.
  static void Drag(CScriptDriver& s, CSkyFogPalette& p, const char* element, const std::vector<QPoint>& steps,
                   const std::function<void()>& after, QPoint at = {-1, -1}, uint32_t keys = 0) {
    const QPoint press = At(p, element, at);
    if (keys & kModOption) s.KeyDown(kVkMenu, 0, keys);
    s.WaitMs(20).MoveTo(press).WaitMs(20).PressAt(press).WaitMs(40);
    for (QPoint step : steps) s.MoveBy(step.x, step.y).WaitMs(40);
    s.Release().WaitMs(60);
    if (keys & kModOption) s.KeyUp(kVkMenu);
    s.Then([after](CConsole&) { after(); });
  }
  static void Click(CScriptDriver& s, CSkyFogPalette& p, const char* element,
                    const std::function<void()>& after, uint32_t keys = 0) {
    Drag(s, p, element, {}, after, {-1, -1}, keys);
  }
  static const CUndoAction* Last(CDocWindow& w) { return w.EditBuffer().Ring().LastAction(); }
};
