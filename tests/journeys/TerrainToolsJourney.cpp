// The terrain editor's tools as a user meets them on a new terrain: what one click, a held press
// or a drag on an elevation button does to the terrain, read from the editor's 2D map (bright is
// high, dark is low).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/pictures/CImageFile.h"
#include "journeys/DialogSteps.h"
#include "quorl/CFileSp.h"
#include "tests/support/PictureFixtures.h"

namespace {

constexpr const char* kTerrainTools = "terrain editor";

// The grey level of a pixel of the 2D map (its channels' mean).
int32_t MapLevel(uint32_t pixel) {
  return int32_t(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3;
}

// What the 2D map tells of the terrain: the mean level, the share of near-black pixels, and the
// share of pixels that stand far above all of their eight neighbours (needles).
struct MapReading {
  double mean = 0;
  double dark = 0;
  double needles = 0;
};

MapReading ReadMap(const CImage& screen, const QRect& map) {
  MapReading r;
  // The map's border row and column are its frame, not heights.
  const QRect inner{map.left + 2, map.top + 2, map.right - 2, map.bottom - 2};
  const double count = double(inner.Width()) * inner.Height();
  for (int32_t y = inner.top; y < inner.bottom; ++y) {
    for (int32_t x = inner.left; x < inner.right; ++x) {
      const int32_t v = MapLevel(screen.Pixel(x, y));
      r.mean += v;
      r.dark += v < 24 ? 1 : 0;
      int32_t highest = 0;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
          if (dx || dy) highest = std::max(highest, MapLevel(screen.Pixel(x + dx, y + dy)));
      r.needles += v > highest + 60 ? 1 : 0;
    }
  }
  r.mean /= count;
  r.dark /= count;
  r.needles /= count;
  return r;
}

// The mean step between side by side pixels of the map: how much detail it shows.
double MapDetail(const CImage& screen, const QRect& map) {
  double sum = 0;
  int32_t count = 0;
  for (int32_t y = map.top + 2; y < map.bottom - 2; ++y) {
    for (int32_t x = map.left + 2; x < map.right - 3; ++x) {
      sum += std::abs(MapLevel(screen.Pixel(x + 1, y)) - MapLevel(screen.Pixel(x, y)));
      ++count;
    }
  }
  return count ? sum / count : 0.0;
}

// The share of the area's pixels that stand out above the mean of their eight neighbours: the
// small peaks of a detailed terrain.
double PeakShare(const CImage& screen, const QRect& area) {
  double peaks = 0;
  for (int32_t y = area.top + 1; y < area.bottom - 1; ++y) {
    for (int32_t x = area.left + 1; x < area.right - 1; ++x) {
      int32_t around = 0;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
          if (dx || dy) around += MapLevel(screen.Pixel(x + dx, y + dy));
      peaks += MapLevel(screen.Pixel(x, y)) * 8 > around + 8 * 8 ? 1 : 0;
    }
  }
  return peaks / ((area.Width() - 2.0) * (area.Height() - 2.0));
}

// The share of the map's pixels whose level moved by more than `levels` between two screens.
double MovedShare(const CImage& a, const CImage& b, const QRect& map, int32_t levels) {
  double moved = 0;
  for (int32_t y = map.top + 2; y < map.bottom - 2; ++y)
    for (int32_t x = map.left + 2; x < map.right - 2; ++x)
      moved += std::abs(MapLevel(a.Pixel(x, y)) - MapLevel(b.Pixel(x, y))) > levels ? 1 : 0;
  return moved / ((map.Width() - 4.0) * (map.Height() - 4.0));
}

// A new terrain made from the create palette and the terrain editor opened on it: true once the
// editor stands still.
bool OpenEditorOnNewTerrain(Journey& j) {
  if (!CreateFromPalette(j, "terrain")) return false;
  const CImage before = j.Screen();
  if (!j.MenuCommand("Objects", "Edit Object")) return false;
  if (!WaitForDialog(j, kTerrainTools, before)) return false;
  return j.WaitUntilStill(j.Canvas(kTerrainTools));
}

// Cancel drops every edit; the program quits without a question.
void CancelAndQuit(Journey& j) {
  const CImage open = j.Screen();
  j.Click(kTerrainTools, "cancel");
  EXPECT_TRUE(WaitForDialogGone(j, kTerrainTools, open)) << "the terrain editor stayed";
  EXPECT_EQ(j.Quit(), 0);
}

}  // namespace

TEST(Journey, ClicksOnRaiseLowerAndBasicNoiseNeverFlattenAndNoiseShowsOnAnyTerrain) {
  Journey j("terrain_raise_noise");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(OpenEditorOnNewTerrain(j));
  const QRect editor = j.Canvas(kTerrainTools);
  const QRect map = j.Element(kTerrainTools, "2d preview");
  const CImage opened = j.Screen();
  const MapReading start = ReadMap(opened, map);
  ASSERT_LT(start.dark, 0.8) << "the new terrain's map is mostly black already";
  j.Shot("1-opened");

  // The buttons that act only by a sideways drag say so on the help line while the pointer is on
  // them, and which way goes where, and Undo that it only swaps one step; the 3D preview what its
  // drags do; the line is empty elsewhere, the 2D map too.
  const QRect help = j.Element(kTerrainTools, "help line");
  ASSERT_GT(help.Width(), 0) << "the terrain editor has no help line";
  const CImage empty = j.Screen(help);
  CImage under(help.Width(), help.Height());
  under.Blit(empty, help, 0, 0);
  const CFoStyle helpStyle = DataFileStyle("terraineditor.dat", 7);
  struct HelpCase {
    const char* button;
    bool secondSet;
    const char* line;
  };
  const HelpCase helps[] = {
      {"elev raise lower", false,
       "Raise/Lower: drag sideways from the button; left raises, right lowers (a click does nothing)"},
      {"elev 2 posterize/cross ridge", false,
       "Posterize: drag sideways from the button; farther gives coarser steps (a click does nothing)"},
      {"elev undo", false, "Undo: takes back the last operation or stroke; a second click brings it back"},
      {"2d preview", false, ""},
      {"3d preview", false,
       "Drag turns the view; while held, Shift keeps zooming (down: in, up: out), Ctrl keeps turning"},
      {"color map icon", false,
       "Colour map: press, drag the frame left or right, let go; rendered with Options > Keep Gradient"},
      {"elev 2 dampen/raise edges", true,
       "Raise Edges: drag right from the button; farther raises the edges more (a click does nothing)"},
  };
  bool second = false;
  for (const HelpCase& h : helps) {
    SCOPED_TRACE(h.button);
    if (h.secondSet != second) {
      const CImage sets = j.Screen();
      j.Click(kTerrainTools, "elev switch");
      ASSERT_TRUE(j.WaitForChange(sets, j.Element(kTerrainTools, h.button))) << "the set did not change";
      second = h.secondSet;
    }
    const CImage said = TextOver(under, helpStyle, h.line);
    j.MoveTo(Journey::Centre(j.Element(kTerrainTools, h.button)));
    EXPECT_TRUE(j.WaitFor(help, [&](const CImage& s) { return ShowsPicture(s, said, help); }))
        << "the help line does not say \"" << h.line << "\"";
    j.Shot(std::string("1-help-") + (second ? "2-" : "") + std::to_string(&h - helps));
  }
  j.MoveTo({editor.left + 6, editor.bottom - 6});
  EXPECT_TRUE(j.WaitFor(help, [&](const CImage& s) { return ShowsPicture(s, under, help); }))
      << "the help line stays after the pointer left the buttons";
  const CImage sets = j.Screen();
  j.Click(kTerrainTools, "elev switch");
  ASSERT_TRUE(j.WaitForChange(sets, j.Element(kTerrainTools, "elev 2 dampen/raise edges")));
  ASSERT_TRUE(j.WaitUntilStill(editor));

  // A click on Raise/Lower: nothing says how far, so the terrain stays as it is (its drag
  // raises or lowers).
  j.Click(kTerrainTools, "elev raise lower");
  ASSERT_TRUE(j.WaitUntilStill(editor));
  j.Shot("2-raise-lower-click");
  const CImage clicked = j.Screen();
  EXPECT_LT(ReadMap(clicked, map).dark, start.dark + 0.1) << "one click on Raise/Lower turned the map black";
  EXPECT_LT(MovedShare(opened, clicked, map, 2), 0.02) << "one click on Raise/Lower changed the terrain";

  // Basic noise roughens this terrain, then a flat one ("New").
  j.Click(kTerrainTools, "elev basic noise");
  ASSERT_TRUE(j.WaitUntilStill(editor));
  j.Shot("3-noise");
  const CImage noisy = j.Screen();
  EXPECT_GT(MovedShare(clicked, noisy, map, 6), 0.25) << "basic noise hardly changed the terrain";
  EXPECT_GT(MapDetail(noisy, map), MapDetail(clicked, map) * 1.5) << "basic noise left the map smooth";

  j.Click(kTerrainTools, "elev new");
  ASSERT_TRUE(j.WaitFor(map, [&](const CImage& s) { return ReadMap(s, map).dark > 0.95; }))
      << "New did not give a flat terrain";
  ASSERT_TRUE(j.WaitUntilStill(editor));
  const CImage flat = j.Screen();
  j.Click(kTerrainTools, "elev basic noise");
  ASSERT_TRUE(j.WaitUntilStill(editor));
  j.Shot("4-noise-on-flat");
  EXPECT_GT(MovedShare(flat, j.Screen(), map, 6), 0.15) << "basic noise did nothing on a flat terrain";
  CancelAndQuit(j);
}

TEST(Journey, CropKeepsTheFramedDetailAndPutsTheFrameAway) {
  Journey j("terrain_crop");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(OpenEditorOnNewTerrain(j));
  const QRect editor = j.Canvas(kTerrainTools);
  const QRect map = j.Element(kTerrainTools, "2d preview");
  const QRect off = j.Element(kTerrainTools, "off");
  const CImage opened = j.Screen();
  // Fine detail to keep: spikes on the terrain's flats.
  j.Click(kTerrainTools, "elev 2 spikes/blob maker");
  ASSERT_TRUE(j.WaitForChange(opened, map));
  ASSERT_TRUE(j.WaitUntilStill(editor));
  const CImage detailed = j.Screen();
  const QRect frame = j.Element(kTerrainTools, "crop item");
  // Inside the frame's dotted border, and the same place after the crop.
  const QRect inside{frame.left + 4, frame.top + 4, frame.right - 4, frame.bottom - 4};
  const double detail = MapDetail(detailed, inside);
  j.Click(kTerrainTools, "on");
  ASSERT_TRUE(j.WaitForChange(detailed, off));
  ASSERT_TRUE(j.WaitUntilStill(editor));
  j.Shot("1-frame-on");
  const CImage framed = j.Screen();
  // Over the frame the help line says how it moves: a press inside it paints.
  const QRect help = j.Element(kTerrainTools, "help line");
  CImage under(help.Width(), help.Height());
  under.Blit(framed, help, 0, 0);
  const CImage said =
      TextOver(under, DataFileStyle("terraineditor.dat", 7),
               "Crop frame: drag a side to move it, a corner to resize it; inside it, the brush paints");
  for (const QPoint p : {QPoint{frame.left + 2, (frame.top + frame.bottom) / 2}, Journey::Centre(frame)}) {
    j.MoveTo(p);
    EXPECT_TRUE(j.WaitFor(help, [&](const CImage& s) { return ShowsPicture(s, said, help); }))
        << "the help line does not tell how the frame moves, at " << p.x - frame.left << ","
        << p.y - frame.top;
  }
  j.Shot("1-frame-help");
  // Out of the editor the line empties: the frame is about to go, and its words with it.
  j.MoveTo({editor.right + 40, editor.top + 40});
  EXPECT_TRUE(j.WaitFor(help, [&](const CImage& s) { return ShowsPicture(s, under, help); }))
      << "the frame's help stays after the pointer left the editor";
  ASSERT_TRUE(j.WaitUntilStill(editor));

  j.Click(kTerrainTools, "crop");
  ASSERT_TRUE(j.WaitForChange(framed, map));
  ASSERT_TRUE(j.WaitUntilStill(editor));
  j.Shot("2-cropped");
  const CImage cropped = j.Screen();
  // The framed three quarters fill the map: the steps between samples shrink by about that scale
  // (smoothing on top left 0.57 of them), and the spikes still stand out.
  const double kept = MapDetail(cropped, inside);
  EXPECT_GT(kept, detail * 0.65) << "the cropped map is smeared: detail " << kept << " of " << detail;
  const double peaks = PeakShare(detailed, inside);
  ASSERT_GT(peaks, 0.005) << "the spikes did not show";
  EXPECT_GT(PeakShare(cropped, inside), peaks * 0.05) << "the crop smoothed the spikes away";
  // The frame is put away: the buttons show it off, as at the opening.
  EXPECT_GT(SameShare(cropped, opened, off), 0.95) << "the crop frame's buttons still show it on";
  // and no dotted line (every other pixel inverted) runs along the frame's top edge.
  auto rowStep = [&](const CImage& screen, int32_t y) {
    double sum = 0;
    for (int32_t x = frame.left + 1; x < frame.right - 2; ++x)
      sum += std::abs(MapLevel(screen.Pixel(x + 1, y)) - MapLevel(screen.Pixel(x, y)));
    return sum / (frame.Width() - 3);
  };
  ASSERT_GT(rowStep(framed, frame.top), rowStep(framed, frame.top + 1) + 20) << "the frame was not seen";
  EXPECT_LT(rowStep(cropped, frame.top), rowStep(cropped, frame.top + 1) + 20) << "the crop frame stayed on";
  CancelAndQuit(j);
}

// What a held press does shows while the button is still down: a brush stroke paints the map
// before the release, the colour-map strips stand over the 3D preview while the icon is held, and
// Ctrl+W's big preview fills the editor with its dark grey until a key.
TEST(Journey, TheTerrainEditorShowsWhatAHeldPressDoesWhileItIsHeld) {
  Journey j("terrain_held");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(OpenEditorOnNewTerrain(j));
  const QRect editor = j.Canvas(kTerrainTools);
  const QRect map = j.Element(kTerrainTools, "2d preview");

  // A stroke across the map, the button still down.
  const CImage opened = j.Screen();
  j.Press({map.left + 60, map.top + 60});
  for (int32_t step = 1; step <= 5; ++step) j.MoveTo({map.left + 60 + step * 24, map.top + 60 + step * 16});
  EXPECT_TRUE(j.WaitFor(map, [&](const CImage& s) { return SameShare(s, opened, map) < 0.9; }))
      << "the stroke did not show before the release";
  j.Shot("1-stroke-held");
  j.Release({map.left + 180, map.top + 140});
  ASSERT_TRUE(j.WaitUntilStill(editor));

  // The colour-map icon held (away from its grey corner): the fifteen strips, each with its red
  // top row, stand where the 3D preview is.
  const QRect icon = j.Element(kTerrainTools, "color map icon");
  const QRect strips = j.Element(kTerrainTools, "gradients panel");
  auto stripsShown = [&](const CImage& s) {
    int32_t red = 0;
    for (int32_t k = 0; k < 15; ++k) {
      const uint32_t p = s.Pixel(strips.left + k * 18 + 6, strips.top);
      red += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60 ? 1 : 0;
    }
    return red >= 12;
  };
  ASSERT_FALSE(stripsShown(j.Screen())) << "the strips show before the icon is pressed";
  EXPECT_TRUE(j.PressUntil({icon.left + 6, icon.top + 6}, stripsShown))
      << "the strips did not show while held";
  j.Shot("2-strips-held");
  j.Release({icon.left + 6, icon.top + 6});
  ASSERT_TRUE(j.WaitFor(strips, [&](const CImage& s) { return !stripsShown(s); })) << "the strips stayed";
  ASSERT_TRUE(j.WaitUntilStill(editor));

  // A quick drag sideways from the icon, let go at once, takes the strip its whole motion reached:
  // 96 pixels left of the grey strip (the last, at 252; 18 a strip) is strip 8, where the white
  // frame stands when the picker opens again.
  auto framed = [&](int32_t m) {
    return [&, m](const CImage& s) {
      for (const int32_t column : {0, 1, 10, 11})
        for (const int32_t row : {100, 200})
          if ((s.Pixel(strips.left + 18 * m + column, strips.top + row) & 0xFFFFFF) != 0xFFFFFF) return false;
      return true;
    };
  };
  const QPoint from{icon.left + 6, icon.top + 6};
  ASSERT_TRUE(j.PressUntil(from, framed(14))) << "the picker did not open on the grey strip";
  for (int32_t step = 1; step <= 12; ++step) j.MoveTo({from.x - 8 * step, from.y});
  j.Release({from.x - 96, from.y});
  ASSERT_TRUE(j.WaitFor(strips, [&](const CImage& s) { return !stripsShown(s); })) << "the strips stayed";
  ASSERT_TRUE(j.WaitUntilStill(editor));
  j.Shot("2-dragged");
  EXPECT_TRUE(j.PressUntil(from, framed(8))) << "the drag did not take the strip it reached";
  j.Release(from);
  ASSERT_TRUE(j.WaitFor(strips, [&](const CImage& s) { return !stripsShown(s); })) << "the strips stayed";
  ASSERT_TRUE(j.WaitUntilStill(editor));

  // Ctrl+W: the big preview on dark grey over the whole editor, until a key.
  const QPoint corner{editor.left + 4, editor.top + 4};
  constexpr uint32_t kBigPreviewGrey = 0x323232;
  ASSERT_NE(j.Pixel(corner) & 0xFFFFFF, kBigPreviewGrey);
  j.Key("w", Journey::kCtrl);
  EXPECT_TRUE(j.WaitForColour(corner, kBigPreviewGrey, 2)) << "the big preview did not show";
  j.Shot("3-big-preview");
  // The whole terrain stands inside the preview's picture, half the editor's height square in
  // its middle: the picture's own edges stay grey.
  const int32_t side = editor.Height() / 2;
  const QRect picture{editor.left + (editor.Width() - side) / 2, editor.top + (editor.Height() - side) / 2,
                      editor.left + (editor.Width() + side) / 2, editor.top + (editor.Height() + side) / 2};
  const CImage big = j.Screen();
  int32_t cut = 0;
  for (int32_t i = 1; i < side - 1; ++i)
    for (const QPoint p :
         {QPoint{picture.left + i, picture.top + 1}, QPoint{picture.left + i, picture.bottom - 2},
          QPoint{picture.left + 1, picture.top + i}, QPoint{picture.right - 2, picture.top + i}})
      cut += (big.Pixel(p.x, p.y) & 0xFFFFFF) != kBigPreviewGrey ? 1 : 0;
  EXPECT_EQ(cut, 0) << "the terrain runs off the big preview's picture";
  j.Key("Shift_L");
  EXPECT_TRUE(j.WaitFor(editor, [&](const CImage& s) {
    return (s.Pixel(corner.x, corner.y) & 0xFFFFFF) != kBigPreviewGrey;
  })) << "the editor did not come back after a key";
  ASSERT_TRUE(j.WaitUntilStill(editor));
  CancelAndQuit(j);
}

// The brush's "paint previous heights" paints back toward the heights before the last operation
// of this opening: right after the editor opens there is none, so a stroke leaves the map as it
// is, whatever an earlier, cancelled opening did.
TEST(Journey, PaintingPreviousHeightsRightAfterOpeningLeavesTheTerrainAsOpened) {
  Journey j("terrain_paint_previous");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(OpenEditorOnNewTerrain(j));
  const QRect editor = j.Canvas(kTerrainTools);
  const QRect map = j.Element(kTerrainTools, "2d preview");
  // An earlier opening: the heights inverted twice (back as they were, the step before them
  // inverted), then cancelled.
  for (int32_t i = 0; i < 2; ++i) {
    const CImage before = j.Screen();
    j.Click(kTerrainTools, "elev invert");
    ASSERT_TRUE(j.WaitFor(map, [&](const CImage& s) { return SameShare(s, before, map) < 0.5; }));
    ASSERT_TRUE(j.WaitUntilStill(editor));
  }
  const CImage earlier = j.Screen();
  j.Click(kTerrainTools, "cancel");
  ASSERT_TRUE(WaitForDialogGone(j, kTerrainTools, earlier)) << "the terrain editor stayed";

  const CImage closed = j.Screen();
  ASSERT_TRUE(j.MenuCommand("Objects", "Edit Object"));
  ASSERT_TRUE(WaitForDialog(j, kTerrainTools, closed));
  ASSERT_TRUE(j.WaitUntilStill(editor));
  // "Paint previous heights" is the brush menu's third row.
  ASSERT_TRUE(ChooseFromPopup(j, kTerrainTools, "brush behavior popup", 2));
  const QPoint away{editor.right - 20, editor.bottom - 20};
  j.MoveTo(away);
  ASSERT_TRUE(j.WaitUntilStill(editor));
  const CImage opened = j.Screen();
  j.Shot("1-opened");
  // The stroke may leave the map as it is: only the brush circle has to follow it.
  j.Drag({map.left + 40, map.top + 128}, {map.right - 40, map.top + 128}, map, 0, 8);
  j.MoveTo(away);
  ASSERT_TRUE(j.WaitUntilStill(editor));
  j.Shot("2-stroke");
  EXPECT_GT(SameShare(j.Screen(), opened, map), 0.98) << "the stroke painted heights of the earlier opening";
  CancelAndQuit(j);
}

// Every kind of picture the program reads shows in the pictures panel's source well it was opened
// into, as the grey the panel makes of it: TIFF and PSD files carry no alpha when they have none,
// and the well once drew them as if they were clear, leaving it empty.
TEST(Journey, EveryKindOfPictureShowsInTheTerrainPictureWell) {
  constexpr int32_t kSide = 32;
  struct WellCase {
    const char* file;
    uint8_t grey;
  };
  const WellCase cases[] = {{"grey.bmp", 0x40}, {"grey8.tif", 0x30}, {"rgb16.tif", 0x58}, {"rgb8.psd", 0x28}};
  Journey j("terrain_picture_wells");
  const std::string folder = j.Folder() + "/home/pictures";
  std::filesystem::create_directories(folder);
  const auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  };
  {
    CImage bmp(kSide, kSide);
    std::fill(bmp.Pixels(), bmp.Pixels() + kSide * kSide, 0xFF404040u);
    CImageFile file{CFileSp(folder + "/grey.bmp")};
    ASSERT_EQ(file.WriteBMP(bmp, true), 0);
  }
  {
    fixtures::Tiff t;
    t.width = t.height = kSide;
    t.samplesPerPixel = 1;
    t.photometric = 1;
    t.samples.assign(size_t(kSide * kSide), 0x30);
    write("grey8.tif", fixtures::MakeTiff(t));
  }
  {
    fixtures::Tiff t;
    t.width = t.height = kSide;
    t.bits = 16;
    for (size_t i = 0; i < size_t(kSide * kSide * 3); ++i) {
      t.samples.push_back(0x00);
      t.samples.push_back(0x58);
    }
    write("rgb16.tif", fixtures::MakeTiff(t));
  }
  {
    fixtures::Psd p;
    p.width = p.height = kSide;
    for (int c = 0; c < 3; ++c) p.planes.push_back(std::vector<uint8_t>(size_t(kSide * kSide), 0x28));
    write("rgb8.psd", fixtures::MakePsd(p));
  }
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(OpenEditorOnNewTerrain(j));
  const QRect editor = j.Canvas(kTerrainTools);
  const QRect well = j.Element(kTerrainTools, "image src1");
  const CImage elevation = j.Screen();
  j.Click(kTerrainTools, "elev pictures tab");
  ASSERT_TRUE(j.WaitForChange(elevation, well));
  ASSERT_TRUE(j.WaitUntilStill(editor));
  const QRect inside{well.left + 3, well.top + 3, well.right - 3, well.bottom - 3};
  for (const WellCase& c : cases) {
    SCOPED_TRACE(c.file);
    const CImage before = j.Screen();
    j.Click(kTerrainTools, "pictures load src1");
    ASSERT_TRUE(ChooseByTypedPath(j, before, std::string("~/pictures/") + c.file));
    const uint32_t grey = uint32_t(c.grey) * 0x010101u;
    const bool shown = j.WaitFor(inside, [&](const CImage& s) {
      return ShareOf(s, inside, [&](uint32_t p) { return NearColour(p, grey, 6); }) > 0.9;
    });
    j.Shot(std::string("well-") + c.file);
    EXPECT_TRUE(shown) << "the well does not show the picture's grey";
    ASSERT_TRUE(j.WaitUntilStill(editor));
  }
  CancelAndQuit(j);
}

// The pictures panel's Apply is a step like the elevation buttons: Ctrl+Z takes back exactly it,
// bringing the terrain from just before the apply, and a second Ctrl+Z puts the mix back. An
// earlier Invert, already undone, stays undone.
TEST(Journey, UndoAfterThePicturesApplyBringsBackTheTerrainFromJustBeforeIt) {
  Journey j("terrain_pictures_undo");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(OpenEditorOnNewTerrain(j));
  const QRect editor = j.Canvas(kTerrainTools);
  const QRect map = j.Element(kTerrainTools, "2d preview");
  const QPoint away{editor.right - 20, editor.bottom - 20};
  // The map as it stands once the editor is still, the pointer off it (no brush circle).
  const auto settled = [&] {
    j.MoveTo(away);
    j.WaitUntilStill(editor);
    return j.Screen();
  };
  // Waits until the map shows `expected` again (at most a level or two off in a few pixels).
  const auto mapShows = [&](const CImage& expected) {
    return j.WaitFor(map, [&](const CImage& s) { return MovedShare(s, expected, map, 2) < 0.01; });
  };
  const CImage opened = settled();

  j.Click(kTerrainTools, "elev invert");
  ASSERT_TRUE(j.WaitFor(map, [&](const CImage& s) { return MovedShare(s, opened, map, 8) > 0.5; }))
      << "Invert did not change the map";
  const CImage inverted = settled();
  j.Key("z", Journey::kCtrl);
  ASSERT_TRUE(mapShows(opened)) << "Ctrl+Z did not take the invert back";
  const CImage beforeApply = settled();
  j.Shot("1-invert-undone");

  j.Click(kTerrainTools, "elev pictures tab");
  ASSERT_TRUE(j.WaitUntilStill(editor));
  // The panel mixes the terrain with a white picture: Apply lifts every height.
  j.Click(kTerrainTools, "pictures apply");
  ASSERT_TRUE(j.WaitFor(map, [&](const CImage& s) { return MovedShare(s, beforeApply, map, 8) > 0.5; }))
      << "Apply did not change the map";
  const CImage applied = settled();
  j.Shot("2-applied");

  j.Key("z", Journey::kCtrl);
  const bool undone = mapShows(beforeApply);
  j.Shot("3-apply-undone");
  EXPECT_TRUE(undone) << "Ctrl+Z after Apply did not bring back the terrain from before it";
  EXPECT_GT(MovedShare(j.Screen(), inverted, map, 8), 0.5)
      << "Ctrl+Z after Apply brought back the inverted terrain";
  settled();
  j.Key("z", Journey::kCtrl);
  EXPECT_TRUE(mapShows(applied)) << "a second Ctrl+Z did not put the mix back";
  j.Shot("4-apply-redone");
  CancelAndQuit(j);
}

// The colour-map row, opened and let go without a move, closes clean: where it stood the editor
// shows what it showed before, but for the brush's level strip right of the 3D preview, which the
// row's closing brings up (its red mark at the top, the level at first). Pointed at, the strip
// says on the help line what it is, so that it is not taken for a strip of the row left behind.
TEST(Journey, TheColourMapRowClosesCleanAndTheLevelStripItLeavesSaysWhatItIs) {
  Journey j("terrain_row_closed");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(OpenEditorOnNewTerrain(j));
  const QRect editor = j.Canvas(kTerrainTools);
  const QRect icon = j.Element(kTerrainTools, "color map icon");
  const QRect row = j.Element(kTerrainTools, "gradients panel");
  const QRect level = j.Element(kTerrainTools, "level control");
  const QRect help = j.Element(kTerrainTools, "help line");
  const QPoint away{editor.left + 6, editor.bottom - 6};
  j.MoveTo(away);
  ASSERT_TRUE(j.WaitUntilStill(editor));
  const CImage before = j.Screen();
  j.Shot("1-before");
  // The level strip's red mark: the two middle columns of its top rows.
  auto levelMarked = [&](const CImage& s) {
    int32_t red = 0;
    for (int32_t y = level.top; y < level.top + 3; ++y)
      for (int32_t x = level.left + level.Width() / 2 - 2; x < level.left + level.Width() / 2; ++x)
        red += (s.Pixel(x, y) & 0xFFFFFF) == 0xFF0000 ? 1 : 0;
    return red == 6;
  };
  ASSERT_FALSE(levelMarked(before)) << "the level strip shows before the colour map was used";

  // Held on the icon (away from its grey corner) until the row stands over the 3D preview, with the
  // frame on the strip in use (the grey one, the last), then let go where it was pressed.
  const QPoint at{icon.left + 6, icon.top + 6};
  auto rowShown = [&](const CImage& s) {
    return (s.Pixel(row.left + 18 * 14, row.top + 100) & 0xFFFFFF) == 0xFFFFFF &&
           SameShare(before, s, row) < 0.5;
  };
  ASSERT_TRUE(j.PressUntil(at, rowShown)) << "the row did not open";
  j.Shot("2-row-held");
  j.Release(at);
  ASSERT_TRUE(j.WaitFor(row, [&](const CImage& s) { return !rowShown(s); })) << "the row stayed";
  j.MoveTo(away);
  ASSERT_TRUE(j.WaitUntilStill(editor));
  const CImage closed = j.Screen();
  j.Shot("3-row-closed");
  int32_t left = 0;
  for (int32_t y = row.top; y < row.bottom; ++y)
    for (int32_t x = row.left; x < row.right; ++x)
      if (!QContains(level, QPoint{x, y}))
        left += ((before.Pixel(x, y) ^ closed.Pixel(x, y)) & 0xFFFFFF) != 0 ? 1 : 0;
  EXPECT_EQ(left, 0) << "pixels of the row's place changed (the level strip's own aside)";
  EXPECT_TRUE(levelMarked(closed)) << "the level strip did not come up";

  // Pointed at, the strip names itself on the help line.
  CImage under(help.Width(), help.Height());
  under.Blit(closed, help, 0, 0);
  const CImage said = TextOver(under, DataFileStyle("terraineditor.dat", 7),
                               "Brush level (red mark): drag up or down; the brush's Level, Dig and Fill "
                               "work toward it");
  j.MoveTo(Journey::Centre(level));
  EXPECT_TRUE(j.WaitFor(help, [&](const CImage& s) { return ShowsPicture(s, said, help); }))
      << "the help line does not say what the level strip is";
  j.Shot("4-level-help");
  CancelAndQuit(j);
}
