// The words failures are reported in: the shipped table gives every cause its own reason, a
// message names the file and what was done with it, the loop hands a noted file to the report of
// its own failure only, and the message box shows a long message whole.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "quorl/CFailedFile.h"
#include "quorl/CIxText.h"
#include "quorl/CMessageBox.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CResultTexts.h"
#include "quorl/QuorlResults.h"

namespace {

CResultTexts ShippedResultTexts() {
  CResultTexts texts;
  EXPECT_EQ(texts.ReadFromFolder(TARNVALE_DATA_DIR), 0);
  return texts;
}

TEST(ResultTexts, AFullDiskIsWordedAsSuch) {
  const CResultTexts texts = ShippedResultTexts();
  const std::string full = texts.Message(kResultDiskFull);
  EXPECT_NE(full.find("disk is full"), std::string::npos) << full;
  EXPECT_NE(full.find("(error -34)"), std::string::npos) << full;
  EXPECT_EQ(texts.Message(kResultIOError).find("full"), std::string::npos);
  EXPECT_NE(texts.Message(kResultIOError).find("-36"), std::string::npos);
}

// A link refused because it would close a loop says so in words.
TEST(ResultTexts, ALinkThatWouldCloseALoopIsWordedAsSuch) {
  const std::string loop = ShippedResultTexts().Message(kResultCycle);
  EXPECT_NE(loop.find("link the object to itself"), std::string::npos) << loop;
}

// Every cause a user can meet with a file has words of its own, none shared with another.
TEST(ResultTexts, EveryCauseOfAFileFailureHasItsOwnReason) {
  const CResultTexts texts = ShippedResultTexts();
  std::vector<int32_t> causes = {
      kResultFileNotFound,    kResultNotResourceFile,   kResultNotAPicture,  kResultNoPluginForKind,
      kResultBadFormat,       kResultEndOfFile,         kResultNewerVersion, kResultNoPermission,
      kResultDiskFull,        kResultTooLarge,          kResultOutOfMemory,  kResultNotAFile,
      kResultSceneNotPresets, kResultTiffPackBits,      kResultTiffJpeg,     kResultTiffCompression,
      kResultFloatSamples,    kResultSampleDepth,       kResultGreyAlpha,    kResultCmyk,
      kResultColourModel,     kResultNoClipboardPicture};
  // What a file is not (a preset file of the kind), and pictures of kinds no reader takes.
  causes.insert(causes.end(), {kResultNotMaterialPresets, kResultNotObjectPresets, kResultNotTexturePresets,
                               kResultNotSkyPresets, kResultPng, kResultJpeg, kResultGif, kResultWebp});
  std::set<std::string> reasons;
  for (int32_t cause : causes) {
    const std::string reason = texts.Reason(cause);
    EXPECT_FALSE(reason.empty()) << cause;
    EXPECT_TRUE(reasons.insert(reason).second) << cause << " shares its words: " << reason;
  }
}

// A table of our own: items that are not "<code> <reason>" are passed over, the path goes into
// the sentence as it is (a "%s" in it stays), and what the lists lack falls back to the number.
TEST(ResultTexts, MessagesAreMadeFromTheListsAsTheyStand) {
  CResourceEnv env(CResourceEnv::DefCreator, CResourceEnv::DefType);
  ASSERT_EQ(CIxText::Store(
                &env, CResultTexts::kReasonsList, "result texts",
                {"12 the twelfth reason", "no code here", "13", "-7 a negative one", "99999999999 too big"}),
            0);
  ASSERT_EQ(CIxText::Store(&env, CResultTexts::kUsesList, "file failures",
                           {"Opening \"%s\" failed", "Merging \"%s\" failed"}),
            0);
  ASSERT_EQ(CIxText::Store(&env, CResultTexts::kGeneralList, "failure", {"Something went wrong"}), 0);
  CResultTexts texts;
  ASSERT_EQ(texts.Read(env), 0);
  const CFailedFile merged{12, "/tmp/%s odd.tn3", EFileUse::kMerge};
  const CFailedFile saved{-7, "/x.tn3", EFileUse::kSave};  // no sentence in the list for saving
  struct Row {
    int32_t error;
    const CFailedFile* file;
    std::string expected;
  } const rows[] = {
      {12, &merged, "Merging \"/tmp/%s odd.tn3\" failed: the twelfth reason (error 12)."},
      {-7, nullptr, "Something went wrong: a negative one (error -7)."},
      {13, nullptr, "Something went wrong (error 13)."},
      {-7, &saved, "\"/x.tn3\" could not be used: a negative one (error -7)."},
      {5, nullptr, "Something went wrong (error 5)."},
  };
  for (const Row& row : rows) EXPECT_EQ(texts.Message(row.error, row.file), row.expected);
  EXPECT_EQ(CResultTexts().Message(kResultDiskFull), "The operation could not be completed (error -34).")
      << "without its lists, the number alone";
}

struct FileRecordingClient : CRunLoop::Client {
  std::vector<std::string> shown;
  void ShowError(int32_t error, const CFailedFile* file) override {
    shown.push_back(std::to_string(error) + (file ? " " + file->path : std::string()));
  }
};

using FailedFileNotes = ConsoleFixture;

// The file noted for a failure goes with the report of that failure and no other: a report of
// another code, or the end of the pass that noted it, forgets it.
TEST_F(FailedFileNotes, ANotedFileNamesOnlyTheReportOfItsOwnFailure) {
  FileRecordingClient client;
  CRunLoop own(*console, &client);
  EXPECT_EQ(NoteFailedFile(kResultFileNotFound, "/a.tn3", EFileUse::kOpen), kResultFileNotFound);
  own.Tell(kResultFileNotFound);
  own.Tell(kResultFileNotFound);  // told once with its file
  NoteFailedFile(kResultBadFormat, "/b.tn3", EFileUse::kOpen);
  own.Tell(kResultOutOfMemory);  // another failure: plain, and the note is gone
  own.Tell(kResultBadFormat);
  NoteFailedFile(kResultCancelled, "/c.tn3", EFileUse::kSave);  // a cancel is no failure
  own.Tell(kResultEndOfFile);
  NoteFailedFile(kResultEndOfFile, "", EFileUse::kSave);  // a path of nothing names nothing
  own.Tell(kResultEndOfFile);
  NoteFailedFile(kResultDiskFull, "/d.tn3", EFileUse::kSave);
  own.Pass();  // the note lasts no longer than the pass it was made in
  own.Tell(kResultDiskFull);
  EXPECT_EQ(client.shown, (std::vector<std::string>{"-43 /a.tn3", "-43", "9", "2", "-39", "-39", "-34"}));
}

// A long message with a long path is broken into lines that fit the box, the path after its
// slashes, and nothing of it is lost; the box grows to hold them.
TEST_F(FailedFileNotes, TheMessageBoxBreaksALongMessageIntoLinesThatFit) {
  const std::string path =
      "/home/someone/landscapes/with/a/rather/deep/folder/tree/and/a/long/name/for/the/scene/file.tn3";
  const std::string message =
      "The document \"" + path +
      "\" could not be opened: it was made by a newer version of Tarnvale 3D (error 101).";
  CMessageBox box(message, console.get());
  const CFoStyle style = CMessageBox::MessageStyle();
  const int32_t width = CMessageBox::kWidth - 2 * CMessageBox::kMargin;
  ASSERT_GE(box.Lines().size(), 3u);
  std::string joined;
  bool brokenAfterASlash = false;
  for (size_t i = 0; i < box.Lines().size(); ++i) {
    const std::string& line = box.Lines()[i];
    EXPECT_LE(style.Bounds(line).Width(), width) << line;
    EXPECT_TRUE(QContains(box.Local(), {box.LineRect(i).left, box.LineRect(i).bottom - 1})) << line;
    brokenAfterASlash = brokenAfterASlash || (!line.empty() && line.back() == '/');
    joined += line;
  }
  std::string unspaced = message;
  std::erase(unspaced, ' ');
  std::erase(joined, ' ');
  EXPECT_EQ(joined, unspaced);
  EXPECT_TRUE(brokenAfterASlash);
  EXPECT_LT(box.LineRect(box.Lines().size() - 1).bottom, box.OkRect().top)
      << "the text stays above the button";
  CMessageBox shortBox("The file could not be found.", console.get());
  EXPECT_EQ(shortBox.Lines(), std::vector<std::string>{"The file could not be found."});
}

}  // namespace
