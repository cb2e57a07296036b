// The path shape track: keys hold whole knot tables shared with the path, equal tables are
// compared by their knots, and keying, deleting and copying keys keep every table's use count.
#include <gtest/gtest.h>

#include "quorl/CAppl.h"
#include "quorl/CSpoolSys.h"
#include "scene/C3dPath.h"
#include "scene/animation/CKnotTableTrack.h"
#include "scene/animation/CSplinePoint.h"

namespace {

class KnotTableTrackTest : public ::testing::Test {
 protected:
  // The path's live table replaced by a fresh one of the given x positions.
  static void Reshape(C3dPath& path, std::initializer_list<double> xs) {
    path.KnotHandle().Release();
    for (double x : xs) {
      PathKnot k;
      k.Init(C3dVector(x, 0, 0));
      ASSERT_TRUE(path.AppendKnots(k, 1));
    }
  }
  uint32_t LiveBlocks() const { return appl.SpoolSystem()->BlockCount(); }
  CAppl appl;
};

TEST_F(KnotTableTrackTest, KeyingTheShapeSharesTablesAndSkipsEqualOnes) {
  C3dPath path;
  ASSERT_EQ(path.CreateTrack(C3dPath::kShapeParam), 0);
  auto* track = static_cast<CKnotTableTrack*>(path.Tracks().GetTrack(C3dPath::kShapeParam));
  ASSERT_NE(track, nullptr);
  Reshape(path, {0, 1, 2});
  CKnotTable* first = path.Knots();
  bool created = false;
  ASSERT_EQ(track->SetKey(1.0, created), 0);
  EXPECT_TRUE(created);
  EXPECT_EQ(track->TypedKey(0).value.Block(), first);
  EXPECT_EQ(path.KnotHandle().ShareCount(), 2u) << "the key shares, it does not copy";

  // The same knots in another table: already keyed, nothing added.
  Reshape(path, {0, 1, 2});
  ASSERT_EQ(track->SetKey(1.00005, created), 0);
  EXPECT_FALSE(created);
  EXPECT_EQ(track->KeyCount(), 1);
  EXPECT_EQ(track->TypedKey(0).value.Block(), first);

  // Other knots at the same time replace the key's table.
  Reshape(path, {0, 1, 5});
  ASSERT_EQ(track->SetKey(1.0, created), 0);
  EXPECT_FALSE(created);
  EXPECT_EQ(track->KeyCount(), 1);
  EXPECT_EQ(track->TypedKey(0).value.Block(), path.Knots());
  EXPECT_EQ(LiveBlocks(), 1u) << "the replaced table had no holder left";

  // A second key; evaluating shares a key's table at or beyond its time and blends between.
  Reshape(path, {9, 9});
  ASSERT_EQ(track->SetKey(3.0, created), 0);
  CKnotTableTrack::Value second;
  second.ShareFrom(path.KnotHandle());
  int32_t changed = 0;
  const struct {
    double time;
    int key;
  } cases[] = {{0.0, 0}, {1.0, 0}, {3.0, 1}, {8.0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    ASSERT_EQ(track->Evaluate(c.time, changed), 0);
    EXPECT_EQ(path.Knots(), track->TypedKey(c.key).value.Block());
  }
  ASSERT_EQ(track->Evaluate(2.0, changed), 0);
  EXPECT_NE(path.Knots(), track->TypedKey(0).value.Block());
  EXPECT_NE(path.Knots(), track->TypedKey(1).value.Block());
  ASSERT_EQ(path.KnotCount(), 2u) << "as many knots as the smaller table";
  PathKnot k;
  ASSERT_TRUE(path.GetKnot(0, k));
  EXPECT_EQ(k.x, 4.5);
  ASSERT_TRUE(path.GetKnot(1, k));
  EXPECT_EQ(k.x, 5.0);
  ASSERT_EQ(track->Evaluate(3.0, changed), 0);
  EXPECT_EQ(path.Knots(), second.Block());
  second.Release();

  // Deleting a key removes every key at its time whose table holds the same knots.
  track->SelectAllKeys(true);
  ASSERT_EQ(track->DuplicateSelectedKeys(), 0);
  ASSERT_EQ(track->KeyCount(), 4);
  EXPECT_EQ(track->TypedKey(1).time, 1.0);
  EXPECT_FALSE(track->TypedKey(0).IsSelected());
  EXPECT_TRUE(track->TypedKey(1).IsSelected());
  EXPECT_TRUE(track->KeysEqual(0, 1));
  EXPECT_FALSE(track->KeysEqual(1, 2));
  CKnotTableKey probe;
  probe.time = 1.0;
  probe.value.ShareFrom(track->TypedKey(0).value);
  ASSERT_EQ(track->DeleteKey(probe), 0);
  EXPECT_EQ(track->KeyCount(), 2);
  EXPECT_EQ(track->TypedKey(0).time, 3.0);
  probe.value.Release();
  EXPECT_EQ(LiveBlocks(), 1u) << "the deleted keys' table is gone";
}

TEST_F(KnotTableTrackTest, EvaluatingThePathReshapesItsCurveAndBounds) {
  C3dPath path;
  Reshape(path, {0, 2});
  bool changed = false;
  ASSERT_EQ(path.SetKey(0.0, changed, C3dPath::kShapeParam), 0);
  Reshape(path, {0, 6});
  ASSERT_EQ(path.SetKey(1.0, changed, C3dPath::kShapeParam), 0);
  ASSERT_EQ(path.Evaluate(0.0, changed, -1), 0);
  float t = 1.0f;
  CSplinePoint at;
  ASSERT_EQ(path.GetPositionAt(t, at), 0);  // the segment is prepared for the first shape
  EXPECT_EQ(at.x, 2.0);
  ASSERT_EQ(path.Evaluate(0.5, changed, -1), 0);
  t = 1.0f;
  ASSERT_EQ(path.GetPositionAt(t, at), 0);
  EXPECT_EQ(at.x, 4.0) << "the blended shape, not the cached segment of the old one";
  EXPECT_EQ(path.GetLocalBounds().max.x, 4.0);
}

TEST_F(KnotTableTrackTest, TablesAreEqualByTheirKnots) {
  C3dPath a, b;
  Reshape(a, {0, 1});
  Reshape(b, {0, 1});
  CSharedSpool none;
  const struct {
    const char* what;
    const CSharedSpool& x;
    const CSharedSpool& y;
    bool equal;
  } cases[] = {
      {"neither has a table", none, none, true},
      {"one has none", a.KnotHandle(), none, false},
      {"the same knots", a.KnotHandle(), b.KnotHandle(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CKnotTableTrack::ValuesEqual(c.x, c.y), c.equal);
  }
  Reshape(b, {0, 1, 2});
  EXPECT_FALSE(CKnotTableTrack::ValuesEqual(a.KnotHandle(), b.KnotHandle())) << "another count";
  Reshape(b, {0, 1.5});
  EXPECT_FALSE(CKnotTableTrack::ValuesEqual(a.KnotHandle(), b.KnotHandle())) << "another knot";
}

}  // namespace
