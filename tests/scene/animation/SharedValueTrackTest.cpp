// The track template over keys whose values are shared spooled blocks (height maps): editing,
// copying and deleting keys keeps every block's share count exact and frees each block once.
#include <gtest/gtest.h>

#include "quorl/CAppl.h"
#include "quorl/CSpoolMem.h"
#include "quorl/CSpoolSys.h"
#include "scene/animation/CHeightMapKey.h"
#include "scene/animation/CTypedTrack.h"

namespace {

// A track of height-map keys as the height field builds one: values are shared, never copied.
class SharedGridTrack final : public CTypedTrack<CHeightMapKey, SharedGridTrack> {
 public:
  static bool ValuesEqual(const CSharedSpool& a, const CSharedSpool& b) { return a.Block() == b.Block(); }
  static void CopyValue(CSharedSpool& to, const CSharedSpool& from) { to.ShareFrom(from); }
};

class SharedValueTrackTest : public ::testing::Test {
 protected:
  CSpoolMem* NewGrid() { return new CSpoolMem(appl.SpoolSystem(), 8); }
  uint32_t LiveBlocks() const { return appl.SpoolSystem()->BlockCount(); }
  // Records the grid as the live value at the time.
  void KeyGrid(SharedGridTrack& track, CSharedSpool& live, double time, CSpoolMem* grid) {
    live.Share(grid);
    bool created = false;
    ASSERT_EQ(track.SetKey(time, created), 0);
  }
  CAppl appl;
};

TEST_F(SharedValueTrackTest, KeysShareTheirBlocksThroughEveryEdit) {
  {
    SharedGridTrack track;
    CSharedSpool live;
    track.BindLiveValue(&live);
    CSpoolMem* a = NewGrid();
    CSpoolMem* b = NewGrid();
    KeyGrid(track, live, 2.0, a);
    KeyGrid(track, live, 1.0, b);
    ASSERT_EQ(track.KeyCount(), 2);
    EXPECT_EQ(track.TypedKey(0).value.Block(), b);
    EXPECT_EQ(track.TypedKey(1).value.Block(), a);
    EXPECT_EQ(a->UserData(CSharedSpool::kCountWord), 1u);
    EXPECT_EQ(b->UserData(CSharedSpool::kCountWord), 2u) << "the key and the live value";

    track.SelectAllKeys(true);
    ASSERT_EQ(track.DuplicateSelectedKeys(), 0);
    ASSERT_EQ(track.KeyCount(), 4);
    EXPECT_EQ(track.TypedKey(1).value.Block(), b);
    EXPECT_EQ(track.TypedKey(3).value.Block(), a);
    EXPECT_EQ(a->UserData(CSharedSpool::kCountWord), 2u);

    ASSERT_EQ(track.InsertKey(track.TypedKey(3)), 0) << "a key of the track itself, which then grows";
    EXPECT_EQ(a->UserData(CSharedSpool::kCountWord), 3u);

    track.Key(0)->time = 9.0;  // out of order, then sorted by moving keys
    ASSERT_EQ(track.SortKeys(), 0);
    EXPECT_EQ(track.TypedKey(track.KeyCount() - 1).value.Block(), b);
    EXPECT_EQ(b->UserData(CSharedSpool::kCountWord), 3u);

    CAnimTrack* clone = nullptr;
    ASSERT_EQ(track.Clone(clone), 0);
    EXPECT_EQ(a->UserData(CSharedSpool::kCountWord), 6u);
    delete clone;
    EXPECT_EQ(a->UserData(CSharedSpool::kCountWord), 3u);

    int32_t changed = 0;
    ASSERT_EQ(track.Evaluate(2.0, changed), 0);
    EXPECT_EQ(live.Block(), a) << "without a blend the live value shares the key's block";

    CHeightMapKey probe;
    probe.time = 2.0;
    probe.value.Share(a);
    EXPECT_EQ(track.DeleteKey(probe), 0) << "every key at 2 s holding that block";
    EXPECT_EQ(a->UserData(CSharedSpool::kCountWord), 2u) << "the probe and the live value";
  }
  EXPECT_EQ(LiveBlocks(), 0u) << "every block freed once the last holder let go";
}

}  // namespace
