// The nano editor shows the view while a camera is dragged in nano edit mode: from the control
// palette's camera pad and from a Space drag in the document window, in the program with its
// palettes. The window draws the scene into the editor's picture and back into its own view after
// the release.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "PaletteFixture.h"
#include "docwindow/CWireframeView.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCube.h"
#include "quorl/CConsole.h"

namespace {

// What a picture shows: its size, how many pixels are not of the background colour, its colours.
struct Drawing {
  int32_t width = 0, height = 0;
  int32_t drawnPixels = 0;
  std::set<uint32_t> colours;
  CImage picture;
};

Drawing DrawingOf(const CImage* picture, uint32_t background) {
  Drawing d;
  if (!picture) return d;
  d.width = picture->Width(), d.height = picture->Height();
  d.picture = *picture;
  for (int32_t y = 0; y < d.height; ++y)
    for (int32_t x = 0; x < d.width; ++x) {
      const uint32_t p = picture->Pixel(x, y) & 0xFFFFFFu;
      d.colours.insert(p);
      if (p != (background & 0xFFFFFFu)) ++d.drawnPixels;
    }
  return d;
}

// What the screen shows where the nano editor's picture lies, counted against the editor's own
// background (the picture not drawn, or drawn see-through).
Drawing ShownInEditor(const CConsole& console, const CNanoEditor& nano) {
  const QRect canvas = nano.Location(), element = nano.Image()->PhLocation();
  CImage shown;
  if (shown.Create(element.Width(), element.Height()) != 0) return {};
  for (int32_t y = 0; y < element.Height(); ++y)
    for (int32_t x = 0; x < element.Width(); ++x)
      shown.SetPixel(x, y,
                     console.Image().Pixel(canvas.left + element.left + x, canvas.top + element.top + y));
  return DrawingOf(&shown, nano.BkColor());
}

struct NanoRoute {
  const char* name;
  bool fromWindow;  // a Space drag in the document window, else the control palette's XY pad
};

TEST(NanoEditorView, ACameraDragInNanoModeDrawsTheSceneIntoTheNanoEditorAndTheViewAfterIt) {
  const NanoRoute routes[] = {{"control palette pad", false}, {"space drag in the window", true}};
  for (const NanoRoute& route : routes) {
    SCOPED_TRACE(route.name);
    PaletteProgram program;
    Drawing first, later, onScreen;
    bool shownDuring = false, shownAfter = true;
    int32_t levelDuring = -1, nanoLevel = -2, windowLevel = -1, levelAfter = -1;
    uint32_t background = 0;
    const CImage* viewAfter = nullptr;
    uint32_t viewChangedPixels = 0;
    program.RunPalette(
        [&](CControlPalette& p, CDocWindow& w) {
          // A cube before the main camera, so that the view holds more than the ground.
          C3dObject* cube = C3dCube::Create();
          ASSERT_EQ(w.Model().Elements().Add(cube), 0);
          cube->SetTransform(C3dVector(0.4, 0.3, 0.0), C3dVector(3.0, 3.0, 3.0), C3dVector(0.0, 1.0, 0.0));
          ASSERT_EQ(w.RebuildObjectLists(true), 0);
          w.SetViewCamera(w.Camera(CDocWindow::kMainCamera));
          w.SetDocumentFlags(w.DocumentFlags() | CDocWindow::kNanoEditMode);
          w.RedrawView(true);
          ASSERT_EQ(w.UpdateView(false), 0);
          background = w.WireframeView()->BackgroundColor();
          windowLevel = w.Level();
          auto* nano = dynamic_cast<CNanoEditor*>(program.appl.Controller().Canvas(kWordNanoEditor));
          ASSERT_NE(nano, nullptr);
          ASSERT_NE(nano->Image(), nullptr);
          const CImage before = *w.ViewImage();
          CScriptDriver s = program.Script();
          if (route.fromWindow) {
            const QRect view = w.LocalToQuorlDesktopRect(w.DocImage()->PhLocation());
            const QPoint at{(view.left + view.right) / 2, (view.top + view.bottom) / 2};
            s.WaitMs(20).KeyDown(kVkSpace, ' ', 0).MoveTo(at).PressAt(at).WaitMs(20).MoveBy(8, 0).WaitMs(20);
          } else {
            const QPoint at = PaletteProgram::At(p, "camera XY control");
            s.WaitMs(20).MoveTo(at).PressAt(at).WaitMs(20).MoveBy(8, 0).WaitMs(20);
          }
          s.Then([&, nano](CConsole& c) {
             shownDuring = nano->Visible();
             levelDuring = nano->Function().ModalLevel();
             nanoLevel = nano->Level();
             first = DrawingOf(nano->Image()->Image(), background);
             onScreen = ShownInEditor(c, *nano);
           })
              .MoveBy(0, 12)
              .WaitMs(20)
              .Then([&, nano](CConsole&) { later = DrawingOf(nano->Image()->Image(), background); });
          if (route.fromWindow) {
            s.Release().WaitMs(20).KeyUp(kVkSpace, 0);
          } else {
            s.Release();
          }
          s.WaitMs(60).Then([&, nano, before](CConsole&) {
            shownAfter = nano->Visible();
            levelAfter = nano->Function().ModalLevel();
            viewAfter = w.ViewImage();
            // The window's own view shows the moved camera again.
            for (int32_t y = 0; y < before.Height(); ++y)
              for (int32_t x = 0; x < before.Width(); ++x)
                if (before.Pixel(x, y) != viewAfter->Pixel(x, y)) ++viewChangedPixels;
          });
        },
        500);
    ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
    EXPECT_TRUE(shownDuring);
    EXPECT_EQ(levelDuring, windowLevel + 1);
    EXPECT_EQ(nanoLevel, levelDuring) << "the editor is at the raised level";
    // The nano editor's element is 160 x 120: the view was drawn at its size.
    EXPECT_EQ(first.width, 160);
    EXPECT_EQ(first.height, 120);
    EXPECT_GT(first.drawnPixels, 200) << "the scene's lines, not an empty picture";
    EXPECT_GE(first.colours.size(), 3u);
    // The user sees it while the button is down: on the screen, over the editor's background.
    EXPECT_GT(onScreen.drawnPixels, onScreen.width * onScreen.height * 9 / 10)
        << "the editor's empty background";
    EXPECT_GE(onScreen.colours.size(), 3u);
    EXPECT_GT(later.drawnPixels, 200);
    int32_t moved = 0;
    for (int32_t y = 0; y < first.height && later.height == first.height; ++y)
      for (int32_t x = 0; x < first.width && later.width == first.width; ++x)
        if (first.picture.Pixel(x, y) != later.picture.Pixel(x, y)) ++moved;
    EXPECT_GT(moved, 0) << "the nano editor follows the camera as it moves";
    EXPECT_FALSE(shownAfter);
    EXPECT_EQ(levelAfter, windowLevel);
    EXPECT_GT(viewChangedPixels, 0u) << "the view is drawn into the window again after the drag";
  }
}

}  // namespace
