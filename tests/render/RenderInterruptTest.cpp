// The interruption previews render with: input waiting in the console's queue stops the slice,
// and it stays there for the program to handle (a click on a dialog while its preview renders).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/CHeadlessBackend.h"
#include "render/CRenderInterrupt.h"

namespace {

struct QueuedInputCase {
  const char* what;
  std::vector<int32_t> kinds;  // posted in this order
  bool stops;
};

const QueuedInputCase kQueuedInputCases[] = {
    {"a click", {CEvent::kButtonDown, CEvent::kButtonUp}, true},
    {"a key", {CEvent::kKeyDown, CEvent::kKeyUp}, true},
    {"a move, then a click", {CEvent::kPointerMove, CEvent::kButtonDown, CEvent::kButtonUp}, true},
    {"only moves", {CEvent::kPointerMove}, false},
    {"nothing", {}, false},
};

TEST(RenderInterrupt, WaitingInputStopsTheSliceAndStaysQueuedForTheProgram) {
  for (const QueuedInputCase& c : kQueuedInputCases) {
    SCOPED_TRACE(c.what);
    CAppl appl;
    CConsole console(64, 48, std::make_unique<CHeadlessBackend>());
    for (const int32_t kind : c.kinds) {
      CEvent e;
      e.kind = kind;
      e.button = 1;
      e.key = 'A';
      e.where = {10, 12};
      console.Post(e);
    }
    CRenderInterrupt interrupt;
    for (const bool dispatch : {false, true}) {
      EXPECT_EQ(interrupt.Stop(dispatch), c.stops) << "dispatch " << dispatch;
      ASSERT_EQ(console.QueuedEvents(), c.kinds.size()) << "dispatch " << dispatch << ": the input was taken";
    }
    for (const int32_t kind : c.kinds) {
      CEvent e;
      ASSERT_TRUE(console.TakeEvent(CEvent::kAllMask, e));
      EXPECT_EQ(e.kind, kind);
    }
  }
}

}  // namespace
