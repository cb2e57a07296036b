// The deep texture editor in the program: what the first and later openings show, what OK and
// Cancel hand back and answer, keys on OK, a grey image target, the component count buttons,
// menus closed without a choice, the Alt scrub of a blend mode, undo, and the keys and clicks
// while the set-up editor is open.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DeepTextureFixture.h"
#include "materials/texture/TxtPrepare.h"
#include "math/CMath.h"
#include "quorl/CTxElement.h"
#include "quorl/CImNavigator.h"
#include "scene/animation/CTimeContext.h"
#include "scene/animation/CTrackTable.h"

namespace {

// Queues a press and a release on the named element, with a pause after each so the program can
// handle one before the next arrives. Like every script step here it is queued, not done at once,
// so a result must be read in a later Then step.
void Click(CScriptDriver& s, CDeepTextureEditor& editor, const char* element) {
  s.PressAt(editor, element).WaitMs(20).Release().WaitMs(40);
}

// Covers three states in one run: the seeded preset, the texture kept by OK, and the effect of
// reset after reopening. Element names count components from 1 while the array counts from 0, so
// "c1 random" changes components[0].
TEST_F(DeepTextureTest, FirstOpeningTakesTheRandomPresetAndLaterOnesShowTheTextureAsLeft) {
  CTxtData opened{}, randomized{}, reopened{}, afterReset{};
  bool hiddenAfterOk = false;
  RunWithWindow(
      [&](CDocWindow&) {
        // Must come before the command, since the first opening draws its preset from the seed.
        // The same 7 goes to FillKnownTexture below, which builds the texture to compare with.
        SeedRandomPreset(7);
        ASSERT_EQ(appl.Controller().DoCommand(MakeFourCC("e3dT")), kResultHandled);
        CDeepTextureEditor* editor = Editor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->Visible());
        opened = editor->Data();
        CScriptDriver s = Script();
        Click(s, *editor, "c1 random");
        s.Then([&, editor](CConsole&) { randomized = editor->Data(); });
        Click(s, *editor, "ok");
        s.Then([&, editor](CConsole&) {
          hiddenAfterOk = !editor->Visible();
          // Reopens and reads the data in the same step, so no other scripted input can come
          // between the opening and the copy.
          appl.Controller().DoCommand(MakeFourCC("e3dT"));
          reopened = editor->Data();
        });
        Click(s, *editor, "c1 reset");
        s.Then([&, editor](CConsole&) { afterReset = editor->Data(); });
      },
      600);
  CTxtData known{};
  FillKnownTexture(known, 2, 7);
  EXPECT_EQ(opened.componentCount, 2);
  EXPECT_EQ(opened.colorMap.colorA, known.colorMap.colorA) << "the seeded preset";
  EXPECT_EQ(opened.components[1].colorMap.colorC, known.components[1].colorMap.colorC);
  EXPECT_FALSE(SameComponent(randomized.components[0], opened.components[0])) << "c1 random";
  EXPECT_TRUE(hiddenAfterOk);
  EXPECT_TRUE(TxtDataEqual(reopened, randomized)) << "the second opening shows the texture as left";
  // Reset goes back to the component of the first opening, not to the random one the second
  // opening started with: the baseline survives an OK.
  EXPECT_TRUE(SameComponent(afterReset.components[0], opened.components[0])) << "back to the baseline";
}

// One way of closing the editor. With a button the key is 0 and unused; the answer is the flag the
// requester should get, 0 for OK and Return, 1 for Cancel and Escape.
struct CloseCase {
  const char* what;
  const char* button;  // null: the key
  int32_t key;
  int32_t answer;
};

TEST_F(DeepTextureTest, OkAndCancelAnswerTheRequesterOnTheBus) {
  const CloseCase cases[] = {
      {"ok", "ok", 0, 0}, {"cancel", "cancel", 0, 1}, {"Return", nullptr, 13, 0}, {"Escape", nullptr, 27, 1}};
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A program for each case, so that its recorder holds the messages of one closing and the
    // count of exactly one answer below means something.
    DeepTextureProgram program;
    std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
    FillKnownTexture(caller->TextureData(), 1, 3);
    // The starting values are chosen to fail if the script's last step never runs: -1 is not -1 -
    // 1, the editor counts as visible and the reply name is not empty. An ASSERT inside the
    // callbacks leaves just that callback, so the checks after the run still happen.
    int32_t levelOpen = -1, levelClosed = -1;
    bool visible = true;
    std::string replyAfter = "unset";
    program.RunWithWindow(
        [&](CDocWindow&) {
          CDeepTextureEditor* editor = program.Editor();
          ASSERT_NE(editor, nullptr);
          // The name under which the answer goes out on the bus; the recorder is asked for the
          // same name afterwards. Closing must clear it, which replyAfter checks.
          editor->SetReplyName("mat comp");
          ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
          levelOpen = program.Level();
          CScriptDriver s = program.Script();
          if (c.button)
            Click(s, *editor, c.button);
          else
            s.Key(c.key, uint32_t(c.key)).WaitMs(60);
          s.Then([&, editor](CConsole&) {
            visible = editor->Visible();
            levelClosed = program.Level();
            replyAfter = editor->ReplyName();
          });
        },
        400);
    EXPECT_FALSE(visible);
    // Opening the editor raised the program's level by one, and closing must give back exactly
    // that one.
    EXPECT_EQ(levelClosed, levelOpen - 1);
    EXPECT_EQ(replyAfter, "");
    const auto answers = program.recorder->Named("mat comp");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].GroupIs("dte"));
    EXPECT_TRUE(answers[0].IsBroadcast());
    EXPECT_EQ(answers[0].kind, CElementMessage::kUsed);
    EXPECT_EQ(answers[0].AnswerFlag(), c.answer);
  }
}

// A seed whose random component asks a bump, the case where the copy handed back and the
// editor's own differ in their derived gradient request.
constexpr uint32_t kBumpComponentSeed = 14;

// The time is set past the end of the document, so OK has to do two things: lengthen the duration
// from 2 to 5 and put a single key for the texture data at 5.
TEST_F(DeepTextureTest, OkWithAutoKeyExtendsTheDurationAndKeysTheTextureOnce) {
  std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
  FillKnownTexture(caller->TextureData(), 2, 1);
  double duration = -1, start = -1;
  int32_t allKeys = -1, keys = -1;
  bool handedBack = false, bump = false;
  RunWithWindow(
      [&](CDocWindow& w) {
        CTimeContext& clock = w.Model().Clock();
        clock.autoKey = true;
        clock.documentDuration = 2.0;
        clock.SetTime(5.0);
        CDeepTextureEditor* editor = Editor();
        ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
        CScriptDriver s = Script();
        // The random component comes from a known seed, whatever earlier tests drew.
        s.Then([](CConsole&) { CMath::gs() = CRndSeed{kBumpComponentSeed, 0, 0}; });
        Click(s, *editor, "c2 random");
        Click(s, *editor, "ok");
        s.Then([&, editor](CConsole&) {
          duration = clock.documentDuration;
          // Counts the keys of all the texture's tracks, while the next lines count those of the
          // texture data alone. Both being 1 shows that the one key is the texture data's and
          // nothing else was keyed.
          allKeys = TotalKeys(*caller);
          CAnimTrack* track = caller->Tracks().GetTrack(C3dTexture::kParamTxtData);
          // A missing track gives -1, which tells it apart from a track that exists but holds no
          // key.
          keys = track ? track->KeyCount() : -1;
          start = caller->GetTrackStart(-1);
          // Looks at components[1] because the script pressed "c2 random".
          bump = (editor->Data().components[1].outputFlags & kTxtBump) != 0;
          // The editor keeps its texture prepared for bump, a copy is prepared for plain use (the
          // material prepares its bump textures before a render): the same texture once both are
          // prepared alike.
          CTxtData edited = editor->Data();
          PrepareTxtData(edited, false);
          handedBack = TxtDataEqual(caller->TextureData(), edited);
        });
      },
      400);
  // Guards the comparison of the textures: without a bump in the random component, handedBack
  // could be true without the differing case ever having been tried.
  ASSERT_TRUE(bump) << "the seed no longer gives the random component a bump";
  EXPECT_DOUBLE_EQ(duration, 5.0);
  EXPECT_EQ(allKeys, 1) << "no other parameter is keyed";
  EXPECT_EQ(keys, 1);
  EXPECT_DOUBLE_EQ(start, 5.0);
  EXPECT_TRUE(handedBack);
}

// Both ways of cancelling must leave the texture data as it was. They differ in the tracks: a
// plain Cancel keeps the caller's one key, Cancel with Alt held removes it.
TEST_F(DeepTextureTest, CancelLeavesTheCallerAloneAndAltCancelDropsItsTracks) {
  for (bool alt : {false, true}) {
    SCOPED_TRACE(alt ? "Alt" : "plain");
    DeepTextureProgram program;
    std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
    FillKnownTexture(caller->TextureData(), 3, 9);
    caller->Prepare(true);
    bool changed = false;
    // Gives the caller one key at time 1, so that there is something for the Alt Cancel to drop
    // and for the plain one to keep.
    ASSERT_EQ(caller->SetKeyRange(1.0, changed, C3dTexture::kParamTxtData, C3dTexture::kParamTxtData), 0);
    // Taken after Prepare and the key, so that whatever those change in the record is not mistaken
    // for an effect of the editor.
    const CTxtData before = caller->TextureData();
    bool edited = false;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CDeepTextureEditor* editor = program.Editor();
          ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
          CScriptDriver s = program.Script();
          Click(s, *editor, "c3 random");
          // Shows that the editor really held a changed texture before Cancel; otherwise an
          // untouched caller would prove nothing.
          s.Then([&, editor](CConsole&) { edited = !TxtDataEqual(editor->Data(), before); });
          // Alt goes down before the click and comes up after it, so it is held during both the
          // press and the release on Cancel.
          if (alt) s.KeyDown(kDteVkAlt, 0, kModOption).WaitMs(10);
          Click(s, *editor, "cancel");
          if (alt) s.KeyUp(kDteVkAlt, 0);
        },
        400);
    EXPECT_TRUE(edited);
    EXPECT_TRUE(TxtDataEqual(caller->TextureData(), before));
    EXPECT_EQ(TotalKeys(*caller), alt ? 0 : 1);
  }
}

// Builds the expected picture from the editor's working texture row by row, then lets OK fill the
// target and compares the two pixel by pixel. Both pictures are 24 by 20, so their rows and
// columns correspond.
TEST_F(DeepTextureTest, OkForAnImageRendersEveryRowOfTheShapeInGrey) {
  CImage target(24, 20);
  CImage expected(24, 20);
  bool greyColours = false;
  RunWithWindow(
      [&](CDocWindow&) {
        SeedRandomPreset(40);
        CDeepTextureEditor* editor = Editor();
        ASSERT_EQ(editor->EditImage(&target, false), 0);
        CScriptDriver s = Script();
        // Chooses the flat shape before OK, to match the kShapeFlat that the expected rows are
        // rendered with.
        Click(s, *editor, "flat preview");
        s.Then([&, editor](CConsole&) {
          const CTxtData& d = editor->Data();
          // Set to true here rather than at the declaration, so the test fails if this step never
          // runs.
          greyColours = true;
          // Grey means that red, green and blue are equal: 0x5A5A5A passes, 0x5A5A5B does not. The
          // top byte is ignored.
          auto grey = [](uint32_t c) {
            return ((c >> 16) & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 8) & 0xFF);
          };
          for (const CTxtColorMap* m :
               {&d.colorMap, &d.components[0].colorMap, &d.components[1].colorMap, &d.components[2].colorMap})
            greyColours = greyColours && grey(m->colorA) && grey(m->colorB) && grey(m->colorC);
          // Rendered before the click on OK, while the editor is still open on the texture that OK
          // is about to render.
          CImNavigator navigator(expected);
          for (int32_t row = 0; row < expected.Height(); ++row)
            editor->Working().RenderPreview(navigator, row, 1, 3, CDeepTextureEditor::kShapeFlat);
        });
        Click(s, *editor, "ok");
      },
      400);
  EXPECT_TRUE(greyColours);
  // Counts pixels that are not black, leaving out the top byte. Two black pictures would also be
  // equal, so more than half of the 480 pixels, at least 241, must be lit.
  int32_t lit = 0;
  for (int32_t y = 0; y < target.Height(); ++y)
    for (int32_t x = 0; x < target.Width(); ++x) {
      const uint32_t p = target.Pixel(x, y);
      ASSERT_EQ(p, expected.Pixel(x, y)) << x << "," << y;
      lit += (p & 0xFFFFFF) != 0;
    }
  EXPECT_GT(lit, target.Width() * target.Height() / 2) << "the rows were rendered";
}

struct CountCase {
  int32_t start;
  const char* element;
  int32_t expected;
};

// The cases follow one rule: clicking button n sets the count to n, unless it is n already, when
// it drops to n - 1. So button 2 gives 2 from either 1 or 3, but 1 from 2. One editor serves all
// the cases, each of which first sets its own start.
TEST_F(DeepTextureTest, TheCountButtonsSwitchComponentsOnAndOff) {
  const CountCase cases[] = {{2, "comp2 hilite", 1}, {3, "comp2 hilite", 2}, {1, "comp2 hilite", 2},
                             {3, "comp3 hilite", 2}, {1, "comp3 hilite", 3}, {3, "comp1 hilite", 1}};
  std::vector<int32_t> counts, shown;
  std::vector<bool> thirdShown, areaShown;
  std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
  FillKnownTexture(caller->TextureData(), 1, 2);
  RunWithWindow(
      [&](CDocWindow&) {
        CDeepTextureEditor* editor = Editor();
        ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
        CScriptDriver s = Script();
        for (const CountCase& c : cases) {
          // Copies the case and the editor pointer into the step, because both are locals of the
          // code that queues it and the step runs later.
          s.Then([editor, c](CConsole&) {
            editor->Data().componentCount = c.start;
            // The count was written straight into the data, so the controls must be brought in
            // line before the click.
            editor->RefreshAllControls();
          });
          Click(s, *editor, c.element);
          s.Then([&, editor](CConsole&) {
            counts.push_back(editor->Data().componentCount);
            shown.push_back(editor->ShownCount());
            // Slots count from 0, so this is the third component's preview, expected only at a
            // count of 3. The "c1 activate area" on the next line is expected only at a count of
            // 1.
            thirdShown.push_back(editor->SlotElement(2, "preview")->IsShown());
            areaShown.push_back(editor->Element("c1 activate area")->IsShown());
          });
        }
      },
      1200);
  // The loop below goes over what was recorded, so a script that stopped early would otherwise
  // pass with fewer cases checked.
  ASSERT_EQ(counts.size(), std::size(cases));
  for (size_t i = 0; i < counts.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].element) + " from " + std::to_string(cases[i].start));
    EXPECT_EQ(counts[i], cases[i].expected);
    EXPECT_EQ(shown[i], cases[i].expected);
    EXPECT_EQ(thirdShown[i], cases[i].expected == 3);
    EXPECT_EQ(areaShown[i], cases[i].expected == 1);
  }
}

// One menu and the answer it is given: the element that opens it, the item number returned, and
// whether the undo copy and the working texture should both change.
struct MenuCase {
  const char* element;
  int32_t answer;  // 0: closed without a choice
  bool changes;
};

// The undo copy must be taken only once a choice is made. If it were taken when the menu opens,
// closing the menu without a choice would overwrite the earlier copy and the user would lose that
// undo.
TEST_F(DeepTextureTest, AMenuClosedWithoutAChoiceTakesNoUndoCopy) {
  const MenuCase cases[] = {{"blend mode 0", 0, false},
                            {"c0 color mode", 0, false},
                            {"blend mode 0", 4, true},
                            {"c0 color mode", 6, true}};
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " answer " + std::to_string(c.answer));
    DeepTextureProgram program;
    std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
    FillKnownTexture(caller->TextureData(), 2, 5);
    CTxtData undoBefore{}, workingBefore{}, undoAfter{}, workingAfter{};
    program.RunWithWindow(
        [&](CDocWindow&) {
          CDeepTextureEditor* editor = program.Editor();
          ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
          CScriptDriver s = program.Script();
          // After the previews have run once (the whole texture's sets its output flags).
          s.WaitMs(100).Then([&, editor](CConsole&) {
            editor->KeepUndo();
            editor->Data().blendMode[0] = 6;  // the undo copy and the working texture now differ
            undoBefore = editor->UndoTexture().TextureData();
            workingBefore = editor->Data();
          });
          // Queued before the click, so the answer is ready when the click opens the menu.
          s.AnswerNext(c.answer);
          Click(s, *editor, c.element);
          s.Then([&, editor](CConsole&) {
            undoAfter = editor->UndoTexture().TextureData();
            workingAfter = editor->Data();
          });
        },
        300);
    EXPECT_EQ(!TxtDataEqual(undoAfter, undoBefore), c.changes);
    EXPECT_EQ(!TxtDataEqual(workingAfter, workingBefore), c.changes);
    if (c.changes) {
      EXPECT_TRUE(TxtDataEqual(undoAfter, workingBefore)) << "the copy before the change";
    }
    const bool blend = std::string(c.element) == "blend mode 0";
    if (c.answer) {
      // Item numbers are turned into stored values by an offset that differs by menu: blend mode
      // answer 4 stores mode 3 (4 - 1), colour mode answer 6 stores kind 2 (6 - 4).
      EXPECT_EQ(blend ? workingAfter.blendMode[0] : workingAfter.colorMap.kind, c.answer - (blend ? 1 : 4));
    }
  }
}

// A drag made of equal moves: the starting mode, the pixels per move, the number of moves and the
// mode it should end on.
struct ScrubCase {
  int32_t start;
  int32_t dx;
  int32_t moves;
  int32_t expected;
};

TEST_F(DeepTextureTest, TheAltScrubOfABlendModeStopsAtTheMenuEnds) {
  // Each move of 12 pixels shifts the mode by one, held within 0 to 18. From 2, five moves left
  // would reach -3 and stop at 0; from 15, six moves right would reach 21 and stop at 18. The last
  // two cases stay inside the range: 5 + 2 = 7 and 5 - 3 = 2.
  const ScrubCase cases[] = {{2, -12, 5, 0}, {15, 12, 6, 18}, {5, 12, 2, 7}, {5, -12, 3, 2}};
  for (const ScrubCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " by " + std::to_string(c.moves) + " x " + std::to_string(c.dx));
    DeepTextureProgram program;
    std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
    FillKnownTexture(caller->TextureData(), 2, 5);
    caller->TextureData().blendMode[0] = c.start;
    int32_t mode = -1, items = -1;
    bool undoHoldsStart = false, pointerBack = false;
    QPoint press{};
    program.RunWithWindow(
        [&](CDocWindow&) {
          CDeepTextureEditor* editor = program.Editor();
          ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
          items = editor->Menu(CDeepTextureEditor::kBlendModeMenu)->Count();
          press = program.At("blend mode 0");
          CScriptDriver s = program.Script();
          // Alt has to be down before the press for it to start a scrub instead of opening the
          // menu.
          s.KeyDown(kDteVkAlt, 0, kModOption).WaitMs(10).PressAt(press).WaitMs(30);
          for (int32_t i = 0; i < c.moves; ++i) s.MoveBy(c.dx, 0).WaitMs(30);
          s.Release().WaitMs(30).KeyUp(kDteVkAlt, 0).WaitMs(20);
          s.Then([&, editor](CConsole& console) {
            mode = editor->Data().blendMode[0];
            // The whole drag is one undo step. A copy at every move would leave a mode from along
            // the way: in the drag from 5 to 7 the second copy would hold 6, not 5.
            undoHoldsStart = editor->UndoTexture().TextureData().blendMode[0] == c.start;
            pointerBack = console.PointerLoc().x == press.x && console.PointerLoc().y == press.y;
          });
        },
        300);
    EXPECT_EQ(items, 19) << "modes 0-18";
    EXPECT_EQ(mode, c.expected);
    EXPECT_TRUE(undoHoldsStart);
    EXPECT_TRUE(pointerBack) << "the pointer goes back to the press point";
  }
}

// Undo works as an exchange: the first Ctrl+Z brings back the texture from before the edit, the
// second brings the edit back instead of going further into the past.
TEST_F(DeepTextureTest, CtrlZTwiceIsTheIdentity) {
  std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
  FillKnownTexture(caller->TextureData(), 3, 8);
  CTxtData before{}, edited{}, once{}, twice{};
  RunWithWindow(
      [&](CDocWindow&) {
        CDeepTextureEditor* editor = Editor();
        ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
        CScriptDriver s = Script();
        // Once the whole-texture preview has run, the record's output flags stay as it left them.
        s.WaitMs(100).Then([&, editor](CConsole&) { before = editor->Data(); });
        Click(s, *editor, "c0 random");
        s.Then([&, editor](CConsole&) { edited = editor->Data(); });
        s.Key(kDteVkZ, 0, kModControl).WaitMs(40).Then([&, editor](CConsole&) { once = editor->Data(); });
        s.Key(kDteVkZ, 0, kModControl).WaitMs(40).Then([&, editor](CConsole&) { twice = editor->Data(); });
      },
      400);
  // Makes sure the random button changed something; with no edit the two checks that follow would
  // hold trivially.
  EXPECT_FALSE(TxtDataEqual(edited, before));
  EXPECT_TRUE(TxtDataEqual(once, before));
  EXPECT_TRUE(TxtDataEqual(twice, edited));
}

TEST_F(DeepTextureTest, WhileTheSetupEditorIsOpenItTakesReturnAndEscapeAndOtherClicksBeep) {
  for (int32_t key : {13, 27}) {
    SCOPED_TRACE(key == 13 ? "Return" : "Escape");
    DeepTextureProgram program;
    std::unique_ptr<C3dTexture> caller(C3dTexture::Create());
    FillKnownTexture(caller->TextureData(), 2, 8);
    bool openedSetup = false, setupOpenAfter = true, editorVisible = false, unchangedByClick = false;
    int32_t levelOpen = -1, levelAfter = -1, beepsBefore = 0, beepsAfter = 0;
    program.RunWithWindow(
        [&](CDocWindow&) {
          CDeepTextureEditor* editor = program.Editor();
          ASSERT_EQ(editor->EditTexture(caller.get(), false), 0);
          editor->SelectNoiseComponent(0, true);
          editor->OpenNoiseSetup();
          openedSetup = editor->SetupOpen();
          // Read with the set-up editor already open. Closing that editor must leave the level
          // unchanged, whereas closing the texture editor itself lowers it by one.
          levelOpen = program.Level();
          // Shared between two steps that run after this function has returned; each step's copy
          // of the pointer keeps the record alive.
          auto before = std::make_shared<CTxtData>();
          CScriptDriver s = program.Script();
          s.WaitMs(100).Then([&, before, editor](CConsole&) {
            *before = editor->Data();
            beepsBefore = program.Backend().Beeps();
          });
          Click(s, *editor, "c0 random");  // outside the set-up editor
          s.Then([&, editor, before](CConsole&) {
            unchangedByClick = TxtDataEqual(editor->Data(), *before);
            beepsAfter = program.Backend().Beeps();
          });
          s.Key(key, uint32_t(key)).WaitMs(60).Then([&, editor](CConsole&) {
            setupOpenAfter = editor->SetupOpen();
            editorVisible = editor->Visible();
            levelAfter = program.Level();
          });
        },
        400);
    ASSERT_TRUE(openedSetup);
    EXPECT_TRUE(unchangedByClick);
    // The blocked click, press and release together, gives exactly one beep.
    EXPECT_EQ(beepsAfter, beepsBefore + 1);
    EXPECT_FALSE(setupOpenAfter) << "the key went to the set-up editor's own button";
    EXPECT_TRUE(editorVisible) << "not to the editor's";
    EXPECT_EQ(levelAfter, levelOpen);
  }
}

}  // namespace

namespace {

TEST_F(DeepTextureTest, TheStatusLineShowsTheHoveredElementsHelp) {
  // The lines come back in the order of the points. The last point, given in the editor's own
  // coordinates, is a spot without help, so the status line must be empty there.
  const std::vector<std::string> shown =
      HelpLinesOver([](CDeepTextureEditor&) {},
                    [&](CDeepTextureEditor& editor) {
                      return std::vector<QPoint>{At("c1 random"), At("sphere preview"),
                                                 editor.LocalToQuorlDesktop({200, 12})};
                    });
  EXPECT_EQ(shown, (std::vector<std::string>{"A random component 1", "Preview on a sphere", ""}));
}

// The filter's three values look like fields but change only by a drag: their help says so.
TEST_F(DeepTextureTest, TheFilterValuesHelpSaysTheyAreDragged) {
  const std::vector<std::string> shown = HelpLinesOver(
      [](CDeepTextureEditor& editor) { editor.SelectFilterComponent(0, true); },
      [&](CDeepTextureEditor&) {
        return std::vector<QPoint>{At("filter A value"), At("filter B value"), At("filter C value")};
      });
  // An empty list would pass the loop below without a single check, so the number of lines is
  // settled first.
  ASSERT_EQ(shown.size(), 3u);
  for (const std::string& help : shown)
    EXPECT_NE(help.find("drag"), std::string::npos) << "\"" << help << "\"";
}

}  // namespace
