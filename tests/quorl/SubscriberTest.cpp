/*
 * Checks how a memory block is tied to an entry of a resource environment. The entry is made
 * first, then Subscribe ties the block to it and may load its bytes; a later Release or
 * Unsubscribe with the store flag writes the block back. HeaderProc takes part in both directions
 * by building or parsing a header ahead of the block's bytes. Failures show up in the block, in
 * the environment and, when a holder's destructor meets them, in CHolder's static error.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "quorl/ByteOrder.h"
#include "quorl/CHolder.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSpoolSys.h"
#include "quorl/CSubscriber.h"
#include "support/QuorlTempDir.h"

namespace {

const CResRef kKey("CValueBlock", 12, "values");

// Flag 1 loads the entry into the block on Subscribe, 0 leaves the block as it is. With a null
// procedure the entry holds the bare bytes, without a header.
CSuParms Attach(uint8_t flag, const CResRef& key = kKey, StorageProc proc = nullptr) {
  return CSuParms(flag, key, CSmRef(), proc, &CSpoolSys::SSCFProc, 0x3fffffff);
}

// Leaves the block dirty but not stored, so each test chooses when the entry is written. A failed
// ASSERT here leaves only this helper, not the calling test.
void Fill(CSpoolMem& block, const std::string& text) {
  ASSERT_TRUE(block.Resize(uint32_t(text.size()), false));
  CHolder hold(&block, true);
  std::memcpy(block.Data(), text.data(), text.size());
}

// The string is copied out before the holder lets go, and takes the length explicitly so that zero
// bytes are kept.
std::string Contents(CSpoolMem& block) {
  CHolder hold(&block);
  if (!hold.IsHeld()) return "<not held>";
  return std::string(reinterpret_cast<const char*>(block.Data()), block.Length());
}

// A storage procedure with a 12-byte header: "HDR1", the block length and a user word, big-endian;
// it counts its calls so that tests see it run on load and on store.
int gParsed = 0, gBuilt = 0;
// False tells the caller that the load or store failed. The 12 bytes are three fields of 4, and
// reading must follow the order of writing.
bool HeaderProc(CSpoolMem* block, int32_t message, void* parameter) {
  auto* msg = static_cast<CStorageMsg*>(parameter);
  switch (message) {
    case kStorageHeaderSize:
      msg->headerSize = 12;
      return true;
    case kStorageBuildHeader: {
      ++gBuilt;
      CByteWriter w(msg->header, 12, Endian::Big);
      w.Bytes("HDR1", 4);
      w.U32(block->Length());
      w.U32(block->UserData(3));
      return true;
    }
    case kStorageParseHeader: {
      ++gParsed;
      CByteReader r(msg->header, 12, Endian::Big);
      char magic[4];
      r.Bytes(magic, 4);
      uint32_t length = r.U32();
      uint32_t word = r.U32();
      // Checked before the block's user word or size is touched, so a foreign header changes
      // nothing but the error.
      if (std::memcmp(magic, "HDR1", 4) != 0) {
        block->SetError(kResultBadFormat);
        return false;
      }
      block->SetUserData(3, word);
      // Makes room for the bytes behind the header. The length is not compared with the entry
      // here; an entry that is too short is found by the caller.
      return block->Resize(length, false);
    }
    default:
      return CSpoolMem::StorageP(block, message, parameter);
  }
}

class SubscriberTest : public ::testing::Test {
 protected:
  CResourceEnv env{MakeFourCC("Tnv3"), MakeFourCC("TFil")};
  CSpoolSys appSystem;
};

TEST_F(SubscriberTest, StoresOnReleaseWithTheStoreFlagAndLoadsOnSubscribe) {
  ASSERT_TRUE(env.AddResEntry(kKey));
  CSubscriber writer(CSuCreation(&env, 0));
  // The new entry is empty, so there is nothing to load.
  ASSERT_TRUE(writer.Subscribe(Attach(0)));
  EXPECT_TRUE(writer.IsSubscribed());
  Fill(writer, "first");
  // Released dirty but without the store flag: the entry stays empty.
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(env.GetEntryBytes(kKey, bytes));
  EXPECT_TRUE(bytes.empty());
  ASSERT_TRUE(writer.Hold());
  // The first argument marks the block dirty, the second asks for the store.
  ASSERT_TRUE(writer.Release(true, true));
  ASSERT_TRUE(env.GetEntryBytes(kKey, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first");

  // A change stored by unsubscribing with store.
  Fill(writer, "second!");
  // Fill left "second!" only in memory; this writes it and then unties the block.
  ASSERT_TRUE(writer.Unsubscribe(true));
  EXPECT_FALSE(writer.IsSubscribed());

  // Starts with 3 bytes to show that loading replaces the length too, here with 7. Loading does
  // not count as a change, so the block stays clean.
  CSubscriber reader(CSuCreation(&env, 3));
  ASSERT_TRUE(reader.Subscribe(Attach(1)));
  EXPECT_EQ(Contents(reader), "second!");
  EXPECT_FALSE(reader.IsDirty());
  // Without the load flag the block keeps what it had.
  CSubscriber untouched(CSuCreation(&env, 2));
  ASSERT_TRUE(untouched.Subscribe(Attach(0)));
  EXPECT_EQ(untouched.Length(), 2u);
}

TEST_F(SubscriberTest, StorageProcedureRunsOnStoreAndLoadAndCanRefuse) {
  ASSERT_TRUE(env.AddResEntry(kKey));
  // The counters are global, so they start from zero here whatever ran before.
  gParsed = gBuilt = 0;
  CSubscriber writer(CSuCreation(&env, 0));
  ASSERT_TRUE(writer.Subscribe(Attach(0, kKey, &HeaderProc)));
  Fill(writer, "grid bytes");
  writer.SetUserData(3, 64);
  { CHolder hold(&writer, true, true); }
  // Leaving the braces above is what stored the block: the holder was given both the dirty and the
  // store flag.
  EXPECT_EQ(gBuilt, 1);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(env.GetEntryBytes(kKey, bytes));
  ASSERT_EQ(bytes.size(), 12u + 10u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "HDR1");
  // The user word fills bytes 8 to 11, big-endian, so a value of 64 sits in the last one.
  EXPECT_EQ(bytes[11], 64);

  // The store flag writes even when the bytes did not change: the header carries state of its own.
  writer.SetUserData(3, 65);
  ASSERT_TRUE(writer.Hold());
  ASSERT_TRUE(writer.Release(false, true));
  EXPECT_EQ(gBuilt, 2);
  ASSERT_TRUE(env.GetEntryBytes(kKey, bytes));
  EXPECT_EQ(bytes[11], 65);
  // Back to 64 and stored again, since the reader below expects that value from the header.
  writer.SetUserData(3, 64);
  ASSERT_TRUE(writer.Hold());
  ASSERT_TRUE(writer.Release(false, true));

  CSubscriber reader(CSuCreation(&env, 0));
  ASSERT_TRUE(reader.Subscribe(Attach(1, kKey, &HeaderProc)));
  // One parse only: the writer subscribed without the load flag.
  EXPECT_EQ(gParsed, 1);
  EXPECT_EQ(reader.UserData(3), 64u);
  EXPECT_EQ(Contents(reader), "grid bytes");

  struct Case {
    const char* what;
    std::vector<uint8_t> entry;
    int32_t error;
  } cases[] = {
      {"wrong magic", {'H', 'D', 'R', '2', 0, 0, 0, 1, 0, 0, 0, 0, 'x'}, kResultBadFormat},
      {"shorter than its header", {'H', 'D', 'R'}, kResultBadFormat},
      {"block longer than the entry", {'H', 'D', 'R', '1', 0, 0, 0, 9, 0, 0, 0, 0, 'x'}, kResultBadFormat},
      {"huge length", {'H', 'D', 'R', '1', 0xFF, 0xFF, 0xFF, 0xF0, 0, 0, 0, 0}, kResultOutOfMemory},
  };
  // Each entry fails at another point: the magic differs, 3 bytes cannot hold a 12-byte header, 9
  // bytes are announced but 1 follows, and 0xFFFFFFF0 bytes cannot be had. The block must end up
  // untied each time.
  for (const Case& c : cases) {
    ASSERT_TRUE(env.PutEntryBytes(kKey, c.entry.data(), uint32_t(c.entry.size())));
    CSubscriber bad(CSuCreation(&env, 0));
    EXPECT_FALSE(bad.Subscribe(Attach(1, kKey, &HeaderProc))) << c.what;
    EXPECT_EQ(bad.Error(), c.error) << c.what;
    EXPECT_EQ(env.Error(), c.error) << c.what;
    EXPECT_FALSE(bad.IsSubscribed()) << c.what;
  }
  // Bytes beyond header + block are ignored.
  std::vector<uint8_t> longer = {'H', 'D', 'R', '1', 0, 0, 0, 2, 0, 0, 0, 0, 'o', 'k', 'z', 'z'};
  // The entry has 16 bytes: 12 of header, 2 announced as the block, and 2 left over.
  ASSERT_TRUE(env.PutEntryBytes(kKey, longer.data(), uint32_t(longer.size())));
  CSubscriber ok(CSuCreation(&env, 0));
  ASSERT_TRUE(ok.Subscribe(Attach(1, kKey, &HeaderProc)));
  EXPECT_EQ(Contents(ok), "ok");
}

TEST_F(SubscriberTest, MissingEntriesAndReadOnlyFilesFailWithTheirErrors) {
  CSubscriber block(CSuCreation(&env, 4));
  EXPECT_FALSE(block.Subscribe(Attach(1, CResRef("CValueBlock", 99))));
  EXPECT_EQ(env.Error(), kResultNotFound);
  EXPECT_EQ(block.Error(), kResultNotFound);

  // In a plain spool system there is no entry to tie to: subscribing only takes the parameters.
  CSubscriber plain(CSuCreation(&appSystem, 4));
  EXPECT_TRUE(plain.Subscribe(Attach(1)));
  EXPECT_FALSE(plain.IsSubscribed());
  EXPECT_EQ(plain.Length(), 4u);

  QuorlTempDir dir;
  CFileSp spec(dir.File("values.dat"));
  // PutEntryBytes makes the entry by itself; no AddResEntry is needed before it.
  ASSERT_TRUE(env.PutEntryBytes(kKey, "abc", 3));
  ASSERT_EQ(env.SaveAs(spec), kResultOK);
  CResourceEnv readOnly(spec, CFile::kPermRead);
  ASSERT_TRUE(readOnly.IsValid());
  CSubscriber reader(CSuCreation(&readOnly, 0));
  ASSERT_TRUE(reader.Subscribe(Attach(1)));
  EXPECT_EQ(Contents(reader), "abc");
  CHolder::ClearReportedError();
  {
    // Holding and changing the bytes works in memory. The refusal comes when the destructor
    // stores, and as a destructor returns nothing, the error is read from CHolder afterwards.
    CHolder hold(&reader, true, true);
    reader.Data()[0] = 'X';
  }
  EXPECT_EQ(CHolder::LastReportedError(), kResultWriteDenied);
  EXPECT_EQ(reader.Error(), kResultWriteDenied);
}

TEST_F(SubscriberTest, MovingToAnotherSystemUntiesTheEntryAndKeepsTheBytes) {
  ASSERT_TRUE(env.PutEntryBytes(kKey, "picture", 7));
  CSubscriber block(CSuCreation(&appSystem, 0));
  // The move comes first, because Subscribe looks for the entry in the block's current system.
  ASSERT_TRUE(block.MoveToSystem(&env));
  ASSERT_TRUE(block.Subscribe(Attach(1)));
  ASSERT_TRUE(block.MoveToSystem(&appSystem));
  EXPECT_FALSE(block.IsSubscribed());
  EXPECT_EQ(block.System(), &appSystem);
  Fill(block, "changed");
  ASSERT_TRUE(block.Hold());
  EXPECT_TRUE(block.Release(true, true));  // no entry: nothing to store, nothing fails
  std::vector<uint8_t> bytes;
  // "changed" and "picture" are both 7 bytes long, so the contents, not the size, show that the
  // entry was left alone.
  ASSERT_TRUE(env.GetEntryBytes(kKey, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "picture");
}

TEST_F(SubscriberTest, StoredEntriesSurviveSavingAndReopening) {
  QuorlTempDir dir;
  CFileSp spec(dir.File("doc.tn3"));
  {
    // Must be gone before the file is opened again below, as its closing does the saving. The
    // buffer, declared later, is destroyed first.
    CResourceEnv file(spec, CFile::kPermReadWrite);
    ASSERT_TRUE(file.IsValid());
    ASSERT_TRUE(file.AddResEntry(kKey));
    CSubscriber buffer(CSuCreation(&file, 0));
    ASSERT_TRUE(buffer.Subscribe(Attach(0, kKey, &HeaderProc)));
    Fill(buffer, "terrain");
    ASSERT_TRUE(buffer.Hold());
    ASSERT_TRUE(buffer.Release(true, true));
    buffer.Unsubscribe();
  }  // closing saves
  CResourceEnv file(spec, CFile::kPermRead);
  CSubscriber buffer(CSuCreation(&file, 0));
  ASSERT_TRUE(buffer.Subscribe(Attach(1, kKey, &HeaderProc)));
  EXPECT_EQ(Contents(buffer), "terrain");
}

}  // namespace
