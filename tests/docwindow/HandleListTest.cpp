/*
 * Checks how handles are found, drawn, pressed and forgotten, and how the frame around a
 * highlighted handle is painted, all in memory. Handles go into groups and groups into a list,
 * which searches and draws them and remembers the pressed one, so that later drags and releases go
 * to it wherever the pointer is. What arrives is logged by a counting handle and by an actions
 * object that keeps a letter and a handle id for each call. Drawing is judged by comparing pixels
 * in small pictures.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "docwindow/tools/CHandleHighlight.h"
#include "math/CLinePen.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CImage.h"
#include "quorl/CNavigator.h"
#include "quorl/QuorlResults.h"
#include "scene/CDocumentModel.h"
#include "scene/CHandle.h"
#include "scene/CHandleActions.h"
#include "scene/CHandleGroup.h"
#include "scene/CObjectHandles.h"
#include "support/DocumentMembers.h"
#include "support/RecordingWireView.h"
#include "support/TestObject.h"

namespace {

// Must differ from the pen's colour, because a pixel counts as drawn when it no longer has this
// value.
constexpr uint32_t kHandleListBackground = 0x11223344u;

// A view whose pen draws into a small picture; the drawn pixels are those that changed.
class HandleListPenView : public RecordingWireView {
 public:
  // The navigator points into the pixel buffer and the pen at the navigator, so the three members
  // must stay declared in this order. A row is 64 * 4 = 256 bytes, at 4 bytes a pixel.
  HandleListPenView()
      : pixels_(size_t(kSide) * kSide, kHandleListBackground),
        nav_(pixels_.data(), kSide, kSide, kSide * 4, 4),
        pen_(&nav_) {
    pen_.colour = 0x00FF00FFu;
    SetLinePen(&pen_);
  }
  // Returns (x, y) pairs, while a handle's rect starts with its top; the pixel in row 20, column
  // 10 is {10, 20} here.
  std::set<std::pair<int, int>> Drawn() const {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        if (pixels_[size_t(y) * kSide + x] != kHandleListBackground) out.insert({x, y});
    return out;
  }
  void Clear() { std::fill(pixels_.begin(), pixels_.end(), kHandleListBackground); }

  static constexpr int kSide = 64;

 private:
  std::vector<uint32_t> pixels_;
  CNavigator nav_;
  CLinePen pen_;
};

// Counts its drawings and draws as every handle does.
class HandleListCountingHandle : public CPointHandle {
 public:
  // Counts before the base class decides whether to paint, so draws tells that the list called
  // this handle, not that pixels changed.
  int32_t Draw(CWireframeViewBase& view) override {
    ++draws;
    return CPointHandle::Draw(view);
  }
  int draws = 0;
};

// Records what reaches the document's actions and answers presses with a set result.
class HandleListActions : public CHandleActions {
 public:
  // Logged before the answer is given, so a refused press is in calls too. With listsKeys set, a
  // path key is marked selected, which is what makes it remember these actions.
  int32_t Press(CPointHandle& handle, CWireframeViewBase&, int32_t, int32_t) override {
    calls.push_back({'P', handle.Id()});
    if (auto* key = dynamic_cast<CPathKeyHandle*>(&handle); key && listsKeys) key->selected = 1;
    return pressAnswer;
  }
  // An odd code on purpose: if the list passed it on, DragPressed would not answer kResultOK.
  int32_t Drag(CPointHandle& handle, CWireframeViewBase&, int32_t, int32_t) override {
    calls.push_back({'D', handle.Id()});
    return 5;  // the list ignores it
  }
  int32_t Release(CPointHandle& handle, CWireframeViewBase&, int32_t, int32_t) override {
    calls.push_back({'R', handle.Id()});
    return kResultOK;
  }
  int32_t Hilite(CPointHandle& handle, bool on) override {
    calls.push_back({on ? 'H' : 'h', handle.Id()});
    return kResultOK;
  }
  // Stores the id, not the address, because the handle is being destroyed when this arrives.
  void Forget(CPointHandle& handle) override { calls.push_back({'F', handle.Id()}); }
  std::vector<std::pair<char, int32_t>> calls;
  int32_t pressAnswer = kResultOK;
  bool listsKeys = false;  // a press selects a path key, as a Shift+press does
};

TEST(HandleList, HitTestReachesThreePixelsAroundTheMarker) {
  HandleListCountingHandle handle;
  // The marker covers x 10 to 12 and y 20 to 22. The limits are exclusive: x = 7 is 10 - 3 and
  // misses while 8 hits, and on the far side 14 hits while 15 = 12 + 3 misses.
  handle.PlaceAt(10, 20);
  const struct {
    int32_t x, y;
    bool hit;
  } cases[] = {{8, 18, true},   {14, 24, true},  {10, 20, true}, {7, 20, false},
               {15, 20, false}, {10, 17, false}, {10, 25, false}};
  for (const auto& c : cases) EXPECT_EQ(handle.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(HandleList, FindsTheLaterGroupFirstAndTheFirstHandleWithinAGroup) {
  CHandleGroupList list;
  CHandleGroup early, late;
  HandleListCountingHandle a, b, c;
  // All three share one place, so the search order alone decides which is found.
  for (HandleListCountingHandle* h : {&a, &b, &c}) h->PlaceAt(10, 10);
  early.Insert(0, &a);
  late.Insert(0, &b);
  late.Insert(1, &c);
  list.Add(&early);
  list.Add(&late);
  EXPECT_EQ(list.FindHandleAt(11, 11), &b);
  // Disabling a group takes its handles out of the search, and the earlier group's handle under
  // them is found instead.
  late.disabled = 1;
  EXPECT_EQ(list.FindHandleAt(11, 11), &a);
  late.disabled = 0;
  late.hidden = 1;
  EXPECT_EQ(list.FindHandleAt(11, 11), &b);  // hidden groups are still searched
}

TEST(HandleList, HiddenHandlesAreFoundNotDrawnAndDisabledOnesNeither) {
  HandleListPenView view;
  CHandleGroupList list;
  CHandleGroup group, hiddenGroup;
  HandleListCountingHandle shown, hidden, disabled, inHiddenGroup;
  // The markers stand 15 pixels apart, well beyond the reach of the hit test, so each search below
  // can meet just one of them.
  shown.PlaceAt(5, 5);
  hidden.PlaceAt(20, 5);
  hidden.hidden = 1;
  disabled.PlaceAt(35, 5);
  disabled.disabled = 1;
  inHiddenGroup.PlaceAt(50, 5);
  hiddenGroup.hidden = 1;
  group.Insert(0, &shown);
  group.Insert(1, &hidden);
  group.Insert(2, &disabled);
  hiddenGroup.Insert(0, &inHiddenGroup);
  list.Add(&group);
  list.Add(&hiddenGroup);

  ASSERT_EQ(list.Draw(view), kResultOK);
  EXPECT_EQ(shown.draws, 1);
  EXPECT_EQ(hidden.draws, 0);
  EXPECT_EQ(disabled.draws, 0);
  EXPECT_EQ(inHiddenGroup.draws, 0);
  // Hidden applies to drawing alone, for a handle and for a group; disabled applies to the search
  // as well.
  EXPECT_EQ(list.FindHandleAt(21, 6), &hidden);
  EXPECT_EQ(list.FindHandleAt(51, 6), &inHiddenGroup);
  EXPECT_EQ(list.FindHandleAt(36, 6), nullptr);
  // Only the shown marker's pixels changed: 3 rows of 3.
  const auto drawn = view.Drawn();
  EXPECT_EQ(drawn.size(), 9u);
  for (const auto& [x, y] : drawn) EXPECT_TRUE(x >= 5 && x <= 7 && y >= 5 && y <= 7) << x << "," << y;
  // A disabled handle drawn directly draws nothing either.
  view.Clear();
  disabled.Draw(view);
  EXPECT_TRUE(view.Drawn().empty());
}

TEST(HandleList, TurnedOverRectangleDrawsTheSameRowsAndHollowOnlyTheOutline) {
  HandleListPenView view;
  HandleListCountingHandle ordered, turned, hollow;
  // Both edges are drawn: rows 20 to 24 and columns 10 to 14 make 5 * 5 = 25 pixels.
  ordered.rect = {20, 10, 24, 14};  // top, left, bottom, right
  // Top and bottom are swapped, so a loop running from top to bottom as given would draw nothing.
  turned.rect = {24, 10, 20, 14};
  ordered.Draw(view);
  const auto expected = view.Drawn();
  EXPECT_EQ(expected.size(), 25u);
  view.Clear();
  turned.Draw(view);
  EXPECT_EQ(view.Drawn(), expected);

  view.Clear();
  hollow.rect = {20, 10, 24, 14};
  hollow.hollow = 1;
  hollow.Draw(view);
  const auto outline = view.Drawn();
  // The 5 x 5 block less its 3 x 3 inside: 25 - 9 = 16.
  EXPECT_EQ(outline.size(), 16u);
  EXPECT_FALSE(outline.count({12, 22}));
  EXPECT_TRUE(outline.count({10, 20}) && outline.count({14, 24}));
}

TEST(HandleList, DrawingStopsAtTheFirstFailure) {
  struct FailingHandle : HandleListCountingHandle {
    int32_t Draw(CWireframeViewBase& view) override {
      HandleListCountingHandle::Draw(view);
      // Fails after counting and painting, so the handle itself was reached; the one behind it in
      // the group must not be.
      return kResultOutOfMemory;
    }
  };
  RecordingWireView view;
  CHandleGroupList list;
  CHandleGroup group;
  FailingHandle failing;
  HandleListCountingHandle after;
  group.Insert(0, &failing);
  group.Insert(1, &after);
  list.Add(&group);
  EXPECT_EQ(list.Draw(view), kResultOutOfMemory);
  EXPECT_EQ(after.draws, 0);
}

TEST(HandleList, ObjectHandleDrawsOnlyForASelectedObjectShowingItsOrigin) {
  const struct {
    bool selected, showOrigin, drawn;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
  for (const auto& c : cases) {
    // View and object are new for each case, so neither pixels nor flags carry over.
    HandleListPenView view;
    TestObject object;
    object.SetFlags(C3dObject::kSelected, c.selected);
    object.SetFlags(C3dObject::kShowOrigin, c.showOrigin);
    CObjectHandle& handle = object.OriginHandle();
    handle.PlaceAt(20, 20);
    handle.Draw(view);
    EXPECT_EQ(view.Drawn().size(), c.drawn ? 9u : 0u) << c.selected << c.showOrigin;
  }
}

TEST(HandleList, CloneKeepsTheIdAndIsNotHollow) {
  // The key is kind 1, index 3, and belongs to no object; copying must work without one.
  CPathKeyHandle key(1, 3, nullptr);
  key.PlaceAt(4, 9);
  key.hollow = 1;
  key.hidden = 1;
  key.selected = 1;
  const auto clone = key.Clone();
  ASSERT_NE(clone, nullptr);
  // Source and clone share an id while both are alive, so an id alone does not tell them apart.
  EXPECT_EQ(clone->Id(), key.Id());
  // The outline setting is the one reset here; hidden and selected are carried over.
  EXPECT_EQ(clone->hollow, 0);
  EXPECT_EQ(clone->hidden, 1);
  EXPECT_EQ(clone->rect.left, 4);
  // The marker's bottom is its top plus 2: 9 + 2 = 11.
  EXPECT_EQ(clone->rect.bottom, 11);
  auto* copy = dynamic_cast<CPathKeyHandle*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->itemKind, 1);
  EXPECT_EQ(copy->itemIndex, 3);
  EXPECT_EQ(copy->selected, 1);
  // A new handle still takes a new id.
  HandleListCountingHandle fresh;
  EXPECT_NE(fresh.Id(), key.Id());
}

// The actions are those of the document that holds the handle's object; another is current.
TEST(HandleList, PressesGoThroughTheDocumentsActions) {
  // Two documents, each with its own actions: if a press were routed through the current document,
  // it would end up in currentsActions.
  CDocumentModel document, current;
  TestObject owner;
  // Makes the object a member of the first document. The handle reaches that document, and so its
  // actions, through its element.
  DocumentMembers members(document, {&owner});
  HandleListActions currentsActions;
  current.SetHandleActions(&currentsActions);
  CDocumentModel::SetCurrent(&current);
  RecordingWireView view;
  CHandleGroupList& list = document.HandleGroups();
  CHandleGroup group;
  HandleListCountingHandle handle;
  handle.element = &owner;
  handle.PlaceAt(10, 10);
  group.Insert(0, &handle);
  list.Add(&group);

  // No actions set: refused, nothing pressed; drags and releases change nothing.
  EXPECT_EQ(list.PressAt(view, 10, 10), kResultNotHandled);
  EXPECT_EQ(list.Pressed(), nullptr);
  EXPECT_EQ(list.DragPressed(view, 12, 12), kResultNotHandled);
  EXPECT_EQ(list.ReleasePressed(view, 12, 12), kResultOK);
  // Without actions, entering the handle is still answered with success, unlike a press or a drag.
  EXPECT_EQ(handle.PointerEnter(view, 10, 10), kResultOK);

  HandleListActions actions;
  document.SetHandleActions(&actions);
  EXPECT_EQ(list.PressAt(view, 40, 40), kResultNotHandled);  // nothing there
  EXPECT_EQ(list.PressAt(view, 10, 10), kResultOK);
  EXPECT_EQ(list.Pressed(), &handle);
  EXPECT_EQ(list.DragPressed(view, 30, 30), kResultOK);  // far from the handle, still routed
  // Called on the handle itself, not through the list; the actions see this pair as H and h.
  handle.PointerEnter(view, 30, 30);
  handle.PointerLeave(view, 30, 30);
  EXPECT_EQ(list.ReleasePressed(view, 30, 30), kResultOK);
  EXPECT_EQ(list.Pressed(), nullptr);
  // The press on empty ground left no entry, and the calls must come in exactly this order.
  const std::vector<std::pair<char, int32_t>> expected = {
      {'P', handle.Id()}, {'D', handle.Id()}, {'H', handle.Id()}, {'h', handle.Id()}, {'R', handle.Id()}};
  EXPECT_EQ(actions.calls, expected);
  EXPECT_TRUE(currentsActions.calls.empty());

  // A press the actions refuse passes their code back and leaves nothing pressed.
  actions.pressAnswer = kResultOutOfMemory;
  EXPECT_EQ(list.PressAt(view, 10, 10), kResultOutOfMemory);
  EXPECT_EQ(list.Pressed(), nullptr);
  // The group and its handle are locals, so the group is taken out of the document's list while
  // both still exist.
  group.Unregister();
  // The current document is a static setting and would otherwise go on pointing at a local after
  // the test ends.
  CDocumentModel::SetCurrent(nullptr);
}

TEST(HandleList, FreeingAPressedHandleLetsTheListForgetIt) {
  CDocumentModel document;
  TestObject owner;
  DocumentMembers members(document, {&owner});
  HandleListActions actions;
  document.SetHandleActions(&actions);
  RecordingWireView view;
  CHandleGroup group;
  // On the heap because FreeHandles deletes the handles in the group; the pointer must not be used
  // after that call.
  auto* handle = new CPathKeyHandle(1, 0, &owner);
  handle->PlaceAt(10, 10);
  group.Insert(0, handle);
  document.HandleGroups().Add(&group);
  ASSERT_EQ(document.HandleGroups().PressAt(view, 10, 10), kResultOK);
  // Freed while still pressed: the list must drop its pointer, or the drag below would reach a
  // deleted handle.
  CObjectHandles::FreeHandles(group);
  EXPECT_EQ(document.HandleGroups().Pressed(), nullptr);
  EXPECT_EQ(document.HandleGroups().DragPressed(view, 11, 11), kResultNotHandled);
  group.Unregister();
}

// A key that a press listed is forgotten by the actions it was pressed through when it goes, though
// its object has left the document by then; once unlisted (those actions went first) it tells no one.
TEST(HandleList, AListedKeyIsForgottenByTheActionsThatListedIt) {
  for (const bool unlisted : {false, true}) {
    SCOPED_TRACE(unlisted ? "unlisted" : "listed");
    CDocumentModel document;
    TestObject owner;
    HandleListActions actions;
    actions.listsKeys = true;
    document.SetHandleActions(&actions);
    RecordingWireView view;
    // Held by a smart pointer so that the test picks the moment the key is destroyed, after its
    // object has left the document.
    auto key = std::make_unique<CPathKeyHandle>(1, 0, &owner);
    {
      // The object is in the document for the press alone. After this block the key can no longer
      // find the actions through its object and depends on the lister it kept.
      DocumentMembers members(document, {&owner});
      ASSERT_EQ(key->Press(view, 0, 0), kResultOK);
    }
    ASSERT_EQ(key->selected, 1);
    EXPECT_EQ(key->Lister(), &actions);
    if (unlisted) key->Unlist();
    // Built before the reset, since the id cannot be read once the key is gone.
    const std::pair<char, int32_t> forget{'F', key->Id()};
    key.reset();
    // The press has always left an entry, so back() is valid; for an unlisted key that P entry is
    // still the last one.
    EXPECT_EQ(actions.calls.back() == forget, !unlisted);
  }
}

// The highlight frame on a 60 x 40 window whose view image sits at (5, 4).
class HandleHighlightTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kWindowFill = 0xFF202020u;
  static constexpr uint32_t kBlack = 0xFF000000u;

  HandleHighlightTest() : window_(60, 40), view_(50, 30), dc_(&window_) {
    window_.SetIVs(kWindowFill);
    // Gives each view pixel its own value, from 1 up to 29 * 256 + 49 + 1 = 7474 below the alpha
    // byte. None equals black or the window fill, so a restored pixel can be traced to its exact
    // place and is never counted as frame.
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 50; ++x) view_.SetPixel(x, y, 0xFF000000u | uint32_t(y * 256 + x + 1));
    target_ = {&dc_, &view_, {5, 4}};
  }
  // Counts the frame's pixels, as neither the window fill nor the view image contains black.
  int BlackPixels() const {
    int n = 0;
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 60; ++x) n += window_.Pixel(x, y) == kBlack;
    return n;
  }

  // The device context is built on the window's address, so the window has to be declared before
  // it.
  CImage window_, view_;
  CDeviceContext dc_;
  CHandleHighlight highlight_;
  CHandleHighlight::Target target_;
};

TEST_F(HandleHighlightTest, SameHandleTwiceDrawsOnceAnotherRestoresTheOldFrame) {
  HandleListCountingHandle first, second;
  first.PlaceAt(10, 10);
  second.PlaceAt(30, 15);
  highlight_.Hilite(first.rect, true, target_);
  // Frame: left 10+5-2, top 10+4-3, right 12+5+3, bottom 12+4+3, drawn one row lower.
  const QRect frame = highlight_.Frame();
  EXPECT_EQ(frame.left, 13);
  EXPECT_EQ(frame.top, 11);
  EXPECT_EQ(frame.right, 20);
  EXPECT_EQ(frame.bottom, 19);
  EXPECT_EQ(window_.Pixel(13, 11), kBlack);
  // The far corner lies one column short of right, 20 - 1 = 19, but on row bottom itself, 19.
  EXPECT_EQ(window_.Pixel(19, 19), kBlack);
  EXPECT_EQ(window_.Pixel(16, 15), kWindowFill);  // a frame, not a block
  const int blackAfterFirst = BlackPixels();

  // Again on the same handle: nothing drawn (a planted mark inside the frame's edge survives).
  window_.SetPixel(13, 11, kWindowFill);
  highlight_.Hilite(first.rect, true, target_);
  EXPECT_EQ(window_.Pixel(13, 11), kWindowFill);

  // Another handle: the old frame's area, grown by one, comes back from the view image.
  highlight_.Hilite(second.rect, true, target_);
  // Columns 12 to 20 and rows 10 to 19 are the old frame with a margin of one. The view's pixels
  // were never painted to the window before, so finding them proves the copy, with 5 and 4 taken
  // off for the view's place. The new frame starts at column 30 + 5 - 2 = 33, clear of this area.
  for (int32_t y = 10; y < 20; ++y)
    for (int32_t x = 12; x < 21; ++x)
      EXPECT_EQ(window_.Pixel(x, y), view_.Pixel(x - 5, y - 4)) << x << "," << y;
  EXPECT_EQ(BlackPixels(), blackAfterFirst);  // the new frame is the same size

  // Turning the highlight off erases the frame and empties its rectangle, so no old area is left
  // to restore next time.
  highlight_.Hilite(second.rect, false, target_);
  EXPECT_EQ(BlackPixels(), 0);
  EXPECT_EQ(highlight_.Frame().right, 0);
}

}  // namespace
