// The terrain editor's file pickers and generators as a user reaches them: the pictures panel's
// load buttons and Ctrl+O read a picture the open dialog names, Ctrl+Shift+E makes a new eroded
// terrain that Ctrl+Z takes back, and a drag in the 3D view draws a small terrain in full.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TerrainEditorFixture.h"
#include "files/pictures/CImageFile.h"
#include "quorl/CEvent.h"
#include "quorl/CFileSp.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/CScriptDriver.h"
#include "support/QuorlTempDir.h"

namespace {

// A picture whose grey rises from black on the left to white on the right.
std::string WriteRamp(const QuorlTempDir& folder, int32_t width, int32_t height) {
  CImage ramp(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t grey = uint32_t(x * 255 / (width - 1));
      ramp.SetPixel(x, y, 0xFF000000u | grey * 0x010101u);
    }
  const std::string path = folder.Path() + "/ramp.bmp";
  CImageFile file{CFileSp(path)};
  EXPECT_EQ(file.WriteBMP(ramp, true), 0);
  return path;
}

std::vector<uint32_t> PicturePixels(const CImage* picture) {
  std::vector<uint32_t> out;
  if (picture)
    for (int32_t y = 0; y < picture->Height(); ++y)
      for (int32_t x = 0; x < picture->Width(); ++x) out.push_back(picture->Pixel(x, y));
  return out;
}

class TerrainPickersTest : public ::testing::Test, public TerrainEditorProgram {
 protected:
  static CImElement* Picture(CTerrainEditor& editor, const char* name) {
    CElement* e = nullptr;
    editor.FindByName(name, &e);
    return dynamic_cast<CImElement*>(e);
  }
};

// Each load button reads the chosen picture whole into its source and shows it in grey; the
// other source is left as it was.
TEST_F(TerrainPickersTest, ThePicturesLoadButtonsReadTheChosenPictureIntoTheirSource) {
  const struct {
    const char* button;
    const char* loaded;
    const char* other;
  } cases[] = {{"pictures load src0", "image src0", "image src1"},
               {"pictures load src1", "image src1", "image src0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    QuorlTempDir folder;
    const std::string path = WriteRamp(folder, 40, 20);
    TerrainEditorProgram program;
    auto field = program.MakeTerrain(32, 4);
    std::vector<uint32_t> shownBefore, shownAfter, otherBefore, otherAfter;
    int32_t heldWidth = -1, heldHeight = -1;
    uint32_t leftGrey = 0, rightGrey = 0;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          CScriptDriver s = program.Script();
          s.WaitMs(60)
              .PressAt(*editor, "elev pictures tab")
              .Release()
              .WaitMs(60)
              .Then([&, editor](CConsole&) {
                shownBefore = PicturePixels(Picture(*editor, c.loaded)->Image());
                otherBefore = PicturePixels(Picture(*editor, c.other)->Image());
                program.headless->QueuePath(path);
              });
          s.PressAt(*editor, c.button).Release().WaitMs(100).Then([&, editor](CConsole&) {
            CImElement* source = Picture(*editor, c.loaded);
            const CImage* shown = source->Image();
            shownAfter = PicturePixels(shown);
            otherAfter = PicturePixels(Picture(*editor, c.other)->Image());
            if (const auto* held = reinterpret_cast<const CImage*>(source->UserData(1))) {
              heldWidth = held->Width();
              heldHeight = held->Height();
            }
            if (shown) {
              leftGrey = shown->Pixel(0, shown->Height() / 2) & 0xFFu;
              rightGrey = shown->Pixel(shown->Width() - 1, shown->Height() / 2) & 0xFFu;
            }
          });
        },
        800);
    ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
    EXPECT_NE(shownAfter, shownBefore);
    EXPECT_EQ(otherAfter, otherBefore);
    EXPECT_EQ(heldWidth, 40) << "the whole picture is kept for the mix";
    EXPECT_EQ(heldHeight, 20);
    EXPECT_LT(leftGrey, 40u);
    EXPECT_GT(rightGrey, 215u);
  }
}

// Ctrl+O reads the chosen picture's greys into the heights (dark low, light high); Ctrl+Z takes
// them back. Ctrl+Shift+E makes a new terrain, which Ctrl+Z takes back too.
TEST_F(TerrainPickersTest, CtrlOAndCtrlShiftEChangeTheHeightsAndCtrlZTakesThemBack) {
  const struct {
    const char* what;
    int32_t key;
    uint32_t modifiers;
    bool picture;
  } cases[] = {{"Ctrl+O", 'O', kModControl, true}, {"Ctrl+Shift+E", 'E', kModControl | kModShift, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QuorlTempDir folder;
    const std::string path = WriteRamp(folder, 64, 64);
    TerrainEditorProgram program;
    auto field = program.MakeTerrain(32, 6);
    std::vector<uint16_t> opened, changed, undone;
    int32_t side = 0;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          opened = program.Samples(*editor->LiveCopy());
          if (c.picture) program.headless->QueuePath(path);
          CScriptDriver s = program.Script();
          s.WaitMs(100).Key(c.key, 0, c.modifiers).WaitMs(60).Then([&, editor](CConsole&) {
            changed = program.Samples(*editor->LiveCopy());
            side = editor->LiveCopy()->Side();
          });
          s.Key('Z', 0, kModControl).WaitMs(60).Then([&, editor](CConsole&) {
            undone = program.Samples(*editor->LiveCopy());
          });
        },
        2000);
    ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
    EXPECT_NE(changed, opened);
    EXPECT_EQ(undone, opened);
    if (c.picture) {
      ASSERT_EQ(side, 32);
      ASSERT_EQ(changed.size(), size_t(32 * 32));
      // Along each row the heights rise with the picture's grey.
      const size_t row = 16 * 32;
      EXPECT_LT(changed[row + 1], changed[row + 15]);
      EXPECT_LT(changed[row + 15], changed[row + 30]);
    }
  }
}

// While the 3D view is dragged it is drawn at low quality: from a copy of 128 x 128 for a larger
// terrain, from the terrain itself for one of 128 or less.
TEST_F(TerrainPickersTest, ADragInThe3DViewDrawsASmallTerrainInFull) {
  const struct { int32_t side, drawn; } cases[] = {{96, 96}, {128, 128}, {256, 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    TerrainEditorProgram program;
    auto field = program.MakeTerrain(c.side, 5);
    int32_t during = -1, after = -1;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          CElement* view = nullptr;
          ASSERT_EQ(editor->FindByName("3d preview", &view), 0);
          const QRect r = view->PhLocation();
          const QPoint at = editor->LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
          CScriptDriver s = program.Script();
          s.WaitMs(200).PressAt(at).WaitMs(20).MoveBy(12, 0).WaitMs(60).Then(
              [&, editor](CConsole&) { during = editor->PreviewSide(); });
          s.Release().WaitMs(60).Then([&, editor](CConsole&) { after = editor->PreviewSide(); });
        },
        1500);
    ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
    EXPECT_EQ(during, c.drawn);
    EXPECT_EQ(after, c.side) << "the render after the release is in full";
  }
}

}  // namespace
