// Hover information and cursors: the window's lines for the help line, once per resting spell,
// the cursors over the scene and the image, and the arrow when the program leaves the front.
#include <gtest/gtest.h>

#include <memory>

#include "RecordingDocProgram.h"
#include "app/CharacterSets.h"
#include "app/Cursors.h"
#include "docwindow/tools/CViewTool.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCube.h"
#include "objects/C3dGroupType.h"
#include "quorl/CCanvas.h"
#include "quorl/CConsole.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CMemPool.h"

namespace {

using Hover = RecordingDocTest;

// A point of the view far from the main camera's aim line.
constexpr QPoint kQuietPoint{3, 3};

void PostKey(CConsole& c, CEvent::Kind kind, int32_t vk, uint32_t modifiers) {
  CEvent e;
  e.kind = kind;
  e.key = vk;
  e.modifiers = modifiers;
  c.Post(e);
}

void PostMove(CConsole& c, QPoint desktop) {
  CEvent e;
  e.kind = CEvent::kPointerMove;
  e.where = desktop;
  c.Post(e);
}

// A point of the console over the window's view.
QPoint OverTheView(CDocWindow& w) {
  const QRect image = w.DocImage()->PhLocation();
  return w.LocalToQuorlDesktop({image.left + 40, image.top + 40});
}

// Fresh spell: nothing shown yet and nothing recorded.
void NewSpell(CDocWindow& w, RecordingDocPeers& peers) {
  w.ClearHoverInfo();
  peers.lines.clear();
}

TEST_F(Hover, OverAPaletteAboveTheWindowOnlyTheImagesSpaceCursorChanges) {
  int32_t sceneCursor = -1, imageCursor = -1, spaceImageCursor = -1, spaceSceneCursor = -1;
  size_t lines = 99;
  bool shown = true;
  RunWithWindow([&](CDocWindow& w) {
    CConsole& c = appl.Console();
    const QPoint over = OverTheView(w);
    CCanvas palette("test palette", {over.x - 20, over.y - 20, over.x + 20, over.y + 20}, &c);
    palette.Show();
    c.BringToFront(&palette);
    PostMove(c, over);
    ASSERT_EQ(c.CanvasAt(over), &palette);
    NewSpell(w, docPeers);
    SetCursorKind(110, false);
    EXPECT_EQ(w.SceneHover(), 0);
    sceneCursor = RememberedCursorKind();
    EXPECT_EQ(w.ImageHover(), 0);
    imageCursor = RememberedCursorKind();
    lines = docPeers.lines.size();
    shown = w.HoverInfoShown();
    PostKey(c, CEvent::kKeyDown, kVkSpace, 0);
    w.SceneHover();
    spaceSceneCursor = RememberedCursorKind();
    w.ImageHover();
    spaceImageCursor = RememberedCursorKind();
    PostKey(c, CEvent::kKeyUp, kVkSpace, 0);
    c.RemoveCanvas(&palette);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(sceneCursor, 110);
  EXPECT_EQ(imageCursor, 110);
  EXPECT_EQ(lines, 0u);
  EXPECT_FALSE(shown);
  EXPECT_EQ(spaceSceneCursor, 110) << "the scene looks at the window first";
  EXPECT_EQ(spaceImageCursor, 108) << "the image's space-bar cursor comes first";
}

TEST_F(Hover, TheFirstLineNamesTheSelection) {
  RecordingDocPeers::Lines camera, kanji, cube, two, accented;
  RunWithWindow([&](CDocWindow& w) {
    C3dObject* c1 = C3dCube::Create();
    C3dObject* c2 = C3dCube::Create();
    C3dObject* c3 = C3dCube::Create();
    ASSERT_EQ(w.AddMadeElement(c1), 0);
    ASSERT_EQ(w.AddMadeElement(c2), 0);
    ASSERT_EQ(w.AddMadeElement(c3), 0);
    c1->SetName("Left Cube");
    c3->SetName(
        "Pe\x96"
        "a \x8Etag");  // kept in Mac Roman: n tilde, e acute
    ASSERT_EQ(w.RebuildObjectLists(false), 0);
    const QPoint p = kQuietPoint;
    auto linesFor = [&](std::initializer_list<C3dObject*> selected) {
      w.Selection().Clear();
      for (C3dObject* o : selected) w.Selection().Add(o, false);
      NewSpell(w, docPeers);
      EXPECT_EQ(w.SceneHover(&p), 0);
      EXPECT_EQ(docPeers.lines.size(), 1u);
      return docPeers.lines.empty() ? RecordingDocPeers::Lines{} : docPeers.lines[0];
    };
    camera = linesFor({w.Camera(CDocWindow::kMainCamera)});
    cube = linesFor({c1});
    two = linesFor({c1, c2});
    accented = linesFor({c3});
    SetKanjiInterface(true);
    kanji = linesFor({c1});
    SetKanjiInterface(false);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(camera.first, "13Main Camera") << "special name 0, not the camera's own";
  EXPECT_EQ(cube.first, "13Left Cube");
  EXPECT_EQ(two.first, "13Objects: 2");
  EXPECT_EQ(accented.first,
            "13Pe\xF1"
            "a \xE9tag")
      << "the name in the interface's character set";
  EXPECT_EQ(kanji.first, "131 object selected") << "entry 2 with the count 1";
  const int32_t cubePolygons = std::unique_ptr<C3dObject>(C3dCube::Create())->GetPolygonCount();
  EXPECT_EQ(cube.second, "12Polygons: " + std::to_string(cubePolygons));
  EXPECT_EQ(two.second, "12Polygons: " + std::to_string(2 * cubePolygons));
}

// Tab selects the next object: the next resting spell's first line names it, not the one before.
TEST_F(Hover, AfterTabTheFirstLineNamesTheNewSelection) {
  RecordingDocPeers::Lines before, after;
  RunWithWindow([&](CDocWindow& w) {
    C3dObject* c1 = C3dCube::Create();
    C3dObject* c2 = C3dCube::Create();
    ASSERT_EQ(w.AddMadeElement(c1), 0);
    ASSERT_EQ(w.AddMadeElement(c2), 0);
    c1->SetName("First Cube");
    c2->SetName("Second Cube");
    ASSERT_EQ(w.RebuildObjectLists(false), 0);
    CEvent tab;
    tab.kind = CEvent::kKeyDown;
    tab.key = kVkTab;
    tab.character = 9;
    // Tab steps through the objects: on to the first cube, whose name the help line shows.
    w.Selection().Clear();
    for (uint32_t i = 0; i < w.ObjectTable().Count() && w.Model().Selection().Count() != 1u; ++i)
      ASSERT_EQ(w.HandleKeyDown(tab), kResultHandled);
    for (uint32_t i = 0; i < w.ObjectTable().Count() && w.Model().Selection()[0] != c1; ++i)
      ASSERT_EQ(w.HandleKeyDown(tab), kResultHandled);
    ASSERT_EQ(w.Model().Selection()[0], c1);
    NewSpell(w, docPeers);
    const QPoint p = kQuietPoint;
    EXPECT_EQ(w.SceneHover(&p), 0);
    ASSERT_EQ(docPeers.lines.size(), 1u);
    before = docPeers.lines[0];
    EXPECT_EQ(w.HandleKeyDown(tab), kResultHandled);
    ASSERT_EQ(w.Selection().Count(), 1u);
    EXPECT_NE(w.Model().Selection()[0], c1) << "Tab kept the selection";
    docPeers.lines.clear();
    EXPECT_EQ(w.SceneHover(&p), 0);
    ASSERT_EQ(docPeers.lines.size(), 1u) << "no lines after Tab";
    after = docPeers.lines[0];
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(before.first, "13First Cube");
  EXPECT_NE(after.first, before.first) << "the help line still names the object Tab left";
}

// Over the rendered image the second line gives the view image's size: a new size (Document
// Setup's OK) makes the lines due again, or the help line would keep the old size while the
// pointer rests.
TEST_F(Hover, ANewDocumentSizeShowsInTheImageLine) {
  std::vector<std::string> seconds;
  RunWithWindow([&](CDocWindow& w) {
    CConsole& c = appl.Console();
    NewSpell(w, docPeers);
    for (const QPoint size : {QPoint{480, 360}, QPoint{320, 240}}) {
      if (w.DocumentSize() != size) {
        ASSERT_EQ(w.SetDocumentSize(size, size), 0);
      }
      PostMove(c, OverTheView(w));
      c.Poll();
      docPeers.lines.clear();
      EXPECT_EQ(w.ImageHover(), 0);
      seconds.push_back(docPeers.lines.empty() ? std::string() : docPeers.lines[0].second);
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(seconds, (std::vector<std::string>{"12Image 480 x 360 pixels", "12Image 320 x 240 pixels"}));
}

// The patch frame's handle stacks three buttons (render the patch afresh, go on with it, the
// frame's menu): each names itself on the help line as the pointer comes to rest on it, under the
// arrow, and the picture beside them gives the image's lines again.
TEST_F(Hover, ThePatchHandlesButtonsNameThemselves) {
  const struct {
    const char* where;
    QPoint offset;  // from the frame's top-left corner
    std::string first;
  } spots[] = {{"the picture", {100, 80}, "12Untitled"},
               {"the top button", {8, 8}, "12Render Patch"},
               {"the middle button", {8, 26}, "12Resume Patch"},
               {"the bottom button", {8, 41}, "12Patch Menu"},
               {"the picture again", {100, 80}, "12Untitled"}};
  std::vector<std::string> firsts, seconds;
  std::vector<int32_t> cursors;
  RunWithWindow([&](CDocWindow& w) {
    CConsole& c = appl.Console();
    w.ToggleImageMode();
    CElement* frame = w.PatchFrame();
    ASSERT_NE(frame, nullptr);
    const QRect patch{60, 40, 260, 200};
    frame->SetLocation(patch, false);
    frame->Show(false);
    const QRect image = w.DocImage()->PhLocation();
    NewSpell(w, docPeers);
    for (const auto& spot : spots) {
      PostMove(c, w.LocalToQuorlDesktop(
                      {image.left + patch.left + spot.offset.x, image.top + patch.top + spot.offset.y}));
      c.Poll();
      docPeers.lines.clear();
      // Twice: the lines go once as the pointer comes to rest.
      EXPECT_EQ(w.ImageHover(), 0);
      EXPECT_EQ(w.ImageHover(), 0);
      firsts.push_back(docPeers.lines.size() == 1
                           ? docPeers.lines[0].first
                           : "(lines sent: " + std::to_string(docPeers.lines.size()) + ")");
      seconds.push_back(docPeers.lines.empty() ? std::string() : docPeers.lines[0].second);
      cursors.push_back(RememberedCursorKind());
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(firsts.size(), std::size(spots));
  for (size_t i = 0; i < std::size(spots); ++i) {
    SCOPED_TRACE(spots[i].where);
    EXPECT_EQ(firsts[i], spots[i].first);
    EXPECT_FALSE(seconds[i].empty()) << "no second line";
    const bool onButton = spots[i].offset.x < 16;
    EXPECT_EQ(cursors[i], onButton ? int32_t(kCursorArrow) : 118);
  }
  // Each button says what it does, in its own words.
  EXPECT_NE(seconds[1], seconds[2]);
  EXPECT_NE(seconds[2], seconds[3]);
}

// With nothing selected: the table's entries minus one, and neither cameras nor groups add
// polygons (a new scene's single one reads as well as many); a table that cannot be walked
// answers 9 and the lines stay due.
TEST_F(Hover, NothingSelectedCountsTheTable) {
  RecordingDocPeers::Lines plain, withGroup, withCube;
  uint32_t entries = 0;
  int32_t cubePolygons = 0, failed = 0;
  bool shownAfterFailure = true;
  size_t linesAfterFailure = 99;
  RunWithWindow([&](CDocWindow& w) {
    const QPoint p = kQuietPoint;
    w.Selection().Clear();
    auto lines = [&]() {
      NewSpell(w, docPeers);
      EXPECT_EQ(w.SceneHover(&p), 0);
      return docPeers.lines.empty() ? RecordingDocPeers::Lines{} : docPeers.lines[0];
    };
    entries = w.ObjectTable().Count();
    plain = lines();
    ASSERT_EQ(w.AddMadeElement(C3dGroupType::Create()), 0);
    ASSERT_EQ(w.RebuildObjectLists(false), 0);
    withGroup = lines();
    C3dObject* cube = C3dCube::Create();
    cubePolygons = cube->GetPolygonCount();
    ASSERT_EQ(w.AddMadeElement(cube), 0);
    ASSERT_EQ(w.RebuildObjectLists(false), 0);
    withCube = lines();

    CMemPool::FailAllocationsAfter(0);
    auto unusable = std::make_unique<CObjectTable>();
    CMemPool::StopFailing();
    ASSERT_FALSE(unusable->IsValid());
    w.Selection().SetTables(unusable.get(), &w.Model().Selection());
    NewSpell(w, docPeers);
    failed = w.SceneHover(&p);
    shownAfterFailure = w.HoverInfoShown();
    linesAfterFailure = docPeers.lines.size();
    w.Selection().SetTables(&w.ObjectTable(), &w.Model().Selection());
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_GT(entries, 2u);
  EXPECT_EQ(plain.first, "13Objects: " + std::to_string(entries - 1));
  EXPECT_EQ(withGroup.first, "13Objects: " + std::to_string(entries));
  EXPECT_EQ(withGroup.second, plain.second) << "a group adds no polygons";
  const std::string kPolygons = "12Polygons: ";
  ASSERT_EQ(plain.second.rfind(kPolygons, 0), 0u) << plain.second;
  const int32_t before = std::stoi(plain.second.substr(kPolygons.size()));
  EXPECT_EQ(withCube.second, kPolygons + std::to_string(before + cubePolygons));
  EXPECT_EQ(failed, 9);
  EXPECT_FALSE(shownAfterFailure) << "the next heartbeat tries again";
  EXPECT_EQ(linesAfterFailure, 0u);
}

TEST_F(Hover, SpaceCursorsOverTheSceneAndTheImage) {
  struct Case {
    uint32_t modifiers;
    bool throughTop;
    int32_t scene, image;  // the cursor left after each; 107 is the one set before
  };
  const Case cases[] = {
      {kModOption | kModCommand, false, 120, 120},
      {kModCommand, false, 121, 121},
      {kModOption, false, 115, 115},
      {0, false, 108, 108},
      {kModOption, true, 107, 115},
      {kModOption | kModCommand, true, 120, 120},
  };
  std::vector<std::pair<int32_t, int32_t>> got;
  RunWithWindow([&](CDocWindow& w) {
    CConsole& c = appl.Console();
    PostMove(c, OverTheView(w));
    C3dBaseCamera* director = w.ViewCamera();
    for (const Case& k : cases) {
      w.SetViewCamera(k.throughTop ? w.Camera(CDocWindow::kTopCamera) : director);
      PostKey(c, CEvent::kKeyDown, kVkSpace, k.modifiers);
      SetCursorKind(107, false);
      w.SceneHover(&kQuietPoint);
      const int32_t scene = RememberedCursorKind();
      SetCursorKind(107, false);
      w.ImageHover();
      got.push_back({scene, RememberedCursorKind()});
      PostKey(c, CEvent::kKeyUp, kVkSpace, 0);
    }
    w.SetViewCamera(director);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].first, cases[i].scene);
    EXPECT_EQ(got[i].second, cases[i].image);
  }
}

// A tool that takes every hover.
struct TakingTool final : CViewTool {
  using CViewTool::CViewTool;
  int32_t Draw(CWireframeView&) override { return 0; }
  int32_t MouseDown(CWireframeView&, int32_t, int32_t) override { return 1; }
  int32_t MouseDrag(CWireframeView&, int32_t x, int32_t y) override {
    ++hovers;
    last = {x, y};
    SetCursorKind(112, false);
    return 0;
  }
  int32_t MouseUp(CWireframeView&, int32_t, int32_t) override { return 1; }
  int32_t hovers = 0;
  QPoint last{};
};

// The lines go once per resting spell: moving does not resend them, a press, the view-mode toggle
// and another canvas's help line do. Over the image: cursor 118 and the document's lines.
TEST_F(Hover, LinesOncePerRestingSpell) {
  std::vector<size_t> counts;
  RecordingDocPeers::Lines image;
  int32_t imageCursor = 0, toolCursor = 0, toolHovers = 0;
  QPoint toolPoint;
  CDocWindow* window = nullptr;
  RunWithWindow(
      [&](CDocWindow& w) {
        window = &w;
        CConsole& c = appl.Console();
        const QPoint over = OverTheView(w);
        PostMove(c, over);
        NewSpell(w, docPeers);
        w.SceneHover();
        PostMove(c, {over.x + 5, over.y + 3});
        w.SceneHover();
        counts.push_back(docPeers.lines.size());  // 1
        CElementMessage other(CElementMessage::kHelpLine, "12help", "12of a palette", nullptr,
                              CElementMessage::kBroadcast);
        w.HandleElementMessage(other);
        w.SceneHover();
        counts.push_back(docPeers.lines.size());  // 2

        TakingTool tool(w.Model().Selection());
        w.SetCurrentTool(&tool);
        w.Selection().Add(w.ObjectTable().At(0), true);
        w.SceneHover(&kQuietPoint);
        toolCursor = RememberedCursorKind();
        toolHovers = tool.hovers;
        toolPoint = tool.last;
        w.SetCurrentTool(nullptr);

        w.ToggleImageMode();
        w.ImageHover();
        imageCursor = RememberedCursorKind();
        counts.push_back(docPeers.lines.size());  // 3
        if (docPeers.lines.size() == 3) image = docPeers.lines[2];
        w.ToggleImageMode();
        w.SceneHover();
        counts.push_back(docPeers.lines.size());  // 4
        script.WaitMs(QuorlClock::Milliseconds() + 10 - script.EndTime()).PressAt(over).Release();
      },
      100);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  // The heartbeat after the press sent them again.
  counts.push_back(docPeers.lines.size());
  EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(imageCursor, 118);
  EXPECT_EQ(toolCursor, 112) << "a tool that takes the hover keeps its cursor";
  EXPECT_EQ(toolHovers, 1);
  EXPECT_EQ(toolPoint.x, kQuietPoint.x);
  EXPECT_EQ(toolPoint.y, kQuietPoint.y);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(image.first, "12Untitled");
  EXPECT_EQ(image.second, "12Image 480 x 360 pixels");
}

// The edit commands that change the selection or undo start a new resting spell.
TEST_F(Hover, SelectionCommandsMakeTheLinesDue) {
  std::vector<bool> shown;
  RunWithWindow([&](CDocWindow& w) {
    for (const FourCC code : {MakeFourCC("undo"), MakeFourCC("sela"), MakeFourCC("desa"), MakeFourCC("invs"),
                              MakeFourCC("copy")}) {
      NewSpell(w, docPeers);
      w.SceneHover(&kQuietPoint);
      shown.push_back(w.HoverInfoShown());
      appl.Controller().DoCommand(code);
      shown.push_back(w.HoverInfoShown());
    }
    for (const int32_t key : {kVkBack, kVkDelete}) {
      NewSpell(w, docPeers);
      w.SceneHover(&kQuietPoint);
      shown.push_back(w.HoverInfoShown());
      CEvent press;
      press.kind = CEvent::kKeyDown;
      press.key = key;
      w.HandleKeyDown(press);
      shown.push_back(w.HoverInfoShown());
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false, true, false, true, false, true, true, true,
                                      false, true, false}))
      << "undo, sela, desa, invs, Backspace and Delete clear the mark; copy does not";
}

// Leaving the front during a drag that hid the pointer: the pointer comes back as the arrow.
TEST_F(Hover, FocusLossShowsThePointerWithTheArrow) {
  bool hiddenBefore = false, hiddenAfter = true, backendVisible = false;
  int32_t cursor = -1;
  RunWithWindow([&](CDocWindow&) {
    CConsole& c = appl.Console();
    SetCursorKind(108, false);
    appl.HidePointer();
    hiddenBefore = appl.PointerHidden();
    c.SetFrontProcess(false);
    hiddenAfter = appl.PointerHidden();
    backendVisible = headless->PointerVisible();
    cursor = RememberedCursorKind();
    c.SetFrontProcess(true);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_TRUE(hiddenBefore);
  EXPECT_FALSE(hiddenAfter);
  EXPECT_TRUE(backendVisible);
  EXPECT_EQ(cursor, kCursorArrow);
}

}  // namespace
