// The paint pump that long operations call: what was marked for redraw reaches the screen at once,
// and the input waiting meanwhile stays queued for after the operation.
#include <gtest/gtest.h>

#include <memory>

#include "app/PaintPump.h"
#include "quorl/CCanvas.h"
#include "quorl/CConsole.h"
#include "quorl/CHeadlessBackend.h"

namespace {

// Fills its area with one colour and counts the key and button presses handed to it, so that a
// test can tell painting from dispatching.
class PumpCanvas : public CCanvas {
 public:
  PumpCanvas(const char* name, const QRect& at, uint32_t colour, CConsole* console)
      : CCanvas(name, at, console) {
    SetBkColor(colour);
    Invalidate();
  }
  int32_t HandleKeyDown(const CEvent&) override {
    ++keys;
    return 26;
  }
  int32_t HandleButtonDown(const CEvent&) override {
    ++presses;
    return 26;
  }
  int32_t keys = 0, presses = 0;
};

class PaintPump : public ::testing::Test {
 protected:
  PaintPump() {
    auto backend = std::make_unique<CHeadlessBackend>();
    // Taken before the move, because the console owns the backend afterwards; the pointer is good
    // only while the console lives.
    headless = backend.get();
    console = std::make_unique<CConsole>(200, 150, std::move(backend));
    under = std::make_unique<PumpCanvas>("under", QRect{0, 0, 200, 150}, 0xFF204060u, console.get());
    dialog = std::make_unique<PumpCanvas>("dialog", QRect{50, 40, 150, 110}, 0xFFE0E0E0u, console.get());
    under->Show();
    dialog->Show();
    dialog->ToFront();
    // Draws both canvases now, so that the pump under test finds only what the test itself marks
    // for redraw.
    console->Update();
  }
  CEvent Event(CEvent::Kind kind, QPoint where) const {
    CEvent e;
    e.kind = kind, e.where = where, e.key = kVkEscape, e.character = 27, e.button = 1;
    return e;
  }

  CHeadlessBackend* headless = nullptr;
  std::unique_ptr<CConsole> console;
  // Declared after the console and so destroyed before it, since both canvases were made with a
  // pointer to it.
  std::unique_ptr<PumpCanvas> under, dialog;
};

TEST_F(PaintPump, TheAreaOfAClosedDialogShowsWhatLiesBeneathAtOnce) {
  const QPoint inside{100, 75};
  ASSERT_EQ(console->ReadPixel(inside) & 0xFFFFFFu, 0xE0E0E0u);
  dialog->Hide();
  EXPECT_EQ(console->ReadPixel(inside) & 0xFFFFFFu, 0xE0E0E0u) << "nothing is drawn before the pump";
  const int32_t framesBefore = headless->Frames();
  EXPECT_EQ(PumpPaintMessages(), 0);
  EXPECT_EQ(console->ReadPixel(inside) & 0xFFFFFFu, 0x204060u);
  EXPECT_EQ(headless->Frames(), framesBefore + 1) << "shown on the screen";
}

TEST_F(PaintPump, InputWaitingMeanwhileStaysQueuedForLater) {
  const CEvent::Kind kinds[] = {CEvent::kKeyDown, CEvent::kButtonDown};
  for (CEvent::Kind kind : kinds) {
    SCOPED_TRACE(int(kind));
    // Removes the event left by the previous kind, so that each pass starts from an empty queue.
    console->FlushQueue();
    console->Post(Event(kind, {100, 75}));
    const size_t queued = console->QueuedEvents();
    // Gives the pump something to paint while the event waits; the counters of both canvases then
    // show whether either received it.
    dialog->Invalidate();
    EXPECT_EQ(PumpPaintMessages(), 0);
    EXPECT_EQ(console->QueuedEvents(), queued);
    EXPECT_EQ(dialog->keys + dialog->presses + under->keys + under->presses, 0) << "nothing dispatched";
  }
}

}  // namespace
