#include "scene/animation/CKnotTableLerp.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "math/CTypedTable.h"
#include "quorl/CAppl.h"
#include "quorl/CHolder.h"
#include "quorl/CSpoolSys.h"
#include "scene/animation/CKnotTableKey.h"
#include "scene/animation/PathKnot.h"

namespace {

using CKnotTable = CTypedTable<PathKnot>;

class KnotTableLerpTest : public ::testing::Test {
 protected:
  // A key at the time whose table holds knots at the given x, each with roll x / 10.
  void MakeKey(CKnotTableKey& key, double time, std::initializer_list<double> xs) {
    const CKnotTable::Parms parms(0, CResRef(), CSmRef(), nullptr, &CSpoolSys::SSCFProc, 0x3fffffff);
    auto* table = new CKnotTable(CKnotTable::Creation(appl.SpoolSystem(), 0, 10), parms);
    ASSERT_TRUE(table->IsValid());
    uint32_t i = 0;
    for (double x : xs) {
      PathKnot k;
      k.Init(C3dVector(x, 2 * x, 0));
      k.roll = float(x / 10);
      ASSERT_TRUE(table->Insert(i++, &k, 1));
    }
    key.time = time;
    key.value.Share(table);
  }
  int32_t Blend(CSharedSpool& out, const CKnotTableKey& k0, const CKnotTableKey* k1, double time) {
    CInterpArgs args;
    args.k0 = &k0;
    args.k1 = k1;
    args.time = time;
    return CKnotTableLerp::Shared()->Interpolate(&out, args);
  }
  PathKnot KnotAt(const CSharedSpool& handle, uint32_t i) {
    auto* table = static_cast<CKnotTable*>(handle.Block());
    CHolder hold(table);
    return *table->ItemAt(i);
  }
  uint32_t CountOf(const CSharedSpool& handle) { return static_cast<CKnotTable*>(handle.Block())->Count(); }

  CAppl appl;
};

TEST_F(KnotTableLerpTest, TablesBlendKnotByKnotUpToTheShorterOne) {
  CKnotTableKey k0, k1;
  MakeKey(k0, 1.0, {0, 10, 20, 30, 40});
  MakeKey(k1, 3.0, {10, 20, 30});
  CSharedSpool out;
  ASSERT_EQ(Blend(out, k0, &k1, 1.5), kResultOK);
  ASSERT_EQ(CountOf(out), 3u);
  EXPECT_EQ(out.ShareCount(), 1u);
  const PathKnot knot = KnotAt(out, 2);
  EXPECT_DOUBLE_EQ(knot.x, 22.5);
  EXPECT_DOUBLE_EQ(knot.y, 45.0);
  EXPECT_FLOAT_EQ(knot.roll, 2.25f);  // a knot copied into the table keeps its roll
  EXPECT_TRUE(knot.IsCurved());
  // Blending again into the table the output holds alone reuses it.
  CSpoolMem* table = out.Block();
  ASSERT_EQ(Blend(out, k0, &k1, 2.0), kResultOK);
  EXPECT_EQ(out.Block(), table);
  ASSERT_EQ(CountOf(out), 3u);
  EXPECT_DOUBLE_EQ(KnotAt(out, 0).x, 5.0);
}

TEST_F(KnotTableLerpTest, AtTheFirstKeysTimeTheTableIsSharedNotCopied) {
  CKnotTableKey k0, k1;
  MakeKey(k0, 1.0, {0, 10});
  MakeKey(k1, 3.0, {10, 20});
  k0.value.SetCompanion(77);
  CSharedSpool out;
  ASSERT_EQ(Blend(out, k0, &k1, 1.0), kResultOK);
  EXPECT_EQ(out.Block(), k0.value.Block());
  EXPECT_EQ(k0.value.ShareCount(), 2u);
  EXPECT_EQ(out.Companion(), 77u);
  // Without a second key, the same; a second call does not share twice.
  ASSERT_EQ(Blend(out, k0, nullptr, 9.0), kResultOK);
  EXPECT_EQ(k0.value.ShareCount(), 2u);
  // Moving on between the keys the shared table is given up, not written.
  ASSERT_EQ(Blend(out, k0, &k1, 2.0), kResultOK);
  EXPECT_NE(out.Block(), k0.value.Block());
  EXPECT_EQ(k0.value.ShareCount(), 1u);
  EXPECT_DOUBLE_EQ(KnotAt(k0.value, 1).x, 10.0);
}

TEST_F(KnotTableLerpTest, FirstTablesWithoutTwoKnotsAreRefusedAndMissingOnesIgnored) {
  CKnotTableKey empty, single, k1;
  MakeKey(single, 0.0, {5});
  MakeKey(k1, 1.0, {1, 2});
  CSharedSpool out;
  EXPECT_EQ(Blend(out, empty, &k1, 0.5), kResultOK);
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_EQ(Blend(out, single, &k1, 0.5), kResultNotHandled);
  EXPECT_TRUE(out.IsEmpty());
}

}  // namespace

// The time room tells interpolators apart by their kind word; the shape blend is its own kind.
TEST(KnotTableLerpKind, IsTheKnotTableKind) {
  EXPECT_EQ(CKnotTableLerp::Shared()->Kind(), 9);
  CInterpolator* clone = nullptr;
  ASSERT_EQ(CKnotTableLerp::Shared()->Clone(clone), kResultOK);
  EXPECT_EQ(clone, CKnotTableLerp::Shared());  // one shared instance, never copied
}
