// What the wireframe view reads of and writes into its document window: the link drag's
// highlight and rubber line, the edit space that frames the selection box, and the window's copy
// of the box. Also the two spaces DrawLine takes its points in.
#include <gtest/gtest.h>

#include "WireframeFixture.h"
#include "docwindow/CWireframeDocument.h"

namespace {

class FakeWireDocument : public CWireframeDocument {
 public:
  bool LinkDragActive() const override { return linkDrag; }
  int32_t EditSpace() const override { return editSpace; }
  void SetSelectionBox(const C3dBox& b) override {
    box = b;
    ++boxesSet;
  }

  bool linkDrag = false;
  int32_t editSpace = 0;
  C3dBox box{C3dVector(7.0), C3dVector(7.0)};
  int boxesSet = 0;
};

class WireframeDocument : public WireframeStage {
 protected:
  void SetUp() override {
    WireframeStage::SetUp();
    view.SetDocument(&document_);
    view.SetShadows(false);
    view.SetHideUnderground(false);
    view.SetDepthCueStrength(0.0f);
  }
  FakeWireDocument document_;
};

TEST_F(WireframeDocument, LinkDragHighlightsTheTargetAndDrawsTheRubberLine) {
  WireSegmentsObject* target = AddSegment({-1, 2, 0}, {1, 2, 0});  // row 16
  target->SetWireColor(0x00FF00);
  target->SetFlags(C3dObject::kHighlighted, true);
  view.SetLinkLine(20, 80, 60, 80);
  const struct {
    const char* what;
    bool linkDrag, found;
    uint32_t targetColour;
    char line;  // '-' not drawn, 'w' in the wire colour (grey), 'b' blue
  } cases[] = {
      {"no link drag", false, false, 0x00FF00, '-'},
      {"dragging, no target yet", true, false, 0x0000FF, 'w'},
      {"dragging onto a target", true, true, 0x0000FF, 'b'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    document_.linkDrag = c.linkDrag;
    view.SetLinkTargetFound(c.found);
    Redraw();
    EXPECT_EQ(Pixel(100, 16), c.targetColour);
    // The line is antialiased: its pixels are blends of its colour with the background.
    const uint32_t p = Pixel(40, 80);
    const uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (c.line == '-') {
      EXPECT_EQ(Inked(15, 75, 65, 85), 0);
    } else if (c.line == 'w') {
      EXPECT_NE(p, view.BackgroundColor());
      EXPECT_TRUE(r == g && g == b) << std::hex << p;
    } else {
      EXPECT_GT(b, r + 40) << std::hex << p;
    }
  }
}

TEST_F(WireframeDocument, SelectionBoxFollowsTheEditSpace) {
  WireSegmentsObject* object = AddSegment({-1, 1, 0}, {1, 1, 0});
  object->box = C3dBox(C3dVector(-1, -1, -1), C3dVector(1, 1, 1));
  Place(*object, C3dVector(2, 1, 0), 0.5);
  Redraw();
  EXPECT_EQ(document_.boxesSet, 1);
  EXPECT_FALSE(view.SelectionFrameValid());
  EXPECT_EQ(document_.box.min.x, 0.0) << "cleared when nothing selected is drawn";
  EXPECT_EQ(document_.box.max.x, 0.0);

  object->SetFlags(C3dObject::kSelected, true);
  document_.editSpace = 0;  // world
  Redraw();
  ASSERT_TRUE(view.SelectionFrameValid());
  EXPECT_DOUBLE_EQ(document_.box.min.x, 1.5);
  EXPECT_DOUBLE_EQ(document_.box.max.y, 1.5);
  EXPECT_DOUBLE_EQ(view.SelectionFrame().m[3][0], 0.0) << "identity frame in world space";

  document_.editSpace = 1;  // object
  Redraw();
  EXPECT_DOUBLE_EQ(document_.box.min.x, -1.0) << "the object's own box";
  EXPECT_DOUBLE_EQ(view.SelectionFrame().m[3][0], 2.0) << "in its world matrix";
  EXPECT_EQ(view.SelectionCount(), 1u);

  // The drawings of a drag measure the box where the dragged object is now: the tool draws its
  // box, handles and chiclets there, not on a cleared box at the old place.
  document_.editSpace = 0;
  Place(*object, C3dVector(5, 1, 0), 0.5);
  Redraw(1);
  ASSERT_TRUE(view.SelectionFrameValid());
  EXPECT_DOUBLE_EQ(document_.box.min.x, 4.5);
  EXPECT_DOUBLE_EQ(document_.box.max.x, 5.5);
  EXPECT_EQ(view.SelectionCount(), 1u);
}

TEST_F(WireframeDocument, LinesInWorldSpaceIgnoreTheObjectsPlacement) {
  WireSegmentsObject* object = AddSegment({-1, 2, 0}, {1, 2, 0});
  object->SetWireColor(0x0000FF);
  Place(*object, C3dVector(0.0, -1.0, 0.0), 1.0);  // moves object-space lines to row 38
  Redraw();
  EXPECT_EQ(Inked(95, 14, 105, 19), 0);
  EXPECT_GT(Inked(95, 36, 105, 41), 0);
  object->inWorld = true;
  Redraw();
  EXPECT_GT(Inked(95, 14, 105, 19), 0);
  EXPECT_EQ(Inked(95, 36, 105, 41), 0);
}

}  // namespace
