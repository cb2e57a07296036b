// Print to file as a user does it from the keyboard: no copies are refused in words over the
// print dialog, the file is chosen in the open document's folder as every other save is, and a
// disk with no room left is named in a message instead of the dialog closing as if the page had
// been written.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/print/CPrintDialog.h"
#include "journeys/JourneySteps.h"
#include "quorl/CConsole.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CMessageBox.h"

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

}  // namespace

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
  j.Type("1");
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
