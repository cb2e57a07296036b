/*
 * Checks how nested CProgress objects combine into one overall fraction, which events subscribers
 * receive, and how long a cancel request lasts. The objects share state that is read through
 * static calls, so each test must end its objects before the next one starts. The fixture
 * subscribes a vector before each test, and Record appends one entry to it per event.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorl/CProgress.h"

namespace {

struct ProgressSeen {
  int32_t event;
  std::string title, message;
  double fraction;
};

void Record(void* who, int32_t event, const CProgressRecord& r) {
  // Null texts become empty strings, and the copies stay valid after the callback has returned.
  static_cast<std::vector<ProgressSeen>*>(who)->push_back(
      ProgressSeen{event, r.title ? r.title : "", r.message ? r.message : "", r.fraction});
}

class ProgressTest : public ::testing::Test {
 protected:
  std::vector<ProgressSeen> seen;
  void SetUp() override { CProgress::SubscribeToTLCF(&seen, &Record); }
  // The address of `seen` identifies the subscription, which must go before the vector is
  // destroyed with the fixture.
  void TearDown() override { CProgress::RemoveFromTLCF(&seen); }
};

TEST_F(ProgressTest, NestedProgressDividesTheRunningStep) {
  {
    CProgress outer(4, "Saving");
    EXPECT_EQ(CProgress::Depth(), 1);
    outer.Advance(nullptr, 1);
    EXPECT_DOUBLE_EQ(CProgress::Get(), 0.25);
    {
      CProgress inner(2);
      inner.Advance();
      EXPECT_DOUBLE_EQ(CProgress::Get(), 0.25 + 0.125);  // half of the second quarter
      {
        CProgress innermost(5);
        innermost.Advance(nullptr, 5);
        // Innermost fills inner's second half: 0.25 + 0.125 + 0.125 reaches the end of outer's
        // second quarter.
        EXPECT_DOUBLE_EQ(CProgress::Get(), 0.5);
      }
      inner.Advance(nullptr, 10);  // cut at its end
      EXPECT_DOUBLE_EQ(CProgress::Get(), 0.5);
    }
    // Outer's own count still stands at 1, so two more steps make 3 of 4.
    outer.Advance("last part", 2);
    EXPECT_DOUBLE_EQ(CProgress::Get(), 0.75);
    { CProgress empty(0); }  // no steps: nothing to divide, nothing broken
    EXPECT_DOUBLE_EQ(CProgress::Get(), 0.75);
  }
  EXPECT_EQ(CProgress::Depth(), 0);
  EXPECT_DOUBLE_EQ(CProgress::Get(), 0.0);
}

TEST_F(ProgressTest, SubscribersSeeStartProgressMessagesAndEnd) {
  {
    CProgress p(2, "Rendering");
    p.Advance("row 1");
    p.Advance(nullptr, 0);  // no movement, no progress event
    p.Advance();
  }
  std::vector<int32_t> events;
  for (const ProgressSeen& s : seen) events.push_back(s.event);
  EXPECT_EQ(events,
            (std::vector<int32_t>{CProgress::kEventStart, CProgress::kEventMessage, CProgress::kEventProgress,
                                  CProgress::kEventProgress, CProgress::kEventEnd}));
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].title, "Rendering");
  EXPECT_EQ(seen[1].message, "row 1");
  EXPECT_DOUBLE_EQ(seen[2].fraction, 0.5);
  EXPECT_DOUBLE_EQ(seen[3].fraction, 1.0);

  // Clear first, so that an event arriving after the removal would be the only entry.
  seen.clear();
  CProgress::RemoveFromTLCF(&seen);
  { CProgress p(1); }
  EXPECT_TRUE(seen.empty());
}

TEST_F(ProgressTest, EndingOutOfOrderLeavesNoStaleProgress) {
  // Allocated on the heap because scoped objects could not end in this order.
  auto* outer = new CProgress(2);
  auto* inner = new CProgress(2);
  delete outer;  // the caller ends the outer one first
  EXPECT_EQ(CProgress::Depth(), 1);
  // Inner now counts alone: 1 of 2 gives 0.5, where inside outer's first half it would give 0.25.
  inner->Advance();
  EXPECT_DOUBLE_EQ(CProgress::Get(), 0.5);
  delete inner;
  EXPECT_EQ(CProgress::Depth(), 0);
}

// A cancel asked while an operation runs lasts until the outermost progress ends; asked while
// nothing runs it is ignored, so the next operation is not stopped by an old request.
TEST_F(ProgressTest, CancelLastsUntilTheOutermostProgressEnds) {
  CProgress::RequestCancel();
  EXPECT_FALSE(CProgress::CancelRequested());
  {
    CProgress outer(3);
    EXPECT_FALSE(CProgress::CancelRequested());
    {
      CProgress inner(2);
      CProgress::RequestCancel();
      EXPECT_TRUE(CProgress::CancelRequested());
    }
    EXPECT_TRUE(CProgress::CancelRequested()) << "an inner end keeps the request";
  }
  EXPECT_FALSE(CProgress::CancelRequested());
  CProgress next(1);
  EXPECT_FALSE(CProgress::CancelRequested());
}

}  // namespace
