// A picture put on a plane with the material editor's first mapping ("Parametric") renders once,
// whole, in the plane's middle: a red disc in the middle of the picture is one disc, not four
// quarters in the plane's corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "files/pictures/CImageFile.h"
#include "journeys/DialogSteps.h"
#include "journeys/JourneySteps.h"
#include "journeys/support/Journey.h"
#include "quorl/CFileSp.h"

namespace {

constexpr uint32_t kDiscRed = 0xE01010;

// A white 64 x 64 picture with a red disc of radius 14 in its middle.
bool WriteDiscPicture(const std::string& path) {
  CImage picture(64, 64);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const int32_t dx = 2 * x + 1 - 64, dy = 2 * y + 1 - 64;
      picture.SetPixel(x, y, dx * dx + dy * dy <= 28 * 28 ? 0xFF000000u | kDiscRed : 0xFFFFFFFFu);
    }
  CImageFile file{CFileSp(path)};
  return file.WriteBMP(picture, true) == 0;
}

bool Reddish(uint32_t p) {
  const int32_t r = int32_t((p >> 16) & 0xFF), g = int32_t((p >> 8) & 0xFF), b = int32_t(p & 0xFF);
  return r > 90 && r > 2 * g && r > 2 * b;
}

// Clicks `at`, waits for the popup it opens and clicks its row (from 0). False when none opened.
bool PopupRow(Journey& j, QPoint at, int32_t row) {
  j.MoveTo(at);
  const CImage before = j.Screen();
  j.Click(at);
  if (!j.WaitFor([&](const CImage& s) { return PopupArea(before, s).Width() > 20; })) {
    ADD_FAILURE() << "no popup";
    return false;
  }
  j.WaitUntilStill(PopupArea(before, j.Screen()));
  ClickPopupRow(j, PopupArea(before, j.Screen()), row);
  return true;
}

}  // namespace

TEST(Journey, APictureOnAPlaneWithTheFirstMappingShowsWholeInTheMiddle) {
  Journey j("picture_middle");
  ASSERT_TRUE(j.StartAndEndSplash());
  const std::string pictures = j.Folder() + "/home/pictures";
  std::filesystem::create_directories(pictures);
  ASSERT_TRUE(WriteDiscPicture(pictures + "/disc.bmp"));

  // The picture into the document's pictures, through the picture textures editor.
  constexpr const char* kEditor = "picttextures";
  const QRect editor = j.Canvas(kEditor);
  const uint32_t face = j.CanvasBackground(kEditor);
  j.Click("create palette", "2d pict");
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) {
    return ShareOf(s, editor, [&](uint32_t p) { return (p & 0xFFFFFF) == face; }) > 0.3;
  }));
  ASSERT_TRUE(j.WaitUntilStill(editor));
  const QRect preview = j.Element(kEditor, "total preview");
  CImage before = j.Screen();
  j.Click(kEditor, "total load");
  ASSERT_TRUE(ChooseByTypedPath(j, before, "~/pictures/disc.bmp"));
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) {
    return ShareOf(s, preview, [](uint32_t p) { return Reddish(p); }) > 0.05;
  })) << "the picture did not load";
  const CImage up = j.Screen();
  j.Click(kEditor, "cancel");
  ASSERT_TRUE(WaitForDialogGone(j, kEditor, up));

  // A horizontal face (a plane of its own size), made larger, and its diffuse colour from tray A
  // with a picture texture.
  ASSERT_TRUE(CreateFromPalette(j, "2d Hface"));
  const QRect view = j.ViewArea();
  for (int i = 0; i < 2; ++i) {
    before = j.Screen();
    j.Key("KP_Multiply");
    ASSERT_TRUE(j.WaitForChange(before, view));
    ASSERT_TRUE(j.WaitUntilStill(view));
  }
  before = j.Screen();
  j.Key("m", Journey::kCtrl);
  ASSERT_TRUE(WaitForDialog(j, "mat comp", before));
  const QRect row = j.Element("mat comp", "color row 0");
  const QRect tray = j.Element("mat comp", "tray 0");
  before = j.Screen();
  j.Click({row.left + 56, row.top + 10});  // the row's tray cell A
  ASSERT_TRUE(j.WaitForChange(before, tray) && j.WaitUntilStill(tray, 500)) << "tray A did not show";
  before = j.Screen();
  j.Click({tray.left + 138, tray.top + 104});  // "Pict": a picture texture
  ASSERT_TRUE(j.WaitForChange(before, tray)) << "no picture texture";
  ASSERT_TRUE(j.WaitUntilStill(tray, 500));
  // The picture menu lists the document's pictures; the disc is the last one loaded.
  {
    const QPoint names{tray.left + 135, tray.top + 12};
    j.MoveTo(names);
    const CImage closed = j.Screen();
    j.Click(names);
    ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return PopupArea(closed, s).Width() > 20; }))
        << "no picture menu";
    j.WaitUntilStill(PopupArea(closed, j.Screen()));
    const QRect menu = PopupArea(closed, j.Screen());
    const int32_t rows = menu.Height() / CPopupMenuWindow::kMinRowHeight;
    ClickPopupRow(j, menu, std::max(rows - 1, 0));
    ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return SameShare(s, closed, menu) > 0.9; }))
        << "the menu stayed";
  }
  ASSERT_TRUE(j.WaitFor(tray, [&](const CImage& s) {
    return ShareOf(s, tray, [](uint32_t p) { return Reddish(p); }) > 0.01;
  })) << "the tray does not show the disc";
  ASSERT_TRUE(PopupRow(j, {tray.left + 135, tray.top + 30}, 0));  // the mapping menu: "Parametric"
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("mat comp"), 300));
  j.Shot("1-tray");
  const CImage editorUp = j.Screen();
  j.Click("mat comp", "ok");
  ASSERT_TRUE(WaitForDialogGone(j, "mat comp", editorUp));

  // Rendered, nothing selected.
  j.Click({view.left + 10, view.top + 10});
  ASSERT_TRUE(j.WaitUntilStill(view));
  const CImage scene = j.Screen();
  j.Key("r", Journey::kCtrl | Journey::kShift);
  ASSERT_TRUE(j.WaitForChange(scene, view)) << "the render did not start";
  const QRect ok = j.Element("report render time", "ok");
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return RenderReportUp(j, s); }, 60000))
      << "the render did not end";
  ASSERT_TRUE(j.WaitUntilStill(ok));
  const CImage report = j.Screen();
  j.Click(Journey::Centre(ok));
  ASSERT_TRUE(j.WaitForChange(report, ok)) << "the report stayed";
  j.MoveTo({view.right + 150, view.bottom + 60});
  ASSERT_TRUE(j.WaitUntilStill(view));
  j.Shot("2-rendered");

  // One red disc: its red pixels fill much of the box around them. Four quarter discs in the
  // plane's corners would leave that box almost empty.
  const CImage shown = j.Screen();
  QRect red{1 << 20, 1 << 20, -1, -1};
  int64_t count = 0;
  for (int32_t y = view.top; y < view.bottom; ++y)
    for (int32_t x = view.left; x < view.right; ++x)
      if (Reddish(shown.Pixel(x, y))) {
        ++count;
        red = {std::min(red.left, x), std::min(red.top, y), std::max(red.right, x + 1),
               std::max(red.bottom, y + 1)};
      }
  ASSERT_GT(count, 200) << "no red in the picture";
  const double fill = double(count) / (double(red.Width()) * double(red.Height()));
  EXPECT_GT(fill, 0.4) << count << " red pixels spread over " << red.Width() << " x " << red.Height();
  EXPECT_EQ(j.Quit(), 0);
}
