// A geometry rebuild that fails in the running program: the document's details go back to the
// built ones, the next frame tries once more and tells its failure once, later frames stay quiet.
#include <gtest/gtest.h>

#include "DocWindowFixture.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/realtime/CRealtimeDrawState.h"
#include "docwindow/realtime/CRealtimeFrame.h"
#include "docwindow/realtime/CRealtimeGeometry.h"
#include "ostrum/CRecordingContext.h"

namespace {

using RealtimeRebuild = DocWindowTest;

// The failure is forced through the node budget, and the told messages are counted around each
// attempt. Results are gathered inside the callback and checked after it, once runResult has shown
// that the program ran.
TEST_F(RealtimeRebuild, AFailedRebuildIsToldOnceAndTheWireframeDetailsGoBack) {
  size_t toldBefore = 0, toldAfterRetry = 0, toldAfterNext = 0;
  // The -1 start values match neither 0 nor 9, so a call that was not reached cannot pass for a
  // result.
  int32_t retry = -1, next = -1, later = -1;
  bool requestedAfterFailure = false, readyAtLast = false;
  int32_t full = 0, selected = 0, interactive = 0;
  RunWithWindow([&](CDocWindow& w) {
    CRecordingContext context;
    CRealtimeDrawState draw;
    CRealtimeFrame frame;
    frame.context = &context;
    CRealtimeGeometry geometry(draw, frame);
    CWireframeView& wire = *w.WireframeView();
    // This first build succeeds, and its details 32, 16 and 8 are the ones the failure must bring
    // back.
    wire.SetDetails(32, 16, 8);
    ASSERT_EQ(geometry.RebuildFromDocument(&w.ObjectTable(), &wire), 0);
    wire.SetDetails(64, 24, 12);
    // A budget of 0 makes the rebuild fail with 9; the -1 further down lets it succeed again.
    geometry.SetNodeBudget(0);
    // Counted before the failing rebuild, so that failure and its retry together may add only one
    // message.
    toldBefore = appl.Loop().Told().size();
    EXPECT_EQ(geometry.RebuildFromDocument(&w.ObjectTable(), &wire), 9);
    requestedAfterFailure = geometry.RebuildRequested();
    // Read before any retry, so the values show that the failing call itself put the details back.
    full = wire.FullDetail();
    selected = wire.SelectedDetail();
    interactive = wire.InteractiveDetail();
    retry = geometry.RebuildRequestedGeometry(&w.ObjectTable(), &wire);
    toldAfterRetry = appl.Loop().Told().size();
    next = geometry.RebuildRequestedGeometry(&w.ObjectTable(), &wire);
    toldAfterNext = appl.Loop().Told().size();
    geometry.SetNodeBudget(-1);
    ASSERT_EQ(geometry.RebuildFromDocument(&w.ObjectTable(), &wire), 0);
    later = geometry.RebuildRequestedGeometry(&w.ObjectTable(), &wire);
    // Must be read before FreeGeometry below.
    readyAtLast = geometry.Ready();
    geometry.FreeGeometry();
    // The document's objects outlive this local geometry, so they are detached from it before it
    // goes.
    CRealtimeGeometry::DetachObjects(&w.ObjectTable());
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_TRUE(requestedAfterFailure);
  EXPECT_EQ(full, 32);
  EXPECT_EQ(selected, 16);
  EXPECT_EQ(interactive, 8);
  EXPECT_EQ(retry, 9) << "the frame's retry fails again";
  EXPECT_EQ(toldAfterRetry, toldBefore + 1) << "and tells it";
  EXPECT_EQ(next, 0) << "the request was dropped";
  EXPECT_EQ(toldAfterNext, toldAfterRetry) << "told once";
  EXPECT_EQ(later, 0);
  EXPECT_TRUE(readyAtLast);
}

}  // namespace
