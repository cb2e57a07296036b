// Keys the interface leaves go on to the application's receivers (message 1 with the key), whose
// answer is told; the console's own toggle still works.
#include <gtest/gtest.h>

#include <vector>

#include "ShellFixture.h"
#include "quorl/QuorlResults.h"

namespace {

struct Listener {
  std::vector<int32_t> messages, keys;
  std::vector<uint32_t> modifiers;
  int32_t answerFor = -1;  // the key this receiver answers
  int32_t answer = 0;
};

int32_t Record(void* receiver, int32_t message, void* data) {
  auto* l = static_cast<Listener*>(receiver);
  const auto* key = static_cast<const CEvent*>(data);
  l->messages.push_back(message);
  l->keys.push_back(key->key);
  l->modifiers.push_back(key->modifiers);
  return key->key == l->answerFor ? l->answer : 0;
}

using KeyReceivers = ShellTest;

TEST_F(KeyReceivers, KeysTheInterfaceLeavesReachTheReceivers) {
  Listener first, second;
  second.answerFor = 'B';
  second.answer = 9;  // an error: told
  ASSERT_TRUE(appl.AddReceiver(&first, Record));
  ASSERT_TRUE(appl.AddReceiver(&second, Record));
  EXPECT_FALSE(appl.AddReceiver(&first, Record)) << "once per receiver";
  first.answerFor = 'C';
  first.answer = kResultHandled;
  // A key the interface takes itself (Ctrl+Tab shows the palettes) never reaches them.
  script.Key(kVkTab, 0, kModControl).Wait(2);
  // The error box of the last answer takes the keys after it.
  script.Key('A', 'a').Wait(2).Key('C', 'c').Wait(2).Key('B', 'b', kModShift).Wait(2);
  RunScriptOnly();
  EXPECT_EQ(first.messages, (std::vector<int32_t>{CAppl::kMessageKey, 1, 1}));
  ASSERT_EQ(first.keys, (std::vector<int32_t>{'A', 'C', 'B'}));
  EXPECT_EQ(first.modifiers[2], kModShift) << "the key data as the event carried it";
  EXPECT_EQ(second.keys, (std::vector<int32_t>{'A', 'B'})) << "the first answer ends the round";
  EXPECT_EQ(appl.Loop().Told(), std::vector<int32_t>{9}) << "an answer is told (26 silently)";
  EXPECT_TRUE(appl.RemoveReceiver(&first));
  EXPECT_FALSE(appl.RemoveReceiver(&first));
  EXPECT_TRUE(appl.RemoveReceiver(&second));
}

TEST_F(KeyReceivers, TheConsoleToggleStaysWhenNoReceiverAnswers) {
  Listener quiet;
  ASSERT_TRUE(appl.AddReceiver(&quiet, Record));
  ASSERT_NE(appl.DesktopConsole(), nullptr);
  const bool before = appl.DesktopConsole()->Visible();
  script.Key(kVkSpace, ' ', kModControl | kModShift).Wait(2);
  RunScriptOnly();
  EXPECT_EQ(quiet.keys, std::vector<int32_t>{kVkSpace});
  EXPECT_NE(appl.DesktopConsole()->Visible(), before);
  appl.RemoveReceiver(&quiet);
}

// A receiver may leave during a round (an editor that closes on its key); the others still run.
TEST_F(KeyReceivers, AReceiverThatLeavesDuringARound) {
  struct Leaving {
    Listener log;
    CAppl* appl = nullptr;
  } leaving;
  leaving.appl = &appl;
  Listener after;
  ASSERT_TRUE(appl.AddReceiver(&leaving, [](void* r, int32_t message, void* data) -> int32_t {
    auto* self = static_cast<Leaving*>(r);
    self->appl->RemoveReceiver(self);
    return Record(&self->log, message, data);
  }));
  ASSERT_TRUE(appl.AddReceiver(&after, Record));
  script.Key('A', 'a').Wait(2).Key('B', 'b').Wait(2);
  RunScriptOnly();
  EXPECT_EQ(leaving.log.keys, std::vector<int32_t>{'A'});
  EXPECT_EQ(after.keys, (std::vector<int32_t>{'A', 'B'}));
  appl.RemoveReceiver(&after);
}

}  // namespace
