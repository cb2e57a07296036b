/*
 * Exercises CFile's result codes and effects on disk, using files made in a temporary folder that
 * the fixture holds. Tests name files through CFileSp, then open, read, write, swap or delete them
 * and compare the result codes. CFile objects on the same path affect one another: one left open
 * decides what the next Open answers, so the order of opens and closes is part of the check.
 * Injected write failures are switched through the class and not through one file, so the test
 * that turns them on also turns them off.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "quorl/CFile.h"
#include "support/FilePermissionsHonoured.h"
#include "support/LongFileNames.h"
#include "support/QuorlTempDir.h"

namespace {

class FileTest : public ::testing::Test {
 protected:
  QuorlTempDir dir;
  // Puts the bytes on disk without going through CFile, so a test starts from known contents
  // whatever CFile's own writing does.
  CFileSp Make(const std::string& name, const std::string& contents) {
    CFileSp spec(dir.File(name));
    QuorlTempDir::WriteAll(spec.PathString(), std::vector<uint8_t>(contents.begin(), contents.end()));
    return spec;
  }
};

TEST_F(FileTest, MissingFilesAnswerMinus43Everywhere) {
  CFileSp missing(dir.File("nothing.here"));
  CFile file(missing);
  EXPECT_EQ(file.Open(CFile::kPermRead), kResultFileNotFound);
  EXPECT_EQ(file.Open(CFile::kPermReadWrite), kResultFileNotFound);
  EXPECT_EQ(CFile::Exists(missing), kResultFileNotFound);
  EXPECT_EQ(CFile::Delete(missing), kResultFileNotFound);
  CFileSp inMissingFolder(dir.File("no/such/folder.txt"));
  EXPECT_EQ(CFile::Create(inMissingFolder, 0, 0), kResultFileNotFound);
}

// A file or folder the user may not use answers "no permission", not a failure of writing to a
// file opened for reading.
TEST_F(FileTest, PermissionsRefusedAnswerNoPermission) {
  const CFileSp locked = Make("locked.txt", "secret");
  // Mode 0 takes the owner's read and write bits too, so even the user who made the file is
  // refused.
  chmod(locked.Path(), 0);
  const std::string closedFolder = dir.File("closed");
  // 0555 lets the folder be listed and entered but not changed, so only the making of a new entry
  // is refused.
  ASSERT_EQ(mkdir(closedFolder.c_str(), 0555), 0);
  // The superuser passes mode checks whatever the bits say, which would let the calls below
  // succeed. This object therefore stays in scope for all three attempts.
  const FilePermissionsHonoured asAnyUser;
  CFile reader(locked);
  EXPECT_EQ(reader.Open(CFile::kPermRead), kResultNoPermission);
  CFile writer(locked);
  EXPECT_EQ(writer.Open(CFile::kPermReadWrite), kResultNoPermission);
  EXPECT_EQ(CFile::Create(CFileSp(closedFolder + "/new.txt"), 0, 0), kResultNoPermission);
}

TEST_F(FileTest, AFileOpenForWritingIsBusyForEveryOtherOpen) {
  CFileSp spec = Make("busy.bin", "data");
  CFile writer(spec);
  ASSERT_EQ(writer.Open(CFile::kPermReadWrite), kResultOK);
  CFile second(spec);
  EXPECT_EQ(second.Open(CFile::kPermWrite), kResultFileBusy);
  EXPECT_EQ(second.Open(CFile::kPermRead), kResultFileBusy);
  // The refused object is used again after this, so a failed Open must leave it able to open
  // later.
  writer.Close();
  // Readers share; a writer waits for them.
  ASSERT_EQ(second.Open(CFile::kPermRead), kResultOK);
  // The second file is still open for reading here, so this open tests sharing and the fourth one
  // meets readers, not a writer.
  CFile third(spec);
  EXPECT_EQ(third.Open(CFile::kPermRead), kResultOK);
  CFile fourth(spec);
  EXPECT_EQ(fourth.Open(CFile::kPermWrite), kResultFileBusy);
}

TEST_F(FileTest, ReadsWritesPositionsAndSize) {
  CFileSp spec(dir.File("rw.bin"));
  ASSERT_EQ(CFile::Create(spec, MakeFourCC("Tnv3"), MakeFourCC("TFil")), kResultOK);
  EXPECT_EQ(CFile::Create(spec, 0, 0), kResultFileExists);
  EXPECT_EQ(CFile::Exists(spec), kResultOK);
  CFile file(spec);
  ASSERT_EQ(file.Open(CFile::kPermReadWrite), kResultOK);
  ASSERT_EQ(file.Write("hello world", 11), kResultOK);
  int64_t size = 0;
  ASSERT_EQ(file.GetFSize(size), kResultOK);
  EXPECT_EQ(size, 11);
  ASSERT_EQ(file.SetFilePos(6), kResultOK);
  char buf[16] = {};
  // n goes in as the bytes wanted and comes back as the bytes read. The buffer starts zeroed, so
  // the five letters are terminated and compare as a string.
  int64_t n = 5;
  ASSERT_EQ(file.Read(buf, n), kResultOK);
  EXPECT_STREQ(buf, "world");
  ASSERT_EQ(file.SetFilePos(8), kResultOK);
  n = 10;
  // A short read delivers what there is and still answers end of file, so a caller must look at n
  // as well. The buffer now holds "rldld", its tail left from the read before, hence the
  // comparison of 3 bytes only.
  EXPECT_EQ(file.Read(buf, n), kResultEndOfFile);  // only 3 bytes left
  EXPECT_EQ(n, 3);
  EXPECT_EQ(std::memcmp(buf, "rld", 3), 0);
  EXPECT_EQ(file.SetFilePos(-1), kResultNotHandled);

  CFile reader(Make("ro.bin", "abc"));
  ASSERT_EQ(reader.Open(CFile::kPermRead), kResultOK);
  EXPECT_NE(reader.Write("x", 1), kResultOK);  // a read-only open refuses writes
}

TEST_F(FileTest, ExchangeSwapsContentsAndTemporaryNamesAreFreshAndBeside) {
  CFileSp a = Make("a.tn3", "old document");
  CFileSp b = Make("b.tmp", "new document");
  // The names stay and the contents change places.
  ASSERT_EQ(CFile::Exchange(b, a), kResultOK);
  auto bytes = QuorlTempDir::ReadAll(a.PathString());
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new document");
  bytes = QuorlTempDir::ReadAll(b.PathString());
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old document");
  EXPECT_EQ(CFile::Exchange(a, CFileSp(dir.File("missing"))), kResultFileNotFound);

  CFileSp t1, t2;
  ASSERT_EQ(CFile::MakeTemporarySpecSimilarTo(a, t1), kResultOK);
  EXPECT_EQ(t1.Folder(), a.Folder());
  EXPECT_EQ(CFile::Exists(t1), kResultFileNotFound);
  // A temporary name is only proposed until a file exists under it. Making the first one forces
  // the second proposal to differ.
  ASSERT_EQ(CFile::Create(t1, 0, 0), kResultOK);
  ASSERT_EQ(CFile::MakeTemporarySpecSimilarTo(a, t2), kResultOK);
  EXPECT_NE(t1.PathString(), t2.PathString());
}

// A temporary's name adds a dot, the process, a number and ".tmp" to its file's name; for a name
// near the longest a file system takes, it keeps a part of the name, cut between characters, so
// that the temporary can still be made. A short name's temporary is named as it always was.
TEST_F(FileTest, TemporariesOfLongNamesCanBeMadeAndKeepWholeCharacters) {
  CFileSp shortOne, made;
  ASSERT_EQ(CFile::MakeTemporarySpecSimilarTo(CFileSp(dir.File("a.tn3")), shortOne), kResultOK);
  // The name is built in this same process, so getpid gives the number it contains. The number
  // after the dash is not fixed here, so only the start and the end are compared.
  const std::string start = ".a.tn3." + std::to_string(getpid()) + "-";
  EXPECT_EQ(shortOne.Name().compare(0, start.size(), start), 0) << shortOne.Name();
  EXPECT_EQ(shortOne.Name().substr(shortOne.Name().size() - 4), ".tmp") << shortOne.Name();

  for (const LongFileName& c : LongFileNames(".tn3")) {
    SCOPED_TRACE(c.what);
    const CFileSp target(dir.File(c.name));
    ASSERT_EQ(CFile::MakeTemporarySpecSimilarTo(target, made), kResultOK);
    EXPECT_EQ(made.Folder(), target.Folder());
    const std::string name = made.Name();
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(IsWholeUtf8(name)) << "a character was cut";
    // The name's beginning, enough of it to tell whose temporary it is.
    const size_t stem = name.rfind('.', name.rfind('.') - 1);
    ASSERT_NE(stem, std::string::npos);
    // The last dot begins ".tmp" and the one before it begins the process number. For
    // ".a.tn3.99-1.tmp" stem is 6, and the 5 characters after the added dot, "a.tn3", are compared
    // with the target's name.
    EXPECT_EQ(c.name.compare(0, stem - 1, name, 1, stem - 1), 0) << name;
    EXPECT_GE(stem - 1, 200u) << name;
    EXPECT_EQ(CFile::Create(made, 0, 0), kResultOK) << name;
    CFile::Delete(made);
  }
}

TEST_F(FileTest, InjectedWriteFailuresAreReported) {
  CFileSp spec(dir.File("fail.bin"));
  ASSERT_EQ(CFile::Create(spec, 0, 0), kResultOK);
  CFile file(spec);
  ASSERT_EQ(file.Open(CFile::kPermWrite), kResultOK);
  // The count is how many more writes succeed: with 1, "a" goes through and "b" fails.
  CFile::FailWritesAfter(1);
  EXPECT_EQ(file.Write("a", 1), kResultOK);
  EXPECT_EQ(file.Write("b", 1), kResultIOError);
  // -1 ends the injection. Left on, it could fail writes in later tests of the same process.
  CFile::FailWritesAfter(-1);
  EXPECT_EQ(file.Write("c", 1), kResultOK);
}

}  // namespace
