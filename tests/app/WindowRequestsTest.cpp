/*
 * Checks how the application answers two requests from the window side: a change of screen size
 * and a save dialog. A display change is posted as an event while the loop runs; the console takes
 * the new size, the desktop and menu bar follow, and the canvases are told to reset their palettes
 * if the document window had to be placed again. The save dialog is answered from a queue of
 * paths, and the filter index it reports is also tested by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ControllerFixture.h"
#include "quorl/CFileDialog.h"
#include "quorl/CFileSp.h"

namespace {

// The new screen size travels in the event's position: x is the width and y the height.
CEvent DisplayChange(QPoint screen) {
  CEvent e;
  e.kind = CEvent::kDisplayChange;
  e.where = screen;
  return e;
}

using DisplayChange_ = ControllerTest;

TEST_F(DisplayChange_, TheConsoleFollowsTheScreenAndTheDocumentWindowIsPlacedAgain) {
  // The document window starts at the full size of the first console, so a 900 by 700 screen
  // forces it to be placed again.
  sizes[kWordDocWindow] = {0, 0, 1024, 768};
  Stubs({kWordDocWindow, 4});
  ASSERT_EQ(Build(), 0);
  StubCanvas* doc = Stub(kWordDocWindow);
  StubCanvas* palette = Stub(4);
  ASSERT_NE(doc, nullptr);
  const int32_t raisedBefore = headless->Raised();
  // Scheduled a few milliseconds ahead so that the event arrives while RunScriptOnly is turning
  // the loop.
  headless->Schedule(QuorlClock::Milliseconds() + 5, [](CConsole& c) { c.Post(DisplayChange({900, 700})); });
  RunScriptOnly();
  EXPECT_EQ(appl.Console().Width(), 900);
  EXPECT_EQ(appl.Console().Height(), 700);
  EXPECT_EQ(appl.MenuBar().BarRect().Width(), 900) << "the bar spans the new console";
  EXPECT_EQ(appl.DesktopConsole()->Location().Width(), 900);
  EXPECT_EQ(doc->Location(), (QRect{0, 0, 900, 700}));
  EXPECT_EQ(std::count(doc->received.begin(), doc->received.end(), "reset palettes"), 1)
      << "the palettes are laid out again through the deferred queue";
  EXPECT_EQ(std::count(palette->received.begin(), palette->received.end(), "reset palettes"), 1);
  EXPECT_GT(headless->Raised(), raisedBefore) << "the window comes to the front";

  // A screen larger than the console's largest size gives that size; a document window that
  // already fits is left alone and the palettes keep their places.
  headless->Schedule(QuorlClock::Milliseconds() + 5, [](CConsole& c) {
    // Both dimensions are beyond the limit, so width and height are each cut to kLargestConsole.
    c.Post(DisplayChange({3840, 2160}));
  });
  RunScriptOnly();
  EXPECT_EQ(appl.Console().Width(), CMainAppl::kLargestConsole.x);
  EXPECT_EQ(appl.Console().Height(), CMainAppl::kLargestConsole.y);
  EXPECT_EQ(doc->Location(), (QRect{0, 0, CMainAppl::kLargestConsole.x, CMainAppl::kLargestConsole.y}));
  // Drops what the first two changes sent, so the count below covers the third change alone.
  doc->received.clear();
  headless->Schedule(QuorlClock::Milliseconds() + 5, [](CConsole& c) { c.Post(DisplayChange({1600, 900})); });
  RunScriptOnly();
  EXPECT_EQ(std::count(doc->received.begin(), doc->received.end(), "reset palettes"), 0);
  EXPECT_TRUE(appl.Loop().Told().empty());
}

TEST_F(DisplayChange_, TheComposedPictureAndPointerFitTheNewSize) {
  appl.Console().MoveCursorTo({1000, 700});
  // The pointer at 1000, 700 falls outside the smaller console and is moved to its last pixel,
  // 639, 479, one less than each dimension.
  ASSERT_EQ(appl.Console().Resize(640, 480), 0);
  EXPECT_EQ(appl.Console().Image().Width(), 640);
  EXPECT_EQ(appl.Console().PointerLoc(), (QPoint{639, 479})) << "the pointer stays on the console";
  appl.Console().Update();
  // Reading the far corner shows that the composed picture reaches the last pixel of the new size.
  EXPECT_EQ(appl.Console().ReadPixel({639, 479}), appl.Console().BackgroundColor());
  EXPECT_EQ(appl.Console().Resize(0, 480), 16);
  EXPECT_EQ(appl.Console().Width(), 640) << "a bad size changes nothing";
}

TEST(FilterIndex, TheEndingTheNameWasChosenUnder) {
  // The index counts from 0 over the endings that are not empty, so in ";.bmp;;.psd" the .psd is
  // 1. Case is ignored. An unknown ending or an empty filter also gives 0, so 0 alone does not
  // prove that the first ending matched.
  struct Case {
    const char* filter;
    const char* path;
    uint16_t index;
  } cases[] = {
      {".bmp;.psd;.tif", "/p/a.psd", 1}, {".bmp;.psd;.tif", "/p/a.tif", 2}, {".bmp;.psd;.tif", "/p/a.BMP", 0},
      {".bmp;.psd;.tif", "/p/A.TIF", 2}, {".bmp;.psd;.tif", "/p/a.txt", 0}, {"", "/p/a.psd", 0},
      {";.bmp;;.psd", "/p/a.psd", 1},    {".tn3", "/p/scene.tn3", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFileDialog::FilterIndexOf(c.filter, c.path), c.index) << c.filter << " " << c.path;
}

using SaveDialog = ShellTest;

TEST_F(SaveDialog, TheChosenFileComesWithItsFilterIndexAndWhetherItExists) {
  TempFolder folder;
  const std::string there = folder.Path() + "/old.psd";
  // The stream is a temporary: it is closed at the end of the statement, so the file is on disk
  // before the dialog asks about it.
  std::ofstream(there) << "x";
  appl.SetDialogFolder(folder.Path());
  appl.SetPointerBusy();
  appl.HidePointer();

  // The answers are used in this order, one for each PutFile call; the empty path stands for a
  // cancel.
  headless->QueuePath(folder.Path() + "/new.tif");
  headless->QueuePath(there);
  headless->QueuePath("");
  CFileSp chosen;
  // Starts as true so that the false expected for new.tif must have been written by PutFile.
  bool exists = true;
  ASSERT_EQ(appl.PutFile(chosen, exists, ".bmp;.psd;.tif", ".bmp", "untitled"), 0);
  EXPECT_EQ(chosen.PathString(), folder.Path() + "/new.tif");
  EXPECT_EQ(chosen.FilterIndex(), 2);
  EXPECT_FALSE(exists);
  EXPECT_TRUE(appl.PointerBusy()) << "the busy pointer comes back";
  EXPECT_TRUE(appl.PointerHidden()) << "so does a hidden one";
  EXPECT_EQ(appl.Modality(), 0);

  ASSERT_EQ(appl.PutFile(chosen, exists, ".bmp;.psd;.tif"), 0);
  EXPECT_EQ(chosen.FilterIndex(), 1);
  EXPECT_TRUE(exists);

  const std::string folderBefore = appl.DialogFolder();
  // A fresh object, so that being empty afterwards shows the cancelled call stored nothing in it.
  CFileSp untouched;
  EXPECT_EQ(appl.PutFile(untouched, exists, ".bmp"), 24) << "cancelled";
  EXPECT_TRUE(untouched.IsEmpty());
  EXPECT_EQ(appl.DialogFolder(), folderBefore) << "a cancel keeps the remembered folder";
  // Undoes the hidden and busy pointer set at the start.
  appl.ShowPointer();
  appl.SetPointerReady();
}

}  // namespace
