// The pictures panel: the five blend modes, the amount and its drag, paste from the clipboard and
// the terrain made from the mix of the full pictures.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TerrainEditorFixture.h"
#include "app/CImageClipboard.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/CScriptDriver.h"
#include "terraineditor/PictureBlend.h"

namespace {

namespace pbr = pictureblend;

constexpr const char* kPicturesGroup = "pictures panel";

uint32_t Grey(uint32_t level) { return 0xFF000000u | level * 0x010101u; }

// Source 1 and source 0 of two pixels: (200, 60) and (100, 180) grey, opaque.
void MakeBlendSources(CImage& source1, CImage& source0) {
  source1.Create(2, 1);
  source0.Create(2, 1);
  source1.SetPixel(0, 0, Grey(200));
  source1.SetPixel(1, 0, Grey(60));
  source0.SetPixel(0, 0, Grey(100));
  source0.SetPixel(1, 0, Grey(180));
}

// Worked out by hand from the formulas, per byte: p0 and p1 the grey of the two pixels, alpha
// the top byte of both.
struct BlendCase {
  int32_t mode;
  int32_t amount;
  uint32_t p0, p1, alpha;
};
const BlendCase kBlendCases[] = {
    {1, 0, 100, 180, 255},  {1, 128, 150, 120, 255}, {1, 256, 200, 60, 255},  {2, 0, 200, 60, 255},
    {2, 128, 150, 60, 255}, {2, 256, 100, 60, 255},  {3, 0, 0, 0, 0},         {3, 128, 50, 0, 0},
    {3, 256, 200, 60, 255}, {4, 0, 100, 180, 255},   {4, 128, 150, 120, 255}, {4, 256, 200, 60, 255},
    {5, 0, 100, 180, 255},  {5, 128, 150, 120, 255}, {5, 256, 200, 60, 255},
};

void ExpectBlend(const BlendCase& c, const CImage& out) {
  SCOPED_TRACE("mode " + std::to_string(c.mode) + " amount " + std::to_string(c.amount));
  const uint32_t rgb0 = c.p0 * 0x010101u, rgb1 = c.p1 * 0x010101u;
  EXPECT_EQ(out.Pixel(0, 0), (c.alpha << 24) | rgb0);
  EXPECT_EQ(out.Pixel(1, 0), (c.alpha << 24) | rgb1);
}

TEST(PictureBlendRules, ModesAtTheEndsAndTheMiddle) {
  CImage source1, source0;
  MakeBlendSources(source1, source0);
  for (const BlendCase& c : kBlendCases) {
    CImage out(2, 1);
    ASSERT_TRUE(pbr::BlendPictures(c.mode, c.amount, source1, source0, out));
    ExpectBlend(c, out);
    // In place into source 1 gives the same.
    CImage inPlace = source1;
    ASSERT_TRUE(pbr::BlendPictures(c.mode, c.amount, inPlace, source0, inPlace));
    ExpectBlend(c, inPlace);
  }
}

// The exact amount of one drag: a pixel left at 128 stays 128 (128.5), one right gives 127; the
// half steps add up over the passes of one drag; the amount never leaves 0..256.
TEST(PictureBlendRules, AmountStepsByHalfAPixel) {
  struct Case {
    double start;
    std::vector<int32_t> moves;
    int32_t amount;
  };
  const Case cases[] = {
      {128, {1}, 128}, {128, {-1}, 127}, {128, {1, 1}, 129},  {128, {-1, -1}, 127},  {128, {-1, -1, -1}, 126},
      {0, {-5}, 0},    {250, {40}, 256}, {256, {1, -1}, 255}, {128, {900, -3}, 254}, {10, {-900, 3}, 1},
  };
  for (const Case& c : cases) {
    double exact = c.start;
    for (int32_t d : c.moves) exact = pbr::StepExactAmount(exact, d);
    EXPECT_EQ(pbr::AmountOf(exact), c.amount) << "from " << c.start << " after " << c.moves.size();
  }
}

// --- the panel in the editor ----------------------------------------------------------------------

class TerrainPicturesPanelTest : public ::testing::Test, public TerrainEditorProgram {
 protected:
  void TearDown() override { appl.Controller().ImageClipboard().Clear(); }
  static CImElement* Picture(CTerrainEditor& editor, const char* name) {
    CElement* e = nullptr;
    editor.FindByName(name, &e);
    return dynamic_cast<CImElement*>(e);
  }
  static std::vector<uint32_t> PixelsOf(const CImage* image) {
    if (!image) return {};
    return std::vector<uint32_t>(image->Pixels(),
                                 image->Pixels() + size_t(image->Width()) * size_t(image->Height()));
  }
};

// The mode chosen from the menu is the one the preview blend uses; a dismissed menu keeps it.
TEST_F(TerrainPicturesPanelTest, TheMenuChoosesTheModeOfTheBlends) {
  auto field = MakeTerrain(32, 5);
  auto seen = std::make_shared<std::vector<int32_t>>();
  auto outputs = std::make_shared<std::vector<CImage>>();
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        Use("elev pictures tab", "elevation panel");
        EXPECT_EQ(editor->BlendMode(), 1);
        CScriptDriver s = Script();
        s.WaitMs(60);
        const int32_t answers[] = {2, 3, 4, 5, 1, 0, 9};
        for (int32_t answer : answers) {
          s.AnswerNext(answer).PressAt(*editor, "pictures options").Release().WaitMs(40);
          s.Then([seen, outputs, editor](CConsole&) {
            seen->push_back(editor->BlendMode());
            CImage source1, source0;
            MakeBlendSources(source1, source0);
            for (int32_t amount : {0, 128, 256}) {
              CImage out(2, 1), inPlace = source1;
              editor->BlendPreview(out, source1, source0, amount);
              editor->BlendInPlace(inPlace, source0, amount);
              outputs->push_back(out);
              outputs->push_back(inPlace);
            }
          });
        }
      },
      900);
  const std::vector<int32_t> expected = {2, 3, 4, 5, 1, 1, 1};
  EXPECT_EQ(*seen, expected);
  ASSERT_EQ(outputs->size(), expected.size() * 6);
  for (size_t i = 0; i < expected.size(); ++i) {
    for (size_t a = 0; a < 3; ++a) {
      const BlendCase& c = kBlendCases[size_t(expected[i] - 1) * 3 + a];
      ExpectBlend(c, (*outputs)[i * 6 + a * 2]);
      ExpectBlend(c, (*outputs)[i * 6 + a * 2 + 1]);
    }
  }
}

// Dragging "pictures blend" moves the amount by half a step per pixel, left raising it, and holds
// it inside 0..256.
TEST_F(TerrainPicturesPanelTest, TheAmountDragStepsAndStaysInItsBounds) {
  struct Step {
    int32_t dx;
    int32_t amount;
  };
  const Step steps[] = {{-1, 128}, {-1, 129},  {2, 128}, {1, 127}, {-250, 252}, {-250, 256},
                        {1, 255},  {250, 130}, {250, 5}, {250, 0}, {-2, 1}};
  auto field = MakeTerrain(32, 6);
  auto seen = std::make_shared<std::vector<int32_t>>();
  auto destChanged = std::make_shared<bool>(false);
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        Use("elev pictures tab", "elevation panel");
        ASSERT_EQ(editor->BlendAmount(), 128);
        auto before =
            std::make_shared<std::vector<uint32_t>>(PixelsOf(Picture(*editor, "image dest")->Image()));
        CScriptDriver s = Script();
        s.WaitMs(60).PressAt(*editor, "pictures blend").WaitMs(30);
        for (const Step& step : steps)
          s.MoveBy(step.dx, 0).WaitMs(30).Then([seen, editor](CConsole&) {
            seen->push_back(editor->BlendAmount());
          });
        s.Release().WaitMs(40).Then([destChanged, before, editor](CConsole&) {
          *destChanged = PixelsOf(Picture(*editor, "image dest")->Image()) != *before;
        });
      },
      900);
  ASSERT_EQ(seen->size(), std::size(steps));
  for (size_t i = 0; i < seen->size(); ++i) EXPECT_EQ((*seen)[i], steps[i].amount) << "step " << i;
  EXPECT_TRUE(*destChanged) << "the preview follows the amount";
}

TEST_F(TerrainPicturesPanelTest, PasteWithAnEmptyClipboardChangesNothing) {
  auto field = MakeTerrain(32, 7);
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    Use("elev pictures tab", "elevation panel");
    appl.Controller().ImageClipboard().Clear();
    const auto src0 = PixelsOf(Picture(*editor, "image src0")->Image());
    const auto dest = PixelsOf(Picture(*editor, "image dest")->Image());
    EXPECT_EQ(Use("pictures paste src0", kPicturesGroup), 0);
    EXPECT_EQ(PixelsOf(Picture(*editor, "image src0")->Image()), src0);
    EXPECT_EQ(PixelsOf(Picture(*editor, "image dest")->Image()), dest);
  });
}

// A source loaded from a file keeps the full picture and the apply mixes it; a paste drops it,
// and the apply then uses the pasted picture. Cross-fade at 256 is source 1 alone.
TEST_F(TerrainPicturesPanelTest, ApplyUsesThePastedPictureOverALoadedOne) {
  struct Case {
    bool paste;
    uint16_t height;  // every sample afterwards
  };
  // White becomes 65279, black 0.
  const Case cases[] = {{true, 65279}, {false, 0}};
  for (const Case& c : cases) {
    TerrainEditorProgram program;
    auto field = program.MakeTerrain(32, 8);
    std::vector<uint16_t> after;
    bool heldDropped = false;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          program.Use("elev pictures tab", "elevation panel");
          // As a file load leaves it: the full picture held, its thumbnail shown.
          CImElement* source = Picture(*editor, "image src1");
          auto loaded = std::make_unique<CImage>(40, 40);
          loaded->SetIVs(Grey(0));
          CImage thumbnail(*source->Image());
          thumbnail.SetIVs(Grey(0));
          source->SetImage(thumbnail);
          source->SetUserData(1, reinterpret_cast<intptr_t>(loaded.release()));
          CImage white(64, 64);
          white.SetIVs(Grey(255));
          ASSERT_TRUE(program.appl.Controller().ImageClipboard().CopyImage(white));
          if (c.paste) {
            EXPECT_EQ(program.Use("pictures paste src1", kPicturesGroup), 0);
          }
          heldDropped = source->UserData(1) == 0;
          program.Script()
              .WaitMs(60)
              .AnswerNext(4)
              .PressAt(*editor, "pictures options")
              .Release()
              .WaitMs(40)
              .Then([&, editor](CConsole&) {
                editor->SetBlendAmount(256);
                EXPECT_EQ(program.Use("pictures apply", kPicturesGroup), 0);
                after = program.Samples(*editor->LiveCopy());
              });
        },
        400);
    SCOPED_TRACE(c.paste ? "pasted" : "loaded");
    EXPECT_EQ(heldDropped, c.paste);
    ASSERT_EQ(after.size(), size_t(32 * 32));
    for (uint16_t h : after) ASSERT_EQ(h, c.height);
  }
}

// The apply is a step like the others: "elev undo" brings back the terrain from just before it
// (here the filter apply's), not an older one, and a second undo the pictures' terrain.
TEST_F(TerrainPicturesPanelTest, UndoAfterApplyBringsBackTheTerrainFromJustBeforeIt) {
  auto field = MakeTerrain(32, 9);
  std::vector<uint16_t> opened, filtered, pictured, undone, redone;
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    opened = Samples(*editor->LiveCopy());
    Use("elev filtering tab", "elevation panel");
    ASSERT_EQ(Use("filter 7", "filtering panel"), 0);
    ASSERT_EQ(Use("filter apply", "filtering panel"), 0);
    filtered = Samples(*editor->LiveCopy());
    Use("filter pictures tab", "filtering panel");
    ASSERT_EQ(Use("pictures apply", kPicturesGroup), 0);
    pictured = Samples(*editor->LiveCopy());
    Use("pictures elevation tab", kPicturesGroup);
    Use("elev undo", "elevation panel");
    undone = Samples(*editor->LiveCopy());
    Use("elev undo", "elevation panel");
    redone = Samples(*editor->LiveCopy());
  });
  ASSERT_FALSE(opened.empty());
  EXPECT_NE(filtered, opened);
  EXPECT_NE(pictured, filtered);
  EXPECT_EQ(undone, filtered);
  EXPECT_EQ(redone, pictured);
}

// A difference of two opaque pictures mixes their top bytes to 0; the preview still shows it.
TEST_F(TerrainPicturesPanelTest, TheSubtractPreviewStaysOpaque) {
  auto field = MakeTerrain(32, 10);
  auto opaque = std::make_shared<bool>(false);
  auto mode = std::make_shared<int32_t>(0);
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        Use("elev pictures tab", "elevation panel");
        Script()
            .WaitMs(60)
            .AnswerNext(3)
            .PressAt(*editor, "pictures options")
            .Release()
            .WaitMs(40)
            .Then([opaque, mode, editor](CConsole&) {
              *mode = editor->BlendMode();
              const auto pixels = PixelsOf(Picture(*editor, "image dest")->Image());
              *opaque = !pixels.empty();
              for (uint32_t p : pixels) *opaque = *opaque && (p >> 24) == 0xFF;
            });
      },
      400);
  EXPECT_EQ(*mode, 3);
  EXPECT_TRUE(*opaque);
}

// A source copied to the clipboard and pasted into the other shows the same picture there, and
// the preview mixes the two.
TEST_F(TerrainPicturesPanelTest, CopyThenPasteCarriesTheShownPicture) {
  auto field = MakeTerrain(32, 11);
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    Use("elev pictures tab", "elevation panel");
    appl.Controller().ImageClipboard().Clear();
    const auto first = PixelsOf(Picture(*editor, "image src0")->Image());
    ASSERT_NE(PixelsOf(Picture(*editor, "image src1")->Image()), first);
    EXPECT_EQ(Use("pictures copy src0", kPicturesGroup), 0);
    EXPECT_TRUE(appl.Controller().ImageClipboard().HoldsImage());
    EXPECT_EQ(Use("pictures paste src1", kPicturesGroup), 0);
    EXPECT_EQ(PixelsOf(Picture(*editor, "image src1")->Image()), first);
    // Two equal sources mix into the same picture.
    EXPECT_EQ(PixelsOf(Picture(*editor, "image dest")->Image()), first);
  });
}

}  // namespace
