// Path-key handles of real motion paths: setting drags over the selected keys, the mode fixed at
// the press, the Shift selection sequence, and a selected key's handle going away with its object.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "docwindow/tools/CDocHandleActions.h"
#include "docwindow/tools/CItemLock.h"
#include "docwindow/tools/CPathKeyActions.h"
#include "editing/CPathKeyUndo.h"
#include "quorl/QuorlResults.h"
#include "scene/CHandle.h"
#include "scene/animation/CSplinePoint.h"
#include "ToolStage.h"

namespace {

class PathKeyStage : public ToolStage {
 protected:
  void SetUp() override {
    ToolStage::SetUp();
    document.SetHandleActions(&actions);
  }
  void TearDown() override {
    document.SetHandleActions(nullptr);
    ToolStage::TearDown();
  }
  // An object whose position track holds `keys` keys, x = 0, 1, 2 ..., with its key handles.
  WireSegmentsObject* KeyedObject(int32_t keys) {
    WireSegmentsObject* object = Add(new WireSegmentsObject);
    for (int32_t i = 0; i < keys; ++i) {
      bool changed = false;
      object->SetWorldPosition(C3dVector(double(i), 0.0, 0.0));
      EXPECT_EQ(object->SetKey(double(i), changed, C3dObject::kParamPosition), kResultOK);
    }
    EXPECT_EQ(object->CreateHandles(), kResultOK);
    return object;
  }
  static CPathKeyHandle* Key(C3dObject* object, uint32_t i) {
    return dynamic_cast<CPathKeyHandle*>(object->GetKeyHandles().At(i));
  }
  static CSplinePoint Value(CPathKeyHandle* key) {
    CItemLock lock(key->element, key->itemKind, key->itemIndex, false);
    EXPECT_TRUE(lock.Usable());
    return lock.Usable() ? *lock.Data() : CSplinePoint();
  }
  // Press and release with Shift held: the key joins the list or leaves it.
  void ShiftClick(CPathKeyHandle* key) {
    SetKeys(true);
    ASSERT_EQ(key->Press(view, 50, 50), kResultOK);
    ASSERT_EQ(key->Release(view, 50, 50), kResultOK);
    SetKeys(false);
  }
  void Hold(int32_t letter) { services.keysDown.insert(letter); }
  std::vector<const CPathKeyHandle*> Listed() {
    std::vector<const CPathKeyHandle*> out;
    const CPathKeySelection& list = actions.PathKeys().Selected();
    for (uint32_t i = 0; i < list.Count(); ++i) out.push_back(list.At(i));
    return out;
  }

  CDocHandleActions actions{host};
};

TEST_F(PathKeyStage, ATensionDragOf50PixelsRaisesEverySelectedKeyByHalf) {
  C3dObject* object = KeyedObject(5);
  ASSERT_EQ(object->GetKeyHandles().Count(), 5u);
  for (uint32_t i = 0; i < 3; ++i) ShiftClick(Key(object, i));
  CPathKeyHandle* pressed = Key(object, 3);
  Hold('T');
  ASSERT_EQ(pressed->Press(view, 40, 30), kResultOK);
  EXPECT_EQ(pressed->Drag(view, 60, 30), kResultOK);
  EXPECT_EQ(pressed->Drag(view, 90, 30), kResultOK);
  EXPECT_EQ(pressed->Release(view, 90, 30), kResultOK);
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(Value(Key(object, i)).tension, 0.5f, 1e-5f);
    EXPECT_EQ(Value(Key(object, i)).x, double(i)) << "a setting drag leaves the position";
  }
  EXPECT_EQ(Value(Key(object, 4)).tension, 0.0f) << "neither selected nor pressed";
  ASSERT_FALSE(host.readOutTitles.empty());
  EXPECT_EQ(host.readOutTitles.back(), "16Tension");
  EXPECT_EQ(host.readOutValues.back(), "100.50");

  // One undo action of the press; the keys as recorded are the pressed one and the selected.
  auto* undo = dynamic_cast<CPathKeyUndo*>(host.ring.LastAction());
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->Count(), 4u);
}

TEST_F(PathKeyStage, ATwistDragChangesOnlyTheTwist) {
  C3dObject* object = KeyedObject(3);
  ShiftClick(Key(object, 1));
  CPathKeyHandle* pressed = Key(object, 0);
  const CSplinePoint before0 = Value(Key(object, 0)), before2 = Value(Key(object, 2));
  SetKeys(false, false, true);
  ASSERT_EQ(pressed->Press(view, 40, 30), kResultOK);
  EXPECT_EQ(pressed->Drag(view, 70, 45), kResultOK);
  EXPECT_EQ(pressed->Release(view, 70, 45), kResultOK);
  for (uint32_t i : {0u, 1u}) {
    SCOPED_TRACE(i);
    const CSplinePoint after = Value(Key(object, i));
    EXPECT_NEAR(after.twist, 0.3f, 1e-5f);
    EXPECT_EQ(after.tension, before0.tension);
    EXPECT_EQ(after.continuity, before0.continuity);
    EXPECT_EQ(after.bias, before0.bias);
    EXPECT_EQ(after.x, double(i));
    EXPECT_EQ(after.y, 0.0);
  }
  EXPECT_EQ(Value(Key(object, 2)).twist, before2.twist);
  EXPECT_EQ(host.readOutTitles.back(), "16Twist");
}

TEST_F(PathKeyStage, TheModeIsFixedAtThePress) {
  C3dObject* object = KeyedObject(2);
  CPathKeyHandle* key = Key(object, 0);
  Hold('T');
  ASSERT_EQ(key->Press(view, 40, 30), kResultOK);
  EXPECT_EQ(actions.PathKeys().CurrentMode(), CPathKeyActions::kTension);
  services.keysDown.clear();
  Hold('B');  // changing the keys during the drag changes nothing
  EXPECT_EQ(key->Drag(view, 60, 30), kResultOK);
  EXPECT_EQ(key->Release(view, 60, 30), kResultOK);
  EXPECT_NEAR(Value(key).tension, 0.2f, 1e-5f);
  EXPECT_EQ(Value(key).bias, 0.0f);

  // The next press reads the keys afresh; nothing of the earlier press stays.
  ASSERT_EQ(key->Press(view, 40, 30), kResultOK);
  EXPECT_EQ(actions.PathKeys().CurrentMode(), CPathKeyActions::kBias);
  EXPECT_EQ(key->Drag(view, 30, 30), kResultOK);
  EXPECT_EQ(key->Release(view, 30, 30), kResultOK);
  EXPECT_NEAR(Value(key).bias, -0.1f, 1e-5f);
  EXPECT_NEAR(Value(key).tension, 0.2f, 1e-5f);

  // No horizontal travel: nothing changes and no read-out is sent.
  const size_t readOuts = host.readOutTitles.size();
  ASSERT_EQ(key->Press(view, 40, 30), kResultOK);
  EXPECT_EQ(key->Drag(view, 40, 80), kResultOK);
  EXPECT_EQ(key->Release(view, 40, 80), kResultOK);
  EXPECT_EQ(host.readOutTitles.size(), readOuts);
  EXPECT_NEAR(Value(key).bias, -0.1f, 1e-5f);
}

TEST_F(PathKeyStage, TheShiftSequenceLeavesTheSecondKeyAlone) {
  C3dObject* object = KeyedObject(4);
  CPathKeyHandle *first = Key(object, 0), *second = Key(object, 1), *third = Key(object, 2);
  for (CPathKeyHandle* k : {first, second, third}) ShiftClick(k);
  ShiftClick(first);
  ShiftClick(third);
  EXPECT_EQ(Listed(), (std::vector<const CPathKeyHandle*>{second}));
  EXPECT_EQ(first->selected, 0);
  EXPECT_EQ(second->selected, 1);
  EXPECT_EQ(third->selected, 0);
  uint32_t index = 99;
  EXPECT_TRUE(actions.PathKeys().Selected().Find(second, index));
  EXPECT_EQ(index, 0u) << "the map follows the list";

  // A drag of another key changes it and the second alone.
  CPathKeyHandle* pressed = Key(object, 3);
  Hold('C');
  ASSERT_EQ(pressed->Press(view, 40, 30), kResultOK);
  EXPECT_EQ(pressed->Drag(view, 50, 30), kResultOK);
  EXPECT_EQ(pressed->Release(view, 50, 30), kResultOK);
  const float expected[] = {0.0f, 0.1f, 0.0f, 0.1f};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_NEAR(Value(Key(object, i)).continuity, expected[i], 1e-5f) << i;

  // A clone reports itself selected but is never listed.
  std::unique_ptr<CHandle> clone = second->Clone();
  auto* copy = dynamic_cast<CPathKeyHandle*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->selected, 1);
  clone.reset();
  EXPECT_EQ(Listed(), (std::vector<const CPathKeyHandle*>{second}));
}

// Actions that go before a key they listed (its object kept by undo, outside the document) unlist
// it: the key has no one left to tell when it goes.
TEST_F(PathKeyStage, ActionsThatGoFirstUnlistTheirKeys) {
  C3dObject* object = KeyedObject(2);
  auto early = std::make_unique<CDocHandleActions>(host);
  document.SetHandleActions(early.get());
  ShiftClick(Key(object, 0));
  ShiftClick(Key(object, 1));
  document.SetHandleActions(&actions);
  for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(Key(object, i)->Lister(), early.get()) << i;
  early.reset();
  for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(Key(object, i)->Lister(), nullptr) << i;
}

TEST_F(PathKeyStage, AnObjectDeletedWithASelectedKeyLeavesTheListClean) {
  C3dObject* a = KeyedObject(3);
  C3dObject* b = KeyedObject(3);
  ShiftClick(Key(b, 0));
  ShiftClick(Key(a, 1));
  ShiftClick(Key(b, 2));
  ASSERT_EQ(Listed().size(), 3u);
  // The object leaves the document and goes, and its key handles with it.
  for (auto it = owned.begin(); it != owned.end(); ++it)
    if (it->get() == a) {
      table.Clear();
      members.Remove(*a);
      owned.erase(it);
      break;
    }
  const CPathKeyHandle* lastOfB = Key(b, 2);
  EXPECT_EQ(Listed(), (std::vector<const CPathKeyHandle*>{Key(b, 0), lastOfB}));
  uint32_t index = 99;
  EXPECT_TRUE(actions.PathKeys().Selected().Find(lastOfB, index));
  EXPECT_EQ(index, 1u) << "the later key moved up";

  // Shift+press on another key appends it behind the survivors and records only live keys.
  CPathKeyHandle* other = Key(b, 1);
  SetKeys(true);
  ASSERT_EQ(other->Press(view, 50, 50), kResultOK);
  EXPECT_EQ(other->Release(view, 50, 50), kResultOK);
  EXPECT_EQ(Listed().size(), 3u);
  EXPECT_TRUE(actions.PathKeys().Selected().Find(other, index));
  EXPECT_EQ(index, 2u);
  auto* undo = dynamic_cast<CPathKeyUndo*>(host.ring.LastAction());
  ASSERT_NE(undo, nullptr);
  EXPECT_EQ(undo->Count(), 3u);
}

}  // namespace
