/*
 * Stores numbered and named lists of texts and colours in a resource environment and checks what
 * reading them back gives when they are whole, limited, missing or damaged. A list reports failure
 * through its error and a count of 0, and an index outside it gives an empty text or colour 0
 * instead of failing. The last test puts such a list behind a text element, which prefers its own
 * string. The fixture stores its lists anew for each test, so entries damaged in one do not reach
 * another.
 */
#include <gtest/gtest.h>

#include "quorl/ByteOrder.h"
#include "quorl/CIxColor.h"
#include "quorl/CIxText.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CTxElement.h"

#include <cctype>
#include <string>

namespace {

class TextListTest : public ::testing::Test {
 protected:
  CResourceEnv env{CResourceEnv::DefCreator, CResourceEnv::DefType};
  void SetUp() override {
    ASSERT_EQ(CIxText::Store(&env, 101, "material categories", {"Metals", "Stones", "", "W\xa8od"}),
              kResultOK);
    ASSERT_EQ(CIxColor::Store(&env, 3, "gradient", {CImVector(0xFF102030u), CImVector(0x00ABCDEFu)}),
              kResultOK);
  }
};

TEST_F(TextListTest, ListsByNumberOrNameWithCountLimits) {
  CIxText byNumber(&env, 101);
  ASSERT_TRUE(byNumber.IsValid());
  EXPECT_EQ(byNumber.Count(), 4);
  EXPECT_EQ(byNumber.entries_, 4);
  EXPECT_STREQ(byNumber.Text(1), "Stones");
  EXPECT_STREQ(byNumber.Text(2), "");
  EXPECT_STREQ(byNumber.Text(3), "W\xa8od");  // stored bytes as they are
  EXPECT_STREQ(byNumber.Text(4), "");
  EXPECT_STREQ(byNumber.Text(-1), "");

  CIxText byName(&env, "material categories", 2);
  ASSERT_TRUE(byName.IsValid());
  EXPECT_EQ(byName.Count(), 2);
  EXPECT_STREQ(byName.Text(0), "Metals");

  CIxTxHolder holder(&byName);
  EXPECT_TRUE(holder.IsHeld());
  EXPECT_EQ(byName.HoldCount(), 1);
}

TEST_F(TextListTest, MissingOrDamagedListsFailClearly) {
  CIxText missing(&env, 7);
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(missing.Error(), kResultNotFound);
  EXPECT_EQ(missing.Count(), 0);
  CIxTxHolder holder(&missing);
  EXPECT_FALSE(holder.IsHeld());
  CIxText missingName(&env, "no such list");
  EXPECT_EQ(missingName.Error(), kResultNotFound);
  CIxText noEnv(nullptr, 1);
  EXPECT_EQ(noEnv.Error(), kResultNotFound);

  // An entry is a four-byte count, high byte first, then for each text a two-byte length and its
  // bytes. In the last case the first text is whole, but the second claims 5 bytes where 1 is
  // left; the list must then be empty, not hold one text.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"count beyond the bytes", {0x7F, 0xFF, 0xFF, 0xFF, 0, 1, 'a'}},
      {"text longer than the entry", {0, 0, 0, 1, 0, 9, 'a', 'b'}},
      {"second text cut", {0, 0, 0, 2, 0, 1, 'a', 0, 5, 'b'}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(
        env.PutEntryBytes(CResRef(CIxText::kEntryType, 50), c.bytes.data(), uint32_t(c.bytes.size())));
    CIxText list(&env, 50);
    EXPECT_EQ(list.Error(), kResultBadFormat) << c.what;
    EXPECT_EQ(list.Count(), 0) << c.what;
  }
}

TEST_F(TextListTest, ColourTables) {
  CIxColor table(&env, "gradient");
  ASSERT_TRUE(table.IsValid());
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(table.Color(0).Red(), 0x10);
  EXPECT_EQ(table.Color(0).Alpha(), 0xFF);
  EXPECT_EQ(table.Color(1).Blue(), 0xEF);
  EXPECT_EQ(table.Color(2).v, 0u);

  CIxColor missing(&env, 4);
  EXPECT_EQ(missing.Error(), kResultNotFound);
  EXPECT_EQ(missing.Color(0).v, 0u);

  // A count of 2 calls for 8 bytes of colours after it, and only 5 follow.
  const uint8_t odd[] = {0, 0, 0, 2, 1, 2, 3, 4, 5};
  ASSERT_TRUE(env.PutEntryBytes(CResRef(CIxColor::kEntryType, 9), odd, sizeof odd));
  CIxColor damaged(&env, 9);
  EXPECT_EQ(damaged.Error(), kResultBadFormat);
  EXPECT_EQ(damaged.Count(), 0);
}

}  // namespace

namespace {

std::string Upper(const std::string& stored) {
  std::string out = stored;
  // toupper is undefined for most negative values, which a stored byte such as 0xA8 would be where
  // char is signed.
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

TEST_F(TextListTest, TextElementsShowTheirOwnStringElseTheirListsCurrentText) {
  CTxElement element("caption", {0, 0, 120, 20});
  EXPECT_EQ(element.SetTxList(&env, "no such list"), kResultNotFound);
  EXPECT_EQ(element.TxList(), nullptr);
  EXPECT_EQ(element.TxListCount(), 0);
  ASSERT_EQ(element.SetTxList(&env, "material categories"), kResultOK);
  EXPECT_EQ(element.TxListCount(), 4);
  EXPECT_EQ(element.ShownText(), "Metals") << "index 0 to begin with";
  element.SetTxIndex(1);
  EXPECT_EQ(element.ShownText(), "Stones");
  element.SetTxString("own");
  EXPECT_EQ(element.ShownText(), "own") << "its own string comes first";
  element.SetTxString("");
  // The index is kept as given, even outside the list; only the shown text turns empty.
  for (int32_t outside : {4, -1}) {
    element.SetTxIndex(outside);
    EXPECT_EQ(element.TxIndex(), outside);
    EXPECT_EQ(element.ShownText(), "") << outside;
  }
  element.SetTxIndex(1);
  CTxElement::SetTextConversion(&Upper);
  EXPECT_EQ(element.ShownText(), "STONES") << "stored texts are shown converted";
  // The conversion is shared by all text elements, so it is taken off again lest later tests see
  // capitals.
  CTxElement::SetTextConversion(nullptr);
  element.SetTxString("kept");
  // A failed change of list also puts the index back from 1 to 0.
  element.SetTxList(&env, "no such list");
  EXPECT_EQ(element.TxIndex(), 0);
  EXPECT_EQ(element.ShownText(), "kept") << "a list that cannot be read leaves the own string";
}

}  // namespace
