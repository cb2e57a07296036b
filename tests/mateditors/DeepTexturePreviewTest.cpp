// The deep texture editor's previews: coarse then fine passes and restarts, dragging a component
// onto another (count, undo, drops outside), the animation preview, the large preview abandoned by
// a click, and previews kept going while a colour well samples the screen.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DeepTextureFixture.h"

namespace {

// One preview's progress, read from the preview element's user words 0 and 1. step is 4 in the
// coarse pass, 1 in the fine pass and 0 once the preview is done; row is where the pass stands.
// The -1 defaults match none of these, so a state that was not read fails the checks.
struct PreviewState {
  intptr_t step = -1;
  intptr_t row = -1;
};

PreviewState StateOf(CDeepTextureEditor& editor, int32_t slot) {
  return {editor.Preview(slot)->UserData(0), editor.Preview(slot)->UserData(1)};
}

TEST_F(DeepTextureTest, PreviewsPassCoarseThenFineAndAnEditRestartsThem) {
  std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
  FillKnownTexture(caller->TextureData(), 2, 4);
  std::vector<intptr_t> steps;
  PreviewState duringFine, afterEdit;
  bool unchangedWhenDone = false;
  RunWithWindow(
      [&](CDocWindow&) {
        CDeepTextureEditor* editor = Editor();
        ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
        steps.push_back(StateOf(*editor, 0).step);
        // Each call does a slice of the current pass, and kResultHandled marks the end of that
        // pass, not of the whole preview. One loop therefore takes step from 4 to 1, and a second
        // loop is needed to bring it to 0.
        while (editor->RefreshComponentPreview(0) != kResultHandled) {}
        steps.push_back(StateOf(*editor, 0).step);
        // Halfway through the fine pass, as a slice cut short by its time budget leaves it.
        editor->Preview(0)->SetUserData(1, editor->Preview(0)->Image()->Height() / 2);
        duringFine = StateOf(*editor, 0);
        // The edit has to reset the row as well as the step. If only the step went back to 4, the
        // coarse pass would start at the half height set above and leave the upper rows showing
        // the old texture.
        editor->SetComponentColour(1, 0x123456);
        afterEdit = StateOf(*editor, 0);
        while (editor->RefreshComponentPreview(0) != kResultHandled) {}
        while (editor->RefreshComponentPreview(0) != kResultHandled) {}
        steps.push_back(StateOf(*editor, 0).step);
        // The preview is done here, so one more refresh must change nothing. The copy is taken
        // before that call to have something to compare the live image with.
        const CImage before = *editor->Preview(0)->Image();
        editor->RefreshComponentPreview(0);
        const CImage* after = editor->Preview(0)->Image();
        unchangedWhenDone =
            StateOf(*editor, 0).step == 0 && after->Width() == before.Width() &&
            std::equal(before.Pixels(), before.Pixels() + before.Width() * before.Height(), after->Pixels());
      },
      100);
  EXPECT_EQ(steps, (std::vector<intptr_t>{4, 1, 0}));
  EXPECT_EQ(duringFine.step, 1);
  EXPECT_EQ(afterEdit.step, 4) << "an edit during the fine pass starts over, coarse";
  EXPECT_EQ(afterEdit.row, 0);
  EXPECT_TRUE(unchangedWhenDone) << "an up-to-date preview is not rendered again";
}

// startCount is the component count before the drag and count the one expected after it. A drop
// switches on the components up to its target: target 2 with one component gives 3, while target 1
// with three components leaves 3.
struct DropCase {
  const char* what;
  int32_t startCount;
  const char* onto;  // the element the drag ends over
  int32_t target;    // the component that receives the copy, -1 for none
  int32_t count;
};

TEST_F(DeepTextureTest, DraggingAPreviewCopiesTheComponentAndSwitchesItOn) {
  const DropCase cases[] = {
      {"c1 onto hidden c3", 1, "c3 preview", 2, 3},
      {"c1 onto hidden c2", 1, "c2 preview", 1, 2},
      {"c1 onto shown c2", 3, "c2 preview", 1, 3},
      {"c1 outside every preview", 2, "ok", -1, 2},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.what);
    DeepTextureProgram program;
    std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
    FillKnownTexture(caller->TextureData(), c.startCount, 6);
    // The value 77 marks component 0, so that its copy can be recognised in the target, both after
    // the drop and after the undo.
    caller->TextureData().components[0].noise.frequency[0] = 77.0f;
    auto before = std::make_shared<CTxtData>();
    auto undoBefore = std::make_shared<CTxtData>();
    CTxtData dropped{}, undone{}, undoAfterDrop{};
    bool dragHidden = false;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CDeepTextureEditor* editor = program.Editor();
          ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
          CScriptDriver s = program.Script();
          const QPoint from = program.At("c1 preview");
          const QPoint to = program.At(c.onto);
          // The steps queued on the driver may run after this lambda has returned. Its local
          // editor and the shared pointers are therefore captured by value, while results declared
          // outside RunWithWindow can be captured by reference.
          s.WaitMs(100).Then([=](CConsole&) {
            *before = editor->Data();
            *undoBefore = editor->UndoTexture().TextureData();
          });
          // The drag stops halfway before it reaches the target, so the editor sees moves with the
          // button down and not just a press and a release in different places.
          s.MoveTo(from).PressAt(from).WaitMs(30);
          s.MoveBy((to.x - from.x) / 2, (to.y - from.y) / 2).WaitMs(30);
          s.MoveTo(to).WaitMs(30).Release().WaitMs(40);
          s.Then([&, editor](CConsole&) {
            dropped = editor->Data();
            undoAfterDrop = editor->UndoTexture().TextureData();
            dragHidden = !editor->Element("drag preview")->IsShown();
          });
          s.Key(kDteVkZ, 0, kModControl).WaitMs(40).Then([&, editor](CConsole&) { undone = editor->Data(); });
        },
        400);
    EXPECT_TRUE(dragHidden);
    EXPECT_EQ(dropped.componentCount, c.count);
    // A drop outside leaves no target component, and the -1 must not reach the array accesses
    // below, hence the continue.
    if (c.target < 0) {
      EXPECT_TRUE(TxtDataEqual(dropped, *before)) << "nothing changes";
      EXPECT_TRUE(TxtDataEqual(undoAfterDrop, *undoBefore)) << "no undo copy";
      continue;
    }
    EXPECT_TRUE(SameComponent(dropped.components[c.target], before->components[0]));
    // Undo brings back the count. When the drop switched the component on, the copied component
    // stays (the count change took its own undo copy after the copy); otherwise undo takes the
    // copy back.
    EXPECT_EQ(undone.componentCount, c.startCount);
    // For "c1 onto hidden c3" the count goes 1, 3, 1 and component 2 keeps the 77. For "c1 onto
    // shown c2" the count stays 3 and component 1 gets its earlier contents back.
    if (c.count != c.startCount) {
      EXPECT_EQ(undone.components[c.target].noise.frequency[0], 77.0f);
    } else {
      EXPECT_TRUE(SameComponent(undone.components[c.target], before->components[c.target]));
    }
  }
}

TEST_F(DeepTextureTest, TheAnimationPreviewLeavesTheWorkingTextureAsItWas) {
  for (bool withCaller : {true, false}) {
    SCOPED_TRACE(withCaller ? "with a caller's texture" : "without");
    DeepTextureProgram program;
    program.SeedRandomPreset(3);
    std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
    FillKnownTexture(caller->TextureData(), 2, 1);
    bool changed = false;
    // The first key holds the filled-in colour and the key at 0.5 holds white. The clock is later
    // set to 0.25, between the two, so evaluating the keys gives a colour other than white.
    // Without an evaluation the texture keeps the white assigned here, which is how the last check
    // tells the two runs apart.
    ASSERT_EQ(caller->SetKeyRange(0.0, changed, C3dTexture::kParamTxtData, C3dTexture::kParamTxtData), 0);
    caller->TextureData().colorMap.colorA = 0x00FFFFFF;
    ASSERT_EQ(caller->SetKeyRange(0.5, changed, C3dTexture::kParamTxtData, C3dTexture::kParamTxtData), 0);
    auto before = std::make_shared<CTxtData>();
    CTxtData after{};
    // The two start values differ, so the comparison fails if the scripted steps never run.
    // okPixel and sampled in the tests below are set up in the same way.
    double timeBefore = -1, timeAfter = -2;
    uint32_t callerColour = 0;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          CDeepTextureEditor* editor = program.Editor();
          ASSERT_EQ(editor->EditTexture(withCaller ? caller.get() : nullptr, false), 0);
          w.Model().Clock().SetTime(0.25);
          timeBefore = w.Model().Clock().documentTime;
          CScriptDriver s = program.Script();
          s.WaitMs(100).Then([=](CConsole&) { *before = editor->Data(); });
          const QPoint at = program.At("c0 preview");
          // Ctrl is down before the press and stays down for 400 ms after the release, which gives
          // the playback time to end before the state is read. The waits add up to 550 ms, so the
          // run needs its 700.
          s.KeyDown(kDteVkCtrl, 0, kModControl).WaitMs(10).PressAt(at).WaitMs(20).Release().WaitMs(400);
          s.KeyUp(kDteVkCtrl, 0).WaitMs(20).Then([&, editor](CConsole&) {
            after = editor->Data();
            timeAfter = w.Model().Clock().documentTime;
            callerColour = caller->TextureData().colorMap.colorA;
          });
        },
        700);
    EXPECT_TRUE(TxtDataEqual(after, *before));
    EXPECT_DOUBLE_EQ(timeAfter, timeBefore) << "the document's time comes back";
    // The playback evaluated the caller's keys and, at its end, their value at the kept time.
    EXPECT_EQ(callerColour != 0x00FFFFFFu, withCaller);
  }
}

TEST_F(DeepTextureTest, AClickDuringTheLargePreviewAbandonsItAndIsHandled) {
  std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
  FillKnownTexture(caller->TextureData(), 3, 2);
  auto before = std::make_shared<CTxtData>();
  CTxtData after{};
  uint32_t okPixel = 0, okPixelAfter = 1;
  RunWithWindow(
      [&](CDocWindow&) {
        CDeepTextureEditor* editor = Editor();
        ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
        CScriptDriver s = Script();
        const QPoint at = At("c0 preview");
        const QPoint random = At("c2 random");
        s.WaitMs(100).Then([=, &okPixel](CConsole&) {
          *before = editor->Data();
          okPixel = CScriptDriver::CanvasPixel(*editor, {600, 458});
        });
        s.KeyDown(kDteVkAlt, 0, kModOption).WaitMs(10).PressAt(at).WaitMs(20).Release().KeyUp(kDteVkAlt, 0);
        // The second click follows after 1 ms because it has to arrive while the large preview is
        // still being made. With a longer wait the preview could finish first, and nothing would
        // be abandoned.
        s.WaitMs(1).PressAt(random).WaitMs(20).Release().WaitMs(200);
        s.Then([&, editor](CConsole&) {
          after = editor->Data();
          okPixelAfter = CScriptDriver::CanvasPixel(*editor, {600, 458});
        });
      },
      600);
  EXPECT_FALSE(SameComponent(after.components[1], before->components[1])) << "the click went on to c2 random";
  EXPECT_EQ(okPixelAfter, okPixel) << "the main panel is drawn again";
}

TEST_F(DeepTextureTest, AColourWellKeepsThePreviewsGoingWhileItSamples) {
  std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
  FillKnownTexture(caller->TextureData(), 2, 2);
  PreviewState held;
  uint32_t stored = 0, sampled = 1;
  bool undoIsBefore = false;
  auto before = std::make_shared<CTxtData>();
  RunWithWindow(
      [&](CDocWindow&) {
        CDeepTextureEditor* editor = Editor();
        ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
        CScriptDriver s = Script();
        const QPoint well = At("c1 color1");
        const QPoint title = editor->LocalToQuorlDesktop({200, 12});
        s.WaitMs(100).Then([=](CConsole&) { *before = editor->Data(); });
        s.MoveTo(well).PressAt(well).WaitMs(20).MoveTo(title).WaitMs(150);
        s.Then([&, editor](CConsole& console) {
          // Both values are read while the button is still down. The mask drops the top byte, so
          // the screen pixel can be compared with the stored 24-bit colour.
          held = StateOf(*editor, 0);
          sampled = CScriptDriver(console, Backend()).ConsolePixel(console.PointerLoc()) & 0xFFFFFF;
        });
        // The well named color1 of component 1 writes colorB of components[0]. The undo copy must
        // equal the data from before the press, so that one undo takes back the whole drag and not
        // just the last colour sampled.
        s.Release().WaitMs(40).Then([&, editor](CConsole&) {
          stored = editor->Data().components[0].colorMap.colorB;
          undoIsBefore = TxtDataEqual(editor->UndoTexture().TextureData(), *before);
        });
      },
      400);
  EXPECT_EQ(held.step, 0) << "component 1's preview finished while the button was held";
  EXPECT_EQ(stored, sampled);
  EXPECT_TRUE(undoIsBefore);
}

}  // namespace
