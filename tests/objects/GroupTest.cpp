// Groups: their boxes, boolean solids traced through the crossing lists, picking, the render
// preparation, stored records and the rebuilding of groups from older documents' link ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "math/C3dMatrix.h"
#include "objects/C3dCube.h"
#include "objects/C3dGroupType.h"
#include "objects/C3dSphere.h"
#include "objects/GroupOperations.h"
#include "ostrum/CRecordingContext.h"
#include "quorl/CMemPool.h"
#include "quorl/CProgress.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "math/CRay.h"
#include "scene/CBooleanHits.h"
#include "scene/CDocumentModel.h"
#include "scene/CObjectTable.h"
#include "scene/CRealtimeViewBase.h"
#include "scene/animation/ElementIds.h"
#include "scene/ObjectReadState.h"
#include "support/FakeEditServices.h"
#include "support/RecordingWireView.h"

namespace {

using G = C3dGroupType;
// Far end of a test ray that is given no maximum of its own.
constexpr double kGroupInf = std::numeric_limits<double>::infinity();

// A scene of one group and its members, all in one object table.
class GroupScene {
 public:
  // The group is added first, so it sits at index 0 of objects. The destructor resets from the
  // back, which is what makes the group go last; members have to be added after the group they
  // hang under.
  GroupScene() : group(static_cast<G*>(G::Create())) { Add(group); }
  ~GroupScene() {
    // Members first, so that the group is never left with dangling children.
    for (size_t i = objects.size(); i-- > 0;) objects[i].reset();
  }

  // Places an object as a box from lo to hi (scale and translation).
  static void Place(C3dObject& object, const C3dVector& lo, const C3dVector& hi, double unit = 1.0) {
    // unit is the side of the untransformed shape, so the scale brings it to the wanted size. For
    // a cube from 2 to 8 the scale is 6 and the translation 5, which takes -0.5..0.5 to 2..8.
    // Scaling comes before translating, so that the centre itself is not scaled.
    C3dMatrix m;
    m.SetIdentity();
    m.Scale((hi.x - lo.x) / unit, (hi.y - lo.y) / unit, (hi.z - lo.z) / unit);
    m.Translate((lo.x + hi.x) * 0.5, (lo.y + hi.y) * 0.5, (lo.z + hi.z) * 0.5);
    object.Transform().SetLocalMatrix(m);
    object.Transform().UpdateParams();
    // Writing the matrix alone tells nobody. The forced notice under a fresh serial lets a parent
    // group drop its cached box, which the bounds test relies on after it moves a member.
    object.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
  }

  // The corners go into the cube's local matrix, so they read as world coordinates only while the
  // parent has no transform of its own. A null parent means the scene's group.
  C3dObject* AddCube(const C3dVector& lo, const C3dVector& hi, uint32_t renderFlags,
                     C3dObject* parent = nullptr) {
    C3dObject* cube = Add(C3dCube::Create());
    Place(*cube, lo, hi);
    cube->SetRenderFlags(renderFlags, true);
    EXPECT_EQ((parent ? parent : group)->Link().AttachChild(cube), 0);
    return cube;
  }
  C3dObject* AddSphere(const C3dVector& centre, double radius, uint32_t renderFlags) {
    C3dObject* sphere = Add(C3dSphere::Create());
    const C3dVector r(radius, radius, radius);
    // The untransformed sphere has radius 1 and so a side of 2, hence the unit of 2.0. A radius of
    // 2 gives a box from -2 to 2 and a scale of 4 / 2 = 2.
    Place(*sphere, C3dVector(centre.x - r.x, centre.y - r.y, centre.z - r.z),
          C3dVector(centre.x + r.x, centre.y + r.y, centre.z + r.z), 2.0);
    sphere->SetRenderFlags(renderFlags, true);
    EXPECT_EQ(group->Link().AttachChild(sphere), 0);
    return sphere;
  }
  // Takes ownership through objects; the returned pointer is borrowed and lives as long as the
  // scene. The object enters the table but gets no parent here, so callers attach it themselves or
  // leave that to the link resolution.
  C3dObject* Add(C3dObject* object) {
    objects.emplace_back(object);
    EXPECT_TRUE(table.Append(object, 1));
    return object;
  }
  void Prepare() { EXPECT_TRUE(PrepareGroupsForRender(table)); }

  CObjectTable table;
  std::vector<std::unique_ptr<C3dObject>> objects;
  // Borrowed: the owning pointer is the first entry of objects.
  G* group;
};

constexpr uint32_t kPos = C3dObject::kRenderBoolPositive;
constexpr uint32_t kNeg = C3dObject::kRenderBoolNegative;
constexpr uint32_t kInt = C3dObject::kRenderBoolIntersect;

CRay RenderRay(const C3dVector& from, const C3dVector& along, double tMax = kGroupInf) {
  return CRay(from, along, 0.0, tMax);
}

// The crossing distances of the object's hit list, rounded to 1e-9 (they come through matrices).
std::vector<double> Distances(C3dObject& object) {
  // List order is kept, so comparing with a literal vector checks the order of the crossings as
  // well as their values. The rounding is what allows an exact comparison: 4.0000000000002 becomes
  // 4.
  std::vector<double> out;
  for (uint32_t i = 0; i < object.Hits().Count(); ++i)
    out.push_back(std::round(object.Hits()[i].distance * 1e9) / 1e9);
  return out;
}

void ExpectBox(const C3dBox& box, const C3dVector& lo, const C3dVector& hi) {
  EXPECT_NEAR(box.min.x, lo.x, 1e-12);
  EXPECT_NEAR(box.min.y, lo.y, 1e-12);
  EXPECT_NEAR(box.min.z, lo.z, 1e-12);
  EXPECT_NEAR(box.max.x, hi.x, 1e-12);
  EXPECT_NEAR(box.max.y, hi.y, 1e-12);
  EXPECT_NEAR(box.max.z, hi.z, 1e-12);
}

TEST(Group, ClassAnswers) {
  GroupScene s;
  EXPECT_EQ(s.group->GetKind(), MakeFourCC("grou"));
  EXPECT_STREQ(s.group->GetClassName(), "C3dGroupType");
  EXPECT_EQ(s.group->GetFamily(), MakeFourCC("3dob"));
  EXPECT_EQ(s.group->GetParamCount(), 7);
  EXPECT_TRUE(s.group->IsClosedShape());
  EXPECT_FALSE(s.group->CanBeBoolean());
  s.AddCube({0, 0, 0}, {1, 1, 1}, 0);
  s.AddCube({0, 0, 0}, {1, 1, 1}, C3dObject::kRenderLinked);
  // The two cubes are alike, 6 polygons each; without the linked one the answer would be 6.
  EXPECT_EQ(s.group->GetPolygonCount(), 12) << "plain links count too";
  EXPECT_NE(s.group->Crossings(CRay()), nullptr) << "a ray outside a render uses the group's own lists";

  // The member list of previous-version documents.
  EXPECT_EQ(s.group->OldMemberList(), nullptr);
  ASSERT_EQ(s.group->CreateOldMemberList(), 0);
  ASSERT_NE(s.group->OldMemberList(), nullptr);
  EXPECT_EQ(s.group->OldMemberList()->GrowthStep(), 32u);
  std::unique_ptr<C3dObject> other(G::Create());
  // With 0 the very first allocation fails. The second group is created before this, so only the
  // allocation for its list can fail, and failing is switched off again before the checks run. The
  // failure shows as code 9 and a list that stays null.
  CMemPool::FailAllocationsAfter(0);
  const int32_t failed = static_cast<G*>(other.get())->CreateOldMemberList();
  CMemPool::StopFailing();
  EXPECT_EQ(failed, 9);
  EXPECT_EQ(static_cast<G*>(other.get())->OldMemberList(), nullptr);
}

TEST(Group, LocalBoundsGrowByOnePercentPerSide) {
  {
    GroupScene s;
    ExpectBox(s.group->GetLocalBounds(), {0, 0, 0}, {0, 0, 0});  // no members: a zero box
  }
  {
    GroupScene s;
    s.AddCube({0, 0, 0}, {10, 10, 10}, 0);
    s.AddCube({50, 50, 50}, {60, 60, 60}, C3dObject::kRenderLinked);  // a plain link is no member
    // The margin is 1 % of the box's extent: 10 wide gives 0.1 on each side. Had the linked cube
    // counted, the box would reach past 60.
    ExpectBox(s.group->GetLocalBounds(), {-0.1, -0.1, -0.1}, {10.1, 10.1, 10.1});
    C3dBox world;
    C3dMatrix shift;
    shift.SetIdentity();
    shift.Translate(1, 0, 0);
    s.group->ComputeWorldBounds(world, shift);
    // The widened local box is what gets shifted: -0.1 + 1 = 0.9 and 10.1 + 1 = 11.1, with no
    // second widening.
    ExpectBox(world, {0.9, -0.1, -0.1}, {11.1, 10.1, 10.1});
  }
  {
    GroupScene s;
    C3dObject* cube = s.AddCube({2, 2, 2}, {4, 4, 4}, 0);
    // With the origin shown the box has to take in the point 0, so it spans 0..4 instead of the
    // cube's 2..4, and the margin becomes 0.04.
    s.group->SetFlags(C3dObject::kShowOrigin, true);
    s.group->ChildChanged();
    ExpectBox(s.group->GetLocalBounds(), {-0.04, -0.04, -0.04}, {4.04, 4.04, 4.04});
    // A member that moves drops the cached box.
    GroupScene::Place(*cube, {2, 2, 2}, {4, 4, 14});
    // Each axis has its own margin: z now spans 0..14 and gets 0.14, while x and y keep 0.04.
    ExpectBox(s.group->GetLocalBounds(), {-0.04, -0.04, -0.14}, {4.04, 4.04, 14.14});
  }
}

TEST(Group, SphereMinusCubeIsInside) {
  GroupScene s;
  s.AddSphere({0, 0, 0}, 2.0, kPos);
  s.AddCube({0.5, -0.5, -0.5}, {1.5, 0.5, 0.5}, kNeg);
  EXPECT_FALSE(s.group->IsInside(C3dVector(-1, 0, 0))) << "not a boolean group before the preparation";
  s.Prepare();
  // Along x the sphere reaches from -2 to 2 and the cut from 0.5 to 1.5. So 1 lies in the cut,
  // 1.75 is in the shell beyond it, and 3 is outside both. The last point leaves the x axis and
  // stays clear of the cut.
  const struct {
    C3dVector point;
    bool inside;
  } cases[] = {
      {{-1, 0, 0}, true}, {{1, 0, 0}, false}, {{1.75, 0, 0}, true}, {{3, 0, 0}, false}, {{0, 1.9, 0}, true}};
  for (const auto& c : cases)
    EXPECT_EQ(s.group->IsInside(c.point), c.inside) << c.point.x << ", " << c.point.y;

  // With an intersect member only points inside it too are inside.
  s.AddCube({-2, -2, -2}, {0, 2, 2}, kInt);
  // The intersect cube joined after the first preparation, so the group is prepared again before
  // it is asked.
  s.Prepare();
  EXPECT_TRUE(s.group->IsInside(C3dVector(-1, 0, 0)));
  // This point is in the sphere and short of the cut at 0.5; only the intersect cube, which ends
  // at x = 0, rules it out.
  EXPECT_FALSE(s.group->IsInside(C3dVector(0.25, 0, 0)));
  EXPECT_FALSE(s.group->IsInside(C3dVector(1.75, 0, 0)));
}

TEST(Group, BooleanSolidsAlongARay) {
  const C3dVector lo(2, -3, -3), hi(8, 3, 3);  // the positive cube spans 2..8 along x
  const struct {
    const char* what;
    C3dVector otherLo, otherHi;
    uint32_t otherMode;
    // Rays start at the origin and run along x, so a distance equals an x coordinate. For the cut
    // 4..6 the solid is entered at 2, left at 4, entered again at 6 and left at 8. The intersect
    // cube 5..10 leaves the overlap 5..8. A missed intersect cube leaves nothing, a missed
    // negative one changes nothing.
    std::vector<double> crossings;
  } cases[] = {
      {"minus a negative cube 4..6", {4, -1, -1}, {6, 1, 1}, kNeg, {2, 4, 6, 8}},
      {"with an intersect cube 5..10", {5, -1, -1}, {10, 1, 1}, kInt, {5, 8}},
      {"with an intersect cube the ray misses", {5, 10, -1}, {10, 12, 1}, kInt, {}},
      {"with a negative cube the ray misses", {4, 10, -1}, {6, 12, 1}, kNeg, {2, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GroupScene s;
    s.AddCube(lo, hi, kPos);
    s.AddCube(c.otherLo, c.otherHi, c.otherMode);
    s.Prepare();
    ASSERT_TRUE(s.group->RenderFlags() & G::kRenderTracedAsSolid);
    CRay ray = RenderRay({0, 0, 0}, {1, 0, 0});
    s.group->Hits().Clear();
    // True means the group answered, not that something was crossed: the missed intersect cube
    // also gives true, with an empty list.
    EXPECT_TRUE(s.group->AllHits(ray, false));
    EXPECT_EQ(Distances(*s.group), c.crossings);

    // A ray of its own for the nearest hit, so that nothing the first query left in the other ray
    // takes part.
    CRay first = RenderRay({0, 0, 0}, {1, 0, 0});
    const bool hit = s.group->FirstHit(first);
    EXPECT_EQ(hit, !c.crossings.empty());
    if (hit) {
      EXPECT_DOUBLE_EQ(first.hitT, c.crossings[0]);
      EXPECT_EQ(first.hitObject, s.group);
      EXPECT_NEAR(first.hitPoint.x, c.crossings[0], 1e-12);
    }
  }
}

TEST(Group, CutFacesBelongToTheNegativeMemberAndTakeItsMaterialUnlessTransferred) {
  for (bool transfer : {false, true}) {
    GroupScene s;
    C3dObject* positive = s.AddCube({2, -3, -3}, {8, 3, 3}, kPos);
    // The transfer flag is set on the cutting member, not on the one being cut. It changes only
    // which object shades the face; the part reported as hit stays the negative cube.
    C3dObject* negative =
        s.AddCube({4, -1, -1}, {6, 1, 1}, kNeg | (transfer ? uint32_t(G::kRenderTransfer) : 0u));
    s.Prepare();
    CRay ray = RenderRay({4.5, 0, 0}, {1, 0, 0});  // starts inside the cut
    ASSERT_TRUE(s.group->FirstHit(ray));
    // From 4.5 the ray leaves the cut at x = 6, 1.5 further on. That wall is a face of the
    // negative cube, and it comes before the positive cube's far side at 8.
    EXPECT_DOUBLE_EQ(ray.hitT, 1.5);
    EXPECT_EQ(ray.hitPart, negative);
    EXPECT_EQ(ray.shadingObject, transfer ? positive : negative);
  }
}

TEST(Group, NoPositiveCrossedMeansNoCrossings) {
  GroupScene s;
  s.AddCube({2, -3, -3}, {8, 3, 3}, kPos);
  s.Prepare();
  // The ray passes at y = 50, far above the cube's top at 3. The two queries differ here: the list
  // query succeeds with no entries, while the nearest-hit query reports false.
  CRay ray = RenderRay({0, 50, 0}, {1, 0, 0});
  EXPECT_TRUE(s.group->AllHits(ray, false));
  EXPECT_EQ(s.group->Hits().Count(), 0u);
  CRay first = RenderRay({0, 50, 0}, {1, 0, 0});
  EXPECT_FALSE(s.group->FirstHit(first));

  GroupScene plain;  // not boolean: no answer at all
  plain.AddCube({2, -3, -3}, {8, 3, 3}, 0);
  plain.Prepare();
  CRay r = RenderRay({0, 0, 0}, {1, 0, 0});
  EXPECT_FALSE(plain.group->AllHits(r, false));
  EXPECT_FALSE(plain.group->FirstHit(r)) << "plain groups are not traced; their members are";
}

TEST(Group, ACrossingBeyondTheMaximumIsKeptForTheSameRay) {
  GroupScene s;
  C3dObject* sphere = s.AddSphere({5, 0, 0}, 1.0, kPos);
  s.Prepare();
  // The ray runs 0.6 off the centre in y and in z, so the squared offset is 0.72 and half the
  // chord is sqrt(0.28), about 0.529. The sphere is entered at about 4.471.
  const double entry = 5.0 - std::sqrt(1.0 - 0.72);
  // The ray wanted up to 20; a nearer hit elsewhere brought its maximum down to 4.2, which
  // still meets the member's box but not the member.
  CRay ray = RenderRay({0, 0.6, 0.6}, {1, 0, 0}, 20.0);
  // 4.2 lies between the box's near side at 4 and the entry at about 4.471. The crossing is
  // therefore computed but too far away to be reported yet.
  ray.tMax = ray.nearest = 4.2;
  EXPECT_FALSE(s.group->FirstHit(ray));
  EXPECT_NEAR(ray.limit, entry, 1e-9) << "the current limit comes down to the crossing";
  // Move the member away: the same ray still meets the remembered crossing once it wants it.
  GroupScene::Place(*sphere, {4, 10, -1}, {6, 12, 1}, 2.0);
  // The sphere is now at y 10..12, out of the ray's way, so a hit at the old entry can only come
  // from what was remembered for this ray.
  ray.tMax = ray.nearest = 6.0;
  ASSERT_TRUE(s.group->FirstHit(ray));
  EXPECT_NEAR(ray.hitT, entry, 1e-9);
  ray.tMax = ray.nearest = 4.0;
  EXPECT_FALSE(s.group->FirstHit(ray)) << "the remembered crossing is reported only within the interval";
  // Same origin and direction as before, yet the remembered crossing does not carry over to
  // another ray object; the moved sphere is simply missed.
  CRay fresh = RenderRay({0, 0.6, 0.6}, {1, 0, 0}, 10.0);
  EXPECT_FALSE(s.group->FirstHit(fresh)) << "a new ray computes again";
}

TEST(Group, PickRaysMeetTheBoxUnlessTheyGoIntoGroups) {
  GroupScene s;
  s.AddCube({2, -3, -3}, {8, 3, 3}, 0);
  for (bool ctrl : {false, true}) {
    CRay ray = RenderRay({0, 0, 0}, {1, 0, 0});
    ray.pick = 1;
    // The group has no boolean member and is not prepared, so its box is all it can offer a pick
    // ray. When the ray goes into groups, the group itself reports nothing.
    ray.pickIntoGroups = ctrl ? 1 : 0;
    const bool hit = s.group->FirstHit(ray);
    EXPECT_EQ(hit, !ctrl);
    if (hit) {
      // The cube is 6 long in x, so the margin is 0.06 and the near side is met at 1.94.
      EXPECT_NEAR(ray.hitT, 2.0 - 0.06, 1e-12) << "the box widened by 1 %";
      EXPECT_EQ(ray.hitObject, s.group);
      EXPECT_EQ(ray.hitPart, nullptr);
      EXPECT_EQ(ray.normal.x, 1.0);
    }
  }
}

TEST(Group, PreparationMarksNestedBooleanGroups) {
  GroupScene s;
  auto* inner = static_cast<G*>(s.Add(G::Create()));
  ASSERT_EQ(s.group->Link().AttachChild(inner), 0);
  // The inner group plays two parts: it is a boolean group through its own member, and a positive
  // member of the outer group.
  inner->SetRenderFlags(kPos, true);
  C3dObject* innerMember = s.AddCube({0, 0, 0}, {1, 1, 1}, kPos, inner);
  C3dObject* outerNegative = s.AddCube({0, 0, 0}, {0.5, 0.5, 0.5}, kNeg);
  // Carries a boolean role as well as the link flag, to show that the link flag wins.
  C3dObject* link = s.AddCube({0, 0, 0}, {1, 1, 1}, C3dObject::kRenderLinked | kPos);
  // The preparation reports its progress, one step per object.
  std::vector<double> fractions;
  // Other events reach the callback too and are skipped, so the vector holds one fraction for each
  // progress step.
  auto record = [](void* seen, int32_t event, const CProgressRecord& r) {
    if (event == CProgress::kEventProgress) static_cast<std::vector<double>*>(seen)->push_back(r.fraction);
  };
  ASSERT_TRUE(CProgress::SubscribeToTLCF(&fractions, record));
  s.Prepare();
  // The address of the local vector serves as both the callback's data and the key for removal;
  // left subscribed, it would dangle after the test.
  CProgress::RemoveFromTLCF(&fractions);
  // Five objects, hence five steps: the two groups and the three cubes.
  ASSERT_EQ(fractions.size(), s.table.Count());
  EXPECT_DOUBLE_EQ(fractions.back(), 1.0);

  const uint32_t outer = s.group->RenderFlags(), in = inner->RenderFlags();
  EXPECT_TRUE(outer & G::kRenderBooleanGroup);
  EXPECT_TRUE(outer & G::kRenderTracedAsSolid) << "the outermost boolean group is traced";
  EXPECT_FALSE(outer & G::kRenderNotAccelerated);
  EXPECT_TRUE(in & G::kRenderBooleanGroup);
  EXPECT_TRUE(in & G::kRenderBoolMember);
  EXPECT_FALSE(in & G::kRenderTracedAsSolid) << "a boolean member group is not traced itself";
  EXPECT_TRUE(in & G::kRenderNotAccelerated);
  EXPECT_TRUE(innerMember->RenderFlags() & G::kRenderNotAccelerated);
  // The answer skips the direct parent: this cube hangs under the inner group but is traced
  // through the outer one.
  EXPECT_EQ(innerMember->OutermostBooleanGroup(), s.group);
  EXPECT_EQ(outerNegative->OutermostBooleanGroup(), s.group);
  EXPECT_FALSE(link->RenderFlags() & G::kRenderBoolMember) << "a plain link takes no part";
  EXPECT_EQ(link->OutermostBooleanGroup(), nullptr);
  EXPECT_FALSE(s.group->IsUnbounded());
  EXPECT_EQ(NextGroupNumber(s.table), 1);
  inner->SetGroupNumber(4);
  // The next number is one past the highest in use, not the first free one: 4 gives 5 although 1
  // to 3 are unused.
  EXPECT_EQ(NextGroupNumber(s.table), 5);
}

TEST(Group, WireShapeIsTheBoxWithCornerMarksWhenBoolean) {
  for (uint32_t mode : {0u, kPos}) {
    GroupScene s;
    s.AddCube({0, 0, 0}, {10, 10, 10}, mode);
    RecordingWireView view;
    EXPECT_TRUE(s.group->DrawWireframe(view, 1, false));
    // A box has 12 edges; the marks add one line per axis at each of the 8 corners, 24 in all. No
    // preparation is run, so the marks do not depend on it.
    ASSERT_EQ(view.lines.size(), mode ? 12u + 24u : 12u);
    if (!mode) continue;
    // Every mark runs 15 % of the box's extent (10.2) from a corner along one axis.
    for (size_t i = 12; i < view.lines.size(); ++i) {
      const C3dVector d = view.lines[i].to - view.lines[i].from;
      EXPECT_NEAR(std::sqrt(d.LengthSq()), 0.15 * 10.2, 1e-9);
    }
  }
}

// A stub view: it projects every point to 0, 0 and calls every point in front. The drawing test
// reads positions from the recording context instead.
class NoRealtimeView : public CRealtimeViewBase {
 public:
  void ProjectPoint(const C3dVector&, int32_t& x, int32_t& y) override { x = y = 0; }
  bool IsInFront(const C3dVector&) override { return true; }
};

TEST(Group, RealtimeDrawingIsTheBoxInTheWireColour) {
  for (bool boolean : {false, true}) {
    for (bool selected : {false, true}) {
      GroupScene s;
      s.AddCube({0, 0, 0}, {10, 10, 10}, boolean ? kPos : 0u);
      NoRealtimeView view;
      EXPECT_FALSE(s.group->DrawRealtime(view)) << "no kernel context";
      CRecordingContext context;
      s.group->SetRealtimeContext(&context);
      // Red and blue are both zero here, so the expected green does not depend on which of the two
      // comes first in the packed value.
      s.group->SetWireColor(0xFF00FF00);
      s.group->SetFlags(C3dObject::kSelected, selected);
      // The side is 1, so the scale is 1 and only the shift by 100 remains.
      GroupScene::Place(*s.group, {99.5, -0.5, -0.5}, {100.5, 0.5, 0.5});  // moved by 100 along x
      ASSERT_TRUE(s.group->DrawRealtime(view));
      const auto& draws = context.Draws();
      ASSERT_EQ(context.CountOf(CRecordedDraw::kLine), boolean ? 36u : 12u);
      EXPECT_EQ(draws[0].state.color, selected ? redC : (CRGBAColor{0, 1, 0, 1}));
      float lowest = 1e9f, highest = -1e9f;
      for (const auto& d : draws)
        for (size_t i = 0; i < d.positions.size(); ++i) {
          lowest = std::min(lowest, d.WorldPosition(i).x);
          highest = std::max(highest, d.WorldPosition(i).x);
        }
      EXPECT_NEAR(lowest, 100.0f - 0.1f, 1e-3) << "the widened box through the world matrix";
      EXPECT_NEAR(highest, 100.0f + 10.1f, 1e-3);
      // The drawing must leave the model stack as it found it, or later draws would inherit the
      // group's matrix.
      EXPECT_EQ(context.ModelStack().Depth(), 0);
    }
  }
}

TEST(Group, RecordRoundTripClearsTheExclusionFlag) {
  CResourceEnv env(MakeFourCC("Tnv3"), MakeFourCC("TFil"));
  CSubscriber buffer(CSuCreation(&env, 0));
  std::unique_ptr<C3dObject> written(G::Create());
  // The entry is stored under the class name and this id, and the same pair is used below to fetch
  // and replace its bytes.
  written->SetId(ElementIds::Allocate());
  written->SetRenderFlags(G::kRenderExcluded | kPos, true);
  ASSERT_EQ(written->WriteElement(&env, &buffer), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(env.GetEntryBytes(CResRef("C3dGroupType", written->Id()), bytes));
  ASSERT_EQ(bytes.size(), 264u + 376u + 4u);
  // Offset 640 is 264 + 376, the end of the element and object records, so this is the first byte
  // of the group's own four-byte word.
  EXPECT_EQ(bytes[640], 1);
  std::unique_ptr<C3dObject> read(G::Create());
  ASSERT_EQ(read->ReadElement(&env, &buffer, written->Id()), 0);
  // Only the exclusion flag is lost on the way; the boolean role comes back.
  EXPECT_EQ(read->RenderFlags(), uint32_t(kPos));
  // An entry cut inside the group's word is refused.
  ASSERT_TRUE(
      env.PutEntryBytes(CResRef("C3dGroupType", written->Id()), bytes.data(), uint32_t(bytes.size() - 2)));
  std::unique_ptr<C3dObject> cut(G::Create());
  CSubscriber other(CSuCreation(&env, 0));
  EXPECT_EQ(cut->ReadElement(&env, &other, written->Id()), 2);
}

TEST(Group, LostCrossingsAreReported) {
  GroupScene s;
  s.AddCube({2, -3, -3}, {8, 3, 3}, kPos);
  s.AddCube({4, -1, -1}, {6, 1, 1}, kNeg);
  s.Prepare();
  // Fail every allocation from the n-th on: some run loses a crossing and must say so.
  int reported = 0;
  // Each round lets one more allocation succeed, which moves the failure step by step through the
  // tracing.
  for (int64_t after = 0; after < 12; ++after) {
    CRay ray = RenderRay({0, 0, 0}, {1, 0, 0});
    for (auto& object : s.objects) object->Hits().Clear();
    // The group's working lists are fetched and emptied before allocations start to fail, so that
    // fetching them is not what fails and no round sees crossings of the one before.
    CBooleanHits* scratch = s.group->Crossings(ray);
    scratch->Reset();
    CMemPool::FailAllocationsAfter(after);
    // The rule under test is that a list is either complete and reported as kept, or reported as
    // lost; a short list passed off as complete would show wrong solids.
    const bool kept = s.group->AllHits(ray, false);
    CMemPool::StopFailing();
    if (kept) {
      EXPECT_EQ(Distances(*s.group), (std::vector<double>{2, 4, 6, 8})) << "after " << after;
    } else {
      ++reported;
      EXPECT_LT(s.group->Hits().Count(), 4u);
    }
  }
  // Without at least one lost crossing the loop would have tested nothing but the good path.
  EXPECT_GT(reported, 0);
}

// ---- groups of older documents

struct LinkedScene : GroupScene {
  // Gives an object the link ids an older reader would leave.
  static void Ids(C3dObject& object, int32_t own, int32_t next, int32_t first = -1) {
    // A failed assertion here only leaves this helper; the calling test goes on. The ids work as a
    // chain: a group names its first member, each member names the next one, and -1 ends the chain
    // or says there are no members.
    ASSERT_EQ(object.CreateReadState(), 0);
    object.ReadState()->linkOwnId = own;
    object.ReadState()->linkNextId = next;
    object.ReadState()->linkFirstMemberId = first;
  }
  // Added to the table but attached to nothing, as the resolving has to find the parent from the
  // ids.
  C3dObject* Loose(const C3dVector& lo, const C3dVector& hi) {
    C3dObject* cube = Add(C3dCube::Create());
    Place(*cube, lo, hi);
    return cube;
  }
};

TEST(Group, ResolvingLinkIdsBuildsCentredGroups) {
  LinkedScene s;
  C3dObject* a = s.Loose({0, 0, 0}, {2, 2, 2});
  C3dObject* b = s.Loose({4, 0, 0}, {6, 2, 2});
  auto* inner = static_cast<G*>(s.Add(G::Create()));
  C3dObject* c = s.Loose({10, 0, 0}, {12, 2, 2});
  LinkedScene::Ids(*s.group, 1, -1, 2);  // outer group: a, then the inner group, then b
  LinkedScene::Ids(*a, 2, 3);
  LinkedScene::Ids(*inner, 3, 4, 5);
  LinkedScene::Ids(*b, 4, -1);
  LinkedScene::Ids(*c, 5, -1);  // the inner group's only member
  // The outer chain runs 2, 3, 4. Id 3 is the inner group, whose own box is needed before the
  // outer one can be centred, so it has to be finished first.
  ASSERT_EQ(ResolveGroupLinks(s.table), 0);

  EXPECT_TRUE(s.group->MembersResolved());
  EXPECT_TRUE(inner->MembersResolved());
  EXPECT_FALSE(s.group->Resolving());
  // The outer group drew number 1, waited for the inner one (2) and drew again.
  EXPECT_EQ(inner->GroupNumber(), 2);
  EXPECT_EQ(s.group->GroupNumber(), 3);
  ASSERT_EQ(s.group->ChildCount(), 3u);
  EXPECT_EQ(s.group->Child(0), a);
  EXPECT_EQ(s.group->Child(1), inner);
  EXPECT_EQ(s.group->Child(2), b);
  ASSERT_EQ(inner->ChildCount(), 1u);
  // Centred on the members' box; every member keeps its place in the world.
  // The inner group's box (10..12 widened by 1 %) and a span 0..12.02 along x.
  EXPECT_NEAR(s.group->Transform().LocalMatrix().m[3][0], 12.02 / 2, 1e-9);
  // The outer centre is at 6.01, so the inner group's local x is 11 - 6.01 = 4.99, and both
  // together give 11 in the world again. If a group were centred without adjusting its members,
  // they would shift by its new position.
  EXPECT_NEAR(inner->Transform().LocalMatrix().m[3][0], 11.0 - 12.02 / 2, 1e-9);
  EXPECT_NEAR(inner->Transform().LocalToWorld().m[3][0], 11.0, 1e-9);
  for (C3dObject* member : {a, b, c}) EXPECT_FALSE(member->RenderFlags() & C3dObject::kRenderLinked);
  ExpectBox(a->GetWorldBounds(), {0, 0, 0}, {2, 2, 2});
  ExpectBox(c->GetWorldBounds(), {10, 0, 0}, {12, 2, 2});
}

TEST(Group, AGroupWhoseChainFindsNoMemberStaysWhereItIs) {
  LinkedScene s;
  GroupScene::Place(*s.group, {2, 2, 2}, {4, 4, 4});
  LinkedScene::Ids(*s.group, 1, -1, 99);  // no object has id 99
  ASSERT_EQ(ResolveGroupLinks(s.table), 0);
  // A first member that cannot be found is no error: the call returns 0 and the group counts as
  // resolved, just empty. Its x stays at 3, the middle of 2..4.
  EXPECT_TRUE(s.group->MembersResolved());
  EXPECT_EQ(s.group->ChildCount(), 0u);
  EXPECT_EQ(s.group->Transform().LocalMatrix().m[3][0], 3.0) << "an empty box has no centre to move to";
}

// Link ids mean something only within the file that gave them: a second file read into the same
// table (a merge) with the same ids finds its own members, and the first groups keep theirs.
TEST(Group, AResolvedReadLeavesItsLinkIdsToTheNextRead) {
  LinkedScene s;
  C3dObject* first = s.Loose({0, 0, 0}, {2, 2, 2});
  LinkedScene::Ids(*s.group, 1, -1, 2);
  LinkedScene::Ids(*first, 2, -1);
  ASSERT_EQ(ResolveGroupLinks(s.table), 0);
  auto* later = static_cast<G*>(s.Add(G::Create()));
  C3dObject* second = s.Loose({4, 0, 0}, {6, 2, 2});
  // The same ids 1 and 2 as in the first read, while the first group and its member are still in
  // the table.
  LinkedScene::Ids(*later, 1, -1, 2);
  LinkedScene::Ids(*second, 2, -1);
  // Runs over the whole table again, old objects included. Had the first read's ids still counted,
  // id 2 would name two objects and the new group could take the wrong one.
  ASSERT_EQ(ResolveGroupLinks(s.table), 0);
  ASSERT_EQ(s.group->ChildCount(), 1u);
  EXPECT_EQ(s.group->Child(0), first);
  ASSERT_EQ(later->ChildCount(), 1u);
  EXPECT_EQ(later->Child(0), second);
  EXPECT_NE(later->GroupNumber(), s.group->GroupNumber());
}

TEST(Group, MalformedLinkIdsEndWithTwo) {
  const struct {
    const char* what;
    // own, next, first for the group (0), the second group (1) and members m0, m1 (2, 3)
    int32_t ids[4][3];
  } cases[] = {
      {"a member chain that loops", {{1, -1, 10}, {-1, -1, -1}, {10, 11, -1}, {11, 10, -1}}},
      {"a group that lists itself", {{1, -1, 1}, {-1, -1, -1}, {10, -1, -1}, {11, -1, -1}}},
      {"two groups waiting on each other", {{1, -1, 2}, {2, -1, 1}, {10, -1, -1}, {11, -1, -1}}},
      {"a member claimed by two groups", {{1, -1, 10}, {2, -1, 10}, {10, -1, -1}, {11, -1, -1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LinkedScene s;
    C3dObject* second = s.Add(G::Create());
    C3dObject* m0 = s.Loose({0, 0, 0}, {1, 1, 1});
    C3dObject* m1 = s.Loose({2, 0, 0}, {3, 1, 1});
    // Same order as the rows of ids. The second group is in the table in every case, and where a
    // case has no use for it all its ids are -1.
    C3dObject* objects[4] = {s.group, second, m0, m1};
    for (int i = 0; i < 4; ++i) LinkedScene::Ids(*objects[i], c.ids[i][0], c.ids[i][1], c.ids[i][2]);
    // Each case has to end with code 2 instead of following ids forever: 10 and 11 name each
    // other, group 1 names itself, groups 1 and 2 each need the other first, or both claim member
    // 10.
    EXPECT_EQ(ResolveGroupLinks(s.table), 2);
  }
}

}  // namespace
