// The sky and fog editor's clouds tab beyond its buttons: the previews sliced on a clock of their
// own and in the running program's heartbeat, the deep texture editor's answer, the wind knob
// dragged around its dial, the drag elements' cursors, and where the atmosphere tab's choices
// land in the sky's flag word.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SkyFogEditorFixture.h"
#include "app/Cursors.h"
#include "editors/CEditorPeers.h"
#include "editors/skyfog/CloudPreviewSlices.h"
#include "mateditors/CMatEditorProgramPeers.h"
#include "mateditors/dte/CDeepTextureEditor.h"
#include "materials/C3dTexture.h"
#include "materials/texture/TxtRandom.h"
#include "quorl/CImElement.h"
#include "quorl/CImNavigator.h"
#include "render/sky/C3dBaseSky.h"

namespace {

// A clock read by the code under test that moves on by `step` ticks at every reading.
CloudTicks SteppingClock(uint32_t& now, uint32_t step) {
  return [&now, step] { return now += step; };
}

bool RowOpaque(const CImage& image, int32_t y) {
  for (int32_t x = 0; x < image.Width(); ++x)
    if ((image.Pixel(x, y) >> 24) != 0xFF) return false;
  return true;
}

// A slice draws rows until the picture's end or until more than 3 ticks have passed (one row at
// least), and a pass that ends sets up the next: coarse, fine, done.
TEST(SkyCloudPreviewRows, ASliceStopsWhenItsTimeIsUpAndPassesFollowEachOther) {
  struct Row {
    const char* what;
    uint32_t ticksPerReading;
    CloudPreviewState start;
    int32_t answer;
    CloudPreviewState end;
    int32_t drawnEnd;  // rows start.row to drawnEnd - 1 are drawn
  };
  const Row rows[] = {
      {"a standing clock finishes the coarse pass in one slice", 0, {4, 0}, 26, {1, 0}, 40},
      {"four ticks in, the slice stops after four coarse rows", 1, {4, 0}, 0, {4, 16}, 16},
      {"rows slower than the slice still draw one each", 10, {4, 8}, 0, {4, 12}, 12},
      {"the fine pass ending leaves the preview done", 1, {1, 37}, 26, {0, 0}, 40},
      {"a finished preview draws nothing", 1, {0, 0}, 26, {0, 0}, 0},
  };
  std::unique_ptr<C3dTexture> texture(C3dTexture::Create());
  ASSERT_TRUE(texture);
  RandomizeTxtData(texture->TextureData());
  texture->Prepare(true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CImage picture(20, 40);
    ASSERT_TRUE(picture.IsValid());
    picture.SetIVs(0);
    CloudPreviewState state = row.start;
    uint32_t now = 0;
    EXPECT_EQ(RenderCloudPreviewRows(*texture, picture, state, SteppingClock(now, row.ticksPerReading)),
              row.answer);
    EXPECT_EQ(state.step, row.end.step);
    EXPECT_EQ(state.row, row.end.row);
    for (int32_t y = 0; y < picture.Height(); ++y)
      EXPECT_EQ(RowOpaque(picture, y), y >= row.start.row && y < row.drawnEnd) << "row " << y;
  }
}

// A round slices each layer pending at its start until a slice answers non-zero, and every 7
// ticks gives way to queued input, the rest waiting for the next heartbeat.
TEST(SkyCloudPreviewRound, ARoundGivesWayToQueuedInput) {
  struct Row {
    const char* what;
    std::array<bool, 2> pending;
    std::array<std::vector<int32_t>, 2> answers;  // then 26
    uint32_t ticksPerReading;
    bool inputQueued;
    std::array<int32_t, 2> slices;
    int32_t result;
  };
  const Row rows[] = {
      {"without input both layers run until a pass ends",
       {true, true},
       {{{0, 0, 26}, {0, 26}}},
       4,
       false,
       {3, 2},
       26},
      {"queued input ends the round at the first look",
       {true, true},
       {{{0, 0, 26}, {0, 26}}},
       4,
       true,
       {2, 0},
       0},
      {"a standing clock never looks", {true, true}, {{{0, 0, 26}, {0, 26}}}, 0, true, {3, 2}, 26},
      {"a layer done at the start gets no slice", {false, true}, {{{0, 26}, {0, 26}}}, 4, false, {0, 2}, 26},
      {"input as the stratus pass ends leaves the cumulus waiting",
       {true, true},
       {{{26}, {26}}},
       8,
       true,
       {1, 0},
       0},
      {"a missing preview ends only its own layer", {true, true}, {{{1}, {0, 26}}}, 1, false, {1, 2}, 26},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::array<int32_t, 2> slices{};
    auto slice = [&](int32_t which) {
      const std::vector<int32_t>& script = row.answers[size_t(which)];
      const size_t n = size_t(slices[size_t(which)]++);
      return n < script.size() ? script[n] : 26;
    };
    uint32_t now = 0;
    EXPECT_EQ(RunCloudPreviewRound(row.pending, slice, SteppingClock(now, row.ticksPerReading),
                                   [&] { return row.inputQueued; }),
              row.result);
    EXPECT_EQ(slices, row.slices);
  }
}

// The editor's round in the program: a key waiting in the console's queue ends it after the
// stratus pass, leaving the cumulus preview for a later heartbeat.
TEST(SkyFogClouds, AQueuedKeyEndsThePreviewLoop) {
  for (bool key : {false, true}) {
    SCOPED_TRACE(key ? "a key queued" : "nothing queued");
    SkyFogEditorProgram program;
    CloudPreviewState opened[2], stratus, cumulus;
    program.RunEditors([&](CDocWindow&) {
      program.OpenFromPalette();
      CSkyFogEditor* e = program.Editor();
      ASSERT_TRUE(e && e->Visible());
      e->SelectTab(2);
      opened[0] = e->CloudPreview(0), opened[1] = e->CloudPreview(1);
      if (key) {
        CEvent press;
        press.kind = CEvent::kKeyDown, press.key = 'A', press.character = 'a';
        program.appl.Console().Post(press);
      }
      // The virtual clock stands still inside a slice; the round's own readings move on.
      uint32_t now = 0;
      e->RenderCloudPreviews(SteppingClock(now, 8));
      stratus = e->CloudPreview(0), cumulus = e->CloudPreview(1);
      program.appl.Console().FlushQueue();
    });
    EXPECT_EQ(opened[0].step, kCloudPreviewCoarse) << "opening restarts both previews";
    EXPECT_EQ(opened[1].step, kCloudPreviewCoarse);
    EXPECT_EQ(stratus.step, kCloudPreviewFine);
    EXPECT_EQ(cumulus.step, key ? kCloudPreviewCoarse : kCloudPreviewFine);
    EXPECT_EQ(cumulus.row, 0);
  }
}

// The heartbeat finishes both previews while the clouds tab is shown, each the whole texture
// drawn row by row; on another tab they wait.
TEST(SkyFogClouds, TheHeartbeatFinishesThePreviewsOnTheCloudsTab) {
  for (int32_t tab : {2, 1}) {
    SCOPED_TRACE("tab " + std::to_string(tab));
    SkyFogEditorProgram program;
    std::array<CloudPreviewState, 2> states{};
    std::array<int32_t, 2> differing{-1, -1};
    program.RunEditors(
        [&](CDocWindow&) {
          program.OpenFromPalette();
          CSkyFogEditor* e = program.Editor();
          ASSERT_TRUE(e && e->Visible());
          e->SelectTab(tab);
          program.Script().WaitMs(400).Then([&, e](CConsole&) {
            const char* names[2] = {"cloud preview stratus", "cloud preview cumulus"};
            for (int32_t which = 0; which < 2; ++which) {
              states[size_t(which)] = e->CloudPreview(which);
              const CImage* shown = e->Check(names[which])->Image();
              std::unique_ptr<C3dTexture> copy(C3dTexture::Create());
              if (!shown || !e->CloudCopy(which) || e->CloudCopy(which)->CopyTo(copy.get()) != 0) continue;
              // The same texture drawn here, every row, as the fine pass leaves it.
              CImage expected(shown->Width(), shown->Height());
              CImNavigator navigator(expected);
              for (int32_t y = 0; y < expected.Height(); ++y) copy->RenderPreview(navigator, y, 1, 3, 0);
              int32_t count = 0;
              for (int32_t y = 0; y < expected.Height(); ++y)
                for (int32_t x = 0; x < expected.Width(); ++x)
                  count += shown->Pixel(x, y) != (expected.Pixel(x, y) | 0xFF000000u);
              differing[size_t(which)] = count;
            }
          });
        },
        600);
    for (int32_t which = 0; which < 2; ++which) {
      SCOPED_TRACE(which == 0 ? "stratus" : "cumulus");
      if (tab == 2) {
        EXPECT_EQ(states[size_t(which)].step, kCloudPreviewDone);
        EXPECT_EQ(differing[size_t(which)], 0) << "pixels unlike the texture";
      } else {
        EXPECT_EQ(states[size_t(which)].step, kCloudPreviewCoarse);
        EXPECT_EQ(states[size_t(which)].row, 0);
      }
    }
  }
}

// Stands in for the deep texture editor: takes the texture and the name to answer. The sky & fog
// palette is the program's.
class CloudEditorPeers : public CEditorPeers {
 public:
  explicit CloudEditorPeers(CEditorPeers& program) : program_(program) {}
  CSkyFogPalette* SkyPalette() override { return program_.SkyPalette(); }
  int32_t EditTexture(C3dTexture* texture, const char* reply) override {
    ++opened;
    given = texture;
    replyTo = reply ? reply : "";
    return 0;
  }
  int32_t opened = 0;
  C3dTexture* given = nullptr;
  std::string replyTo;

 private:
  CEditorPeers& program_;
};

// "cloud editor" hands the selected copy over; the answer marks that layer edited, restarts its
// preview and shows its colours, and "ok" writes it; a cancelled answer, or one nobody asked
// for, changes nothing.
TEST(SkyFogClouds, TheDeepTextureEditorsAnswerEditsTheLayer) {
  struct Row {
    const char* what;
    bool press;  // "cloud editor" pressed first
    int32_t answerFlag;
    bool edited;
  };
  const Row rows[] = {{"an answer", true, 0, true},
                      {"a cancelled answer", true, 1, false},
                      {"an answer nobody asked for", false, 0, false}};
  constexpr uint32_t kGreen = 0x00FF00;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SkyFogEditorProgram program;
    CloudEditorPeers peers{program.peers};
    bool handedTheCopy = false, stratusEdited = true, closed = false, skyHasGreen = false;
    bool cumulusEdited = !row.edited;
    int32_t cumulusStep = -1, stratusStep = -1;
    uint32_t chip = 0;
    program.RunEditors(
        [&](CDocWindow& w) {
          C3dBaseSky* sky = w.Sky();
          ASSERT_TRUE(sky && sky->CloudTexture(1));
          sky->CloudTexture(1)->TextureData().colorMap.kind = 1;
          sky->CloudTexture(1)->TextureData().colorMap.colorA = 0x102030;
          program.OpenFromPalette();
          CSkyFogEditor* e = program.Editor();
          ASSERT_TRUE(e && e->Visible());
          e->SetPeers(&peers);
          program.Press("tab 2");
          program.Press("cloud arrow cumulus");
          for (int i = 0; i < 8; ++i) e->RenderCloudPreviews();
          ASSERT_EQ(e->CloudPreview(1).step, kCloudPreviewDone);
          if (row.press) program.Press("cloud editor");
          handedTheCopy = peers.opened == int(row.press) &&
                          (!row.press || (peers.given == e->CloudCopy(1) && peers.replyTo == "edit skyfog"));
          // What the deep texture editor leaves in the texture after its "ok".
          if (row.answerFlag == 0 && peers.given) peers.given->TextureData().colorMap.colorA = kGreen;
          CElementMessage answer(CElementMessage::kUsed, CSkyFogEditor::kCanvasName, nullptr,
                                 CEditorPeers::kTextureEditorGroup, CElementMessage::kBroadcast);
          answer.SetAnswerFlag(row.answerFlag);
          program.appl.Controller().Function().Broadcast(answer);
          cumulusEdited = e->CloudEdited(1);
          stratusEdited = e->CloudEdited(0);
          cumulusStep = e->CloudPreview(1).step;
          stratusStep = e->CloudPreview(0).step;
          chip = uint32_t(e->Check("cloud color 0 cumulus")->Value(0));
          program.Script().Key(kVkReturn, '\r').WaitMs(100).Then([&, e, sky](CConsole&) {
            closed = !e->Visible();
            skyHasGreen = sky->CloudTexture(1)->TextureData().colorMap.colorA == kGreen;
          });
        },
        800);
    EXPECT_TRUE(handedTheCopy) << peers.replyTo;
    EXPECT_EQ(cumulusEdited, row.edited);
    EXPECT_FALSE(stratusEdited);
    EXPECT_EQ(cumulusStep, row.edited ? kCloudPreviewCoarse : kCloudPreviewDone);
    EXPECT_EQ(stratusStep, kCloudPreviewDone);
    EXPECT_EQ(chip, row.edited ? kGreen : 0x102030u);
    EXPECT_TRUE(closed);
    EXPECT_EQ(skyHasGreen, row.edited);
  }
}

// The program as it starts up, the texture editors wired above the editors.
class SkyFogWithTextureEditor : public BasicDocProgram<CMatEditorProgramPeers> {
 public:
  CSkyFogEditor* Editor() {
    return dynamic_cast<CSkyFogEditor*>(appl.Controller().Canvas(kWordSkyFogEditor));
  }
  CDeepTextureEditor* TextureEditor() {
    return dynamic_cast<CDeepTextureEditor*>(appl.Controller().Canvas(kWordDeepTexture));
  }
  int32_t Level() { return appl.Controller().Function().ModalLevel(); }
  void Send(CPaletteCanvas& to, const char* name, const char* group) {
    CElementMessage m(CElementMessage::kUsed, name, nullptr, group, 0);
    to.HandleElementMessage(m);
  }
};

// "Edit..." brings up the real deep texture editor over the dialog on the selected copy; its
// "ok" answers with the layer edited, its "cancel" with nothing changed, and the dialog is back.
TEST(SkyFogClouds, TheDeepTextureEditorOpensOnTheSelectedCloud) {
  for (const char* close : {"ok", "cancel"}) {
    SCOPED_TRACE(close);
    SkyFogWithTextureEditor program;
    const bool byOk = std::string(close) == "ok";
    bool up = false, back = false, edited = !byOk;
    program.RunWithWindow([&](CDocWindow&) {
      CElementMessage open(CElementMessage::kUsed, "edit sky&fog", nullptr, CSkyFogPalette::kCanvasName,
                           CElementMessage::kBroadcast);
      program.appl.Controller().Function().Broadcast(open);
      CSkyFogEditor* e = program.Editor();
      ASSERT_TRUE(e && e->Visible());
      program.Send(*e, "tab 2", CSkyFogEditor::kCanvasName);
      program.Send(*e, "cloud editor", CSkyFogEditor::kCanvasName);
      CDeepTextureEditor* dte = program.TextureEditor();
      ASSERT_NE(dte, nullptr);
      up = dte->Visible() && program.Level() == 2;
      program.Send(*dte, close, CDeepTextureEditor::kCanvasName);
      back = !dte->Visible() && e->Visible() && program.Level() == 1;
      edited = e->CloudEdited(0);
    });
    EXPECT_TRUE(up);
    EXPECT_TRUE(back);
    EXPECT_EQ(edited, byOk);
  }
}

// Where the knob stands on the 19.5-pixel circle for a direction (0 right, 90 up), as the
// offset of its top-left corner from the dial's centre.
QPoint KnobOffset(double ux, double uy) {
  return {int32_t(std::floor(19.5 * ux)) - 7, int32_t(std::floor(19.5 * uy)) - 6};
}

QPoint KnobFromDial(CSkyFogEditor& e) {
  const QRect d = e.FindInTabs("cloud dir active")->Location();
  const QRect k = e.FindInTabs("cloud dir scrubber")->Location();
  return {k.left - (d.left + d.right) / 2, k.top - (d.top + d.bottom) / 2};
}

// The knob opens on the circle at the record's wind direction.
TEST(SkyFogClouds, TheWindKnobOpensAtTheRecordsDirection) {
  const struct {
    int32_t direction;
    QPoint offset;
  } rows[] = {{0, KnobOffset(1, 0)},
              {90, KnobOffset(0, -1)},
              {180, KnobOffset(-1, 0)},
              {270, KnobOffset(0, 1)},
              {45, KnobOffset(std::sqrt(0.5), -std::sqrt(0.5))}};
  SkyFogEditorProgram program;
  std::vector<QPoint> seen;
  program.RunEditors([&](CDocWindow&) {
    for (const auto& row : rows) {
      program.Palette()->Record().windDirection = row.direction;
      program.OpenFromPalette();
      CSkyFogEditor* e = program.Editor();
      ASSERT_TRUE(e && e->Visible());
      seen.push_back(KnobFromDial(*e));
      program.Press("cancel");
    }
  });
  ASSERT_EQ(seen.size(), std::size(rows));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(rows[i].direction);
    EXPECT_EQ(seen[i].x, rows[i].offset.x);
    EXPECT_EQ(seen[i].y, rows[i].offset.y);
  }
}

// Dragging the knob from its place at direction 0 (right of the centre): straight above the
// centre gives 90, below 270, left 180; the knob follows on its circle and the pointer comes
// back to the press.
TEST(SkyFogClouds, DraggingTheWindKnobAroundTheDialSetsTheDirection) {
  const struct {
    const char* what;
    QPoint move;
    int32_t direction;
    QPoint offset;
  } rows[] = {{"above", {-19, -30}, 90, KnobOffset(0, -1)},
              {"below", {-19, 30}, 270, KnobOffset(0, 1)},
              {"left", {-40, 0}, 180, KnobOffset(-1, 0)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SkyFogEditorProgram program;
    int32_t direction = -1;
    QPoint knob{}, pointer{}, press{};
    program.RunEditors(
        [&](CDocWindow&) {
          program.Palette()->Record().windDirection = 0;
          program.OpenFromPalette();
          CSkyFogEditor* e = program.Editor();
          ASSERT_TRUE(e && e->Visible());
          e->SelectTab(2);
          press = program.CentreOf("cloud dir scrubber");
          CScriptDriver s = program.Script();
          s.MoveTo(press).WaitMs(20).PressAt(press).WaitMs(40);
          s.MoveBy(row.move.x, row.move.y).WaitMs(40);
          s.Release().WaitMs(60).Then([&, e](CConsole& console) {
            direction = e->Working().windDirection;
            knob = KnobFromDial(*e);
            pointer = console.PointerLoc();
          });
        },
        800);
    EXPECT_EQ(direction, row.direction);
    EXPECT_EQ(knob.x, row.offset.x);
    EXPECT_EQ(knob.y, row.offset.y);
    EXPECT_EQ(pointer.x, press.x);
    EXPECT_EQ(pointer.y, press.y);
  }
}

// A click on the dial itself, around the knob, stops the wind.
TEST(SkyFogClouds, ClickingTheWindDialStopsTheWind) {
  SkyFogEditorProgram program;
  int32_t speed = -1, turbulence = -1;
  program.RunEditors(
      [&](CDocWindow&) {
        program.MakeBusySky();
        program.OpenFromPalette();
        CSkyFogEditor* e = program.Editor();
        ASSERT_TRUE(e && e->Visible());
        e->SelectTab(2);
        const QPoint centre = program.CentreOf("cloud dir active");
        program.Script().MoveTo(centre).PressAt(centre).WaitMs(40).Release().WaitMs(60).Then(
            [&, e](CConsole&) {
              speed = e->Working().windSpeed;
              turbulence = e->Working().windTurbulence;
            });
      },
      600);
  EXPECT_EQ(speed, 0);
  EXPECT_EQ(turbulence, 0);
}

// Over a drag element the pointer takes the element's cursor (a picture of the program's own
// cursors), or the arrow for one without; leaving it brings the arrow back.
TEST(SkyFogClouds, DragElementsShowTheirCursorsWhileThePointerIsOverThem) {
  const struct {
    int32_t tab;
    const char* element;
    int32_t cursor;
  } rows[] = {{1, "ring item", 124},          {1, "illusion item", 112},
              {1, "moon phase control", 124}, {2, "cloud dir scrubber", kCursorArrow},
              {3, "atmos item vol", 112},     {3, "atmos item blend", 124}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.element);
    SkyFogEditorProgram program;
    int32_t over = -1, after = -1;
    bool recorded = false, cleared = false;
    program.RunEditors(
        [&](CDocWindow&) {
          program.MakeBusySky();
          program.OpenFromPalette();
          CSkyFogEditor* e = program.Editor();
          ASSERT_TRUE(e && e->Visible());
          e->SelectTab(row.tab);
          CElement* element = e->FindInTabs(row.element);
          ASSERT_NE(element, nullptr);
          CElement* ok = nullptr;
          e->FindByName("ok", &ok);
          ASSERT_NE(ok, nullptr);
          const QRect r = ok->PhLocation();
          const QPoint away = e->LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
          CScriptDriver s = program.Script();
          s.MoveTo(program.CentreOf(row.element)).WaitMs(100).Then([&, e, element](CConsole&) {
            over = RememberedCursorKind();
            recorded = e->Hovered() == element;
          });
          s.MoveTo(away).WaitMs(100).Then([&, e](CConsole&) {
            after = RememberedCursorKind();
            cleared = e->Hovered() == nullptr;
          });
        },
        600);
    EXPECT_EQ(over, row.cursor);
    if (row.cursor != kCursorArrow) {
      EXPECT_NE(CursorImage(row.cursor), nullptr) << "from application.dat";
    }
    EXPECT_TRUE(recorded);
    EXPECT_EQ(after, kCursorArrow);
    EXPECT_TRUE(cleared);
  }
}

// The atmosphere tab's choices reach the sky's flag word through "ok": rough is the 500-step
// volumetric light, fine the 1000-step one, and the blends take light from fog and from haze.
TEST(SkyFogClouds, AtmosphereChoicesLandOnTheSkysFlags) {
  struct Row {
    const char* what;
    std::function<void(SkyFogSettings&)> start;
    std::vector<const char*> presses;
    uint32_t set, clear;
  };
  const Row rows[] = {
      {"fine",
       [](SkyFogSettings& r) { r.visibleAir500 = r.visibleAir1000 = 0; },
       {"tab 3", "atmos check vol", "atmos check vol fine"},
       C3dBaseSky::kVisibleAir1000,
       C3dBaseSky::kVisibleAir500},
      {"rough",
       [](SkyFogSettings& r) { r.visibleAir500 = 0, r.visibleAir1000 = 1; },
       {"tab 3", "atmos check vol rough"},
       C3dBaseSky::kVisibleAir500,
       C3dBaseSky::kVisibleAir1000},
      {"fog and haze",
       [](SkyFogSettings& r) { r.fogTakesLight = r.hazeTakesLight = 0; },
       {"tab 3", "atmos check blend", "atmos check haze"},
       C3dBaseSky::kFogTakesLight | C3dBaseSky::kHazeTakesLight,
       0},
      {"haze alone",
       [](SkyFogSettings& r) { r.fogTakesLight = 1, r.hazeTakesLight = 0; },
       {"tab 3", "atmos check fog", "atmos check haze"},
       C3dBaseSky::kHazeTakesLight,
       C3dBaseSky::kFogTakesLight},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SkyFogEditorProgram program;
    uint32_t flags = 0;
    bool closed = false;
    program.RunEditors(
        [&](CDocWindow& w) {
          program.MakeBusySky();
          row.start(program.Palette()->Record());
          program.Palette()->WriteSky(false);
          program.OpenFromPalette();
          ASSERT_TRUE(program.Editor() && program.Editor()->Visible());
          for (const char* name : row.presses) program.Press(name);
          program.Script().Key(kVkReturn, '\r').WaitMs(100).Then([&](CConsole&) {
            closed = !program.Editor()->Visible();
            flags = w.Sky() ? w.Sky()->Flags() : 0;
          });
        },
        600);
    EXPECT_TRUE(closed);
    EXPECT_EQ(flags & row.set, row.set);
    EXPECT_EQ(flags & row.clear, 0u);
  }
}

}  // namespace
