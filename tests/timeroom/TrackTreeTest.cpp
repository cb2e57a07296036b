// The track tree built from elements made here: which elements get rows, their indents and
// strip patterns, the open state each element remembers, and opening a whole subtree.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/TestObject.h"
#include "TimeRoomFixture.h"
#include "docwindow/CDocWindow.h"
#include "editing/CSelection.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dAnimElement.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"

namespace {

// An element of any family with as many float tracks as asked and one list of sub-elements.
class TreeFakeElement : public C3dAnimElement {
 public:
  // Each track is bound to the address of its own float in values_. The vector gets its full size
  // in the initialiser and must never grow afterwards, or the tracks would point at freed memory.
  // The parameter numbers run from 0 to tracks - 1.
  TreeFakeElement(FourCC family, int32_t tracks) : family_(family), values_(size_t(tracks)) {
    for (int32_t p = 0; p < tracks; ++p) Tracks().NewFloatTrack(p, &values_[size_t(p)], nullptr);
  }
  FourCC GetFamily() const override { return family_; }
  FourCC GetKind() const override { return family_; }
  bool IsFamily(FourCC code) const override { return code == family_; }
  const char* GetClassName() const override { return "TreeFakeElement"; }
  int32_t GetParamCount() const override { return int32_t(values_.size()); }
  // Without sub-elements there is no list at all, rather than one empty list.
  int32_t GetSubElementListCount() const override { return subs.empty() ? 0 : 1; }
  int32_t GetSubElementCount(int32_t list) const override { return list == 0 ? int32_t(subs.size()) : 0; }
  C3dAnimElement* GetSubElement(int32_t list, int32_t i) const override {
    // A wrong list or an index out of range, negative ones included, yields null instead of
    // reading past the vector.
    return list == 0 && i >= 0 && size_t(i) < subs.size() ? subs[size_t(i)] : nullptr;
  }
  // Not owned: whoever fills it must keep the elements alive as long as this one is in use.
  std::vector<C3dAnimElement*> subs;

 private:
  FourCC family_;
  std::vector<float> values_;
};

// A scene object whose one sub-element is given (as an object's material is).
class TreeFakeObject : public TestObject {
 public:
  // Only list 0 has an entry, and only once sub is set, so an object without a sub-element reports
  // none.
  int32_t GetSubElementCount(int32_t list) const override { return list == 0 && sub ? 1 : 0; }
  C3dAnimElement* GetSubElement(int32_t list, int32_t) const override { return list == 0 ? sub : nullptr; }
  // Not owned; it must outlive the rows built from this object.
  C3dAnimElement* sub = nullptr;
};

// The position track gets no keys: having a track is enough for the tree to treat an object as
// animated.
std::unique_ptr<TreeFakeObject> TreeObject(bool animated) {
  auto object = std::make_unique<TreeFakeObject>();
  if (animated) object->CreateTrack(C3dObject::kParamPosition);
  return object;
}

// Runs the steps on the open room with an empty tree; the tree is dropped again afterwards, as
// the elements die with the steps.
void WithEmptyTree(const std::function<void(CTimeRoom&)>& steps) {
  TimeRoomProgram program;
  program.RunRoom([&](CDocWindow&) {
    ASSERT_EQ(program.OpenRoom(), 26);
    CTimeRoom* room = program.Room();
    ASSERT_NE(room, nullptr);
    // Opening the room has already built a tree from the document, and its rows would mix with
    // those the steps add.
    room->ClearTrackTree();
    // A failed ASSERT inside the steps returns only from them, so the tree is cleared afterwards
    // in that case too.
    steps(*room);
    room->ClearTrackTree();
  });
}

// The defaulted comparison lets a whole list of rows be checked against an expected vector at
// once, order included.
struct ShownRow {
  const C3dAnimElement* element;
  int32_t indent;
  bool operator==(const ShownRow&) const = default;
};

// Lists the top level only; rows nested below a root are examined through childRows.
std::vector<ShownRow> RootsOf(const CTimeRoom& room) {
  std::vector<ShownRow> out;
  for (const TrackRow& row : room.RootRows()) out.push_back({row.element, row.indent});
  return out;
}

TEST(TrackTree, AnElementWithoutTracksGivesItsPlaceToItsChildren) {
  const struct {
    const char* what;
    bool animatedOnly;
    bool parentAnimated;
    bool parentListed;
  } cases[] = {
      {"animated only: the bare parent goes, its children move up", true, false, false},
      {"every element: the bare parent stays with its children below", false, false, true},
      {"animated only: an animated parent stays", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WithEmptyTree([&](CTimeRoom& room) {
      // All three filters are set before any row is added, because they decide which rows are
      // made.
      room.SetSelectedOnly(false);
      room.SetShowHierarchy(true);
      room.SetAnimatedOnly(c.animatedOnly);
      auto parent = TreeObject(c.parentAnimated);
      auto first = TreeObject(true), second = TreeObject(true);
      ASSERT_EQ(parent->Link().AttachChild(first.get()), 0);
      ASSERT_EQ(parent->Link().AttachChild(second.get()), 0);
      // In table order: a linked child is never a root of its own.
      for (C3dAnimElement* e :
           {static_cast<C3dAnimElement*>(parent.get()), static_cast<C3dAnimElement*>(first.get()),
            static_cast<C3dAnimElement*>(second.get())})
        ASSERT_EQ(room.AddRootRow(e), 0);
      if (c.parentListed) {
        EXPECT_EQ(RootsOf(room), (std::vector<ShownRow>{{parent.get(), 0}}));
        const TrackRow& row = room.RootRows().front();
        ASSERT_EQ(row.childRows.size(), 2u);
        EXPECT_EQ(row.childRows[0].element, first.get());
        // One level of depth adds 5 to the indent.
        EXPECT_EQ(row.childRows[1].indent, 5);
        EXPECT_TRUE(row.flags & TrackRow::kHasChildRows);
      } else {
        // The children take over the parent's indent of 0, not the 5 they have below a listed
        // parent.
        EXPECT_EQ(RootsOf(room), (std::vector<ShownRow>{{first.get(), 0}, {second.get(), 0}}));
      }
      // The locals are destroyed in reverse order, children before parent, so the links are cut
      // while both ends still exist.
      parent->Link().Clear();
    });
  }
}

TEST(TrackTree, SelectedOnlyWithNothingSelectedListsEveryObject) {
  const struct {
    const char* what;
    bool selectFirst;
    bool firstListed, secondListed;
  } cases[] = {
      {"nothing selected: both", false, true, true},
      {"the first selected: only it", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    program.RunRoom([&](CDocWindow& w) {
      C3dObject* first = nullptr;
      C3dObject* second = nullptr;
      ASSERT_EQ(w.CreateObject(first, &TestObject::Make, false), 0);
      ASSERT_EQ(w.CreateObject(second, &TestObject::Make, false), 0);
      ASSERT_EQ(first->CreateTrack(C3dObject::kParamPosition), 0);
      ASSERT_EQ(second->CreateTrack(C3dObject::kParamPosition), 0);
      ASSERT_EQ(w.RebuildObjectLists(true), 0);
      // Drops whatever the selection held, so that the case alone decides what is selected when
      // the room opens.
      w.Selection().Clear();
      if (c.selectFirst) w.Selection().Add(first, true);
      ASSERT_EQ(program.OpenRoom(), 26);
      CTimeRoom& room = *program.Room();
      // The test never sets this filter: it relies on a newly opened room having it on.
      EXPECT_TRUE(room.SelectedOnly());
      // Searching the root rows is enough, as the two objects are not linked to each other.
      auto listed = [&](const C3dObject* object) {
        for (const TrackRow& row : room.RootRows())
          if (row.element == object) return true;
        return false;
      };
      EXPECT_EQ(listed(first), c.firstListed);
      EXPECT_EQ(listed(second), c.secondListed);
    });
  }
}

TEST(TrackTree, StripPatternsFollowTheElementFamilyAndTheShift) {
  const struct {
    const char* what;
    FourCC family;
    uint32_t shift;
    int64_t base;  // before the shift and the reduction
  } cases[] = {
      {"a texture wraps from -1 as an unsigned number", MakeFourCC("txtr"), 0, 4294967295LL},
      {"a texture with a shift", MakeFourCC("txtr"), 3, 2},
      {"a material", C3dBaseMaterial::kFamily, 0, 0},
      {"a light", C3dLight::kLightFamily, 0, 2},
      {"a sky, shifted past the end", MakeFourCC("sky0"), 4, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WithEmptyTree([&](CTimeRoom& room) {
      const int64_t count = room.StripPictures().Count();
      // The count is the divisor below, so it must not be zero.
      ASSERT_GT(count, 0);
      room.SetPatternShift(c.shift);
      TreeFakeElement element(c.family, 1);
      // Only the element is filled in, so that the pattern depends on its family and the shift,
      // not on a place in the tree.
      TrackRow row;
      row.element = &element;
      room.SetRowPattern(row);
      // The base already contains the shift: a texture starts at -1, so a shift of 3 gives 2. With
      // no shift, -1 becomes 4294967295, which with 10 pictures gives 5, where a signed remainder
      // would be -1. The 64-bit type holds that number before it is reduced.
      EXPECT_EQ(row.pattern, int32_t(c.base % count));
    });
  }
}

TEST(TrackTree, ObjectPatternsTellRootsChildrenAndTracksApart) {
  WithEmptyTree([&](CTimeRoom& room) {
    // With no shift, the numbers expected below are the plain ones of each kind of row.
    room.SetPatternShift(0);
    room.SetSelectedOnly(false);
    room.SetAnimatedOnly(true);
    auto parent = TreeObject(true), child = TreeObject(true);
    ASSERT_EQ(parent->Link().AttachChild(child.get()), 0);
    ASSERT_EQ(room.AddRootRow(parent.get()), 0);
    ASSERT_EQ(room.RootRows().size(), 1u);
    const TrackRow& root = room.RootRows().front();
    EXPECT_EQ(root.pattern, 1) << "a root object";
    ASSERT_EQ(root.parameterRows.size(), 1u);
    EXPECT_EQ(root.parameterRows[0].pattern, 1) << "an object's track";
    // A track's row names the object it belongs to, whereas a linked child's row has no owner,
    // being an object in its own right.
    EXPECT_EQ(root.parameterRows[0].owner, parent.get());
    ASSERT_EQ(root.childRows.size(), 1u);
    EXPECT_EQ(root.childRows[0].pattern, 5) << "a linked child";
    EXPECT_EQ(root.childRows[0].owner, nullptr);
    parent->Link().Clear();
  });
}

TEST(TrackTree, ASubElementOpensExactlyWithTheElementAboveIt) {
  const struct {
    const char* what;
    bool ownerOpen;
    bool subRemembersOpen;
  } cases[] = {
      {"owner open, sub-element closed before", true, false},
      {"owner open, sub-element open before", true, true},
      {"owner closed, sub-element open before", false, true},
      {"owner closed, sub-element closed before", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WithEmptyTree([&](CTimeRoom& room) {
      room.SetSelectedOnly(false);
      room.SetAnimatedOnly(true);
      TreeFakeElement texture(MakeFourCC("txtr"), 1);
      TreeFakeElement material(C3dBaseMaterial::kFamily, 1);
      // The texture hangs below the material and the material below the object, which gives three
      // levels. The two are declared before the object and so outlive it.
      material.subs.push_back(&texture);
      auto object = TreeObject(true);
      object->sub = &material;
      // The remembered flags are set before the row is added, since the tree takes its open state
      // from the elements while it is built.
      object->SetTimelineFlags(TrackRow::kParameterRowsShown, c.ownerOpen);
      material.SetTimelineFlags(TrackRow::kParameterRowsShown, c.subRemembersOpen);
      ASSERT_EQ(room.AddRootRow(object.get()), 0);
      ASSERT_EQ(room.RootRows().size(), 1u);
      const TrackRow& root = room.RootRows().front();
      // The object's own track first, then its material's row.
      ASSERT_EQ(root.parameterRows.size(), 2u);
      const TrackRow& materialRow = root.parameterRows[1];
      EXPECT_EQ(materialRow.element, &material);
      EXPECT_EQ(materialRow.owner, object.get());
      EXPECT_EQ(materialRow.indent, 5);
      // The owner's state wins over what the material remembers: a material left open below a
      // closed object comes out closed.
      EXPECT_EQ((materialRow.flags & TrackRow::kParameterRowsShown) != 0, c.ownerOpen);
      // The result is also written back to the material, so its earlier memory is overwritten and
      // agrees with its row.
      EXPECT_EQ((material.TimelineFlags() & TrackRow::kParameterRowsShown) != 0, c.ownerOpen);
      // The texture row sits one level deeper and belongs to the same object.
      ASSERT_EQ(materialRow.parameterRows.size(), 2u);
      EXPECT_EQ(materialRow.parameterRows[1].element, &texture);
      // Two levels of 5. The owner stays the object at the top, not the material directly above.
      EXPECT_EQ(materialRow.parameterRows[1].indent, 10);
      EXPECT_EQ(materialRow.parameterRows[1].owner, object.get());
    });
  }
}

TEST(TrackTree, OpeningChildrenRecursivelyOpensTheSubtree) {
  const struct {
    const char* what;
    bool withParameters;
    bool firstLevelTracksOpen;
  } cases[] = {
      {"without parameters: tracks open below the first level only", false, false},
      {"with parameters: the first level's tracks open too", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WithEmptyTree([&](CTimeRoom& room) {
      room.SetSelectedOnly(false);
      room.SetAnimatedOnly(true);
      auto root = TreeObject(true), child = TreeObject(true), grandchild = TreeObject(true);
      ASSERT_EQ(root->Link().AttachChild(child.get()), 0);
      ASSERT_EQ(child->Link().AttachChild(grandchild.get()), 0);
      ASSERT_EQ(room.AddRootRow(root.get()), 0);
      ASSERT_EQ(room.RootRows().size(), 1u);
      EXPECT_EQ(CTimeRoom::CountVisibleRows(room.RootRows()), 1) << "everything closed";
      // The room gives out its rows as const, but opening them changes their flags. The vectors
      // must keep their size from here on, because the references and the pointer taken below
      // point into them.
      auto& rows = const_cast<std::vector<TrackRow>&>(room.RootRows());
      ASSERT_EQ(room.SetExpandedRecursive(rows[0], TrackRow::kChildRowsShown, true, c.withParameters), 0);
      // at() throws if a row is missing, where a plain index would read past the end.
      const TrackRow& childRow = rows[0].childRows.at(0);
      const TrackRow& grandRow = childRow.childRows.at(0);
      EXPECT_TRUE(rows[0].flags & TrackRow::kChildRowsShown);
      EXPECT_TRUE(childRow.flags & TrackRow::kChildRowsShown);
      EXPECT_TRUE(child->TimelineFlags() & TrackRow::kChildRowsShown) << "remembered by the element";
      // The parameter switch matters for the direct children only. The grandchild's tracks open in
      // both cases, and the root's own tracks in neither.
      EXPECT_EQ((childRow.flags & TrackRow::kParameterRowsShown) != 0, c.firstLevelTracksOpen);
      EXPECT_TRUE(grandRow.flags & TrackRow::kParameterRowsShown);
      EXPECT_FALSE(rows[0].flags & TrackRow::kParameterRowsShown) << "the row's own tracks stay";
      // Display order: root, child, [child's track], grandchild, grandchild's track.
      const int32_t expected = c.firstLevelTracksOpen ? 5 : 4;
      EXPECT_EQ(CTimeRoom::CountVisibleRows(rows), expected);
      // Visible rows are numbered from 0, so with 5 rows number 4 is the last one, the
      // grandchild's track, and number 5 finds nothing.
      int32_t n = expected - 1;
      TrackRow* last = nullptr;
      ASSERT_TRUE(CTimeRoom::FindVisibleRow(rows, n, last));
      EXPECT_EQ(last, &grandRow.parameterRows.at(0));
      n = expected;
      EXPECT_FALSE(CTimeRoom::FindVisibleRow(rows, n, last));
      // Both links are cut before the locals die, as the grandchild is destroyed first and the
      // root last.
      child->Link().Clear();
      root->Link().Clear();
    });
  }
}

}  // namespace
