/*
 * Exercises a container of entries keyed by type and id, from adding and listing through saving
 * and reopening to the refusal of damaged files. Tests either build a container in memory or write
 * a sample file and reopen it, so that what was stored is checked and not what was held. A call
 * that fails returns false or null, and Error() then gives the cause. The damage tests patch
 * little-endian fields at fixed offsets and so depend on the stored layout: header fields up to
 * byte 32, and index records 72 bytes apart that begin with a 56-byte key.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "quorl/ByteOrder.h"
#include "quorl/CHolder.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSpoolTable.h"
#include "support/QuorlTempDir.h"

namespace {

const FourCC kCreator = MakeFourCC("Tnv3");
const FourCC kType = MakeFourCC("TFil");

class ResourceEnvTest : public ::testing::Test {
 protected:
  QuorlTempDir dir;
  // Must stay declared after `dir`, since members are initialised in declaration order and this
  // one calls dir.File.
  CFileSp spec{dir.File("scene.tn3")};

  // Three sphere entries added as ids 5, 1, 3 and an empty track entry.
  void WriteSample() {
    // No file exists here yet, so opening for writing starts an empty container with the given
    // codes, and Close below writes it.
    CResourceEnv env(spec, CFile::kPermReadWrite, CResourceEnv::DefFormat, kCreator, kType);
    ASSERT_TRUE(env.IsValid());
    // The ids are deliberately unsorted, so a listing in file order cannot be mistaken for one
    // sorted by id.
    for (int32_t id : {5, 1, 3}) {
      std::string data = "sphere " + std::to_string(id);
      ASSERT_TRUE(env.PutEntryBytes(CResRef("C3dSphere", id, ("ball" + std::to_string(id)).c_str()),
                                    data.data(), uint32_t(data.size())));
    }
    ASSERT_TRUE(env.AddResEntry(CResRef("Obj_ePosition", 77)));
    ASSERT_EQ(env.Close(), kResultOK);
  }

  // A failed read comes back as the error code in angle brackets, so a mismatch in a test prints
  // the cause.
  std::string EntryText(CResourceEnv& env, const char* type, int32_t id) {
    std::vector<uint8_t> bytes;
    if (!env.GetEntryBytes(CResRef(type, id), bytes)) return "<" + std::to_string(env.Error()) + ">";
    return std::string(bytes.begin(), bytes.end());
  }
};

TEST_F(ResourceEnvTest, EntriesAddRemoveAndListInFileOrder) {
  CResourceEnv env(kCreator, kType);
  ASSERT_TRUE(env.IsValid());
  EXPECT_TRUE(env.AddResEntry(CResRef("C3dCube", 9, "first")));
  EXPECT_TRUE(env.AddResEntry(CResRef("C3dCube", -4, "second")));
  EXPECT_TRUE(env.AddResEntry(CResRef("C3dSphere", 9)));  // the same id under another type
  // Type and id alone make the key, so another name does not make this a new entry.
  EXPECT_FALSE(env.AddResEntry(CResRef("C3dCube", 9, "other name")));
  EXPECT_EQ(env.Error(), kResultExists);
  // The listing follows insertion, not id value, and the refused duplicate has added nothing to
  // it.
  EXPECT_EQ(env.ResTypeIds("C3dCube"), (std::vector<int32_t>{9, -4}));

  CResEntry entry;
  ASSERT_TRUE(env.GetResEntry(CResRef("C3dCube", -4), entry));
  EXPECT_STREQ(entry.Key().name, "second");
  // A reference is never 0 for an entry that exists; the partial read and write calls of the next
  // test take it as their handle.
  EXPECT_NE(entry.Reference(), 0u);
  int32_t id = 0;
  ASSERT_TRUE(env.NameToIdentity("C3dCube", "first", id));
  EXPECT_EQ(id, 9);
  EXPECT_FALSE(env.NameToIdentity("C3dCube", "nobody", id));
  EXPECT_EQ(env.Error(), kResultNotFound);

  EXPECT_TRUE(env.RemoveResEntry(CResRef("C3dCube", 9)));
  EXPECT_FALSE(env.GetResEntry(CResRef("C3dCube", 9), entry));
  EXPECT_EQ(env.Error(), kResultNotFound);
  EXPECT_FALSE(env.RemoveResEntry(CResRef("C3dCube", 9)));
  EXPECT_EQ(env.ResTypeIds("C3dCube"), (std::vector<int32_t>{-4}));
  EXPECT_TRUE(env.AddResEntry(CResRef("C3dCube", 9)));  // free again, and now last
  EXPECT_EQ(env.ResTypeIds("C3dCube"), (std::vector<int32_t>{-4, 9}));

  EXPECT_EQ(env.GetResTypeTable("C3dLight"), nullptr);
  EXPECT_EQ(env.Error(), kResultNotFound);
  EXPECT_TRUE(env.ResTypeIds("C3dLight").empty());
  EXPECT_FALSE(env.AddResEntry(CResRef("", 1)));  // an entry needs a type
}

TEST_F(ResourceEnvTest, PartialReadsAndWritesStayInsideTheEntry) {
  CResourceEnv env(kCreator, kType);
  ASSERT_TRUE(env.AddResEntry(CResRef("C3dHeightField", 2)));
  CResEntry entry;
  ASSERT_TRUE(env.GetResEntry(CResRef("C3dHeightField", 2), entry));
  CCmFile& cm = env.CmFile();
  uint32_t ref = entry.Reference();
  ASSERT_EQ(cm.AllocateEntry(ref, 10), kResultOK);
  // The last two arguments are offset and length, so this fills bytes 3 to 6. The comparison below
  // also requires the other six bytes of the fresh allocation to be zero.
  EXPECT_EQ(cm.WriteEntryPartial(ref, "abcd", 3, 4), kResultOK);
  // 8 + 4 is 12, past the size of 10. The write is refused whole: bytes 8 and 9 must still be zero
  // below, although they would have fitted.
  EXPECT_EQ(cm.WriteEntryPartial(ref, "abcd", 8, 4), kResultEndOfFile);  // crosses the end
  char buf[10];
  ASSERT_EQ(cm.ReadEntryPartial(ref, buf, 0, 10), kResultOK);
  EXPECT_EQ(std::memcmp(buf, "\0\0\0abcd\0\0\0", 10), 0);
  EXPECT_EQ(cm.ReadEntryPartial(ref, buf, 10, 1), kResultEndOfFile);
  // In 32 bits 0xFFFFFFFF + 2 wraps to 1, which would pass a plain "offset + length <= size" test.
  EXPECT_EQ(cm.ReadEntryPartial(ref, buf, 0xFFFFFFFF, 2), kResultEndOfFile);  // no wrap-around
  EXPECT_EQ(cm.ReadEntryPartial(ref + 100, buf, 0, 1), kResultNotFound);
  ASSERT_EQ(cm.AllocateEntry(ref, 5), kResultOK);  // shrinking keeps the front
  ASSERT_EQ(cm.ReadEntryPartial(ref, buf, 3, 2), kResultOK);
  // Bytes 3 and 4 held the first half of "abcd", and both lie within the five that remain.
  EXPECT_EQ(std::memcmp(buf, "ab", 2), 0);
}

TEST_F(ResourceEnvTest, ReopenedFileKeepsEntriesNamesOrderAndCodes) {
  WriteSample();
  // No codes are passed here, so the creator and type checked below can only come from the file.
  CResourceEnv env(spec, CFile::kPermRead);
  ASSERT_TRUE(env.IsValid()) << env.Error();
  EXPECT_EQ(env.Creator(), kCreator);
  EXPECT_EQ(env.FileType(), kType);
  EXPECT_EQ(env.ResTypeIds("C3dSphere"), (std::vector<int32_t>{5, 1, 3}));
  EXPECT_EQ(EntryText(env, "C3dSphere", 1), "sphere 1");
  EXPECT_EQ(EntryText(env, "Obj_ePosition", 77), "");
  int32_t id = 0;
  ASSERT_TRUE(env.NameToIdentity("C3dSphere", "ball3", id));
  EXPECT_EQ(id, 3);
  // The creator and type are readable at their place in the header.
  auto bytes = QuorlTempDir::ReadAll(spec.PathString());
  EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 20), "Tnv3TFil");
  // A read-only file refuses changes.
  EXPECT_FALSE(env.AddResEntry(CResRef("C3dSphere", 8)));
  EXPECT_EQ(env.Error(), kResultWriteDenied);
  EXPECT_FALSE(env.RemoveResEntry(CResRef("C3dSphere", 5)));
}

TEST_F(ResourceEnvTest, ATypeTableReorderedByTheCallerIsTheNewFileOrder) {
  WriteSample();
  {
    CResourceEnv env(spec, CFile::kPermReadWrite);
    // The table belongs to the environment and is no copy: records moved in it change the order
    // that is saved.
    CSpoolTable* table = env.GetResTypeTable("C3dSphere");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->Count(), 3u);
    EXPECT_EQ(table->ItemSize(), CResourceEnv::kTypeRecordBytes);
    // The holder covers the whole time that raw Item pointers are in use, and is released before
    // the environment is told of the change and closed.
    CHolder hold(table, true);
    uint8_t first[CResourceEnv::kTypeRecordBytes];
    // Traced on ids: {5, 1, 3} becomes {1, 3, 3} after the move and {1, 3, 5} after the last copy.
    // The move needs memmove because source and target overlap by one record, and it relies on the
    // records lying next to each other.
    std::memcpy(first, table->Item(0), sizeof first);  // move id 5 to the end
    std::memmove(table->Item(0), table->Item(1), 2 * sizeof first);
    std::memcpy(table->Item(2), first, sizeof first);
    // A type record starts with its id, four bytes in the machine's own order.
    int32_t firstId;
    std::memcpy(&firstId, table->Item(0), 4);
    EXPECT_EQ(firstId, 1);
    hold.Release();
    // The records were edited directly, with no call that the environment could notice, so it has
    // to be told before Close.
    env.SetChanged();
    ASSERT_EQ(env.Close(), kResultOK);
  }
  CResourceEnv env(spec, CFile::kPermRead);
  EXPECT_EQ(env.ResTypeIds("C3dSphere"), (std::vector<int32_t>{1, 3, 5}));
  EXPECT_EQ(EntryText(env, "C3dSphere", 5), "sphere 5");
}

// Entries are found through an index of their keys; the index must follow whatever the table
// says, also after a caller reordered its records, after removals and additions.
TEST_F(ResourceEnvTest, LookUpsFollowATableTheCallerReordered) {
  CResourceEnv env(kCreator, kType);
  for (int32_t id : {5, 1, 3, 8})
    ASSERT_TRUE(
        env.PutEntryBytes(CResRef("C3dSphere", id, ("ball" + std::to_string(id)).c_str()), &id, sizeof id));
  CSpoolTable* table = env.GetResTypeTable("C3dSphere");
  ASSERT_NE(table, nullptr);
  {
    // The inner scope ends the hold before the environment is used again.
    CHolder hold(table, true);
    uint8_t swap[CResourceEnv::kTypeRecordBytes];
    // Two swaps reverse four records: 0 with 3, then 1 with 2. A third round would swap 2 with 1
    // and undo the second.
    for (uint32_t i = 0; i < 2; ++i) {  // reverse: 8, 3, 1, 5
      std::memcpy(swap, table->Item(i), sizeof swap);
      std::memcpy(table->Item(i), table->Item(3 - i), sizeof swap);
      std::memcpy(table->Item(3 - i), swap, sizeof swap);
    }
  }
  env.SetChanged();
  // Checks the listing, then the name and bytes behind each id. Every entry stores its own id as
  // content, so an index that leads to the wrong record shows up even when the look-up itself
  // succeeds.
  auto expectEntries = [&](std::vector<int32_t> ids) {
    EXPECT_EQ(env.ResTypeIds("C3dSphere"), ids);
    for (int32_t id : ids) {
      CResEntry entry;
      ASSERT_TRUE(env.GetResEntry(CResRef("C3dSphere", id), entry)) << id;
      EXPECT_EQ(std::string(entry.Key().name), "ball" + std::to_string(id));
      std::vector<uint8_t> bytes;
      ASSERT_TRUE(env.GetEntryBytes(CResRef("C3dSphere", id), bytes)) << id;
      int32_t stored = 0;
      // The size is asserted before the copy, which would otherwise read past a shorter vector.
      ASSERT_EQ(bytes.size(), sizeof stored);
      std::memcpy(&stored, bytes.data(), sizeof stored);
      EXPECT_EQ(stored, id);
    }
  };
  expectEntries({8, 3, 1, 5});
  ASSERT_TRUE(env.RemoveResEntry(CResRef("C3dSphere", 3)));
  expectEntries({8, 1, 5});
  CResEntry removed;
  EXPECT_FALSE(env.GetResEntry(CResRef("C3dSphere", 3), removed));
  EXPECT_FALSE(env.AddResEntry(CResRef("C3dSphere", 1)));  // still there after the move
  EXPECT_EQ(env.Error(), kResultExists);
  // The four bytes are the number 3 in little-endian order, matching what the loop above stored
  // from an int32_t on such a machine.
  ASSERT_TRUE(env.PutEntryBytes(CResRef("C3dSphere", 3, "ball3"), "\3\0\0\0", 4));
  // An id added again goes to the end and does not regain its former place.
  expectEntries({8, 1, 5, 3});
  // A type is known by its first 15 characters, as it is stored.
  ASSERT_TRUE(env.AddResEntry(CResRef("AVeryLongTypeNameIndeed", 2)));
  EXPECT_EQ(env.ResTypeIds("AVeryLongTypeNa"), std::vector<int32_t>{2});
  // Cut to 15 characters this is the type added above, and with id 2 the key is a duplicate.
  EXPECT_FALSE(env.AddResEntry(CResRef("AVeryLongTypeNaXYZ", 2)));
}

// Many entries over many types open with every entry in its place and its listing order.
TEST_F(ResourceEnvTest, ManyEntriesAndTypesKeepTheirOrder) {
  // Half the entries share seven types and the other half have one each, which makes 10,007 types
  // in all.
  constexpr int32_t kEntries = 20000;
  // Even entries share seven types, odd ones have a type each.
  auto typeOf = [](int32_t i) {
    // For example, 16 gives "S2" and 9 gives "U9". The different letters keep a shared type apart
    // from a single one with the same number.
    std::string name = std::to_string(i % 2 ? i : i % 7);
    return name.insert(0, 1, i % 2 ? 'U' : 'S');
  };
  {
    CResourceEnv env(kCreator, kType);
    // Ids run down from 20000 to 1 while the stored value runs up, so a reader that sorted by id
    // would fail the order check.
    for (int32_t i = 0; i < kEntries; ++i)
      ASSERT_TRUE(env.PutEntryBytes(CResRef(typeOf(i).c_str(), kEntries - i), &i, sizeof i)) << i;
    ASSERT_EQ(env.SaveAs(spec), kResultOK);
  }
  CResourceEnv env(spec, CFile::kPermRead);
  ASSERT_TRUE(env.IsValid()) << env.Error();
  EXPECT_EQ(env.EntryCount(), uint32_t(kEntries));
  std::vector<int32_t> firstType;
  // Type "S0" takes the even multiples of 7, which are the multiples of 14: ids 20000, 19986,
  // 19972 and so on.
  for (int32_t i = 0; i < kEntries; i += 14) firstType.push_back(kEntries - i);  // i % 7 == 0, even
  EXPECT_EQ(env.ResTypeIds("S0"), firstType);
  // The odd step makes i alternate between even and odd, so the samples cover shared and single
  // types alike.
  for (int32_t i = 0; i < kEntries; i += 997) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(env.GetEntryBytes(CResRef(typeOf(i).c_str(), kEntries - i), bytes)) << i;
    int32_t stored = -1;
    std::memcpy(&stored, bytes.data(), sizeof stored);
    EXPECT_EQ(stored, i);
  }
  CResEntry entry;
  EXPECT_FALSE(env.GetResEntry(CResRef("U1", kEntries - 3), entry));  // that id is of "U3"
  EXPECT_TRUE(env.GetResEntry(CResRef("U3", kEntries - 3), entry));
}

TEST_F(ResourceEnvTest, FilesThatAreNotOursOrMissingAreRefused) {
  // The eight magic bytes decide the code: without all of them the file is no resource file, while
  // with them and nothing more it is one that was cut short.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t error;
  } cases[] = {
      {"empty", {}, kResultNotResourceFile},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}, kResultNotResourceFile},
      {"short", {'Q', 'R'}, kResultNotResourceFile},
      {"magic only", {'Q', 'R', 'L', 'R', 'E', 'S', 'F', 0x1A}, kResultEndOfFile},
  };
  for (const Case& c : cases) {
    QuorlTempDir::WriteAll(spec.PathString(), c.bytes);
    CResourceEnv env(spec, CFile::kPermRead);
    EXPECT_FALSE(env.IsValid()) << c.what;
    EXPECT_EQ(env.Error(), c.error) << c.what;
    // Opened for writing, a foreign file is never taken over (nor overwritten on close).
    CResourceEnv writer(spec, CFile::kPermReadWrite);
    EXPECT_EQ(writer.Error(), c.error) << c.what;
    EXPECT_FALSE(writer.AddResEntry(CResRef("C3dCube", 1)));
  }
  // The last case wrote the eight magic bytes, and the writer has been destroyed since, so an
  // unchanged size shows that its closing wrote nothing.
  EXPECT_EQ(QuorlTempDir::ReadAll(spec.PathString()).size(), 8u);

  CResourceEnv missing(CFileSp(dir.File("missing.tn3")), CFile::kPermRead);
  EXPECT_FALSE(missing.IsValid());
  EXPECT_EQ(missing.Error(), kResultFileNotFound);
}

TEST_F(ResourceEnvTest, DamagedFilesGiveAnErrorNeverACrash) {
  WriteSample();
  const std::vector<uint8_t> good = QuorlTempDir::ReadAll(spec.PathString());
  ASSERT_GT(good.size(), 32u);
  uint32_t indexOffset = 0;
  // Byte 24 of the header holds the offset of the index, which is read from the file so that the
  // record patches need no fixed position.
  byteorder::Get(good.data(), good.size(), 24, Endian::Little, indexOffset);
  auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    byteorder::Put(b.data(), b.size(), at, Endian::Little, v);
  };
  const size_t rec0 = indexOffset;  // first index record: key 56, offset, length
  // Each damage is refused with the cause it shows: a newer version, a file cut short, or a
  // part that does not parse.
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so the record offset and the
    // 32-bit writer are handed in as arguments.
    void (*damage)(std::vector<uint8_t>&, size_t rec0, decltype(put32)& put);
    int32_t error;
  } cases[] = {
      {"newer version", [](auto& b, size_t, auto& put) { put(b, 8, 2); }, kResultNewerVersion},
      {"version 0", [](auto& b, size_t, auto& put) { put(b, 8, 0); }, kResultBadFormat},
      {"count too large", [](auto& b, size_t, auto& put) { put(b, 20, 0x7fffffff); }, kResultBadFormat},
      {"count one more",
       [](auto& b, size_t, auto& put) {
         // The sample's four entries become five. The stored file length still matches, so the
         // cause is a bad index and not a cut file.
         uint32_t n;
         byteorder::Get(b.data(), b.size(), 20, Endian::Little, n);
         put(b, 20, n + 1);
       },
       kResultBadFormat},
      {"index past end", [](auto& b, size_t, auto& put) { put(b, 24, 0xfffffff0); }, kResultBadFormat},
      {"index inside header", [](auto& b, size_t, auto& put) { put(b, 24, 4); }, kResultBadFormat},
      {"stored length longer", [](auto& b, size_t, auto& put) { put(b, 28, uint32_t(b.size() + 1)); },
       kResultEndOfFile},
      {"stored length shorter", [](auto& b, size_t, auto& put) { put(b, 28, uint32_t(b.size() - 1)); },
       kResultBadFormat},
      {"entry length past end", [](auto& b, size_t r, auto& put) { put(b, r + 60, 0x7ffffff0); },
       kResultBadFormat},
      {"entry offset in header", [](auto& b, size_t r, auto& put) { put(b, r + 56, 3); }, kResultBadFormat},
      {"entry offset past index", [](auto& b, size_t r, auto& put) { put(b, r + 56, 0xffffff00); },
       kResultBadFormat},
      {"empty type", [](auto& b, size_t r, auto&) { b[r] = 0; }, kResultBadFormat},
      {"duplicate key",
       [](auto& b, size_t r, auto&) {
         // Records are 72 bytes apart. Copying just the 56 key bytes leaves the second record its
         // own offset and length, so the repeated key is the only damage.
         std::memcpy(&b[r + 72], &b[r], 56);  // second record gets the first one's key
       },
       kResultBadFormat},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so exactly one damage is present at a time.
    std::vector<uint8_t> bad = good;
    c.damage(bad, rec0, put32);
    QuorlTempDir::WriteAll(spec.PathString(), bad);
    CResourceEnv env(spec, CFile::kPermRead);
    EXPECT_FALSE(env.IsValid()) << c.what;
    EXPECT_EQ(env.Error(), c.error) << c.what;
  }
  // Every truncation of a good file is refused as cut short.
  for (size_t cut = 8; cut < good.size(); ++cut) {
    // Cuts begin at 8 because a shorter file loses part of its magic and is refused with another
    // code, as the previous test shows.
    QuorlTempDir::WriteAll(spec.PathString(), std::vector<uint8_t>(good.begin(), good.begin() + cut));
    CResourceEnv env(spec, CFile::kPermRead);
    EXPECT_EQ(env.Error(), kResultEndOfFile) << "cut at " << cut;
  }
  // Names and types without a terminator are cut, not read past.
  std::vector<uint8_t> unterminated = good;
  // Both texts are filled to their last byte: the type in bytes 0 to 15 and the name in 20 to 51.
  // The id between them is left alone.
  std::memset(&unterminated[rec0], 'T', 16);
  std::memset(&unterminated[rec0 + 20], 'N', 32);
  QuorlTempDir::WriteAll(spec.PathString(), unterminated);
  CResourceEnv env(spec, CFile::kPermRead);
  ASSERT_TRUE(env.IsValid()) << env.Error();
  // Fifteen letters, not sixteen: the last byte of the field is given up for the terminator.
  EXPECT_EQ(env.ResTypeIds("TTTTTTTTTTTTTTT").size(), 1u);
}

TEST_F(ResourceEnvTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
  WriteSample();
  const std::vector<uint8_t> before = QuorlTempDir::ReadAll(spec.PathString());
  CResourceEnv env(spec, CFile::kPermReadWrite);
  ASSERT_TRUE(env.IsValid());
  ASSERT_TRUE(env.RemoveResEntry(CResRef("C3dSphere", 5)));
  ASSERT_TRUE(env.PutEntryBytes(CResRef("C3dCone", 8), "cone", 4));

  // From here the very first write fails. The setting is static and affects every CFile, so it is
  // switched off again right after the save.
  CFile::FailWritesAfter(0);
  EXPECT_EQ(env.Save(), kResultIOError);
  CFile::FailWritesAfter(-1);
  EXPECT_EQ(QuorlTempDir::ReadAll(spec.PathString()), before);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"scene.tn3"});

  // The same save now fails for want of memory, which must leave the file on disk just as
  // untouched.
  CMemPool::FailAllocationsAfter(0);
  EXPECT_EQ(env.Save(), kResultOutOfMemory);
  CMemPool::StopFailing();
  EXPECT_EQ(QuorlTempDir::ReadAll(spec.PathString()), before);

  // Both failed saves must have kept the pending changes in memory, because this one writes the
  // removal and the new cone without repeating them.
  ASSERT_EQ(env.Save(), kResultOK);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"scene.tn3"});
  CResourceEnv reopened(spec, CFile::kPermRead);
  EXPECT_EQ(reopened.ResTypeIds("C3dSphere"), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(EntryText(reopened, "C3dCone", 8), "cone");
}

TEST_F(ResourceEnvTest, AnInMemoryContainerIsBuiltEntryByEntryThenSaved) {
  CResourceEnv env(kCreator, kType);
  ASSERT_TRUE(env.PutEntryBytes(CResRef("tarnvaledocset", 0), "settings", 8));
  EXPECT_EQ(env.Save(), kResultBadName);  // no file yet
  // SaveAs supplies the file that Save lacked.
  ASSERT_EQ(env.SaveAs(spec), kResultOK);
  CResourceEnv reopened(spec, CFile::kPermRead);
  ASSERT_TRUE(reopened.IsValid());
  EXPECT_EQ(EntryText(reopened, "tarnvaledocset", 0), "settings");
  EXPECT_EQ(reopened.EntryCount(), 1u);

  // The same bytes opened from memory, whole and cut short.
  const std::vector<uint8_t> bytes = QuorlTempDir::ReadAll(spec.PathString());
  CResourceEnv fromBytes(bytes.data(), bytes.size(), CFile::kPermRead);
  ASSERT_TRUE(fromBytes.IsValid());
  EXPECT_EQ(EntryText(fromBytes, "tarnvaledocset", 0), "settings");
  EXPECT_FALSE(fromBytes.AddResEntry(CResRef("x", 1)));
  // One byte missing at the end is enough: the length stored in the header no longer fits the
  // bytes given.
  CResourceEnv cut(bytes.data(), bytes.size() - 1, CFile::kPermRead);
  EXPECT_EQ(cut.Error(), kResultEndOfFile);
  // No bytes at all gives the same code as the empty file in the refusal test.
  CResourceEnv none(nullptr, 0, CFile::kPermRead);
  EXPECT_EQ(none.Error(), kResultNotResourceFile);

  // A new file opened for writing is written on close even when empty.
  CFileSp fresh(dir.File("empty.tn3"));
  { CResourceEnv created(fresh, CFile::kPermReadWrite, CResourceEnv::DefFormat, kCreator, kType); }
  // The braces above end the writer first; its destruction closes the container and so writes the
  // file that is opened here.
  CResourceEnv empty(fresh, CFile::kPermRead);
  ASSERT_TRUE(empty.IsValid()) << empty.Error();
  EXPECT_EQ(empty.EntryCount(), 0u);
  EXPECT_EQ(empty.Creator(), kCreator);
}

}  // namespace

namespace {

TEST(ResRef, TextsAreCutToTheirFieldsAndTheStoredFormIs56Bytes) {
  const std::string longName(40, 'n');
  CResRef key("AVeryLongTypeNameIndeed", -7, longName.c_str());
  EXPECT_EQ(std::string(key.type), "AVeryLongTypeNa");  // 15 characters
  // The name field has 32 bytes and keeps one for the terminator, so 31 of the 40 letters remain.
  EXPECT_EQ(std::string(key.name), longName.substr(0, 31));
  key.option[0] = 3;
  uint8_t stored[CResRef::kStoredBytes + 1];
  // The fill is non-zero so that the zeros expected at bytes 15 and 54 must come from Write. The
  // extra last byte shows whether it ran past the end.
  std::memset(stored, 0xCC, sizeof stored);
  key.Write(stored);
  EXPECT_EQ(stored[CResRef::kStoredBytes], 0xCC);  // nothing written past 56 bytes
  EXPECT_EQ(stored[15], 0);
  int32_t id = 0;
  // The id lies at byte 16, after the 16-byte type, and is little-endian whatever the machine; the
  // options start at byte 52, after the name.
  byteorder::Get(stored, sizeof stored, 16, Endian::Little, id);
  EXPECT_EQ(id, -7);
  EXPECT_EQ(stored[52], 3);
  EXPECT_EQ(stored[54], 0);
  CResRef back;
  back.Read(stored);
  EXPECT_TRUE(back.SameKey(key));
  EXPECT_STREQ(back.name, key.name);
  EXPECT_EQ(back.option[0], 3);
  // The type matches once cut, so the sign of the id alone makes this another key.
  EXPECT_FALSE(back.SameKey(CResRef("AVeryLongTypeNa", 7)));
}

}  // namespace
