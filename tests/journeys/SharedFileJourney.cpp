// Two copies of the program on one document: a save never replaces without a word what the other
// copy saved there since.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "journeys/JourneySteps.h"
#include "quorl/CConsole.h"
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
      "\"" + CFileSp(path).Name() + "\" changed since it was opened");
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

}  // namespace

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
