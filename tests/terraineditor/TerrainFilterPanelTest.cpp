// The filtering panel: the curve drawn by the pointer, smoothed while held, loaded from the preset
// pictures, applied inside or across the height range, and the options that read it along the
// grid; the live 3D preview's small copy.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TerrainEditorFixture.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CEvent.h"
#include "quorl/CScriptDriver.h"
#include "scene/animation/CTimeContext.h"
#include "terraineditor/CIndexedImageGrid.h"
#include "terrain/CFilterProfile.h"
#include "terrain/TerrainGridOps.h"
#include "terraineditor/FilterCurveRules.h"

namespace {

namespace fcr = filtercurve;

using CurvePoints = std::array<uint16_t, 128>;

CurvePoints PointsOf(const CFilterProfile& profile) {
  CurvePoints out{};
  for (int32_t i = 0; i < 128; ++i) out[size_t(i)] = profile.Point(i);
  return out;
}

// One (1 2 1) / 4 pass over the inner points, written out here so that the editor's smoothing is
// checked against the rule rather than against itself.
CurvePoints SmoothedOnce(const CurvePoints& p) {
  CurvePoints out = p;
  for (size_t j = 1; j + 1 < p.size(); ++j) out[j] = uint16_t((p[j - 1] + 2 * p[j] + p[j + 1]) / 4);
  return out;
}

TEST(FilterCurveRules, PassesSetTheColumnsBetweenTheirPoints) {
  struct Case {
    int32_t x0, x1;
    int32_t first, last;
  };
  const Case cases[] = {
      {41, 40, 40, 41},                        // the press pass: exactly the pressed column
      {20, 100, 20, 100},                      // left to right: the larger x waits for the next pass
      {100, 20, 20, 100},                      // right to left: the same columns
      {-30, 10, 0, 10},                        // columns left of the picture are ignored
      {120, 300, 120, 128}, {50, 50, 50, 50},  // vertical motion sets nothing
  };
  for (const Case& c : cases) {
    const fcr::ColumnSpan span = fcr::PassColumns(c.x0, c.x1);
    EXPECT_EQ(span.first, c.first) << c.x0 << " -> " << c.x1;
    EXPECT_EQ(span.last, c.last) << c.x0 << " -> " << c.x1;
  }
}

TEST(FilterCurveRules, RowsAndPointsAlongAPass) {
  struct Case {
    int32_t x, x0, y0, x1, y1;
    int32_t row;
  };
  const Case cases[] = {
      {40, 41, 31, 40, 30, 30},    // the press pass takes the pressed row
      {30, 20, 10, 40, 50, 30},    // half way
      {25, 20, 10, 40, 50, 20},    // a quarter of the way
      {10, 0, -100, 20, -100, 0},  // above the picture
      {10, 0, 400, 20, 400, 127},  // below it
  };
  for (const Case& c : cases)
    EXPECT_EQ(fcr::PassRow(c.x, c.x0, c.y0, c.x1, c.y1), c.row) << c.x << " of " << c.x0 << ".." << c.x1;
  EXPECT_EQ(fcr::PointForRow(0), 65024);
  EXPECT_EQ(fcr::PointForRow(-5), 65024);
  EXPECT_EQ(fcr::PointForRow(127), 0);
  EXPECT_EQ(fcr::PointForRow(500), 0);
  EXPECT_EQ(fcr::PointForRow(27), 100 * 512);
}

TEST(FilterCurveRules, OptionItemsRunTheirMappings) {
  const int32_t kinds[] = {5, 5, 6, 7, 8, 5, 5};
  const int32_t items[] = {0, 1, 2, 3, 4, 5, -1};
  for (size_t i = 0; i < std::size(items); ++i) EXPECT_EQ(fcr::OptionKind(items[i]), kinds[i]) << items[i];
}

// --- the panel in the editor ----------------------------------------------------------------------

constexpr const char* kFilterGroup = "filtering panel";

class TerrainFilterPanelTest : public ::testing::Test, public TerrainEditorProgram {
 public:
  static QPoint CurvePoint(CTerrainEditor& editor, QPoint local) {
    CElement* e = nullptr;
    EXPECT_EQ(editor.FindByName("filter src image", &e), 0);
    if (!e) return QPoint{};
    const QRect r = e->PhLocation();
    return editor.LocalToQuorlDesktop({r.left + local.x, r.top + local.y});
  }
  // Opens the editor on the terrain with the filtering panel shown.
  static CTerrainEditor* OpenFiltering(TerrainEditorProgram& program, C3dHeightField& field) {
    CTerrainEditor* editor = program.OpenOn(field);
    if (editor) program.Use("elev filtering tab", "elevation panel");
    return editor;
  }
  // A drag over the curve picture in a program of its own: a press at the first point, moves to
  // the others, a release; the curve afterwards.
  static CurvePoints DrawCurve(const std::vector<QPoint>& points) {
    TerrainEditorProgram program;
    auto field = program.MakeTerrain(32, 1);
    auto curve = std::make_shared<CurvePoints>();
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = OpenFiltering(program, *field);
          ASSERT_NE(editor, nullptr);
          ASSERT_EQ(editor->Panel(), 1);
          CScriptDriver s = program.Script();
          s.WaitMs(60).PressAt(CurvePoint(*editor, points[0])).WaitMs(40);
          for (size_t i = 1; i < points.size(); ++i) s.MoveTo(CurvePoint(*editor, points[i])).WaitMs(40);
          s.Release().WaitMs(40).Then(
              [curve, editor](CConsole&) { *curve = PointsOf(editor->FilterProfile()); });
        },
        400 + 40 * uint32_t(points.size()));
    return *curve;
  }
};

CurvePoints Identity() {
  CFilterProfile p;
  return PointsOf(p);
}

TEST_F(TerrainFilterPanelTest, APressWithoutMotionSetsExactlyThePressedColumn) {
  const CurvePoints curve = DrawCurve({{40, 30}});
  CurvePoints expected = Identity();
  expected[40] = uint16_t((127 - 30) * 512);
  EXPECT_EQ(curve, expected);
}

TEST_F(TerrainFilterPanelTest, AboveThePictureIsTheTopBelowItZeroAndOutsideColumnsAreIgnored) {
  const CurvePoints curve = DrawCurve({{10, 60}, {30, -40}, {50, -40}, {70, 200}, {90, 200}, {300, 200}});
  const CurvePoints identity = Identity();
  for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(curve[size_t(x)], identity[size_t(x)]) << x;
  EXPECT_EQ(curve[10], (127 - 60) * 512);
  for (int32_t x = 30; x < 50; ++x) EXPECT_EQ(curve[size_t(x)], 65024) << x;
  for (int32_t x = 70; x < 128; ++x) EXPECT_EQ(curve[size_t(x)], 0) << x;
}

// Left to right the column under the last point waits for the next pass; right to left the
// pass sets the same span, its larger end included from the press.
TEST_F(TerrainFilterPanelTest, DrawingEitherWaySetsTheSameColumns) {
  struct Case {
    std::vector<QPoint> drag;
    int32_t first, last;  // the columns set to row 40, last excluded
  };
  const Case cases[] = {
      {{{100, 40}, {20, 40}}, 20, 101},
      {{{20, 40}, {100, 40}}, 20, 100},
      {{{20, 40}, {100, 40}, {105, 40}}, 20, 105},
  };
  const CurvePoints identity = Identity();
  for (const Case& c : cases) {
    const CurvePoints curve = DrawCurve(c.drag);
    for (int32_t x = 0; x < 128; ++x) {
      const uint16_t expected = x >= c.first && x < c.last ? uint16_t(87 * 512) : identity[size_t(x)];
      EXPECT_EQ(curve[size_t(x)], expected) << "column " << x << " of drag to " << c.drag.back().x;
    }
  }
}

TEST_F(TerrainFilterPanelTest, HeldSmoothingKeepsTheEndsAndSmoothsEveryPass) {
  auto field = MakeTerrain(32, 2);
  auto before = std::make_shared<CurvePoints>();
  auto after = std::make_shared<CurvePoints>();
  RunWithWindow(
      [&](CDocWindow&) {
        CTerrainEditor* editor = OpenFiltering(*this, *field);
        ASSERT_NE(editor, nullptr);
        // A curve with a hard corner and ends that are not the identity's.
        Script()
            .WaitMs(60)
            .PressAt(CurvePoint(*editor, {0, 100}))
            .MoveTo(CurvePoint(*editor, {64, 10}))
            .WaitMs(30)
            .MoveTo(CurvePoint(*editor, {127, 90}))
            .WaitMs(30)
            .MoveTo(CurvePoint(*editor, {140, 90}))
            .WaitMs(30)
            .Release()
            .WaitMs(40)
            .Then([before, editor](CConsole&) { *before = PointsOf(editor->FilterProfile()); })
            .PressAt(*editor, "filter smooth")
            .WaitMs(300)
            .Release()
            .WaitMs(40)
            .Then([after, editor](CConsole&) { *after = PointsOf(editor->FilterProfile()); });
      },
      900);
  ASSERT_NE((*before)[0], Identity()[0]);
  EXPECT_EQ((*after)[0], (*before)[0]);
  EXPECT_EQ((*after)[127], (*before)[127]);
  // The result is the drawn curve smoothed some number of times, more than once.
  CurvePoints p = *before;
  int32_t passes = 0;
  while (p != *after && passes < 5000) p = SmoothedOnce(p), ++passes;
  EXPECT_EQ(p, *after);
  EXPECT_GE(passes, 2);
}

// Each preset is its picture's first row read backwards and smoothed twice, never the raw row.
TEST_F(TerrainFilterPanelTest, PresetsAreTheRampRowSmoothedTwice) {
  auto field = MakeTerrain(32, 3);
  std::vector<CurvePoints> loaded, expected, raw;
  RunWithWindow([&](CDocWindow&) {
    CTerrainEditor* editor = OpenFiltering(*this, *field);
    ASSERT_NE(editor, nullptr);
    CCanvasResources resources;
    ASSERT_NE(editor->Environment(), nullptr);
    ASSERT_EQ(resources.ReadFrom(*editor->Environment()), 0);
    const CIxImage* ramps = resources.PictureSet("ramps");
    ASSERT_NE(ramps, nullptr);
    ASSERT_EQ(ramps->Count(), 9);
    for (int32_t n = 0; n < 9; ++n) {
      const CImage* picture = ramps->Image(n);
      ASSERT_NE(picture, nullptr);
      ASSERT_GE(picture->Width(), 128);
      CurvePoints row{};
      for (int32_t x = 0; x < 128; ++x)
        row[size_t(127 - x)] = uint16_t(((picture->Pixel(x, 0) >> 16) & 0xFF) * 256);
      raw.push_back(row);
      expected.push_back(SmoothedOnce(SmoothedOnce(row)));
      EXPECT_EQ(Use(("filter " + std::to_string(n)).c_str(), kFilterGroup), 0);
      loaded.push_back(PointsOf(editor->FilterProfile()));
    }
  });
  ASSERT_EQ(loaded.size(), 9u);
  int32_t differFromRaw = 0;
  for (size_t n = 0; n < loaded.size(); ++n) {
    EXPECT_EQ(loaded[n], expected[n]) << "preset " << n;
    differFromRaw += loaded[n] != raw[n];
  }
  EXPECT_GE(differFromRaw, 5) << "the presets are smoothed";
}

// The apply replaces the samples inside the range by the curve (every sample with the switch
// off), keeps an undo copy, redraws the 2D view, and "elev undo" brings the terrain back.
TEST_F(TerrainFilterPanelTest, ApplyFollowsTheRangeSwitch) {
  struct Case {
    bool rangeOn;
    double low, high;
  };
  const Case cases[] = {{true, 0.25, 0.75}, {false, 0.25, 0.75}, {true, 0.0, 1.0}};
  for (const Case& c : cases) {
    TerrainEditorProgram program;
    // As wide as the 2D view, so that its cells are the samples' high bytes.
    auto field = program.MakeTerrain(256, 17);
    std::vector<uint16_t> before, after, undo, undone, expected;
    int32_t lo = -1, hi = -1, cell = -1, expectedCell = -2;
    bool edited = false;
    program.RunWithWindow([&](CDocWindow&) {
      CTerrainEditor* editor = program.OpenOn(*field);
      ASSERT_NE(editor, nullptr);
      program.Use("elev filtering tab", "elevation panel");
      editor->SetRangeOn(c.rangeOn);
      editor->SetClipRange(c.low, c.high);
      lo = editor->RangeLow();
      hi = editor->RangeHigh();
      ASSERT_EQ(program.Use("filter 7", kFilterGroup), 0);
      before = program.Samples(*editor->LiveCopy());
      expected = before;
      editor->FilterProfile().Apply(expected.data(), 256, lo, hi);
      ASSERT_EQ(program.Use("filter apply", kFilterGroup), 0);
      after = program.Samples(*editor->LiveCopy());
      undo = program.Samples(*editor->UndoCopy());
      edited = editor->Edited();
      // The 2D view's top-left cell shows the last grid row's first sample.
      const uint16_t corner = after[size_t(255) * 256 + 5];
      expectedCell = corner >> 8;
      CIndexedImageGrid* grid = editor->Grid2d();
      ASSERT_TRUE(grid->Hold());
      cell = grid->Row(0)[5];
      grid->Release(false, false);
      program.Use("elev undo", "elevation panel");
      undone = program.Samples(*editor->LiveCopy());
    });
    SCOPED_TRACE("range " + std::to_string(c.rangeOn) + " " + std::to_string(c.low));
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(lo, c.rangeOn ? int32_t(c.low * 65535) : 0);
    EXPECT_EQ(hi, c.rangeOn ? int32_t(c.high * 65535) : 65535);
    EXPECT_EQ(after, expected);
    int32_t inside = 0, outside = 0;
    for (size_t k = 0; k < before.size(); ++k) {
      if (before[k] >= lo && before[k] <= hi) {
        inside += after[k] != before[k];
      } else {
        ++outside;
        EXPECT_EQ(after[k], before[k]) << k;
      }
    }
    EXPECT_GT(inside, 100);
    if (c.rangeOn && c.low > 0) {
      EXPECT_GT(outside, 100);
    }
    if (!c.rangeOn) {
      EXPECT_EQ(outside, 0);
    }
    EXPECT_EQ(undo, before);
    EXPECT_TRUE(edited);
    EXPECT_EQ(cell, expectedCell);
    EXPECT_EQ(undone, before);
  }
}

// Items 1 to 4 read the curve along the rows or the columns, ignore the range and never wrap
// past the top; a dismissed menu changes nothing.
TEST_F(TerrainFilterPanelTest, OptionsTable) {
  struct Case {
    int32_t item;
    int32_t kind;  // 0: nothing runs
  };
  const Case cases[] = {{1, 5}, {2, 6}, {3, 7}, {4, 8}, {0, 0}};
  for (const Case& c : cases) {
    TerrainEditorProgram program;
    auto field = program.MakeTerrain(64, 23);
    auto before = std::make_shared<std::vector<uint16_t>>();
    auto after = std::make_shared<std::vector<uint16_t>>();
    auto undo = std::make_shared<std::vector<uint16_t>>();
    auto curve = std::make_shared<CurvePoints>();
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          program.Use("elev filtering tab", "elevation panel");
          editor->SetRangeOn(true);
          editor->SetClipRange(0.4, 0.6);
          ASSERT_EQ(program.Use("filter 1", kFilterGroup), 0);
          *curve = PointsOf(editor->FilterProfile());
          *before = program.Samples(*editor->LiveCopy());
          program.Script()
              .WaitMs(60)
              .AnswerNext(c.item)
              .PressAt(*editor, "filter options")
              .Release()
              .WaitMs(60)
              .Then([&program, after, undo, editor](CConsole&) {
                *after = program.Samples(*editor->LiveCopy());
                *undo = program.Samples(*editor->UndoCopy());
              });
        },
        500);
    SCOPED_TRACE("item " + std::to_string(c.item));
    ASSERT_EQ(after->size(), before->size());
    if (c.kind == 0) {
      EXPECT_EQ(*after, *before);
      continue;
    }
    std::vector<uint16_t> expected = *before;
    MapHeights(expected.data(), 64, curve->data(), c.kind, 0, 0);
    EXPECT_EQ(*after, expected);
    EXPECT_EQ(*undo, *before);
    int32_t outsideChanged = 0;
    for (size_t k = 0; k < before->size(); ++k) {
      EXPECT_GE((*after)[k], (*before)[k]) << k;
      const bool outside = (*before)[k] < int32_t(0.4 * 65535) || (*before)[k] > int32_t(0.6 * 65535);
      outsideChanged += outside && (*after)[k] != (*before)[k];
    }
    EXPECT_GT(outsideChanged, 100) << "the range is ignored";
  }
}

// With Ctrl held a drag over the curve shows the filtered terrain in the 3D view from a work copy
// of 128 x 128 samples, whatever the terrain's side; so does pressing the filtered preview.
TEST_F(TerrainFilterPanelTest, LivePreviewWorksOnA128Copy) {
  struct Case {
    bool curveDrag;
  };
  const Case cases[] = {{true}, {false}};
  for (const Case& c : cases) {
    TerrainEditorProgram program;
    auto field = program.MakeTerrain(256, 29);
    auto work = std::make_shared<std::vector<uint16_t>>();
    auto expected = std::make_shared<std::vector<uint16_t>>();
    auto side = std::make_shared<int32_t>(0);
    program.RunWithWindow(
        [&](CDocWindow&) {
          CTerrainEditor* editor = program.OpenOn(*field);
          ASSERT_NE(editor, nullptr);
          program.Use("elev filtering tab", "elevation panel");
          editor->SetRangeOn(false);
          ASSERT_EQ(program.Use("filter 2", kFilterGroup), 0);
          CScriptDriver s = program.Script();
          s.WaitMs(60);
          if (c.curveDrag) {
            s.KeyDown(kVkControl, 0, kModControl)
                .PressAt(TerrainFilterPanelTest::CurvePoint(*editor, {60, 60}))
                .WaitMs(30)
                .MoveTo(TerrainFilterPanelTest::CurvePoint(*editor, {90, 10}))
                .WaitMs(40);
          } else {
            s.PressAt(*editor, "filter dest image").WaitMs(40);
          }
          s.Release().WaitMs(40);
          if (c.curveDrag) s.KeyUp(kVkControl);
          s.Then([&program, work, expected, side, editor](CConsole&) {
            *side = editor->WorkCopy()->Side();
            *work = program.Samples(*editor->WorkCopy());
            C3dHeightField* small = nullptr;
            ASSERT_EQ(C3dHeightField::Create(small, 128), 0);
            std::unique_ptr<C3dHeightField> owned(small);
            ASSERT_TRUE(editor->LiveCopy()->CopyRegionTo(*owned, nullptr));
            *expected = program.Samples(*owned);
            editor->FilterProfile().Apply(expected->data(), 128, 0, 65535);
          });
        },
        600);
    SCOPED_TRACE(c.curveDrag ? "curve drag" : "filtered preview");
    EXPECT_EQ(*side, 128);
    ASSERT_EQ(work->size(), size_t(128 * 128));
    EXPECT_EQ(*work, *expected);
  }
}

// A key of the height map shares the live copy's heights; the options change the live heights
// only, so that going back to the key's time shows the keyed terrain.
TEST_F(TerrainFilterPanelTest, OptionsLeaveAKeyedHeightMapAlone) {
  auto field = MakeTerrain(32, 31);
  auto keyed = std::make_shared<std::vector<uint16_t>>();
  auto optioned = std::make_shared<std::vector<uint16_t>>();
  auto evaluated = std::make_shared<std::vector<uint16_t>>();
  RunWithWindow(
      [&](CDocWindow& w) {
        CTerrainEditor* editor = OpenFiltering(*this, *field);
        ASSERT_NE(editor, nullptr);
        CTimeContext& clock = w.Model().Clock();
        clock.autoKey = true;
        clock.SetTime(1.0);
        ASSERT_EQ(Use("filter 3", kFilterGroup), 0);
        ASSERT_EQ(Use("filter apply", kFilterGroup), 0);
        clock.autoKey = false;
        *keyed = Samples(*editor->LiveCopy());
        Script()
            .WaitMs(60)
            .AnswerNext(3)
            .PressAt(*editor, "filter options")
            .Release()
            .WaitMs(60)
            .Then([optioned, evaluated, editor](CConsole&) {
              *optioned = Samples(*editor->LiveCopy());
              ASSERT_EQ(editor->EvaluateAtTime(1.0), 0);
              *evaluated = Samples(*editor->LiveCopy());
            });
      },
      500);
  ASSERT_FALSE(keyed->empty());
  EXPECT_NE(*optioned, *keyed);
  EXPECT_EQ(*evaluated, *keyed);
}

}  // namespace
