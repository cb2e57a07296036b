// The import, picture and print commands of the document window, headless with scripted dialogs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "DocWindowFixture.h"
#include "app/print/CPrintDialog.h"
#include "files/pictures/CImageFile.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dPlane.h"
#include "quorl/CElement.h"
#include "quorl/CImage.h"
#include "scene/CElementTable.h"

namespace {

using DocImport = DocWindowTest;

// Walks the object table in order and returns the first plane, or null when the scene has none, so
// the caller must check the result before using it.
C3dObject* ImportTestPlane(CDocWindow& w) {
  CObjectTable& objects = w.ObjectTable();
  for (uint32_t i = 0; i < objects.Count(); ++i)
    if (objects.At(i)->GetKind() == C3dPlane::kKind) return objects.At(i);
  return nullptr;
}

// A trusted folder with a copy of the test importer.
std::string ImportTestPlugins(const DocTempFolder& folder) {
  const std::string dir = folder.Path() + "/plugins";
  std::filesystem::create_directory(dir);
  // create_directory's mode is cut by the process umask, so the folder's mode is set outright:
  // 0755 lets only the owner write. The copied importer gets the same mode below.
  chmod(dir.c_str(), 0755);
  std::filesystem::copy_file(std::string(TARNVALE_TEST_PLUGINS) + "/importer.tno", dir + "/importer.tno");
  chmod((dir + "/importer.tno").c_str(), 0755);
  return dir;
}

TEST_F(DocImport, TheImportersMeshLandsSelectedAndACancelStillRebuildsTheSelection) {
  DocTempFolder folder;
  const std::string plugins = ImportTestPlugins(folder);
  const std::string script = folder.Path() + "/mesh.tmx";
  // The stream is a temporary, destroyed at the end of this statement, so the script is flushed
  // and closed before the import reads it.
  std::ofstream(script) << "clear\ncreate tmsh\ntri 0 0 0 1 0 0 0 1 0\nfinishmesh\nfinish\n";
  int32_t cancelled = 0, imported = -1;
  bool planeSelectedAfterCancel = false;
  uint32_t objectsBefore = 0, objectsAfter = 0, selectedAfter = 0;
  bool newOneSelected = false;
  RunWithWindow([&](CDocWindow& w) {
    w.SetPluginFolders({plugins});
    // A selected flag the list does not know yet: the rebuild takes it in.
    C3dObject* plane = ImportTestPlane(w);
    // An ASSERT inside the lambda leaves only the lambda. The results then keep their starting
    // values, such as -1 for imported, which the expectations after the run reject.
    ASSERT_NE(plane, nullptr);
    plane->SetFlags(0x1, true);
    // An empty queued path plays the cancelled file dialog; the import then answers 24.
    headless->QueuePath("");
    cancelled = w.ImportObjects();
    planeSelectedAfterCancel = w.Model().Selection().Count() == 1 && w.Model().Selection()[0] == plane;
    // Counted after the cancelled import, so the later difference of one belongs to the second
    // import alone.
    objectsBefore = w.ObjectTable().Count();
    headless->QueuePath(script);
    imported = w.ImportObjects();
    objectsAfter = w.ObjectTable().Count();
    selectedAfter = w.Model().Selection().Count();
    // The plane was selected going in, so a count of one is not enough: the entry must be another
    // object and of another kind.
    newOneSelected = selectedAfter == 1 && w.Model().Selection()[0] != plane &&
                     w.Model().Selection()[0]->GetKind() != C3dPlane::kKind;
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(cancelled, 24);
  EXPECT_TRUE(planeSelectedAfterCancel);
  EXPECT_EQ(imported, 0);
  EXPECT_EQ(objectsAfter, objectsBefore + 1);
  EXPECT_TRUE(newOneSelected) << selectedAfter << " selected";
}

TEST_F(DocImport, TwoMeshesOfOneImportEndAsOneSelectedGroup) {
  DocTempFolder folder;
  const std::string plugins = ImportTestPlugins(folder);
  const std::string script = folder.Path() + "/two.tmx";
  // Two create and finishmesh pairs come before the single finish, so one import delivers both
  // meshes. The second triangle lies 3 further along the first coordinate.
  std::ofstream(script) << "clear\ncreate tmsh\ntri 0 0 0 1 0 0 0 1 0\nfinishmesh\n"
                           "create tmsh\ntri 3 0 0 4 0 0 3 1 0\nfinishmesh\nfinish\n";
  int32_t imported = -1;
  uint32_t objectsBefore = 0, objectsAfter = 0, members = 0;
  bool groupSelected = false;
  RunWithWindow([&](CDocWindow& w) {
    w.SetPluginFolders({plugins});
    objectsBefore = w.ObjectTable().Count();
    headless->QueuePath(script);
    imported = w.ImportObjects();
    objectsAfter = w.ObjectTable().Count();
    CDynArray<C3dObject*>& selected = w.Model().Selection();
    groupSelected = selected.Count() == 1 && selected[0]->IsGroup();
    // Read only when the one selected object is a group; otherwise members stays 0 and the last
    // expectation fails too.
    if (groupSelected) members = selected[0]->ChildCount();
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(imported, 0);
  // The table counts the group's members as well as the group itself: 2 + 1 = 3.
  EXPECT_EQ(objectsAfter, objectsBefore + 3) << "two meshes and their group";
  EXPECT_TRUE(groupSelected);
  EXPECT_EQ(members, 2u);
}

// Reads the whole file unchanged. A file that cannot be opened gives an empty string, so the
// searches for a width in it fail.
std::string ImportTestBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(DocImport, PictureFillsTheRenderImageAndPrintTakesTheShownPicture) {
  DocTempFolder folder;
  const std::string bmp = folder.Path() + "/picture.bmp";
  // No printing system: the print dialog offers only the file.
  const std::string noBin = folder.Path() + "/bin";
  std::filesystem::create_directory(noBin);
  // Copied into a string at once, because the setenv below may invalidate the pointer that getenv
  // returned.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", noBin.c_str(), 1);
  int32_t cancelled = -1, opened = -1, printedScene = -1, printedPicture = -1;
  uint32_t modeBefore = 0, modeAfter = 0, pixel = 0;
  bool chicletsShown = true;
  QPoint renderSize{};
  RunWithWindow([&](CDocWindow& w) {
    // The view image is 480 wide and the render image 200, so the width found in each printed file
    // tells which image was printed.
    ASSERT_EQ(w.SetDocumentSize({480, 360}, {200, 100}), 0);
    CImage picture;
    // Half the render size both ways, so the picture must be enlarged to fill the render image.
    // Its single colour makes the expected pixel independent of how the scaling is done.
    ASSERT_EQ(picture.Create(100, 50), 0);
    picture.SetIVs(0xFF336699u);
    ASSERT_EQ(CImageFile(CFileSp(bmp)).WriteBMP(picture, true), 0);
    // Answers are queued before the call that uses them, since Print runs its dialogs before it
    // returns: first the print dialog's OK, then the path of the output file.
    headless->QueueAnswer(CPrintDialog::kOk);
    headless->QueuePath(folder.Path() + "/scene.pdf");
    printedScene = w.Print();
    headless->QueuePath("");
    cancelled = w.OpenPicture();
    modeBefore = w.DisplayMode();
    headless->QueuePath(bmp);
    opened = w.OpenPicture();
    modeAfter = w.DisplayMode();
    // Point (100, 50) is just outside a 100 x 50 picture, whose last pixel is (99, 49), so it has
    // the colour only if the picture was scaled up. The mask drops the top byte and leaves
    // 0x336699.
    pixel = w.RenderImage()->Pixel(100, 50) & 0xFFFFFF;
    renderSize = {w.RenderImage()->Width(), w.RenderImage()->Height()};
    // Again while the picture is shown: the mode stays and the chiclets come up.
    headless->QueuePath(bmp);
    ASSERT_EQ(w.OpenPicture(), 0);
    ASSERT_NE(w.DisplayMode() & CDocWindow::kRenderDisplay, 0u);
    for (int32_t i = 0; i < CDocWindow::kChicletCount; ++i)
      if (w.Chiclet(i)) chicletsShown = chicletsShown && w.Chiclet(i)->Visible();
    headless->QueueAnswer(CPrintDialog::kOk);
    headless->QueuePath(folder.Path() + "/picture.pdf");
    printedPicture = w.Print();
  });
  // PATH belongs to the whole process, so it is put back before the first ASSERT that could leave
  // the test early.
  setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(cancelled, 0) << "a cancelled dialog is no error";
  EXPECT_NE(modeBefore & CDocWindow::kSceneView, 0u) << "and changes nothing";
  EXPECT_EQ(opened, 0);
  EXPECT_NE(modeAfter & CDocWindow::kRenderDisplay, 0u);
  EXPECT_EQ(modeAfter & CDocWindow::kSceneView, 0u);
  EXPECT_EQ(pixel, 0x336699u);
  EXPECT_EQ(renderSize, (QPoint{200, 100})) << "the picture takes the render size";
  EXPECT_TRUE(chicletsShown);
  EXPECT_EQ(printedScene, 0);
  EXPECT_EQ(printedPicture, 0);
  const std::string scene = ImportTestBytes(folder.Path() + "/scene.pdf");
  const std::string shown = ImportTestBytes(folder.Path() + "/picture.pdf");
  // The trailing space ends the number, so a longer one such as 4800 would not match.
  EXPECT_NE(scene.find("/Width 480 "), std::string::npos) << "the scene view prints the view image";
  EXPECT_NE(shown.find("/Width 200 "), std::string::npos) << "after 'pict' the render image";
}

}  // namespace
