/*
 * Checks the regular call the application makes to its subscribers while a script runs. A test
 * subscribes a Beat together with RecordBeat, runs the script, then reads the stored parameters to
 * see who was called, how often and with which words. The order of subscription matters, because a
 * non-zero answer keeps the entries behind it from being called.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ShellFixture.h"
#include "quorl/CCmFunction.h"

namespace {

struct Beat {
  std::vector<CCFEntryParms> seen;
  int32_t answer = 0;
};

int32_t RecordBeat(void* data, CCFEntryParms* parms) {
  auto* b = static_cast<Beat*>(data);
  // Stores a copy, so that each beat can still be compared with the one before it after the run.
  b->seen.push_back(*parms);
  return b->answer;
}

using Heartbeat = ShellTest;

TEST_F(Heartbeat, SubscribersGetThePulseInTheThirdWordAndLeaveByTheirData) {
  Beat first, second;
  ASSERT_TRUE(appl.SubscribeToHCF(&first, RecordBeat));
  ASSERT_TRUE(appl.SubscribeToHCF(&second, RecordBeat));
  EXPECT_FALSE(appl.SubscribeToHCF(&first, RecordBeat)) << "one subscription per pair";
  ASSERT_NE(appl.HeartbeatCF(), nullptr);
  // Positions count from 0 in the order of subscription, so the second entry is at 1; -1 means not
  // found.
  EXPECT_EQ(appl.HeartbeatCF()->FindMember(&second), 1) << "entries are found by their data";
  script.Wait(5).Then([&](CConsole&) { EXPECT_TRUE(appl.RemoveFromHCF(&second)); }).Wait(10);
  RunScriptOnly();
  ASSERT_GE(first.seen.size(), 3u);
  for (size_t i = 0; i < first.seen.size(); ++i) {
    const CCFEntryParms& p = first.seen[i];
    EXPECT_EQ(p.words[0], 0);
    EXPECT_EQ(p.words[1], 0);
    EXPECT_EQ(p.words[3] | p.words[4] | p.words[5], 0);
    if (i > 0) {
      EXPECT_EQ(p.words[2], first.seen[i - 1].words[2] + 1) << "one pulse per beat";
    }
  }
  EXPECT_EQ(first.seen.back().words[2], appl.Pulse()) << "the application's pulse counter";
  EXPECT_LT(second.seen.size(), first.seen.size()) << "removed by its data alone";
  EXPECT_FALSE(appl.RemoveFromHCF(&second));
  EXPECT_EQ(appl.HeartbeatCF()->FindMember(&second), -1);
  EXPECT_TRUE(appl.RemoveFromHCF(&first, RecordBeat));
}

TEST_F(Heartbeat, ANonZeroAnswerEndsTheRoundAndIsTold) {
  Beat failing, later;
  failing.answer = 9;
  ASSERT_TRUE(appl.SubscribeToHCF(&failing, RecordBeat));
  ASSERT_TRUE(appl.SubscribeToHCF(&later, RecordBeat));
  script.Wait(3);
  RunScriptOnly();
  EXPECT_FALSE(failing.seen.empty());
  EXPECT_TRUE(later.seen.empty()) << "the round ends at the first non-zero answer";
  ASSERT_FALSE(appl.Loop().Told().empty());
  EXPECT_EQ(appl.Loop().Told().back(), 9);
  // The entries hold the addresses of locals, while appl belongs to the fixture and outlives them,
  // so both must leave before the test returns.
  appl.RemoveFromHCF(&failing);
  appl.RemoveFromHCF(&later);
}

}  // namespace
