// Two copies of the program on one document: a save never replaces without a word what the other
// copy saved there since. Nor does a save replace another program's file: Save As onto it, the
// document's own file written by another program, the file a typed name's ending leads to; each
// asks, Cancel keeps that file byte for byte, and only Replace writes the document there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "journeys/JourneySteps.h"
#include "quorl/CConsole.h"
#include "quorl/CFileDialog.h"
#include "quorl/CFileSp.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CMessageBox.h"
#include "quorl/PathText.h"

namespace {

std::string SharedFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A question a save asks before replacing a file, drawn by the same framework in a console of the
// program's size: its picture, where it stands, and its two buttons there.
struct SharedFileQuestion {
  CImage picture;
  QRect where, replace, cancel;
};

SharedFileQuestion ReplaceQuestion(const QRect& console, const std::string& message,
                                   const std::string& caption) {
  auto backend = std::make_unique<CHeadlessBackend>();
  CHeadlessBackend& headless = *backend;
  CConsole c(console.Width(), console.Height(), std::move(backend));
  CMessageBox box(message, &c, caption);
  // Asked with a scripted answer, the box takes its two buttons and returns at once.
  headless.QueueAnswer(0);
  box.Ask("Replace", "Cancel");
  box.Show();
  c.Update();
  SharedFileQuestion q;
  q.where = box.Location();
  q.replace = QOffset(box.OkRect(), q.where.left, q.where.top);
  q.cancel = QOffset(box.NoRect(), q.where.left, q.where.top);
  q.picture = CImage(q.where.Width(), q.where.Height());
  q.picture.Blit(c.Image(), q.where, 0, 0);
  return q;
}

// The question about a file another copy or program wrote since this copy opened or saved it.
SharedFileQuestion ChangedFileQuestion(const QRect& console, const std::string& path) {
  return ReplaceQuestion(
      console,
      "Another copy of the program, or another program, saved this file after this copy opened or "
      "last saved it. Replace that file with this document, or cancel the save and keep both?",
      "\"" + PathForDisplay(CFileSp(path).Name()) + "\" changed since it was opened");
}

// The question about a file the document's ending leads a chosen name to.
SharedFileQuestion EndingQuestion(const QRect& console, const std::string& path) {
  return ReplaceQuestion(
      console,
      "The scene is saved with the ending \".tn3\", and a file of this name is already in the folder.",
      "Replace \"" + PathForDisplay(CFileSp(path).Name()) + "\"?");
}

// Waits until the file's bytes are no longer `before`.
bool WaitForFileChange(const Journey& j, const std::string& path, const std::string& before) {
  return j.WaitFor([&](const CImage&) {
    const std::string now = SharedFileBytes(path);
    return !now.empty() && now != before;
  });
}

// Writes `text` as another program does, in place of what the file held.
void WriteAsAnotherProgram(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Types a path as a user does: ASCII by its keys, other letters (given in the interface's
// character set) as a remote desktop sends them.
void TypePath(Journey& j, const std::string& shown) {
  for (const char c : shown) {
    if (uint8_t(c) < 0x80)
      j.Type(std::string(1, c));
    else
      j.TypeBySpareKeys(std::string(1, c));
  }
}

}  // namespace

TEST(Journey, ASaveOntoAnotherProgramsFileAsksAndOnlyReplaceWritesTheDocumentThere) {
  Journey j("replace_other_file");
  ASSERT_TRUE(j.StartAndEndSplash());
  const std::string folder = j.Folder() + "/home";
  ASSERT_TRUE(SaveAs(j, folder, "first"));
  // Every document this program writes begins alike.
  const std::string ours = SharedFileBytes(folder + "/first.tn3").substr(0, 16);
  ASSERT_EQ(ours.size(), 16u);
  auto writtenByUs = [&](const std::string& path) { return SharedFileBytes(path).substr(0, 16) == ours; };
  const QRect dialog = FileDialogRect(j);
  const QRect line = QOffset(CFileDialog::MessageRect(), dialog.left, dialog.top);

  // Save As onto another program's file: the dialog asks on its message line.
  {
    SCOPED_TRACE("Save As onto an existing file");
    const std::string path = folder + "/other.tn3", others = "another program's other.tn3\n";
    WriteAsAnotherProgram(path, others);
    ASSERT_TRUE(CreateFromPalette(j, "cube"));
    const CImage asked = FileDialogMessagePicture("\"other.tn3\" exists. Save again to replace it.");
    auto askedNow = [&](const CImage& s) { return ShowsPicture(s, asked, line); };
    const CImage before = j.Screen();
    j.Key("s", Journey::kCtrl | Journey::kShift);
    ASSERT_TRUE(ChooseByTypedPath(j, before, folder + "/other"));
    ASSERT_TRUE(j.WaitFor(line, askedNow)) << "Save As onto another file did not ask";
    j.Shot("1-save-as-asks");
    const CImage up = j.Screen();
    j.Click(Journey::Centre(QOffset(CFileDialog::CancelRect(), dialog.left, dialog.top)));
    ASSERT_TRUE(j.WaitForChange(up, dialog) && j.WaitUntilStill()) << "Cancel left the dialog up";
    j.Shot("2-save-as-cancelled");
    EXPECT_EQ(SharedFileBytes(path), others) << "Cancel replaced the other file";

    const CImage again = j.Screen();
    j.Key("s", Journey::kCtrl | Journey::kShift);
    ASSERT_TRUE(ChooseByTypedPath(j, again, folder + "/other"));
    ASSERT_TRUE(j.WaitFor(line, askedNow)) << "the second Save As did not ask";
    j.Key("Return");
    ASSERT_TRUE(WaitForFileChange(j, path, others)) << "saving again did not replace the file";
    EXPECT_TRUE(writtenByUs(path)) << "what replaced the file is not the document";
    ASSERT_TRUE(j.WaitUntilStill());
  }

  // The document saved under a name outside ASCII ("Gipfel \u00fcbersicht"), then two saves that
  // would replace another program's file, each answered Cancel first and Replace after.
  const std::string shownName =
                        "Gipfel \xFC"
                        "bersicht",
                    fileName =
                        "Gipfel \xC3\xBC"
                        "bersicht";
  {
    const CImage before = j.Screen();
    j.Key("s", Journey::kCtrl | Journey::kShift);
    ASSERT_TRUE(j.WaitForChange(before, dialog) && j.WaitUntilStill(dialog)) << "no file dialog";
    TypePath(j, folder + "/" + shownName);
    j.Key("Return");
    ASSERT_TRUE(j.WaitForFile(folder + "/" + fileName + ".tn3")) << "the document is not on disk by its name";
    ASSERT_TRUE(j.WaitUntilStill());
  }
  const struct {
    const char* what;
    std::string file;   // the file another program writes
    std::string typed;  // the name typed into Save As, shown; empty: Ctrl+S saves the document's own file
  } cases[] = {{"the document's own file", fileName + ".tn3", ""},
               {"the file a typed name's ending leads to", "Tal v1.tn3", "Tal v1.2"}};
  int32_t n = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder + "/" + c.file;
    const std::string others = "another program's version of " + c.file + "\n";
    WriteAsAnotherProgram(path, others);
    ASSERT_TRUE(CreateFromPalette(j, "sphere"));
    j.MoveTo({j.Console().right - 4, j.Console().bottom - 4});
    const SharedFileQuestion q =
        c.typed.empty() ? ChangedFileQuestion(j.Console(), path) : EndingQuestion(j.Console(), path);
    const QRect where = q.where;
    auto asked = [&](const CImage& s) { return ShowsPicture(s, q.picture, where); };
    auto save = [&] {
      if (c.typed.empty()) return j.Key("s", Journey::kCtrl);
      const CImage before = j.Screen();
      j.Key("s", Journey::kCtrl | Journey::kShift);
      ASSERT_TRUE(ChooseByTypedPath(j, before, folder + "/" + c.typed));
    };
    const std::string step = std::to_string(++n);
    save();
    if (!j.WaitFor(where, asked)) {
      j.Keep(step + "-expected-question", q.picture, q.picture.Bounds());
      FAIL() << "no question, or not this one, before the save replaced the other program's file";
    }
    j.Shot(step + "-question");
    j.Click(Journey::Centre(q.cancel));
    ASSERT_TRUE(j.WaitFor(where, [&](const CImage& s) { return !asked(s); }))
        << "Cancel left the question up";
    ASSERT_TRUE(j.WaitUntilStill());
    j.Shot(step + "-cancelled");
    EXPECT_EQ(SharedFileBytes(path), others) << "Cancel replaced the other program's file";

    save();
    ASSERT_TRUE(j.WaitFor(where, asked)) << "the second save did not ask";
    j.Click(Journey::Centre(q.replace));
    ASSERT_TRUE(WaitForFileChange(j, path, others)) << "Replace did not save";
    EXPECT_TRUE(writtenByUs(path)) << "what replaced the file is not the document";
    ASSERT_TRUE(j.WaitUntilStill());
    j.Shot(step + "-replaced");
  }
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, ASaveAsksBeforeReplacingWhatAnotherCopySavedThere) {
  Journey a("shared_file_a");
  ASSERT_TRUE(a.StartAndEndSplash());
  const std::string folder = a.Folder() + "/home";
  const std::string path = folder + "/shared.tn3";
  ASSERT_TRUE(SaveAs(a, folder, "shared"));
  const std::string savedByA = SharedFileBytes(path);

  // The second copy opens the same file, adds a sphere and saves.
  Journey b("shared_file_b");
  ASSERT_TRUE(b.StartAndEndSplash({"--new-instance", path}));
  ASSERT_TRUE(CreateFromPalette(b, "sphere"));
  b.Key("s", Journey::kCtrl);
  ASSERT_TRUE(WaitForFileChange(b, path, savedByA)) << "the second copy did not save";
  const std::string savedByB = SharedFileBytes(path);
  EXPECT_EQ(b.Quit(), 0);

  // The first adds a cube and saves: it asks first.
  ASSERT_TRUE(CreateFromPalette(a, "cube"));
  const SharedFileQuestion q = ChangedFileQuestion(a.Console(), path);
  const QRect where = q.where;
  auto asked = [&](const CImage& s) { return ShowsPicture(s, q.picture, where); };
  a.Key("s", Journey::kCtrl);
  ASSERT_TRUE(a.WaitFor(where, asked)) << "no question before the save replaced the other copy's file";
  a.Shot("1-question");
  EXPECT_EQ(SharedFileBytes(path), savedByB) << "the file was replaced before the answer";

  // Cancel keeps both: the other copy's file, and this document unsaved and open.
  a.Click(Journey::Centre(q.cancel));
  ASSERT_TRUE(a.WaitFor(where, [&](const CImage& s) { return !asked(s); }));
  ASSERT_TRUE(a.WaitUntilStill());
  a.Shot("2-cancelled");
  EXPECT_EQ(SharedFileBytes(path), savedByB) << "Cancel replaced the file";
  const QRect prompt = a.Canvas("save changes");
  const CImage open = a.Screen();
  a.Key("q", Journey::kCtrl);
  ASSERT_TRUE(a.WaitForChange(open, prompt) && a.WaitUntilStill(prompt)) << "the document was left saved";
  a.Shot("3-still-unsaved");
  a.Click("save changes", "save cancel");
  ASSERT_TRUE(a.WaitFor(prompt, [&](const CImage& s) { return SameShare(s, open, prompt) > 0.99; }));

  // Asked again, Replace writes this document over the other copy's.
  a.Key("s", Journey::kCtrl);
  ASSERT_TRUE(a.WaitFor(where, asked)) << "the second save did not ask";
  a.Click(Journey::Centre(q.replace));
  ASSERT_TRUE(WaitForFileChange(a, path, savedByB)) << "Replace did not save";
  EXPECT_NE(SharedFileBytes(path), savedByA);
  EXPECT_EQ(a.Quit(), 0);
}

// Another program's version of a file is replaced only by a click on Replace: a Return at either
// question a save asks (typed ahead for another step, or by habit) keeps that file and leaves the
// document unsaved.
TEST(Journey, AReturnAtASavesReplaceQuestionKeepsTheOtherProgramsFile) {
  const struct {
    const char* what;
    const char* file;   // the file another program writes
    const char* typed;  // the name typed into Save As; none: Ctrl+S saves to the document's file
  } cases[] = {{"the document's own file", "shared.tn3", nullptr},
               {"the file a typed name's ending leads to", "other.tn3", "other.old"}};
  Journey j("shared_file_return");
  ASSERT_TRUE(j.StartAndEndSplash());
  const std::string folder = j.Folder() + "/home";
  ASSERT_TRUE(SaveAs(j, folder, "shared"));
  // The file shows as soon as the save renames it into place; the program notes its stamp just
  // after. Once the window stands still that is done, and the other program may write.
  ASSERT_TRUE(j.WaitUntilStill());
  int32_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string step = std::to_string(++n);
    const std::string path = folder + "/" + c.file;
    const std::string others = std::string("another program's version of ") + c.file + "\n";
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << others;
    }
    ASSERT_EQ(SharedFileBytes(path), others);
    // A change, so the save has something to write.
    ASSERT_TRUE(CreateFromPalette(j, "cube"));
    // The pointer off the button, whose glow would keep the screen from standing still.
    j.MoveTo({j.Console().right - 4, j.Console().bottom - 4});
    const SharedFileQuestion q =
        c.typed ? EndingQuestion(j.Console(), path) : ChangedFileQuestion(j.Console(), path);
    const QRect where = q.where;
    auto asked = [&](const CImage& s) { return ShowsPicture(s, q.picture, where); };
    if (c.typed) {
      const CImage before = j.Screen();
      j.Key("s", Journey::kCtrl | Journey::kShift);
      ASSERT_TRUE(ChooseByTypedPath(j, before, folder + "/" + c.typed));
    } else {
      j.Key("s", Journey::kCtrl);
    }
    ASSERT_TRUE(j.WaitFor(where, asked)) << "no question before the save replaced the other program's file";
    j.Shot(step + "-question");
    j.Key("Return");
    ASSERT_TRUE(j.WaitFor(where, [&](const CImage& s) { return !asked(s); }))
        << "Return left the question up";
    ASSERT_TRUE(j.WaitUntilStill());
    j.Shot(step + "-after-return");
    const std::string kept = SharedFileBytes(path);
    EXPECT_TRUE(kept == others) << "Return replaced the other program's file: it holds " << kept.size()
                                << " bytes, not its " << others.size();
    if (c.typed) {
      EXPECT_FALSE(std::filesystem::exists(folder + "/" + c.typed))
          << "a file was written under the typed name";
    }
  }
  // Neither Return saved the document: quitting asks about its changes.
  const QRect prompt = j.Canvas("save changes");
  j.Key("q", Journey::kCtrl);
  EXPECT_TRUE(j.WaitFor(prompt, [&](const CImage& s) { return DialogShown(j, s, "save changes"); }) &&
              j.WaitUntilStill(prompt))
      << "the document was left saved";
  j.Shot("3-still-unsaved");
  j.Click("save changes", "dont save");
  EXPECT_EQ(j.WaitForExit(), 0);
}
