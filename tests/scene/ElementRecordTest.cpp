// Elements written to and read from resource files: the record in both byte orders, the unique
// entry ids switch, and failed writes that must leave the file as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "quorl/ByteOrder.h"
#include "quorl/CMemPool.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "scene/C3dElement.h"
#include "scene/animation/ElementIds.h"

namespace {

// The entries are filed under the class name plus the id. GetClassName returns the same text, so
// the lookups in Document find what WriteElement stored.
constexpr const char* kClass = "RecordElement";

// An element with a part of its own after the element record: an int32 and a double, read in
// the byte order that the element record's byte-order word gives.
class RecordElement : public C3dElement {
 public:
  // 4 bytes for the int32 and 8 for the double. The size, the write and the read all use this
  // number and must change together.
  static constexpr uint32_t kOwnPart = 12;
  FourCC GetFamily() const override { return MakeFourCC("3dob"); }
  FourCC GetKind() const override { return MakeFourCC("tstr"); }
  const char* GetClassName() const override { return kClass; }
  uint32_t GetRecordSize() const override { return C3dElement::GetRecordSize() + kOwnPart; }
  int32_t WriteRecord(CSpoolMem* buffer, uint32_t& offset) override {
    // The base writes its part and moves offset to the end of it, which is where this class's part
    // begins.
    int32_t result = C3dElement::WriteRecord(buffer, offset);
    if (result != kResultOK) return result;
    // Fails after the element record is already in the buffer, so the caller has to deal with a
    // half-written record and not with one that never started.
    if (failWrite) return kResultOutOfRange;
    CByteWriter out(buffer->Data() + offset, buffer->Length() - offset, Endian::Little);
    out.I32(count);
    out.F64(weight);
    offset += kOwnPart;
    return out.Failed() ? kResultOutOfRange : kResultOK;
  }
  int32_t ReadRecord(CSpoolMem* buffer, uint32_t& offset) override {
    // Must run before the reader below is made: RecordIsSwapped is known only once the base has
    // read the byte-order word. The order is taken from the record, while WriteRecord always
    // writes little-endian.
    int32_t result = C3dElement::ReadRecord(buffer, offset);
    if (result != kResultOK) return result;
    CByteReader in(buffer->Data() + offset, buffer->Length() - offset,
                   RecordIsSwapped() ? Endian::Big : Endian::Little);
    count = in.I32();
    weight = in.F64();
    offset += kOwnPart;
    return in.Failed() ? kResultBadFormat : kResultOK;
  }
  int32_t count = 0;
  double weight = 0.0;
  bool failWrite = false;
};

// One resource file in memory together with the buffer that elements are read and written through.
struct Document {
  Document() : buffer(CSuCreation(&env, 0)) {}
  // Declared before the buffer because the constructor hands its address to the buffer; members
  // are built in the order of their declaration.
  CResourceEnv env{MakeFourCC("Tnv3"), MakeFourCC("TFil")};
  CSubscriber buffer;

  std::vector<uint8_t> Entry(int32_t id) {
    std::vector<uint8_t> bytes;
    env.GetEntryBytes(CResRef(kClass, id), bytes);
    return bytes;
  }
  bool HasEntry(int32_t id) {
    uint32_t reference = 0;
    return env.FindEntry(CResRef(kClass, id), reference) == kResultOK;
  }
};

// A stored record as a writer of the given byte order makes it.
std::vector<uint8_t> StoredRecord(Endian order, const char* name, int32_t count, double weight) {
  // Two words of 4 bytes and a name field of 256 make the 264 bytes of the element record, and 12
  // more bring the total to 276. The expected bytes are built by hand here, independent of
  // WriteRecord.
  std::vector<uint8_t> bytes(264 + RecordElement::kOwnPart, 0);
  CByteWriter out(bytes.data(), bytes.size(), order);
  // The byte-order word is 1 in the writer's own order: 01 00 00 00 for little-endian, 00 00 00 01
  // for big-endian. That difference is how a reader tells the two apart.
  out.U32(1);
  out.U32(1);
  out.Bytes(name, std::strlen(name));
  out.Zeros(256 - std::strlen(name));
  out.I32(count);
  out.F64(weight);
  EXPECT_FALSE(out.Failed());
  return bytes;
}

TEST(ElementRecord, RoundTripWithTheUniqueIdsSwitchOnAndOff) {
  // 48 characters long. The record keeps the name whole, while the entry's name in the file holds
  // the first 31, which is why the lookup below cuts it.
  const std::string longName = "A name of well over thirty-one characters in all";
  struct Case {
    bool unique;
    std::string name;
  };
  const Case cases[] = {{false, "Sphere 1"}, {true, "Sphere 1"}, {false, longName}, {true, ""}};
  for (const Case& c : cases) {
    // A static switch that outlives the test, so it is put back to false after the loop.
    ElementIds::SetUniqueEntryIds(c.unique);
    Document doc;
    RecordElement written;
    written.SetId(ElementIds::Allocate());
    written.SetName(c.name.c_str());
    written.count = -12345;
    written.weight = 2.75;
    ASSERT_EQ(written.WriteElement(&doc.env, &doc.buffer), 0) << c.name;
    EXPECT_FALSE(doc.buffer.IsSubscribed());

    const std::vector<uint8_t> bytes = doc.Entry(written.Id());
    ASSERT_EQ(bytes.size(), written.GetRecordSize());
    EXPECT_EQ(bytes, StoredRecord(Endian::Little, c.name.c_str(), -12345, 2.75))
        << "byte-order word, version, name and zero padding, then the class's part";

    int32_t byName = 0;
    EXPECT_TRUE(doc.env.NameToIdentity(kClass, c.name.substr(0, 31).c_str(), byName));
    EXPECT_EQ(byName, written.Id());

    RecordElement read;
    // A second buffer and a new element make sure that every value compared below came from the
    // file and not from what the write left behind.
    CSubscriber buffer(CSuCreation(&doc.env, 0));
    ASSERT_EQ(read.ReadElement(&doc.env, &buffer, written.Id()), 0);
    EXPECT_EQ(read.Id(), written.Id());
    EXPECT_EQ(std::string(read.Name()), c.name);
    EXPECT_EQ(read.count, -12345);
    EXPECT_EQ(read.weight, 2.75);
    EXPECT_FALSE(read.RecordIsSwapped());
    EXPECT_FALSE(buffer.IsSubscribed());
  }
  ElementIds::SetUniqueEntryIds(false);
}

TEST(ElementRecord, ReadsRecordsOfEitherByteOrder) {
  for (Endian order : {Endian::Little, Endian::Big}) {
    Document doc;
    // The four bytes of 0x01020304 all differ, so reading them in the wrong order would give
    // 0x04030201 and be noticed.
    const auto bytes = StoredRecord(order, "Old cone", 0x01020304, -0.5);
    ASSERT_TRUE(doc.env.PutEntryBytes(CResRef(kClass, 77), bytes.data(), uint32_t(bytes.size())));
    RecordElement e;
    ASSERT_EQ(e.ReadElement(&doc.env, &doc.buffer, 77), 0);
    EXPECT_STREQ(e.Name(), "Old cone");
    EXPECT_EQ(e.count, 0x01020304);
    EXPECT_EQ(e.weight, -0.5);
    EXPECT_EQ(e.RecordIsSwapped(), order == Endian::Big);
    EXPECT_EQ(e.Id(), 77);
    EXPECT_TRUE(ElementIds::IsLive(77)) << "an element read keeps its entry's id";
  }
}

TEST(ElementRecord, DamagedOrMissingEntriesAreRefused) {
  Document doc;
  RecordElement e;
  // No entry 5 exists yet, which gives 6. The cut-short entries below give 2, so a missing entry
  // can be told from a damaged one.
  EXPECT_EQ(e.ReadElement(&doc.env, &doc.buffer, 5), 6);

  auto bytes = StoredRecord(Endian::Little, "Cut short", 1, 1.0);
  // The lengths stop the read in different places: nothing at all, inside the name, one byte short
  // of the 264-byte element record, and 6 bytes into the class's own 12, where the count fits but
  // the double does not. The last one is caught by RecordElement itself.
  for (size_t length : {size_t(0), size_t(100), size_t(263), size_t(270)}) {
    ASSERT_TRUE(doc.env.PutEntryBytes(CResRef(kClass, 5), bytes.data(), uint32_t(length)));
    EXPECT_EQ(e.ReadElement(&doc.env, &doc.buffer, 5), 2) << length << " bytes";
    EXPECT_TRUE(doc.buffer.IsSubscribed()) << "a record that fails to read leaves the buffer attached";
  }
  // A stored name that fills its field without a terminator is cut to 255 characters.
  std::fill(bytes.begin() + 8, bytes.begin() + 264, uint8_t('n'));
  ASSERT_TRUE(doc.env.PutEntryBytes(CResRef(kClass, 6), bytes.data(), uint32_t(bytes.size())));
  ASSERT_EQ(e.ReadElement(&doc.env, &doc.buffer, 6), 0);
  EXPECT_EQ(std::string(e.Name()), std::string(255, 'n'));
}

TEST(ElementRecord, TakenIdsGetANewIdOnlyWithTheSwitchOn) {
  for (bool unique : {false, true}) {
    ElementIds::SetUniqueEntryIds(unique);
    Document doc;
    RecordElement first, second;
    first.SetId(ElementIds::Allocate());
    first.SetName("first");
    first.count = 1;
    ASSERT_EQ(first.WriteElement(&doc.env, &doc.buffer), 0);
    const auto firstBytes = doc.Entry(first.Id());

    const int32_t sharedId = first.Id();
    // Both elements now carry the id of an entry that exists. With the switch on, the second write
    // finds it taken, gives the element a new live id and adds a second entry. With it off, the id
    // stays and the first element's entry is replaced.
    second.SetId(sharedId);  // e.g. a preset element that came from another file
    second.SetName("second");
    second.count = 2;
    ASSERT_EQ(second.WriteElement(&doc.env, &doc.buffer), 0);
    if (unique) {
      EXPECT_NE(second.Id(), sharedId);
      EXPECT_NE(second.Id(), 0);
      EXPECT_TRUE(ElementIds::IsLive(second.Id()));
      EXPECT_EQ(doc.env.EntryCount(), 2u);
      EXPECT_EQ(doc.Entry(sharedId), firstBytes) << "the entry that was there is untouched";
      EXPECT_EQ(doc.Entry(second.Id()), StoredRecord(Endian::Little, "second", 2, 0.0));
    } else {
      EXPECT_EQ(second.Id(), sharedId);
      EXPECT_EQ(doc.env.EntryCount(), 1u);
      EXPECT_EQ(doc.Entry(sharedId), StoredRecord(Endian::Little, "second", 2, 0.0)) << "written over";
    }
  }
  ElementIds::SetUniqueEntryIds(false);
}

TEST(ElementRecord, AFailedRecordRemovesOnlyAnEntryThisWriteAdded) {
  Document doc;
  RecordElement e;
  e.SetId(ElementIds::Allocate());
  e.SetName("kept");
  e.count = 4;
  ASSERT_EQ(e.WriteElement(&doc.env, &doc.buffer), 0);
  const auto before = doc.Entry(e.Id());

  // The new name is part of the element record, which is written before failWrite takes effect.
  // Equal bytes afterwards therefore show that nothing of the failed attempt reached the old
  // entry.
  e.SetName("changed");
  e.failWrite = true;
  EXPECT_EQ(e.WriteElement(&doc.env, &doc.buffer), kResultOutOfRange);
  EXPECT_EQ(doc.Entry(e.Id()), before) << "a failed overwrite keeps the old entry";
  EXPECT_FALSE(doc.buffer.IsSubscribed());

  // No entry with this id existed before, so there is no old state to keep, and the entry that the
  // write added has to go. The count of 1 is the first element's entry.
  RecordElement fresh;
  fresh.SetId(ElementIds::Allocate());
  fresh.failWrite = true;
  EXPECT_EQ(fresh.WriteElement(&doc.env, &doc.buffer), kResultOutOfRange);
  EXPECT_FALSE(doc.HasEntry(fresh.Id())) << "no half-written entry is left";
  EXPECT_EQ(doc.env.EntryCount(), 1u);
}

TEST(ElementRecord, RunningOutOfMemoryAnywhereLeavesTheFileAsItWas) {
  // Make every allocation from the k-th on fail, for each k until a write gets through.
  for (bool overwrite : {false, true}) {
    bool succeeded = false;
    // With k = 0 the first allocation fails, with k = 1 the second, and so on, so each point of
    // failure inside the write is visited once. The limit of 200 ends the loop if no write ever
    // succeeds, and the check after it then fails.
    for (int64_t k = 0; k < 200 && !succeeded; ++k) {
      // A new file for each k, so that what one failed write leaves behind cannot influence the
      // next.
      Document doc;
      RecordElement e;
      e.SetId(ElementIds::Allocate());
      e.SetName("old");
      e.count = 1;
      if (overwrite) {
        // Done before failures are armed, so k counts the allocations of the second write alone.
        ASSERT_EQ(e.WriteElement(&doc.env, &doc.buffer), 0);
      }
      const auto before = doc.Entry(e.Id());
      const uint32_t entries = doc.env.EntryCount();
      e.SetName("new");
      e.count = 2;
      CMemPool::FailAllocationsAfter(k);
      const int32_t result = e.WriteElement(&doc.env, &doc.buffer);
      // Turned off at once, because the checks below and the next round's Document must be able to
      // allocate again.
      CMemPool::StopFailing();
      if (result == kResultOK) {
        succeeded = true;
        // The first write that gets through has to store the new name and count completely,
        // whether it replaced an entry or added one.
        EXPECT_EQ(doc.Entry(e.Id()), StoredRecord(Endian::Little, "new", 2, 0.0));
      } else if (overwrite) {
        EXPECT_EQ(doc.Entry(e.Id()), before) << "failure after " << k << " allocations lost the old entry";
        EXPECT_EQ(doc.env.EntryCount(), entries);
      } else {
        EXPECT_FALSE(doc.HasEntry(e.Id())) << "failure after " << k << " allocations left an entry";
      }
    }
    EXPECT_TRUE(succeeded);
  }
}

TEST(ElementRecord, DeleteFromFileRemovesTheEntry) {
  Document doc;
  RecordElement e;
  e.SetId(ElementIds::Allocate());
  ASSERT_EQ(e.WriteElement(&doc.env, &doc.buffer), 0);
  ASSERT_TRUE(doc.HasEntry(e.Id()));
  // Works through the buffer alone, with no file passed in. The element itself stays usable, and
  // its id can be handed in again for the repeated call below.
  EXPECT_EQ(e.DeleteFromFile(&doc.buffer, e.Id()), 0);
  EXPECT_FALSE(doc.HasEntry(e.Id()));
  EXPECT_EQ(e.DeleteFromFile(&doc.buffer, e.Id()), 0) << "nothing left to remove is no error";
}

}  // namespace
