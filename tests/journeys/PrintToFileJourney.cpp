// Print to file as a user does it from the keyboard: no copies are refused in words over the
// print dialog, the file is chosen in the open document's folder as every other save is, and a
// disk with no room left is named in a message instead of the dialog closing as if the page had
// been written. A printer that does not take the page is named in a message, and the scene and
// the window go on as before.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/print/CPrintDialog.h"
#include "quorl/CFileDialog.h"
#include "journeys/JourneySteps.h"
#include "quorl/CConsole.h"
#include "quorl/CFailedFile.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CMessageBox.h"
#include "quorl/CResultTexts.h"
#include "quorl/QuorlResults.h"

namespace {

namespace fs = std::filesystem;

// Ctrl+P and the print dialog drawn, its copies field taking the keys.
bool OpenPrintDialog(Journey& j) {
  const QRect dialog = j.Canvas(CPrintDialog::kCanvasName);
  const CImage before = j.Screen(dialog);
  j.Key("p", Journey::kCtrl);
  return j.WaitForChange(before, dialog) && j.WaitUntilStill(dialog);
}

// A small file system of the journey's own, every byte of it taken: unmounted at the end.
class FullFolder {
 public:
  explicit FullFolder(const std::string& path) : path_(path) {
    fs::create_directories(path_);
    mounted_ =
        mount("tarnvale-journey", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") == 0;
    if (!mounted_) why_ = std::strerror(errno);
    std::ofstream filler(path_ + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (mounted_ && filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {}
  }
  ~FullFolder() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }

 private:
  std::string path_, why_;
  bool mounted_ = false;
};

// A printing system of the journey's own, first on the program's PATH: lpstat names one printer,
// "office", and lp notes its arguments and fails, as a printer that is switched off or refuses the
// job does. Answers the file lp's arguments go to.
std::string FailingPrintingSystem(Journey& j) {
  const std::string bin = j.Folder() + "/printing", arguments = j.Folder() + "/lp-arguments";
  fs::create_directories(bin);
  const std::pair<std::string, std::string> scripts[] = {
      {"lpstat", "#!/bin/sh\necho office\n"},
      {"lp", "#!/bin/sh\necho \"$@\" > '" + arguments + "'\necho 'lp: printer office is off' >&2\nexit 1\n"}};
  for (const auto& [name, text] : scripts) {
    std::ofstream(bin + "/" + name) << text;
    fs::permissions(bin + "/" + name, fs::perms::owner_all);
  }
  const char* path = std::getenv("PATH");
  j.SetEnvironment("PATH", bin + ":" + (path ? path : "/usr/bin:/bin"));
  return arguments;
}

std::string PrintedFileText(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Journey, APrinterThatFailsIsNamedInAMessageAndTheSceneAndWindowStay) {
  Journey j("print_printer_fails");
  const std::string arguments = FailingPrintingSystem(j);
  ASSERT_TRUE(StartWith(j, "cube"));
  const QRect view = j.ViewArea();
  const CImage work = SettledView(j);

  // The print dialog lists the printer first and chosen: Return prints on it.
  ASSERT_TRUE(OpenPrintDialog(j));
  j.Shot("1-dialog");
  CResultTexts texts;
  ASSERT_EQ(texts.ReadFromFolder(TARNVALE_DATA_DIR), 0);
  const CFailedFile printer{kResultPrintCommandFailed, "office", EFileUse::kPrintOnPrinter};
  const std::string message = texts.Message(kResultPrintCommandFailed, &printer);
  QRect where;
  const CImage said = MessageBoxPicture(j.Console(), message, where);
  auto shown = [&](const CImage& s) { return ShowsPicture(s, said, where); };
  j.Key("Return");
  EXPECT_TRUE(j.WaitFor(where, shown)) << "a printer that did not take the page is not reported: " << message;
  j.Shot("2-printer-failed");
  EXPECT_NE(PrintedFileText(arguments).find("-d office"), std::string::npos)
      << "the page was not handed to the printer: lp got \"" << PrintedFileText(arguments) << "\"";

  // The message closes, and the window is as it was, the cube in it.
  j.Key("Return");
  ASSERT_TRUE(j.WaitFor(where, [&](const CImage& s) { return !shown(s); })) << "the message stayed";
  const CImage after = SettledView(j);
  j.Shot("3-after");
  EXPECT_TRUE(SamePicture(CutOf(after, view), CutOf(work, view)))
      << "the view changed after the failed print";
  EXPECT_TRUE(j.Running()) << "the program ended";

  // The work is still there to save.
  const std::string folder = j.Folder() + "/home";
  ASSERT_TRUE(SaveAs(j, folder, "kept")) << "the scene could not be saved after the failed print";
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, PrintToFileRefusesNoCopiesSavesBesideTheDocumentAndSaysADiskIsFull) {
  Journey j("print_to_file");
  ASSERT_TRUE(j.StartAndEndSplash());
  const std::string scenes = j.Folder() + "/scenes";
  fs::create_directories(scenes);
  ASSERT_TRUE(SaveAs(j, scenes, "valley"));

  // No copies: the dialog says why it does not go on, and stays.
  ASSERT_TRUE(OpenPrintDialog(j));
  j.Type("0");
  j.Key("Return");
  QRect where;
  const CImage refused = MessageBoxPicture(j.Console(), "Number of copies cannot be less than 1!", where,
                                           "Number of copies error");
  EXPECT_TRUE(j.WaitFor(where, [&](const CImage& s) { return ShowsPicture(s, refused, where); }))
      << "Print with no copies says nothing";
  j.Shot("1-no-copies");
  j.Key("Return");

  // One copy, to a file typed by its name alone: it lands beside the document.
  const QRect dialog = j.Canvas(CPrintDialog::kCanvasName);
  ASSERT_TRUE(j.WaitUntilStill(dialog));
  const CImage noCopies = j.Screen();
  j.Type("1");
  // Return is looked for against the dialog as it shows the typed copy, not before it drew it.
  ASSERT_TRUE(j.WaitForChange(noCopies, dialog) && j.WaitUntilStill(dialog))
      << "the typed copy does not show";
  const CImage printing = j.Screen();
  j.Key("Return");
  ASSERT_TRUE(ChooseByTypedPath(j, printing, "page"));
  EXPECT_TRUE(j.WaitForFile(scenes + "/page.pdf")) << "the page is not beside the document";
  EXPECT_FALSE(fs::exists(j.Folder() + "/home/page.pdf")) << "the save dialog started in the home folder";
  j.Shot("2-printed");

  // A disk with no room left.
  const FullFolder full(j.Folder() + "/full");
  if (!full.Mounted()) {
    std::printf("[ NOTE ] a small file system cannot be mounted here (%s): the full disk is left out\n",
                full.Why().c_str());
    EXPECT_EQ(j.Quit(), 0);
    return;
  }
  const std::string target = j.Folder() + "/full/page.pdf";
  const CImage said = MessageBoxPicture(
      j.Console(),
      "The page \"" + target +
          "\" could not be written: the disk is full (no room is left to write the file) (error -34).",
      where);
  ASSERT_TRUE(j.WaitUntilStill(j.ViewArea()));
  ASSERT_TRUE(OpenPrintDialog(j));
  const CImage chosen = j.Screen();
  j.Key("Return");
  ASSERT_TRUE(ChooseByTypedPath(j, chosen, target));
  EXPECT_TRUE(j.WaitFor(where, [&](const CImage& s) { return ShowsPicture(s, said, where); }))
      << "a print to a full disk is not reported";
  j.Shot("3-disk-full");
  EXPECT_FALSE(fs::exists(target));
  j.Key("Return");
  EXPECT_EQ(j.Quit(), 0);
}

// Print to file in `folder`, opened by its typed path, under the typed `name` (typed on its own:
// a long name fills the field). False (with a failure) when no dialog came.
bool PrintToFileIn(Journey& j, const std::string& folder, const std::string& name) {
  if (!OpenPrintDialog(j)) return false;
  const CImage chosen = j.Screen();
  j.Key("Return");
  if (!ChooseByTypedPath(j, chosen, folder)) return false;
  const QRect dialog = FileDialogRect(j);
  if (!j.WaitUntilStill(dialog)) return false;
  j.Key("a", Journey::kCtrl);
  j.Type(name);
  j.Key("Return");
  return true;
}

// A page whose name, with the ending the dialog adds, is longer than the system takes is refused in
// the file dialog's red line before anything is printed, the dialog staying up; the longest name
// the system takes is printed to.
TEST(Journey, APageWhoseNameIsTooLongIsRefusedInTheFileDialog) {
  Journey j("print_file_not_made");
  ASSERT_TRUE(j.StartAndEndSplash());
  const std::string folder = j.Folder() + "/pages";
  fs::create_directories(folder);
  const std::string tooLong = std::string(255, 'a');
  ASSERT_TRUE(PrintToFileIn(j, folder, tooLong));
  const QRect dialog = FileDialogRect(j);
  const QRect line = QOffset(CFileDialog::MessageRect(), dialog.left, dialog.top);
  const CImage said = FileDialogMessagePicture(
      "The name is too long: a file name may have at most 255 bytes, and this one has 259 with its "
      "ending \".pdf\".");
  EXPECT_TRUE(j.WaitFor(line, [&](const CImage& s) { return ShowsPicture(s, said, line); }))
      << "the file dialog does not say the page's name is too long";
  j.Shot("1-name-too-long");
  EXPECT_TRUE(fs::is_empty(folder)) << "something was left in the folder";

  // Shortened in the same dialog to the longest name the system takes, the page is written.
  const std::string longest = std::string(251, 'b');
  j.Key("a", Journey::kCtrl);
  j.Type(longest);
  j.Key("Return");
  EXPECT_TRUE(j.WaitForFile(folder + "/" + longest + ".pdf"))
      << "a page under the longest name the system takes is not written";
  j.Shot("2-longest-name-written");
  EXPECT_EQ(j.Quit(), 0);
}
