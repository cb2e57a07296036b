// The terrain editor's parts used one after another as a user does: what one part changes must
// reach the others, and "ok" must write back what the editor shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "TerrainEditorFixture.h"
#include "quorl/CConsole.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/CScriptDriver.h"
#include "terrain/CTerrainBrush.h"
#include "terrain/HeightMapPictures.h"
#include "terraineditor/CIndexedImageGrid.h"

namespace {

constexpr const char* kTogetherStripGroup = "time controls";
constexpr const char* kTogetherElevationGroup = "elevation panel";

std::vector<uint32_t> TogetherGradient() {
  std::vector<uint32_t> colours(256);
  for (uint32_t i = 0; i < 256; ++i) colours[i] = (i << 16) | ((255 - i) << 8) | 0x20;
  return colours;
}

// A ramp rising from left to right over the whole height range.
void FillTogetherRamp(C3dHeightField& field) {
  CSpoolMem* block = field.HeightMap().Block();
  ASSERT_TRUE(block && block->Hold());
  auto* samples = reinterpret_cast<uint16_t*>(block->Data());
  const int32_t n = field.Side();
  for (int32_t z = 0; z < n; ++z)
    for (int32_t x = 0; x < n; ++x) samples[z * n + x] = uint16_t(x * 65535 / (n - 1));
  block->Release(true, false);
}

const CImage* TogetherShownPicture(CTerrainEditor& editor, const char* name) {
  CElement* e = nullptr;
  if (editor.FindByName(name, &e) != 0) return nullptr;
  auto* image = dynamic_cast<CImElement*>(e);
  return image ? image->Image() : nullptr;
}

class TerrainEditorTogetherTest : public ::testing::Test, public TerrainEditorProgram {};

// Undoing an operation brings back the heights only: the terrain's colours and the range the
// user set after the operation stay, and "ok" writes them back.
TEST_F(TerrainEditorTogetherTest, UndoThenOkKeepsTheGradientAndTheShownRange) {
  struct Case {
    const char* name;
    bool byKey;  // Ctrl+Z, else "elev undo"
  };
  const Case cases[] = {{"elev undo", false}, {"Ctrl+Z", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerrainEditorProgram program;
    auto field = MakeTerrain(32, 21);
    const std::vector<uint32_t> gradient = TogetherGradient();
    ASSERT_EQ(field->SetGradient(gradient.data()), 0);
    field->SetGradShift(9);
    const std::vector<uint16_t> opened = Samples(*field);
    bool undone = false;
    int32_t ok = 0;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          ASSERT_EQ(program.Use("elev smoothing", kTogetherElevationGroup), 0);
          ASSERT_NE(Samples(*editor->LiveCopy()), opened);
          // The range as the brackets leave it after a drag.
          editor->SetClipRange(0.3, 0.6);
          editor->LiveCopy()->SetClip(0.3, 0.6);
          CScriptDriver s = program.Script();
          s.WaitMs(50);
          if (c.byKey)
            s.Key('Z', 0, kModControl);
          else
            s.Then([&program](CConsole&) { program.Use("elev undo", kTogetherElevationGroup); });
          s.WaitMs(40).Then([&, editor](CConsole&) {
            undone = Samples(*editor->LiveCopy()) == opened;
            ok = program.Use("ok", kTogetherStripGroup);
          });
        },
        400);
    EXPECT_TRUE(undone) << "the undo brings back the opened heights";
    EXPECT_EQ(ok, 26);
    EXPECT_EQ(Samples(*field), opened);
    EXPECT_EQ(GradientOf(*field), gradient) << "the terrain keeps its colours";
    EXPECT_EQ(field->GradShift(), 9);
    EXPECT_DOUBLE_EQ(field->ClipMin(), 0.3);
    EXPECT_DOUBLE_EQ(field->ClipMax(), 0.6);
  }
}

// The pictures panel works on heights: source 0 shows the terrain's grey levels whatever colour
// map the previews use, so that applying it alone gives back the terrain.
TEST_F(TerrainEditorTogetherTest, PicturesPanelTakesTheHeightsNotTheColourMap) {
  auto field = TerrainEditorProgram::MakeTerrain(64);
  FillTogetherRamp(*field);
  const std::vector<uint16_t> opened = Samples(*field);
  bool reversed = false, greyShown = false;
  int32_t applied = -1, worst = 65535;
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        Script().WaitMs(50).Key('F', 0, kModControl).WaitMs(40).Then([&, editor](CConsole&) {
          // The reversed grey map shows the highest heights black.
          reversed = (editor->Grid2d()->PaletteEntry(255) & 0xFFFFFFu) == 0u;
          ASSERT_EQ(Use("elev pictures tab", kTogetherElevationGroup), 26);
          const CImage* src0 = TogetherShownPicture(*editor, "image src0");
          ASSERT_TRUE(src0 && src0->IsValid());
          CImage grey(src0->Width(), src0->Height());
          ASSERT_EQ(CopyGridToImage(*editor->Grid2d(), grey), 1);
          greyShown = true;
          for (int32_t y = 0; y < grey.Height(); ++y)
            for (int32_t x = 0; x < grey.Width(); ++x)
              greyShown = greyShown && (src0->Pixel(x, y) & 0xFFFFFFu) == (grey.Pixel(x, y) & 0xFFFFFFu);
          // Source 0 alone.
          editor->SetBlendAmount(0);
          applied = Use("pictures apply", "pictures panel");
          const std::vector<uint16_t> now = Samples(*editor->LiveCopy());
          ASSERT_EQ(now.size(), opened.size());
          worst = 0;
          for (size_t i = 0; i < now.size(); ++i)
            worst = std::max(worst, std::abs(int32_t(now[i]) - opened[i]));
        });
      },
      300);
  EXPECT_TRUE(reversed);
  EXPECT_TRUE(greyShown) << "source 0 shows grey levels of the heights";
  EXPECT_EQ(applied, 0);
  // Eight-bit pictures and two resamplings: a few grey levels at most, never the reversed ramp.
  EXPECT_LE(worst, 4 * 256);
}

std::vector<uint32_t> TogetherPixels(const CImage& image) {
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t x = 0; x < image.Width(); ++x) out.push_back(image.Pixel(x, y) & 0xFFFFFFu);
  return out;
}

// The filtered preview and the curve picture as the filtering panel shows them.
struct FilterPanelLook {
  std::vector<uint32_t> filtered, curve;
};

FilterPanelLook LookOfFilterPanel(CTerrainEditor& editor) {
  FilterPanelLook look;
  CElement* dest = nullptr;
  if (editor.FindByName("filter dest image", &dest) != 0) return look;
  const QRect r = dest->PhLocation();
  CImage filtered(r.right - r.left, r.bottom - r.top);
  if (CTerrainEditor::DrawFilterPreview(dest, nullptr, filtered) != 0) return look;
  look.filtered = TogetherPixels(filtered);
  if (const CImage* curve = TogetherShownPicture(editor, "filter src image"))
    look.curve = TogetherPixels(*curve);
  return look;
}

// A key that changes the colours while the filtering panel is shown leaves the panel as a fresh
// showing of it draws it: the terrain seen through the curve, the curve in the new colours.
TEST_F(TerrainEditorTogetherTest, ColourKeysReachTheShownFilteringPanel) {
  struct Case {
    const char* name;
    int32_t key;
  };
  const Case cases[] = {{"Ctrl+F reverses the map", 'F'}, {"Ctrl+A widens the range", 'A'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerrainEditorProgram program;
    auto field = TerrainEditorProgram::MakeTerrain(64);
    FillTogetherRamp(*field);
    field->SetClip(0.2, 0.8);
    FilterPanelLook afterKey, shownAfresh, before;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          // A coloured strip: the curve picture shows colours below the curve.
          ASSERT_TRUE(editor->BeginStripPicker());
          editor->StepStripPicker(-5 * 18);
          editor->EndStripPicker();
          ASSERT_EQ(editor->LoadColourMap(), 0);
          ASSERT_EQ(program.Use("elev filtering tab", kTogetherElevationGroup), 26);
          // A curve that is not the identity: the preview differs from the plain map.
          ASSERT_EQ(program.Use("filter 1", "filtering panel"), 0);
          before = LookOfFilterPanel(*editor);
          program.Script().WaitMs(50).Key(c.key, 0, kModControl).WaitMs(40).Then([&, editor](CConsole&) {
            afterKey = LookOfFilterPanel(*editor);
            program.Use("filter elevation tab", "filtering panel");
            program.Use("elev filtering tab", kTogetherElevationGroup);
            shownAfresh = LookOfFilterPanel(*editor);
          });
        },
        300);
    ASSERT_FALSE(shownAfresh.filtered.empty());
    EXPECT_NE(shownAfresh.filtered, before.filtered) << "the key changed the colours";
    EXPECT_TRUE(afterKey.filtered == shownAfresh.filtered) << "the filtered preview follows the colours";
    EXPECT_TRUE(afterKey.curve == shownAfresh.curve) << "the curve picture follows the colours";
  }
}

// What the shown filtering or pictures panel draws from the terrain.
std::vector<uint32_t> LookOfShownPanel(CTerrainEditor& editor) {
  if (editor.Panel() == 1) return LookOfFilterPanel(editor).filtered;
  std::vector<uint32_t> look;
  for (const char* name : {"image src0", "image dest"})
    if (const CImage* picture = TogetherShownPicture(editor, name)) {
      const std::vector<uint32_t> pixels = TogetherPixels(*picture);
      look.insert(look.end(), pixels.begin(), pixels.end());
    }
  return look;
}

// A brush stroke in the 2D view reaches the shown filtering or pictures panel once it ends.
TEST_F(TerrainEditorTogetherTest, BrushStrokeReachesTheShownPanel) {
  struct Case {
    const char* tab;    // of the elevation panel
    const char* group;  // of the shown panel
    const char* leave;  // the shown panel's tab back to the elevation panel
  };
  const Case cases[] = {{"elev filtering tab", "filtering panel", "filter elevation tab"},
                        {"elev pictures tab", "pictures panel", "pictures elevation tab"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    TerrainEditorProgram program;
    auto field = TerrainEditorProgram::MakeTerrain(64);
    FillTogetherRamp(*field);
    std::vector<uint16_t> opened;
    std::vector<uint32_t> before, afterStroke, shownAfresh;
    bool painted = false;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          editor->Brush().SetBehavior(CTerrainBrush::kLevel);
          editor->Brush().level = 0;
          opened = Samples(*editor->LiveCopy());
          ASSERT_EQ(program.Use(c.tab, kTogetherElevationGroup), 26);
          before = LookOfShownPanel(*editor);
          CElement* view = nullptr;
          ASSERT_EQ(editor->FindByName("2d preview", &view), 0);
          const QRect r = view->PhLocation();
          const QPoint at = editor->LocalToQuorlDesktop({r.left + 200, r.top + 128});
          program.Script()
              .WaitMs(50)
              .PressAt(at)
              .WaitMs(40)
              .MoveBy(0, 20)
              .WaitMs(40)
              .Release()
              .WaitMs(60)
              .Then([&, editor](CConsole&) {
                painted = Samples(*editor->LiveCopy()) != opened;
                afterStroke = LookOfShownPanel(*editor);
                program.Use(c.leave, c.group);
                program.Use(c.tab, kTogetherElevationGroup);
                shownAfresh = LookOfShownPanel(*editor);
              });
        },
        400);
    ASSERT_TRUE(painted);
    ASSERT_FALSE(shownAfresh.empty());
    EXPECT_NE(shownAfresh, before) << "the stroke changed what the panel draws";
    EXPECT_TRUE(afterStroke == shownAfresh) << "the panel shows the painted terrain";
  }
}

// The filtering panel's options change the terrain under the panel's own filtered preview,
// which then shows the changed terrain.
TEST_F(TerrainEditorTogetherTest, FilterOptionsReachTheFilteredPreview) {
  auto field = TerrainEditorProgram::MakeTerrain(64);
  FillTogetherRamp(*field);
  const std::vector<uint16_t> opened = Samples(*field);
  std::vector<uint32_t> before, afterOption, shownAfresh;
  bool changed = false;
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(Use("elev filtering tab", kTogetherElevationGroup), 26);
        ASSERT_EQ(Use("filter 1", "filtering panel"), 0);
        before = LookOfFilterPanel(*editor).filtered;
        Script()
            .WaitMs(60)
            .AnswerNext(3)
            .PressAt(*editor, "filter options")
            .Release()
            .WaitMs(60)
            .Then([&, editor](CConsole&) {
              changed = Samples(*editor->LiveCopy()) != opened;
              afterOption = LookOfFilterPanel(*editor).filtered;
              Use("filter elevation tab", "filtering panel");
              Use("elev filtering tab", kTogetherElevationGroup);
              shownAfresh = LookOfFilterPanel(*editor).filtered;
            });
      },
      500);
  ASSERT_TRUE(changed);
  ASSERT_FALSE(shownAfresh.empty());
  EXPECT_NE(shownAfresh, before) << "the option changed the terrain the preview shows";
  EXPECT_TRUE(afterOption == shownAfresh) << "the filtered preview shows the changed terrain";
}

}  // namespace
