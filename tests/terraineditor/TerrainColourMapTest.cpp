// The colour map of the terrain editor: the table loaded from the strips or the terrain's own
// gradient, the colour strip's rows under shifts and ranges, the palettes fed from it, the strip
// picker and its grey box, the shift and range drags and what they key, and the reversed map.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TerrainEditorFixture.h"
#include "quorl/CEvent.h"
#include "quorl/CImage.h"
#include "quorl/CScriptDriver.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"
#include "terraineditor/CIndexedImageGrid.h"
#include "terraineditor/ColourStripRows.h"

namespace {

constexpr const char* kMapStripGroup = "time controls";
constexpr int32_t kAltKey = 0x12;

std::vector<uint32_t> TableOf(const CTerrainEditor& editor) {
  std::vector<uint32_t> table;
  for (int32_t i = 0; i < CTerrainEditor::kColourTableSize; ++i) table.push_back(editor.ColourTableEntry(i));
  return table;
}

uint32_t StripRow(const CTerrainEditor& editor, int32_t row) {
  return editor.StripImage()->Pixel(0, row) & 0xFFFFFFu;
}

int32_t MapKeys(C3dHeightField& field, int32_t parameter) {
  CAnimTrack* track = field.Tracks().GetTrack(parameter);
  return track ? track->KeyCount() : 0;
}

// A desktop point of the bracket area, from its top left.
QPoint InBracketArea(CTerrainEditor& editor, int32_t x, int32_t y) {
  CElement* area = nullptr;
  editor.FindByName("bracket area", &area);
  const QRect r = area ? area->PhLocation() : QRect{};
  return editor.LocalToQuorlDesktop({r.left + x, r.top + y});
}

std::vector<QPoint> RepeatedMoves(int32_t count, QPoint each) {
  return std::vector<QPoint>(size_t(count), each);
}

QPoint InIcon(CTerrainEditor& editor, int32_t x, int32_t y) {
  CElement* icon = nullptr;
  editor.FindByName("color map icon", &icon);
  const QRect r = icon ? icon->PhLocation() : QRect{};
  return editor.LocalToQuorlDesktop({r.left + x, r.top + y});
}

// The grey strip: entry 1 black up to entry 256 white, the colours above and below the range
// red and blue, read from the top of the strip down.
TEST_F(TerrainEditorTest, GreyStripLoadsTheGreyRamp) {
  auto field = MakeTerrain(32, 1);
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->ColourMapChoice(), CTerrainEditor::kGreyColourMap);
    for (int32_t k = 1; k <= 256; ++k)
      ASSERT_EQ(editor->ColourTableEntry(k), uint32_t(k - 1) * 0x010101u) << k;
    EXPECT_EQ(editor->ColourTableEntry(0), 0xFF0000u);
    EXPECT_EQ(editor->ColourTableEntry(257), 0x0000FFu);
    EXPECT_EQ(Use("cancel", kMapStripGroup), 26);
  });
}

// The strip's rows under shifts: 256 shows as 0, negative shifts rotate the other way.
TEST_F(TerrainEditorTest, StripRowsRotateWithTheShift) {
  struct Case {
    int32_t shift;
    int32_t row;
    int32_t entry;
  };
  const Case cases[] = {
      {0, 0, 256},   {0, 1, 256},  {0, 257, 256},  {0, 2, 255},   {0, 256, 1}, {256, 1, 256},
      {256, 256, 1}, {1, 1, 255},  {1, 255, 1},    {1, 256, 256}, {-1, 1, 1},  {-1, 2, 256},
      {-1, 3, 256},  {-1, 4, 255}, {-256, 2, 255}, {-257, 1, 1},  {510, 1, 2},
  };
  auto field = MakeTerrain(32, 2);
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "shift " << c.shift << " row " << c.row);
      editor->SetGradientShift(c.shift);
      ASSERT_TRUE(editor->UpdateColourStrip(false, false));
      EXPECT_EQ(StripRow(*editor, c.row), editor->ColourTableEntry(c.entry));
    }
    editor->SetGradientShift(0);
    EXPECT_EQ(Use("cancel", kMapStripGroup), 26);
  });
}

// Outside the range the strip shows the above and below colours, darkening toward its ends;
// with the full range no row shows them. The palettes take the strip's rows.
TEST_F(TerrainEditorTest, StripShowsTheRangeAndFeedsThePalettes) {
  auto field = MakeTerrain(32, 3);
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    auto grey = [](uint32_t c) { return (c >> 16) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 8) & 0xFF); };
    ASSERT_TRUE(editor->UpdateColourStrip(false, false));
    for (int32_t k = 0; k < 258; ++k) ASSERT_TRUE(grey(StripRow(*editor, k))) << "row " << k;
    editor->SetClipRange(0.25, 0.75);  // rows 64 to 194 inside
    ASSERT_TRUE(editor->UpdateColourStrip(false, false));
    EXPECT_EQ(StripRow(*editor, 0), 0xFF0000u);
    EXPECT_EQ(StripRow(*editor, 63), 0xED0000u) << "red scaled by 237 of 255";
    EXPECT_TRUE(grey(StripRow(*editor, 64)));
    EXPECT_TRUE(grey(StripRow(*editor, 194)));
    EXPECT_EQ(StripRow(*editor, 195), 0x00009Bu) << "blue scaled by 155, rounded up";
    EXPECT_EQ(StripRow(*editor, 257), 0x00005Du);
    for (int32_t p = 0; p < 256; ++p) {
      ASSERT_EQ(editor->Grid2d()->PaletteEntry(p) & 0xFFFFFFu, StripRow(*editor, 256 - p)) << p;
    }
    editor->SetClipRange(0.0, 1.0);
    EXPECT_EQ(Use("cancel", kMapStripGroup), 26);
  });
}

// The terrain's own gradient: entries 1..256 are its colours, red above and blue below.
TEST_F(TerrainEditorTest, OwnGradientFillsTheTable) {
  auto field = MakeTerrain(32, 4);
  std::vector<uint32_t> gradient(256);
  for (uint32_t i = 0; i < 256; ++i) gradient[i] = (i << 8) | (255 - i);
  ASSERT_EQ(field->SetGradient(gradient.data()), 0);
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ColourMapChoice(), CTerrainEditor::kOwnGradientColourMap);
    const std::vector<uint32_t> table = TableOf(*editor);
    EXPECT_EQ(std::vector<uint32_t>(table.begin() + 1, table.end() - 1), gradient);
    EXPECT_EQ(table.front(), 0xFF0000u);
    EXPECT_EQ(table.back(), 0x0000FFu);
    EXPECT_EQ(Use("cancel", kMapStripGroup), 26);
  });
}

// Picking a strip in the picker, then strip 14 in the picker and in the grey box, gives the same
// table; each pick becomes the live copy's gradient with one key.
TEST_F(TerrainEditorTest, PickerAndGreyBoxGiveTheSameTable) {
  auto field = MakeTerrain(32, 5);
  std::vector<uint32_t> greyTable, pickedTable, strip11Table;
  RunWithWindow(
      [&](CDocWindow& w) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        w.Model().Clock().autoKey = true;
        CScriptDriver script = Script();
        // From strip 14, three strips to the left.
        script.PressAt(InIcon(*editor, 4, 4)).WaitMs(20);
        for (int32_t i = 0; i < 54; i += 6) script.MoveBy(-6, 0).WaitMs(20);
        script.Then([editor](CConsole&) {
          CElement* panel = nullptr;
          editor->FindByName("gradients panel", &panel);
          EXPECT_TRUE(panel && panel->IsShown()) << "the strips show while the button is down";
        });
        script.Release().WaitMs(40).Then([&, editor](CConsole&) {
          EXPECT_EQ(editor->ColourMapChoice(), 11);
          strip11Table = TableOf(*editor);
          EXPECT_EQ(GradientOf(*editor->LiveCopy()),
                    std::vector<uint32_t>(strip11Table.begin() + 1, strip11Table.end() - 1));
        });
        // Far to the right: held at the last strip, the grey one.
        script.PressAt(InIcon(*editor, 4, 4)).WaitMs(20).MoveBy(400, 0).WaitMs(20).Release().WaitMs(40);
        script.Then([&, editor](CConsole&) {
          EXPECT_EQ(editor->ColourMapChoice(), CTerrainEditor::kGreyColourMap);
          pickedTable = TableOf(*editor);
          CElement* panel = nullptr;
          editor->FindByName("gradients panel", &panel);
          EXPECT_FALSE(panel && panel->IsShown());
          CElement* level = nullptr;
          editor->FindByName("level control", &level);
          EXPECT_TRUE(level && level->IsShown());
        });
        script.PressAt(InIcon(*editor, 20, 20)).WaitMs(20).Release().WaitMs(40);
        script.Then([&, editor](CConsole&) {
          greyTable = TableOf(*editor);
          EXPECT_EQ(MapKeys(*editor->LiveCopy(), C3dHeightField::kParamGradient), 1)
              << "each pick keys the gradient at the same time";
          w.Model().Clock().autoKey = false;
          EXPECT_EQ(Use("cancel", kMapStripGroup), 26);
        });
      },
      3000);
  ASSERT_EQ(greyTable.size(), 258u);
  EXPECT_EQ(pickedTable, greyTable);
  EXPECT_NE(strip11Table, greyTable);
  for (int32_t k = 1; k <= 256; ++k) EXPECT_EQ(greyTable[size_t(k)], uint32_t(k - 1) * 0x010101u);
}

// Ctrl+F turns the map over and keys the gradient.
TEST_F(TerrainEditorTest, ReversedMapIsKeyed) {
  auto field = MakeTerrain(32, 6);
  RunWithWindow([&](CDocWindow& w) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    w.Model().Clock().autoKey = true;
    const std::vector<uint32_t> before = TableOf(*editor);
    ASSERT_EQ(editor->ReverseColourMap(), 0);
    const std::vector<uint32_t> after = TableOf(*editor);
    EXPECT_EQ(after.front(), before.front());
    EXPECT_EQ(after.back(), before.back());
    for (int32_t k = 1; k <= 256; ++k) ASSERT_EQ(after[size_t(k)], before[size_t(257 - k)]) << k;
    EXPECT_EQ(GradientOf(*editor->LiveCopy()), std::vector<uint32_t>(after.begin() + 1, after.end() - 1));
    EXPECT_EQ(MapKeys(*editor->LiveCopy(), C3dHeightField::kParamGradient), 1);
    EXPECT_EQ(StripRow(*editor, 1), after[256]);
    w.Model().Clock().autoKey = false;
    EXPECT_EQ(Use("cancel", kMapStripGroup), 26);
  });
}

// Dragging on the strip shifts the map against the motion; Alt puts it back at 0. Each keys the
// shift.
TEST_F(TerrainEditorTest, StripDragShiftsAndAltResets) {
  auto field = MakeTerrain(32, 7);
  RunWithWindow(
      [&](CDocWindow& w) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        w.Model().Clock().autoKey = true;
        CScriptDriver script = Script();
        script.PressAt(InBracketArea(*editor, 5, 100)).WaitMs(20);
        for (int32_t i = 0; i < 3; ++i) script.MoveBy(0, 4).WaitMs(20);
        script.Release().WaitMs(40).Then([editor](CConsole&) {
          EXPECT_EQ(editor->GradientShift(), -12);
          EXPECT_EQ(editor->LiveCopy()->GradShift(), -12);
          EXPECT_EQ(MapKeys(*editor->LiveCopy(), C3dHeightField::kParamGradShift), 1);
          EXPECT_EQ(StripRow(*editor, 1), editor->ColourTableEntry(12)) << "f = (1 + 244) mod 257";
        });
        script.KeyDown(kAltKey, 0, kModOption).WaitMs(20);
        script.PressAt(InBracketArea(*editor, 5, 100)).WaitMs(20).Release().WaitMs(40);
        script.KeyUp(kAltKey).WaitMs(20).Then([this, editor, &w](CConsole&) {
          EXPECT_EQ(editor->GradientShift(), 0);
          EXPECT_EQ(editor->LiveCopy()->GradShift(), 0);
          EXPECT_EQ(StripRow(*editor, 1), editor->ColourTableEntry(256));
          w.Model().Clock().autoKey = false;
          EXPECT_EQ(Use("cancel", kMapStripGroup), 26);
        });
      },
      2000);
}

// Bracket drags: an end stops 0.069 from the other and inside 0..1; the middle keeps the band's
// width until an end reaches 0 or 1.
TEST_F(TerrainEditorTest, BracketDragsKeepTheirLimits) {
  struct Case {
    double low, high;  // before the drag
    int32_t pressY;    // in the area (258 rows)
    std::vector<QPoint> moves;
    double expectLow, expectHigh;
  };
  const std::vector<Case> cases = {
      {0.0, 1.0, 255, RepeatedMoves(6, {0, -60}), 1.0 - colourstrip::kMinBracketGap,
       1.0},                                                                       // low up past high
      {0.0, 1.0, 2, RepeatedMoves(6, {0, 60}), 0.0, colourstrip::kMinBracketGap},  // high down past low
      {0.2, 0.5, 230, RepeatedMoves(3, {0, 60}), 0.0, 0.5},                        // low below 0
      {0.3, 0.6, 142, {{0, -43}}, 0.3 + 43.0 / 258.0, 0.6 + 43.0 / 258.0},         // middle up
      {0.3, 0.6, 142, RepeatedMoves(4, {0, -50}), 0.7, 1.0},                       // middle to the top
      {0.3, 0.6, 142, RepeatedMoves(4, {0, 50}), 0.0, 0.3},                        // middle to the bottom
  };
  auto field = MakeTerrain(32, 8);
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenOn(*field);
        ASSERT_NE(editor, nullptr);
        CScriptDriver script = Script();
        for (const Case& c : cases) {
          script.Then([editor, &c](CConsole&) { editor->SetClipRange(c.low, c.high); });
          script.PressAt(InBracketArea(*editor, 20, c.pressY)).WaitMs(20);
          for (QPoint m : c.moves) script.MoveBy(m.x, m.y).WaitMs(20);
          script.Release().WaitMs(40).Then([editor, &c](CConsole&) {
            SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " pressed at " << c.pressY);
            EXPECT_NEAR(editor->ClipLow(), c.expectLow, 1e-9);
            EXPECT_NEAR(editor->ClipHigh(), c.expectHigh, 1e-9);
            EXPECT_NEAR(editor->LiveCopy()->ClipMin(), c.expectLow, 1e-9) << "the live copy takes the range";
            EXPECT_NEAR(editor->LiveCopy()->ClipMax(), c.expectHigh, 1e-9);
          });
        }
        script.Then([this](CConsole&) { EXPECT_EQ(Use("cancel", kMapStripGroup), 26); });
      },
      4000);
}

// Alt on the brackets restores 0..1 and keys the ends that changed; with none changed nothing is
// keyed. (A key of one parameter tells the strip, whose answer keys the other parameters at the
// same time, so an unchanged end is not checked when the other one moved.)
TEST_F(TerrainEditorTest, AltOnBracketsResetsAndKeysOnlyTheChangedEnds) {
  struct Case {
    double low, high;
    int32_t lowKeys, highKeys;
  };
  const Case cases[] = {{0.2, 1.0, 1, 0}, {0.0, 0.7, 0, 1}, {0.3, 0.6, 1, 1}, {0.0, 1.0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
    auto field = MakeTerrain(16, 9);
    field->SetClip(c.low, c.high);
    RunWithWindow(
        [&](CDocWindow& w) {
          CTerrainEditor* editor = OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          w.Model().Clock().autoKey = true;
          CScriptDriver script = Script();
          script.KeyDown(kAltKey, 0, kModOption).WaitMs(20);
          script.PressAt(InBracketArea(*editor, 20, 129)).WaitMs(20).Release().WaitMs(40);
          script.KeyUp(kAltKey).WaitMs(20).Then([this, editor, &c, &w](CConsole&) {
            EXPECT_EQ(editor->ClipLow(), 0.0);
            EXPECT_EQ(editor->ClipHigh(), 1.0);
            const int32_t lowKeys = MapKeys(*editor->LiveCopy(), C3dHeightField::kParamClipMin);
            const int32_t highKeys = MapKeys(*editor->LiveCopy(), C3dHeightField::kParamClipMax);
            if (c.lowKeys + c.highKeys == 0) {
              EXPECT_EQ(lowKeys + highKeys, 0) << "nothing changed, nothing keyed";
            } else {
              if (c.lowKeys) {
                EXPECT_EQ(lowKeys, 1);
              }
              if (c.highKeys) {
                EXPECT_EQ(highKeys, 1);
              }
            }
            EXPECT_EQ(editor->LiveCopy()->ClipMin(), 0.0);
            EXPECT_EQ(editor->LiveCopy()->ClipMax(), 1.0);
            w.Model().Clock().autoKey = false;
            EXPECT_EQ(Use("cancel", kMapStripGroup), 26);
          });
        },
        1000);
  }
}

// A keyed shift and range reach the strip when the time moves.
TEST_F(TerrainEditorTest, StripFollowsKeyedShiftAndRangeOverTime) {
  auto field = MakeTerrain(32, 10);
  RunWithWindow([&](CDocWindow& w) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    CTimeContext& clock = w.Model().Clock();
    C3dHeightField& live = *editor->LiveCopy();
    bool changed = false;
    live.SetGradShift(0);
    live.SetClip(0.0, 1.0);
    ASSERT_EQ(live.SetKey(0.0, changed, C3dHeightField::kParamGradShift), 0);
    ASSERT_EQ(live.SetKey(0.0, changed, C3dHeightField::kParamClipMax), 0);
    live.SetGradShift(100);
    live.SetClip(0.0, 0.5);
    ASSERT_EQ(live.SetKey(1.0, changed, C3dHeightField::kParamGradShift), 0);
    ASSERT_EQ(live.SetKey(1.0, changed, C3dHeightField::kParamClipMax), 0);
    clock.documentDuration = std::max(clock.documentDuration, 1.0);
    ASSERT_EQ(editor->EvaluateAtTime(1.0), 0);
    EXPECT_EQ(editor->GradientShift(), 100);
    EXPECT_EQ(StripRow(*editor, 200), editor->ColourTableEntry(257 - 300 % 257)) << "rotated by 100";
    EXPECT_EQ(StripRow(*editor, 100), 0xC80000u) << "above the keyed range: red scaled by 200 of 255";
    EXPECT_EQ(Use("cancel", kMapStripGroup), 26);
  });
}

}  // namespace
