/*
 * Checks loading of numbered text lists from a resource file and lookup of single descriptions by
 * list and item. The fixture builds such a file in a temporary folder, LoadParamDescriptions reads
 * it into storage shared by the whole process, and GetParamDescription copies one text into a
 * memory block. Since that storage outlives a test, it is freed at the end of each. The last test
 * reads the real data folder and compares the size of each list with a table.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "quorl/CAppl.h"
#include "quorl/CFileSp.h"
#include "quorl/CIxText.h"
#include "quorl/CMemBlock.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "scene/animation/TimeLineDescriptions.h"

namespace {

namespace fs = std::filesystem;

// Relies on the zero that ends a copied description; use it only after a successful lookup.
std::string Text(const CMemBlock& block) { return std::string(reinterpret_cast<const char*>(block.Bytes())); }

class TimeLineDescriptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/tldescXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    fs::create_directory(folder_ / "data");
    // The tests pass the relative folder "data/", which is looked up below the folder set here.
    appl_.SetApplFolder(folder_.string());
  }
  void TearDown() override {
    FreeParamDescriptions();
    fs::remove_all(folder_);
  }

  // Writes data/tldescriptions.dat with the given lists; `damaged` lists get bytes that are no
  // text list.
  void WriteFile(const std::vector<int32_t>& lists, const std::vector<int32_t>& damaged = {}) {
    CResourceEnv env(CResourceEnv::DefCreator, CResourceEnv::DefType);
    // Every list gets three items with an empty one in the middle, so an empty text can be told
    // from an item that does not exist.
    for (int32_t n : lists)
      ASSERT_EQ(CIxText::Store(&env, n, "list", {"first " + std::to_string(n), "", "third"}), 0);
    const uint8_t junk[] = {0xff, 0xff, 0xff, 0xff, 0, 3};
    for (int32_t n : damaged)
      ASSERT_TRUE(env.PutEntryBytes(CResRef(CIxText::kEntryType, n, "bad"), junk, sizeof junk));
    ASSERT_EQ(env.SaveAs(CFileSp((folder_ / "data" / "tldescriptions.dat").c_str())), 0);
  }

  // Passing -1 matches no index and so returns all the lists.
  static std::vector<int32_t> AllBut(int32_t missing) {
    std::vector<int32_t> lists;
    for (int32_t i = 0; i < kParamDescriptionLists; ++i)
      if (i != missing) lists.push_back(i);
    return lists;
  }

  CAppl appl_;
  fs::path folder_;
};

// Lists load in ascending order and loading ends at the first gap. With list 3 missing, 0 to 2 can
// be read, while 4 and later report 6 although the file contains them.
TEST_F(TimeLineDescriptionsTest, AMissingListStopsLoadingAtThatList) {
  for (int32_t missing : {0, 3, 14}) {
    SCOPED_TRACE(missing);
    WriteFile(AllBut(missing));
    EXPECT_EQ(LoadParamDescriptions("data/"), 6);
    CMemBlock block;
    for (int32_t list = 0; list < kParamDescriptionLists; ++list) {
      const int32_t err = GetParamDescription(list, 0, block);
      if (list < missing) {
        EXPECT_EQ(err, 0) << list;
        EXPECT_EQ(Text(block), "first " + std::to_string(list));
      } else {
        EXPECT_EQ(err, 6) << "list " << list << " was never loaded";
      }
    }
  }
}

// A list that is present but unreadable gives 2, where a missing one gives 6. Lists before it stay
// usable.
TEST_F(TimeLineDescriptionsTest, ADamagedListStopsLoadingWithItsError) {
  std::vector<int32_t> lists = AllBut(5);
  WriteFile(lists, {5});
  EXPECT_EQ(LoadParamDescriptions("data/"), 2);
  CMemBlock block;
  EXPECT_EQ(GetParamDescription(4, 2, block), 0);
  EXPECT_EQ(GetParamDescription(5, 0, block), 6);
}

TEST_F(TimeLineDescriptionsTest, FilesThatCannotBeOpenedReportTheFrameworkError) {
  EXPECT_EQ(LoadParamDescriptions("data/"), -43) << "no file";
  EXPECT_NE(LoadParamDescriptions("/etc/"), 0) << "only folders beside the program";
  std::FILE* f = std::fopen((folder_ / "data" / "tldescriptions.dat").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not a resource file at all", f);
  std::fclose(f);
  EXPECT_EQ(LoadParamDescriptions("data/"), 100);
  CMemBlock block;
  EXPECT_EQ(GetParamDescription(0, 0, block), 6);
}

TEST_F(TimeLineDescriptionsTest, DescriptionsAreCopiedWithTheirTerminatingZero) {
  WriteFile(AllBut(-1));
  ASSERT_EQ(LoadParamDescriptions("data/"), 0);
  struct Case {
    int32_t list, item, result;
    std::string text;
    size_t length;
  } cases[] = {
      {7, 0, 0, "first 7", 8}, {7, 1, 0, "", 1},  // an empty text is the zero alone
      {14, 2, 0, "third", 6},  {7, 3, 6, "", 0},  // past the list's items
      {7, -1, 6, "", 0},       {15, 0, 16, "", 0}, {-1, 0, 16, "", 0},
  };
  for (const Case& c : cases) {
    // The block starts with a size of its own, so the checked length must come from the call:
    // "first 7" has 7 characters and a zero, which makes 8.
    CMemBlock block(40);
    EXPECT_EQ(GetParamDescription(c.list, c.item, block), c.result) << c.list << "/" << c.item;
    if (c.result == 0) {
      EXPECT_EQ(block.Length(), c.length);
      EXPECT_EQ(Text(block), c.text);
    }
  }
  CMemBlock foreign = CMemBlock::Foreign(nullptr, 0);
  EXPECT_EQ(GetParamDescription(7, 0, foreign), 9) << "a block that cannot grow";
  FreeParamDescriptions();
  CMemBlock block;
  EXPECT_EQ(GetParamDescription(7, 0, block), 6);
}

// The descriptions built from data/ name every parameter of every class.
TEST(TimeLineDescriptionsData, TheBuiltFileNamesEveryParameter) {
  CAppl appl;
  const fs::path data = TARNVALE_DATA_DIR;
  // The parent of the data folder acts as the program folder, because loading accepts only folders
  // beside the program. The path must not end in a slash, or filename() would be empty.
  appl.SetApplFolder(data.parent_path().string());
  ASSERT_EQ(LoadParamDescriptions((data.filename().string() + "/").c_str()), 0);
  // Parameters per list: object base 0-6, path 7, height field 7-11, light base 7-10, sun 11-13,
  // camera 7-13, sky 0-42, material 0-18, torus 7-8, cube and square lights 11-12, cylinder and
  // cone lights 11, texture mapping 0-3, procedural texture 4.
  const int32_t counts[kParamDescriptionLists] = {7, 1, 5, 4, 3, 7, 43, 19, 2, 2, 2, 1, 1, 4, 1};
  CMemBlock block;
  for (int32_t list = 0; list < kParamDescriptionLists; ++list) {
    for (int32_t item = 0; item < counts[list]; ++item) {
      ASSERT_EQ(GetParamDescription(list, item, block), 0) << list << "/" << item;
      // A length of 1 is the terminating zero alone, meaning an empty name.
      EXPECT_GT(block.Length(), 1u) << "list " << list << " item " << item << " has a name";
    }
    // The count is also the first index past the end, so a list with more items than the table
    // says fails here.
    EXPECT_EQ(GetParamDescription(list, counts[list], block), 6) << "list " << list << " is longer";
  }
  ASSERT_EQ(GetParamDescription(kParamsObjectBase, 2, block), 0);
  EXPECT_EQ(Text(block), "Position");
  ASSERT_EQ(GetParamDescription(kParamsSky, 42, block), 0);
  EXPECT_EQ(Text(block), "Wind turbulence");
  FreeParamDescriptions();
}

}  // namespace
