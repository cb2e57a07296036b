// The undo ring: index sequences at capacity 1 and 3, ownership of the actions it holds, beeps when
// there is nothing to undo or redo, and the reporting of actions that fail or are not valid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/CDocumentModel.h"
#include "editing/CNullUndo.h"
#include "editing/CUndoRing.h"
#include "support/FakeEditServices.h"

namespace {

// Writes "U<name>" or "R<name>" into a shared log and counts its own deletion.
class LoggingAction : public CUndoAction {
 public:
  // The log and the counter are held by reference and belong to the fixture. The rings are locals
  // of the test bodies, so their actions are deleted while both still exist.
  LoggingAction(std::string name, std::vector<std::string>& log, int& deaths)
      : name_(std::move(name)), log_(log), deaths_(deaths) {}
  ~LoggingAction() override { ++deaths_; }
  int32_t Undo() override {
    // Logged before the result is returned, so a failing call leaves its entry too.
    log_.push_back("U" + name_);
    return undoResult;
  }
  int32_t Redo() override {
    log_.push_back("R" + name_);
    return redoResult;
  }
  void MakeInvalid() { SetValid(false); }
  int32_t undoResult = 0;
  int32_t redoResult = 0;

 private:
  std::string name_;
  std::vector<std::string>& log_;
  int& deaths_;
};

class UndoRingTest : public ::testing::Test {
 protected:
  // The caller holds a bare pointer until it wraps it for Push; tests keep a copy to look at the
  // action inside the ring.
  LoggingAction* Make(const char* name) { return new LoggingAction(name, log, deaths); }
  void Wire(CUndoRing& ring) { ring.SetServices(&services); }

  CDocumentModel document;
  // Built from document, which is declared first and so exists by then.
  FakeEditServices services{document};
  std::vector<std::string> log;
  int deaths = 0;
};

struct Indices {
  uint32_t write;
  uint32_t last;
};

TEST_F(UndoRingTest, CapacityOneTogglesOneEdit) {
  CUndoRing ring(1);
  Wire(ring);
  LoggingAction* a = Make("A");
  EXPECT_EQ(ring.Push(std::unique_ptr<CUndoAction>(a)).get(), nullptr);
  EXPECT_EQ(ring.Undo(), 0);
  EXPECT_TRUE(a->IsUndone());
  EXPECT_EQ(ring.Redo(), 0);
  EXPECT_FALSE(a->IsUndone());
  EXPECT_EQ(ring.Undo(), 0);
  EXPECT_TRUE(a->IsUndone());
  EXPECT_EQ(log, (std::vector<std::string>{"UA", "RA", "UA"}));
  // With one slot both indices stay 0, so it is the action's undone mark that decides whether Undo
  // or Redo may run.
  EXPECT_EQ(ring.WriteIndex(), 0u);
  EXPECT_EQ(ring.LastIndex(), 0u);
  // A second Undo of an undone action only beeps.
  EXPECT_EQ(ring.Undo(), 0);
  EXPECT_EQ(services.beeps, 1);
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(UndoRingTest, CapacityOnePushAfterUndoDiscardsTheUndoneEdit) {
  CUndoRing ring(1);
  Wire(ring);
  ring.Push(std::unique_ptr<CUndoAction>(Make("A")));
  ring.Undo();
  LoggingAction* b = Make("B");
  ring.Push(std::unique_ptr<CUndoAction>(b));
  EXPECT_EQ(deaths, 1);  // A is gone
  EXPECT_EQ(ring.LastAction(), b);
  EXPECT_EQ(ring.Redo(), 0);  // B is not undone: beep
  EXPECT_EQ(services.beeps, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"UA"}));
}

TEST_F(UndoRingTest, CapacityThreeIndexSequence) {
  CUndoRing ring(3);
  Wire(ring);
  ring.Push(std::unique_ptr<CUndoAction>(Make("X")));
  ring.Push(std::unique_ptr<CUndoAction>(Make("Y")));
  ring.Push(std::unique_ptr<CUndoAction>(Make("Z")));
  // Three pushes filled slots 0, 1 and 2, so the next write wraps to 0.
  EXPECT_EQ(ring.LastIndex(), 2u);
  EXPECT_EQ(ring.WriteIndex(), 0u);

  struct Step {
    bool undo;
    const char* logged;
    Indices after;
  };
  // Undo runs the action at the last index and Redo the one at the write index; both indices then
  // move one step, modulo 3. From write 0 and last 2, undoing Z gives 2 and 1, undoing Y gives 1
  // and 0, and the two redos retrace the way.
  const Step steps[] = {
      {true, "UZ", {2, 1}},
      {true, "UY", {1, 0}},
      {false, "RY", {2, 1}},
      {false, "RZ", {0, 2}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(s.undo ? ring.Undo() : ring.Redo(), 0);
    EXPECT_EQ(log.back(), s.logged);
    EXPECT_EQ(ring.WriteIndex(), s.after.write) << s.logged;
    EXPECT_EQ(ring.LastIndex(), s.after.last) << s.logged;
  }
  EXPECT_EQ(services.beeps, 0);
}

TEST_F(UndoRingTest, CapacityThreeUndoWrapsToTheLastEntry) {
  CUndoRing ring(3);
  Wire(ring);
  ring.Push(std::unique_ptr<CUndoAction>(Make("X")));  // last 0, write 1
  EXPECT_EQ(ring.Undo(), 0);
  EXPECT_EQ(ring.WriteIndex(), 0u);
  EXPECT_EQ(ring.LastIndex(), 2u);  // stepped back from 0 wraps
  EXPECT_EQ(ring.Undo(), 0);        // entry 2 is empty: beep
  EXPECT_EQ(services.beeps, 1);
}

TEST_F(UndoRingTest, EmptyOrClearedRingBeeps) {
  CUndoRing ring(3);
  Wire(ring);
  // Having nothing to undo is not an error: the answer is 0 and the beep is the sole sign of it.
  EXPECT_EQ(ring.Undo(), 0);
  EXPECT_EQ(ring.Redo(), 0);
  EXPECT_EQ(services.beeps, 2);

  ring.Push(std::unique_ptr<CUndoAction>(Make("X")));
  ring.Push(std::unique_ptr<CUndoAction>(Make("Y")));
  EXPECT_EQ(ring.Clear(), 0);
  EXPECT_EQ(deaths, 2);
  EXPECT_EQ(ring.WriteIndex(), 2u);  // indices stay
  EXPECT_EQ(ring.LastIndex(), 1u);
  EXPECT_EQ(ring.Undo(), 0);
  EXPECT_EQ(services.beeps, 3);
  LoggingAction* z = Make("Z");
  ring.Push(std::unique_ptr<CUndoAction>(z));
  EXPECT_EQ(ring.At(2), z);  // stored at the old write index
}

TEST_F(UndoRingTest, DestructionDeletesEveryHeldAction) {
  {
    CUndoRing ring(3);
    ring.Push(std::unique_ptr<CUndoAction>(Make("X")));
    ring.Push(std::unique_ptr<CUndoAction>(Make("Y")));
    ring.Push(std::unique_ptr<CUndoAction>(Make("Z")));
    ring.Push(std::unique_ptr<CUndoAction>(Make("W")));  // overwrites X
    EXPECT_EQ(deaths, 1);
  }
  // W's push deleted X, and leaving the scope deletes the three actions still held.
  EXPECT_EQ(deaths, 4);
}

TEST_F(UndoRingTest, FailingActionIsReportedAndKeepsItsState) {
  CUndoRing ring(1);
  Wire(ring);
  LoggingAction* a = Make("A");
  a->undoResult = 9;
  ring.Push(std::unique_ptr<CUndoAction>(a));
  EXPECT_EQ(ring.Undo(), 9);
  // A failed Undo does not set the mark, so the same action can be tried again below.
  EXPECT_FALSE(a->IsUndone());
  a->undoResult = 0;
  EXPECT_EQ(ring.Undo(), 0);
  a->redoResult = 23;
  EXPECT_EQ(ring.Redo(), 23);
  // The same holds the other way: after the failed Redo the action still counts as undone.
  EXPECT_TRUE(a->IsUndone());
}

TEST_F(UndoRingTest, InvalidActionIsNeverRun) {
  CUndoRing ring(1);
  Wire(ring);
  LoggingAction* a = Make("A");
  a->MakeInvalid();
  ring.Push(std::unique_ptr<CUndoAction>(a));
  // The answer 1 comes from the ring itself, as the empty log shows that the action's Undo was not
  // called.
  EXPECT_EQ(ring.Undo(), 1);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(a->IsUndone());
}

TEST_F(UndoRingTest, NullActionDropsThePreviousEdit) {
  CUndoRing ring(1);
  Wire(ring);
  ring.Push(std::unique_ptr<CUndoAction>(Make("A")));
  // Takes the single slot, so the earlier edit is deleted and can no longer be undone.
  ring.Push(std::make_unique<CNullUndo>());
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(ring.Undo(), 0);
  EXPECT_EQ(ring.Redo(), 0);
  EXPECT_TRUE(log.empty());
  // The slot is occupied, so unlike an empty ring this one accepts Undo and Redo without a beep.
  EXPECT_EQ(services.beeps, 0);
}

}  // namespace
