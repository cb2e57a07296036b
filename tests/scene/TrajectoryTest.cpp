/*
 * Checks the trajectory an object shows for its position track: when it is visible, how it is
 * picked by a ray and drawn, and how its key handles are created, placed and registered. Keyed
 * builds a cube with one key per point. DrawTrajectory sends lines to a recording view, which the
 * tests count and measure, and on request builds the key handles too. Selecting an object
 * registers its handle groups with its document, and the last tests cover these groups and their
 * list on their own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "objects/C3dCube.h"
#include "scene/CPreviewMesh.h"
#include "ostrum/CRecordingContext.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CImage.h"
#include "quorl/CImVector.h"
#include "math/CRay.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CPointTrack.h"
#include "support/DocumentMembers.h"
#include "support/RecordingWireView.h"

namespace {

class PathStandIn : public C3dCube {
 public:
  // The kind is the one thing changed from a cube, so whatever differs for its children comes from
  // that code alone.
  FourCC GetKind() const override { return MakeFourCC("path"); }
};

// A cube with a position track through the given points; linear keys give straight segments.
class Trajectories : public ::testing::Test {
 protected:
  // The order matters: the objects leave the document first, then all of them drop their
  // references while every one still exists, and only then are they destroyed.
  void TearDown() override {
    members.Clear();
    for (auto& o : objects) o->ReleaseReferences();
    objects.clear();
  }

  // Points get the times 0, 1, 2 and so on. The fixture keeps ownership in objects, so the
  // returned pointer is good until TearDown. An empty list gives a track without keys.
  C3dObject* Keyed(const std::vector<C3dVector>& points, bool linear, int32_t repeatMode = 0) {
    objects.emplace_back(C3dCube::Create());
    C3dObject* object = objects.back().get();
    members.Add(*object);
    EXPECT_EQ(object->CreateTrack(C3dObject::kParamPosition), 0);
    auto* track = static_cast<CSplineTrack*>(object->Tracks().GetTrack(C3dObject::kParamPosition));
    for (size_t i = 0; i < points.size(); ++i) {
      CAnimKey* key = track->AddKeyAt(double(i));
      key->flags = linear ? CAnimKey::kLinear : CAnimKey::kSmooth;
      static_cast<CPointKey*>(key)->value.SetPosition(points[i]);
    }
    track->LoadRepeatMode(repeatMode);
    return object;
  }

  // Declared before members, which is built from it, and so also destroyed after it.
  CDocumentModel document;
  std::vector<std::unique_ptr<C3dObject>> objects;
  DocumentMembers members{document};
};

TEST_F(Trajectories, PickDistanceIsFiveHundredthsAndRaysLookAhead) {
  C3dObject* object = Keyed({{0, 0, 0}, {10, 0, 0}}, true);
  object->SetFlags(C3dObject::kTrajectoryAlways, true);
  // The ray passes the segment along y, so its z offset is the distance to it. 0.05 still counts
  // and 0.06 does not. A ray running along the segment has no single nearest point and gives no
  // hit.
  const struct {
    const char* what;
    C3dVector o, d;
    bool hits;
  } cases[] = {
      {"0.05 from the segment", {5, 5, 0.05}, {0, -1, 0}, true},
      {"0.06 from the segment", {5, 5, 0.06}, {0, -1, 0}, false},
      {"0.05 on the other side", {5, 5, -0.05}, {0, -1, 0}, true},
      {"past the end of the segment", {10.2, 5, 0}, {0, -1, 0}, false},
      {"parallel, on the segment's line", {-5, 0, 0}, {1, 0, 0}, false},
      {"the segment lies behind the ray", {5, -5, 0}, {0, -1, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A hit is written into the ray, so each case needs a fresh one with the full range from 0 to
    // 1e30.
    CRay ray(c.o, c.d, 0.0, 1e30);
    EXPECT_EQ(object->HitTrajectory(ray), c.hits);
  }
  CRay ray(C3dVector(5, 5, 0.05), C3dVector(0, -1, 0), 0.0, 1e30);
  ASSERT_TRUE(object->HitTrajectory(ray));
  // From y = 5 straight down to y = 0 is a distance of 5. The hit point keeps z = 0.05 because it
  // lies on the ray and not on the segment.
  EXPECT_NEAR(ray.hitT, 5, 1e-12);
  EXPECT_EQ(ray.hitObject, object);
  EXPECT_NEAR(ray.hitPoint.z, 0.05, 1e-12);
  EXPECT_EQ(ray.normal.y, 1.0) << "the normal faces back along the ray";
}

TEST_F(Trajectories, PickIsInTheParentsSpaceAndOnlyWhenShown) {
  C3dObject* object = Keyed({{0, 0, 0}, {10, 0, 0}}, true);
  CRay ray(C3dVector(5, 5, 0), C3dVector(0, -1, 0), 0.0, 1e30);
  EXPECT_FALSE(object->HitTrajectory(ray)) << "shown only while selected";
  object->SetFlags(C3dObject::kSelected, true);
  EXPECT_TRUE(object->HitTrajectory(ray));

  objects.emplace_back(C3dCube::Create());
  C3dObject* parent = objects.back().get();
  C3dMatrix up;
  up.SetIdentity();
  up.m[3][1] = 3;
  // Raising the parent by 3 tells the two outcomes apart: if the keys kept their numbers on
  // linking, the path would lie at y = 3 and the ray would meet it at 2 instead of 5.
  parent->Transform().SetLocalMatrix(up);
  ASSERT_EQ(parent->AttachChild(object), 0);
  // Linking re-expressed the keys in the parent's space: the trajectory stayed where it was.
  CRay again(C3dVector(5, 5, 0), C3dVector(0, -1, 0), 0.0, 1e30);
  ASSERT_TRUE(object->HitTrajectory(again));
  EXPECT_NEAR(again.hitT, 5, 1e-12);
  EXPECT_NEAR(again.hitPoint.y, 0, 1e-12);
  parent->DetachChild(object);
}

TEST_F(Trajectories, SegmentsHandlesAndClosingSegment) {
  // Straight keys give one line per segment and smooth ones 20, so two smooth segments make 40.
  // With repeat mode 1 the last key lies on the first and gets no handle of its own: three keys,
  // two handles. Drawing a single key still returns true, but it adds no lines and registers no
  // group.
  const struct {
    const char* what;
    std::vector<C3dVector> points;
    bool linear;
    int32_t repeatMode;
    size_t lines;
    uint32_t handles;
  } cases[] = {
      {"one key draws nothing", {{0, 0, 0}}, true, 0, 0, 0},
      {"two straight keys", {{0, 0, 0}, {1, 0, 0}}, true, 0, 1, 2},
      {"three straight keys", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, true, 0, 2, 3},
      {"closing key: one segment and the closing one", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, true, 1, 2, 2},
      {"smooth keys: twenty pieces a segment", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, false, 0, 40, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    C3dObject* object = Keyed(c.points, c.linear, c.repeatMode);
    object->SetFlags(C3dObject::kTrajectoryAlways, true);
    RecordingWireView view;
    EXPECT_TRUE(object->DrawTrajectory(view, true));
    EXPECT_EQ(view.lines.size(), c.lines);
    EXPECT_EQ(object->GetKeyHandles().Count(), c.handles);
    EXPECT_EQ(object->GetKeyHandles().IsRegistered(), c.handles > 0);
  }
}

TEST_F(Trajectories, SplinePiecesEndAtTheKeys) {
  C3dObject* object = Keyed({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, false);
  object->SetFlags(C3dObject::kTrajectoryAlways, true);
  RecordingWireView view;
  ASSERT_TRUE(object->DrawTrajectory(view, false));
  ASSERT_EQ(view.lines.size(), 40u);
  EXPECT_EQ(view.lines[0].from.x, 0.0);
  // Pieces 0 to 19 belong to the first segment, so number 19 must end on the second key and number
  // 39 on the last.
  EXPECT_NEAR(view.lines[19].to.x, 1.0, 1e-9);
  EXPECT_NEAR(view.lines[19].to.y, 1.0, 1e-9);
  EXPECT_NEAR(view.lines[39].to.x, 2.0, 1e-9);
  for (size_t i = 1; i < view.lines.size(); ++i) {
    EXPECT_EQ(view.lines[i].from.x, view.lines[i - 1].to.x) << "a connected curve";
  }
  EXPECT_EQ(object->GetKeyHandles().Count(), 0u) << "no handles asked for";
}

TEST_F(Trajectories, TangentsInTheirOwnColourAndRibbonRails) {
  C3dObject* object = Keyed({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, false);
  object->SetFlags(C3dObject::kTrajectoryAlways | C3dObject::kTrajectoryTangents, true);
  RecordingWireView view;
  view.SetPenColor(0xABCDEF);
  ASSERT_TRUE(object->DrawTrajectory(view, false));
  size_t tangents = 0;
  for (const auto& line : view.lines) tangents += line.color == C3dObject::kTangentPenColor;
  // Two tangent lines for each of the two segments. Together with the 40 curve pieces they make
  // the 44 lines below.
  EXPECT_EQ(tangents, 4u);
  EXPECT_EQ(view.lines.size(), 44u);
  EXPECT_EQ(view.PenColor(), 0xABCDEFu) << "the pen is restored";

  // Switched off first, or the tangent lines would be counted among those of the ribbon.
  object->SetFlags(C3dObject::kTrajectoryTangents, false);
  object->SetFlags(C3dObject::kTrajectoryRibbon, true);
  RecordingWireView ribbon;
  ASSERT_TRUE(object->DrawTrajectory(ribbon, false));
  // Two rails a piece, a rung every other piece, and an end rung every piece of the last segment.
  EXPECT_EQ(ribbon.lines.size(), 40u * 2 + 20 + 20);
}

TEST_F(Trajectories, ChildOfAPathShowsNoTrajectory) {
  C3dObject* object = Keyed({{0, 0, 0}, {1, 0, 0}}, true);
  object->SetFlags(C3dObject::kTrajectoryAlways, true);
  EXPECT_TRUE(object->IsTrajectoryShown());
  PathStandIn path;
  ASSERT_EQ(path.AttachChild(object), 0);
  EXPECT_FALSE(object->IsTrajectoryShown());
  // path is a local and is destroyed before the fixture's objects, so the child must not still be
  // linked to it.
  path.DetachChild(object);
}

// The handles go to the views of the object's own document, whichever document is current.
TEST_F(Trajectories, SelectionRegistersTheHandlesInTheObjectsOwnDocument) {
  C3dObject* object = Keyed({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, true);
  object->SetFlags(C3dObject::kShowOrigin, true);
  CDocumentModel current;
  // Another document is made current on purpose: handles registered through the current document
  // instead of the object's own would show up in the counts below.
  CDocumentModel::SetCurrent(&current);
  object->Select();
  // The object's key, object and part handles are three groups, and the list itself counts as the
  // fourth.
  EXPECT_EQ(document.HandleGroups().GroupCount(), 4u);
  EXPECT_EQ(current.HandleGroups().GroupCount(), 1u) << "only the list itself";
  object->Deselect();
  // current is about to go out of scope, so the global pointer to it has to be cleared first.
  CDocumentModel::SetCurrent(nullptr);
}

TEST_F(Trajectories, SelectionBringsAndRemovesKeyHandles) {
  C3dObject* object = Keyed({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, true);
  object->SetFlags(C3dObject::kShowOrigin, true);
  object->Select();
  EXPECT_EQ(object->GetKeyHandles().Count(), 3u);
  EXPECT_TRUE(object->GetKeyHandles().IsRegistered());
  EXPECT_TRUE(object->GetObjectHandles().IsRegistered());
  EXPECT_TRUE(object->GetPartHandles().IsRegistered());
  EXPECT_EQ(document.HandleGroups().GroupCount(), 4u);
  object->Deselect();
  EXPECT_EQ(object->GetKeyHandles().Count(), 0u);
  EXPECT_FALSE(object->GetKeyHandles().IsRegistered());
  EXPECT_FALSE(object->GetObjectHandles().IsRegistered());
  EXPECT_EQ(document.HandleGroups().GroupCount(), 1u) << "only the list itself";

  // Always shown: the handles stay after deselection and an update.
  object->SetFlags(C3dObject::kTrajectoryAlways, true);
  EXPECT_EQ(object->UpdateHandles(), 0);
  // The object is already deselected here. A further Deselect must not take away handles that the
  // always-shown flag has brought back.
  object->Deselect();
  EXPECT_EQ(object->UpdateHandles(), 0);
  EXPECT_EQ(object->GetKeyHandles().Count(), 3u);
  EXPECT_TRUE(object->GetKeyHandles().IsRegistered());
}

TEST_F(Trajectories, DeleteHandlesFreesHandlesOfAnUnregisteredGroup) {
  C3dObject* object = Keyed({{0, 0, 0}, {1, 0, 0}}, true);
  // Creates the handles without registering their group, which is the state that DeleteHandles has
  // to cope with.
  ASSERT_EQ(object->CreateHandles(), 0);
  ASSERT_EQ(object->GetKeyHandles().Count(), 2u);
  // The result reports on the registration only. A 1 does not mean that the handles are still
  // there.
  EXPECT_EQ(object->DeleteHandles(), 1) << "it was not registered";
  EXPECT_EQ(object->GetKeyHandles().Count(), 0u) << "freed all the same";
  ASSERT_EQ(object->CreateHandles(), 0);
  // Called twice in a row: if the second call added to the first, there would be 4 handles instead
  // of 2.
  ASSERT_EQ(object->CreateHandles(), 0);
  EXPECT_EQ(object->GetKeyHandles().Count(), 2u) << "a rebuild keeps no stale handles";
}

TEST_F(Trajectories, KeyHandlesArePlacedAndMarkedInBlue) {
  C3dObject* object = Keyed({{0, 0, 0}, {1, -1, 0}}, true);
  object->SetFlags(C3dObject::kTrajectoryAlways, true);
  RecordingWireView view;
  ASSERT_TRUE(object->DrawTrajectory(view, true));
  auto* second = static_cast<CPathKeyHandle*>(object->GetKeyHandles().At(1));
  ASSERT_NE(second, nullptr);
  // The second key is at (1, -1, 0). Screen y grows downwards, so y = -1 lands at 100 + 10 = 110,
  // like x. Right and bottom belong to the rectangle, which makes it 3 pixels wide and high.
  EXPECT_EQ(second->rect.left, 110);  // the stand-in view projects x to 100 + 10 x
  EXPECT_EQ(second->rect.top, 110);
  EXPECT_EQ(second->rect.right, 112);
  EXPECT_EQ(second->rect.bottom, 112);
  EXPECT_EQ(second->hollow, 1) << "below the ground";
  EXPECT_EQ(second->shown, 1);

  CImage image(200, 200);
  CDeviceContext dc(&image);
  EXPECT_TRUE(object->DrawKeyMarkers(view, dc));
  const uint32_t blue = CImVector(0, 0, 255).v;
  // Covers the 3 by 3 marker and a rim of one pixel around it, so a marker that is too large fails
  // as well as one that is too small.
  for (int32_t y = 109; y <= 113; ++y)
    for (int32_t x = 109; x <= 113; ++x) {
      const bool inside = x >= 110 && x <= 112 && y >= 110 && y <= 112;
      EXPECT_EQ(image.Pixel(x, y) == blue, inside) << x << ", " << y;
    }

  // Disabled key handles are neither drawn nor picked; behind the camera they are not shown.
  object->SetFlags(C3dObject::kKeyHandlesDisabled, true);
  // Moves the view's front limit so that the keys count as lying behind the camera.
  view.frontLimit = -1;
  ASSERT_TRUE(object->DrawTrajectory(view, true));
  EXPECT_EQ(second->disabled, 1);
  EXPECT_EQ(second->shown, 0);
}

TEST_F(Trajectories, OriginHandleFollowsThePivot) {
  objects.emplace_back(C3dCube::Create());
  C3dObject* object = objects.back().get();
  C3dMatrix m;
  m.SetIdentity();
  m.m[3][0] = 2;
  m.m[3][1] = -3;
  object->Transform().SetLocalMatrix(m);
  object->SetOriginPoint(C3dVector(4, -3, 0));
  RecordingWireView view;
  EXPECT_EQ(object->ProjectOrigin(view), 0);
  ASSERT_EQ(view.lines.size(), 1u);
  // 2 is the x set in the matrix, not the 4 passed to SetOriginPoint.
  EXPECT_EQ(view.lines[0].to.x, 2.0) << "from the pivot to the geometry's origin";
  // The handle stands at (2, -3): 100 + 10 * 2 = 120 across and 100 + 10 * 3 = 130 down. It is
  // hollow because y is below 0.
  EXPECT_EQ(object->OriginHandle().rect.left, 120);
  EXPECT_EQ(object->OriginHandle().rect.top, 130);
  EXPECT_EQ(object->OriginHandle().hollow, 1);
}

TEST_F(Trajectories, RealtimeDrawingGoesThroughTheKernelContext) {
  C3dObject* object = Keyed({{0, 0, 0}, {1, 1, 0}, {2, -1, 0}}, true);
  object->SetFlags(C3dObject::kTrajectoryAlways, true);
  object->SetWireColor(0x00FF8000);
  // The handles have to exist before the realtime drawing, which updates their place and state but
  // is not asked to create them.
  ASSERT_EQ(object->UpdateHandles(), 0);
  RecordingWireView view;
  EXPECT_FALSE(object->DrawTrajectoryRealtime(view)) << "no context yet";
  CRecordingContext context;
  object->SetRealtimeContext(&context);
  view.frontLimit = 1e9;
  ASSERT_TRUE(object->DrawTrajectoryRealtime(view));
  ASSERT_EQ(context.CountOf(CRecordedDraw::kLine), 2u);
  ASSERT_EQ(context.CountOf(CRecordedDraw::kPoint), 3u);
  // Lines are recorded before points: entries 0 and 1 are the two segments, and entry 2 is the
  // first key marker.
  const CRecordedDraw& line = context.Draws()[0];
  // 0x00FF8000 splits into red 255, green 128 and blue 0, each divided by 255. The top byte is 0,
  // yet alpha must be 1, or the line would be invisible.
  EXPECT_FLOAT_EQ(line.state.color.r, 1.0f);
  EXPECT_FLOAT_EQ(line.state.color.g, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(line.state.color.b, 0.0f);
  EXPECT_FLOAT_EQ(line.state.color.a, 1.0f) << "the pen's top byte is no alpha";
  const CRecordedDraw& point = context.Draws()[2];
  EXPECT_TRUE(point.state.color == blueC);
  auto* last = static_cast<CPathKeyHandle*>(object->GetKeyHandles().At(2));
  EXPECT_EQ(last->shown, 1);
  EXPECT_EQ(last->hollow, 1);
  EXPECT_EQ(last->rect.left, 120);

  CPreviewMesh mesh;
  ASSERT_TRUE(mesh.AddVertex(C3dVector(0, 0, 0)) && mesh.AddVertex(C3dVector(0, 2, 0)) && mesh.AddEdge(0, 1));
  // Drops the draws recorded so far, so that the count and index 0 below refer to the mesh alone.
  context.Forget();
  EXPECT_TRUE(object->DrawPreviewMeshRealtime(&mesh));
  ASSERT_EQ(context.CountOf(CRecordedDraw::kLine), 1u);
  EXPECT_EQ(context.Draws()[0].positions[1].y, 2.0f);
  object->SetFlags(C3dObject::kShowAsBox, true);
  EXPECT_FALSE(object->DrawPreviewMeshRealtime(&mesh));
}

TEST_F(Trajectories, PartEditsHandOutKeyPoints) {
  C3dObject* object = Keyed({{0, 0, 0}, {1, 2, 3}}, true);
  C3dObject::PartEdit edit{};
  // The first argument is the kind of part and the second its index: 1 stands for a key of the
  // trajectory, 0 for the object as a whole and 2 for a knot. 0 is returned on success and 1 when
  // there is no such part.
  ASSERT_EQ(object->BeginPartEdit(1, 1, edit), 0);
  EXPECT_EQ(edit.locked, 1);
  EXPECT_EQ(edit.element, object);
  EXPECT_EQ(edit.kind, 1);
  ASSERT_NE(edit.point, nullptr);
  EXPECT_EQ(edit.point->y, 2.0);
  edit.point->y = 5;  // the handle's drag writes the key itself
  auto* track = static_cast<CSplineTrack*>(object->Tracks().GetTrack(C3dObject::kParamPosition));
  EXPECT_EQ(track->TypedKey(1).value.y, 5.0);
  EXPECT_EQ(object->BeginPartEdit(1, 2, edit), 1) << "no such key";
  // For the whole object the index has no meaning, so 7 is accepted and no point is handed out.
  ASSERT_EQ(object->BeginPartEdit(0, 7, edit), 0);
  EXPECT_EQ(edit.point, nullptr) << "the whole object";
  EXPECT_EQ(object->BeginPartEdit(2, 0, edit), 1) << "knots are the path's";
  EXPECT_EQ(object->EndPartEdit(1, true), 0);
  EXPECT_EQ(object->EndPartEdit(2, true), 1);
  C3dObject* single = Keyed({{0, 0, 0}}, true);
  EXPECT_EQ(single->BeginPartEdit(1, 0, edit), 1) << "a trajectory needs two keys";
}

TEST_F(Trajectories, ShownUnlessInactiveOrIsolated) {
  C3dObject* object = Keyed({}, true);
  EXPECT_TRUE(object->IsShown());
  object->SetFlags(C3dObject::kInactive, true);
  EXPECT_FALSE(object->IsShown());
  // Cleared before the next flag is set, so that each of the two is shown to hide the object by
  // itself.
  object->SetFlags(C3dObject::kInactive, false);
  object->SetFlags(C3dObject::kHiddenByIsolate, true);
  EXPECT_FALSE(object->IsShown());
}

TEST(HandleGroups, HitAreaAndSearchOrder) {
  CPathKeyHandle a(1, 0, nullptr), b(1, 1, nullptr), c(1, 2, nullptr);
  a.PlaceAt(10, 20);
  // Placed at (10, 20), the handle covers 10 to 12 and 20 to 22, and a margin of 2 pixels on each
  // side also counts. Hits therefore run from 8 to 14 in x and from 18 to 24 in y, with 7, 15, 17
  // and 25 just outside.
  const struct {
    int32_t x, y;
    bool hit;
  } cases[] = {{8, 18, true},   {14, 24, true},  {7, 20, false},
               {15, 20, false}, {10, 17, false}, {10, 25, false}};
  for (const auto& k : cases) EXPECT_EQ(a.HitTest(k.x, k.y), k.hit) << k.x << ", " << k.y;

  // All three handles overlap at (11, 21), so the search order alone decides which one is found
  // there.
  b.PlaceAt(11, 21);
  c.PlaceAt(10, 20);
  CHandleGroupList list;
  CHandleGroup first, second;
  ASSERT_TRUE(first.Insert(0, &a));
  ASSERT_TRUE(first.Insert(1, &b));
  ASSERT_TRUE(second.Insert(0, &c));
  EXPECT_EQ(a.Group(), &first);
  ASSERT_EQ(list.Add(&first), 0);
  EXPECT_EQ(list.FindHandleAt(11, 21), &a) << "within a group the first wins";
  ASSERT_EQ(list.Add(&second), 0);
  EXPECT_EQ(list.FindHandleAt(11, 21), &c) << "the later group wins";
  second.hidden = 1;
  EXPECT_EQ(list.FindHandleAt(11, 21), &c) << "hidden groups are still searched";
  // Unlike hiding, disabling takes a group out of the search, and the same holds for a single
  // handle below.
  second.disabled = 1;
  EXPECT_EQ(list.FindHandleAt(11, 21), &a);
  a.disabled = 1;
  EXPECT_EQ(list.FindHandleAt(11, 21), &b);
  // Unregistering can be repeated and returns 0 both times, while asking the list to remove a
  // group it does not hold returns 1.
  EXPECT_EQ(second.Unregister(), 0);
  EXPECT_EQ(second.Unregister(), 0) << "not registered: 0";
  EXPECT_EQ(list.Remove(&second), 1) << "not in the list";
  EXPECT_EQ(first.Unregister(), 0);
  EXPECT_FALSE(first.IsRegistered());
}

TEST(HandleGroups, ObjectsMayOutliveTheirList) {
  auto object = std::unique_ptr<C3dObject>(C3dCube::Create());
  {
    // The inner scope destroys the list first. It has to cut its groups loose as it goes, or the
    // object would keep a pointer to a list that is gone.
    CHandleGroupList list;
    ASSERT_EQ(list.Add(&object->GetObjectHandles()), 0);
  }
  EXPECT_FALSE(object->GetObjectHandles().IsRegistered());
}

}  // namespace
