/*
 * Checks a typed table that lives in a spooled memory block: growth, editing, searching, sorting,
 * and the stored form with its 32-byte header. The fixture supplies the spool system and creates
 * the tables; code that reads items through raw pointers first holds the table with a CHolder.
 * Later tests pass headers straight to the storage callback, then write a table to a resource
 * entry and read it back into another one. The final test copies the underlying block as bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "math/ComparePointers.h"
#include "math/CTypedTable.h"
#include "quorl/ByteOrder.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSpoolSys.h"

namespace {

struct Rec40 {
  int32_t id;
  char text[36];
};
// The header cases and the stored-size sums below rely on exactly 40 bytes per record.
static_assert(sizeof(Rec40) == 40);

// Like a path knot: copying resets the roll.
struct Knot {
  double x = 0;
  float roll = 0;
  int32_t tag = 0;
  Knot() = default;
  Knot(double px, float r, int32_t t) : x(px), roll(r), tag(t) {}
  // Only copy construction resets the roll; the defaulted assignment keeps it. A roll of 0 in the
  // table therefore shows that the item arrived through this constructor and not as raw bytes.
  Knot(const Knot& o) : x(o.x), roll(0), tag(o.tag) {}
  Knot& operator=(const Knot&) = default;
};

class TypedTable : public ::testing::Test {
 protected:
  // Being a fixture member, it outlives the tables that the test bodies own.
  CSpoolSys system;

  template <class T>
  CTypedTable<T>* Make(uint32_t capacity, uint32_t step) {
    // The caller owns the result, so the tests wrap it in a unique_ptr at once.
    return new CTypedTable<T>(typename CTypedTable<T>::Creation(&system, capacity, step));
  }
  static std::vector<int32_t> Values(CTypedTable<int32_t>& t) {
    // The holder must last until the vector has been built, as the items are read through a raw
    // pointer.
    CHolder hold(&t);
    return std::vector<int32_t>(t.Items(), t.Items() + t.Count());
  }
  static void FillWith(CTypedTable<int32_t>& t, std::vector<int32_t> values) {
    ASSERT_TRUE(t.RemoveAll());
    for (int32_t v : values) ASSERT_TRUE(t.Insert(t.Count(), &v, 1));
  }
};

TEST_F(TypedTable, GrowsByTheStepOrByWhatTheCallNeeds) {
  // Growth takes the larger of one step and the need. In the last row 9 + 2 = 11 exceeds 10, and
  // one step of 3 gives 13. Step 0 refuses instead.
  struct Case {
    uint32_t capacity, step, count, add;
    bool ok;
    uint32_t capacityAfter, countAfter;
  } cases[] = {
      {4, 8, 3, 5, true, 12, 8},                               // 5 more than 3 in 4 grows to 12, not 8
      {0, 8, 0, 20, true, 20, 20}, {4, 0, 4, 1, false, 4, 4},  // a fixed table refuses
      {4, 0, 2, 2, true, 4, 4},    {10, 3, 9, 2, true, 13, 11},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CTypedTable<int32_t>> t(Make<int32_t>(c.capacity, c.step));
    ASSERT_TRUE(t->IsValid());
    const int32_t seven = 7;
    ASSERT_TRUE(t->Insert(0, &seven, c.count));
    EXPECT_EQ(t->Insert(t->Count(), &seven, c.add), c.ok) << c.capacity << "+" << c.add;
    EXPECT_EQ(t->Capacity(), c.capacityAfter) << c.capacity << "+" << c.add;
    EXPECT_EQ(t->Count(), c.countAfter) << c.capacity << "+" << c.add;
  }
}

TEST_F(TypedTable, AFailedGrowthLeavesTheTableAsItWas) {
  // Two items fill the table exactly, so the next insert cannot avoid allocating.
  std::unique_ptr<CTypedTable<int32_t>> t(Make<int32_t>(2, 4));
  FillWith(*t, {1, 2});
  int32_t v = 3;
  CMemPool::FailAllocationsAfter(0);
  EXPECT_FALSE(t->Insert(1, &v, 1));
  CMemPool::StopFailing();
  EXPECT_EQ(t->Capacity(), 2u);
  EXPECT_EQ(Values(*t), (std::vector<int32_t>{1, 2}));
}

TEST_F(TypedTable, InsertRemoveSetAndTheirEdges) {
  std::unique_ptr<CTypedTable<int32_t>> t(Make<int32_t>(0, 8));
  FillWith(*t, {0, 1, 2, 3, 4});
  int32_t fill = 99;
  ASSERT_TRUE(t->Insert(2, &fill, 2));
  EXPECT_EQ(Values(*t), (std::vector<int32_t>{0, 1, 99, 99, 2, 3, 4}));
  ASSERT_TRUE(t->Insert(100, &fill, 1));  // past the count: appends
  EXPECT_EQ(Values(*t).back(), 99);

  FillWith(*t, {0, 1, 2, 3, 4});
  EXPECT_TRUE(t->Remove(3, 10));  // removes 3 and 4 only
  EXPECT_EQ(Values(*t), (std::vector<int32_t>{0, 1, 2}));
  // Three items remain, so position 3 is one past the last and nothing can be removed there.
  EXPECT_FALSE(t->Remove(3, 1));
  EXPECT_TRUE(t->Remove(0, 1));
  EXPECT_EQ(Values(*t), (std::vector<int32_t>{1, 2}));

  int32_t five = 5;
  t->Set(1, &five, 9);  // cut at the count
  t->Set(2, &five, 1);  // past the count: nothing
  EXPECT_EQ(Values(*t), (std::vector<int32_t>{1, 5}));

  // A null fill item is accepted when zero items are asked for, and the count stays.
  ASSERT_TRUE(t->Insert(1, nullptr, 0));
  EXPECT_EQ(t->Count(), 2u);
  EXPECT_TRUE(t->RemoveAll());
  EXPECT_EQ(t->Count(), 0u);
  uint32_t index = 0;
  // The comparator matches everything, so a false result can only come from the table being empty.
  EXPECT_FALSE(t->Find(&five, index, [](const void*, const void*) { return 0; }));
}

TEST_F(TypedTable, FillItemsAreCopiedThroughTheirCopyConstructorEvenFromInsideTheTable) {
  std::unique_ptr<CTypedTable<Knot>> t(Make<Knot>(1, 1));
  Knot k(1.5, 0.75f, 7);
  ASSERT_TRUE(t->Insert(0, &k, 1));
  {
    CHolder hold(t.get());
    EXPECT_EQ(t->ItemAt(0)->roll, 0.0f);  // the copy reset the roll
    EXPECT_EQ(t->ItemAt(0)->tag, 7);
    // Changing the tag from 7 to 8 tells copies of the stored item from copies of the local one.
    t->ItemAt(0)->tag = 8;
    // The fill item lies inside the table, which must grow (and move) to take the copy.
    const Knot* inside = t->ItemAt(0);
    ASSERT_TRUE(t->Insert(1, inside, 3));
    // The item is looked up again, because the insert had to grow from 1 to 4 and the earlier
    // pointer may refer to the old block.
    EXPECT_EQ(t->ItemAt(3)->tag, 8);
    EXPECT_EQ(t->ItemAt(3)->x, 1.5);
  }
  EXPECT_EQ(t->Count(), 4u);
}

TEST_F(TypedTable, SortAndFindWithThePointerComparator) {
  int a = 0, b = 0, c = 0;
  std::unique_ptr<CTypedTable<int*>> t(Make<int*>(0, 4));
  // The order b, a, c puts the address of c at index 2, whatever the addresses are.
  for (int* p : {&b, &a, &c}) ASSERT_TRUE(t->Insert(t->Count(), &p, 1));
  uint32_t index = 99;
  int* key = &c;
  // The items are pointers themselves, so the comparator receives the address of a pointer on both
  // sides.
  ASSERT_TRUE(t->Find(&key, index, &ComparePointers));
  EXPECT_EQ(index, 2u);
  int other = 0;
  key = &other;
  EXPECT_FALSE(t->Find(&key, index, &ComparePointers));
  EXPECT_EQ(index, 2u);
  ASSERT_TRUE(t->Sort(&ComparePointers));
  CHolder hold(t.get());
  // How the locals lie in memory is not fixed, so the test checks for rising addresses and not for
  // a particular order of a, b and c.
  EXPECT_LT(reinterpret_cast<uintptr_t>(t->Items()[0]), reinterpret_cast<uintptr_t>(t->Items()[1]));
  EXPECT_LT(reinterpret_cast<uintptr_t>(t->Items()[1]), reinterpret_cast<uintptr_t>(t->Items()[2]));

  int* x = &a;
  int* y = &b;
  EXPECT_EQ(ComparePointers(&x, &x), 0);
  // Swapping the arguments must flip the sign, or sorting would get contradictory answers.
  EXPECT_EQ(ComparePointers(&x, &y), -ComparePointers(&y, &x));
}

TEST_F(TypedTable, StoredHeaderIsCheckedBeforeTheTableChanges) {
  auto header = [](uint32_t item, uint32_t cap, uint32_t step, uint32_t count) {
    // Four big-endian words come first: item size, capacity, step and count. The other 16 bytes
    // stay zero.
    std::vector<uint8_t> h(32, 0);
    CByteWriter w(h.data(), h.size(), Endian::Big);
    w.U32(item);
    w.U32(cap);
    w.U32(step);
    w.U32(count);
    return h;
  };
  struct Case {
    const char* what;
    bool pointerTable;
    std::vector<uint8_t> h;
    // 120 bytes are exactly 3 items of 40. For the huge capacity, 0x40000000 * 40 wraps to 0 in 32
    // bits and would seem to fit, so the check must not use a wrapped product.
    uint32_t dataLength;
    bool ok;
  } cases[] = {
      {"40-byte items into a 40-byte table", false, header(40, 3, 5, 2), 120, true},
      {"40-byte items into a pointer table", true, header(40, 3, 5, 2), 120, false},
      {"count above capacity", false, header(40, 3, 5, 4), 120, false},
      {"capacity beyond the stored bytes", false, header(40, 0x40000000, 5, 2), 120, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CSpoolTable> table(c.pointerTable ? static_cast<CSpoolTable*>(Make<int*>(1, 2))
                                                      : Make<Rec40>(1, 2));
    CStorageMsg msg;
    msg.headerSize = 32;
    msg.header = const_cast<uint8_t*>(c.h.data());
    msg.dataLength = c.dataLength;
    // Calls the storage callback directly, so the header check runs without any resource entry.
    bool ok = table->Storage()(table.get(), kStorageParseHeader, &msg);
    EXPECT_EQ(ok, c.ok) << c.what;
    if (ok) {
      EXPECT_EQ(table->ItemSize(), 40u);
      EXPECT_EQ(table->Capacity(), 3u);
      EXPECT_EQ(table->GrowthStep(), 5u);
      EXPECT_EQ(table->Count(), 2u);
    } else {
      EXPECT_EQ(table->Error(), kResultOutOfRange) << c.what;
      // The table was made with capacity 1 and step 2, unlike the header's 3 and 5, so a partial
      // takeover would show.
      EXPECT_EQ(table->Capacity(), 1u) << c.what;  // untouched
      EXPECT_EQ(table->GrowthStep(), 2u) << c.what;
    }
  }
  std::unique_ptr<CTypedTable<Rec40>> t(Make<Rec40>(6, 3));
  CStorageMsg size;
  ASSERT_TRUE(t->Storage()(t.get(), kStorageHeaderSize, &size));
  EXPECT_EQ(size.headerSize, 32);
}

TEST_F(TypedTable, StoresAndLoadsThroughAResourceEntry) {
  CResourceEnv env(CResourceEnv::DefCreator, CResourceEnv::DefType);
  CResRef key("CMenuTable", 4);
  ASSERT_TRUE(env.AddResEntry(key));
  using Table = CTypedTable<Rec40>;
  Table::Parms writeParms(0, key, CSmRef(), nullptr, &CSpoolSys::SSCFProc, 0x3fffffff);
  Table out(Table::Creation(&env, 2, 3), writeParms);
  ASSERT_TRUE(out.IsValid());
  // The third record exceeds the capacity of 2, and one step of 3 brings it to 5.
  for (int32_t i = 0; i < 3; ++i) {
    Rec40 r{};
    r.id = 100 + i;
    std::snprintf(r.text, sizeof r.text, "item %d", int(i));
    ASSERT_TRUE(out.Insert(out.Count(), &r, 1));
  }
  ASSERT_EQ(out.Capacity(), 5u);
  ASSERT_TRUE(out.Hold());
  ASSERT_TRUE(out.Release(true, true));

  std::vector<uint8_t> stored;
  ASSERT_TRUE(env.GetEntryBytes(key, stored));
  // The whole capacity is stored, not just the three used items: 32 + 5 * 40 = 232 bytes.
  ASSERT_EQ(stored.size(), 32u + 5 * 40);
  uint32_t word = 0;
  // Each pair is a byte offset and the word expected there: item size, capacity, step, count.
  for (auto [at, expected] : {std::pair{0u, 40u}, {4u, 5u}, {8u, 3u}, {12u, 3u}}) {
    ASSERT_TRUE(byteorder::Get(stored.data(), stored.size(), at, Endian::Big, word));
    EXPECT_EQ(word, expected) << at;
  }
  for (size_t i = 16; i < 32; ++i) EXPECT_EQ(stored[i], 0) << "reserved header byte " << i;

  Table::Parms readParms(1, key, CSmRef(), nullptr, &CSpoolSys::SSCFProc, 0x3fffffff);
  // Created with capacity 0 and step 9, so the 5 and 3 checked below must come from the entry.
  Table in(Table::Creation(&env, 0, 9), readParms);
  ASSERT_TRUE(in.IsValid()) << in.Error();
  EXPECT_EQ(in.Count(), 3u);
  EXPECT_EQ(in.Capacity(), 5u);
  EXPECT_EQ(in.GrowthStep(), 3u);
  CHolder hold(&in);
  EXPECT_EQ(in.ItemAt(2)->id, 102);
  EXPECT_STREQ(in.ItemAt(1)->text, "item 1");

  // The same entry read into a table of another item size is refused with 16.
  using Other = CTypedTable<int64_t>;
  // Its items take 8 bytes, while the stored header says 40.
  Other wrong(Other::Creation(&env, 0, 1));
  EXPECT_FALSE(wrong.Subscribe(CSuParms(1, key, CSmRef(), nullptr, &CSpoolSys::SSCFProc, 0)));
  EXPECT_EQ(wrong.Error(), kResultOutOfRange);
}

}  // namespace

namespace {

// Copying a table's block is a byte copy of its storage: the table's own Resize counts items and
// must never stand in for the block's byte-sized one.
TEST_F(TypedTable, BlockCopyOfATableCopiesItsBytesOnly) {
  std::unique_ptr<CTypedTable<Rec40>> from(Make<Rec40>(3, 2));
  std::unique_ptr<CTypedTable<Rec40>> to(Make<Rec40>(0, 2));
  for (int32_t i = 0; i < 3; ++i) {
    Rec40 r{};
    r.id = 7 + i;
    ASSERT_TRUE(from->Insert(from->Count(), &r, 1));
  }
  ASSERT_TRUE(to->Copy(from.get()));
  EXPECT_EQ(to->Length(), from->Length());
  CHolder hold(to.get());
  // The third record was given id 7 + 2 = 9. It is read from the raw block, since this test makes
  // no claim about the target's item count.
  EXPECT_EQ(reinterpret_cast<Rec40*>(to->Data())[2].id, 9);
}

}  // namespace
