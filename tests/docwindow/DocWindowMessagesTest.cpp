// The window's element messages in the program on the headless backend: one table of messages
// and the state they leave (chiclets, prompt answers, the picture face, render options, zoom,
// the palettes' reset), a scripted click on a chiclet, and the shell's box display commands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DocWindowFixture.h"
#include "app/CElementMessage.h"
#include "docwindow/CWireframeView.h"
#include "editing/CUndoRing.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCube.h"
#include "quorl/CImElement.h"
#include "render/CRenderSettings.h"

namespace {

// Fixture for the element messages. Send, RenderOption and PictureAnswer hand a message straight
// to the window's handler and return its answer, while Key goes through the console, so that a
// modifier counts as held when the next message arrives. The other helpers build a selection or
// read the state a message left.
class DocMessages : public DocWindowTest {
 protected:
  // Names and places the cube before the lists are rebuilt, and selects it last. Selecting with
  // false adds to the selection, so a test that needs exactly its own cubes selected clears the
  // selection first.
  static C3dObject* MsgCube(CDocWindow& w, double x, bool select) {
    C3dObject* cube = C3dCube::Create();
    EXPECT_EQ(w.Model().Elements().Add(cube), 0);
    EXPECT_EQ(w.AssignDefaultName(cube), 0);
    cube->SetWorldPosition(C3dVector(x, 3.0, 0.0));
    EXPECT_EQ(w.RebuildObjectLists(true), 0);
    if (select) w.Selection().Add(cube, false);
    return cube;
  }
  static int32_t Send(CDocWindow& w, const char* name, const char* group, intptr_t value = 0) {
    CElementMessage m(CElementMessage::kUsed, name, nullptr, group, CElementMessage::kBroadcast);
    m.data[0] = value;
    return w.HandleElementMessage(m);
  }
  // The four-letter code travels in data[0] and chooses the option; the variant carries a value
  // for an option that takes one. For 'rprt' only its low byte counts: 0x100 gives a report of 0,
  // and 1 gives 1.
  static int32_t RenderOption(CDocWindow& w, const char (&code)[5], int32_t variant = 0) {
    CElementMessage m(CElementMessage::kUsed, "render options menu", nullptr, "control palette",
                      CElementMessage::kBroadcast);
    m.data[0] = MakeFourCC(code);
    m.SetVariant(variant);
    return w.HandleElementMessage(m);
  }
  // An answer flag of 1 stands for a cancelled prompt and 0 for an accepted one.
  static int32_t PictureAnswer(CDocWindow& w, QPoint size, int32_t cancelled) {
    CElementMessage m(CElementMessage::kUsed, "doc window", nullptr, "picttextures", 0);
    m.point1 = size;
    m.SetAnswerFlag(cancelled);
    return w.HandleElementMessage(m);
  }
  // Posts the event and pumps the console at once, so that the key's state is known before the
  // caller goes on. A row that presses a modifier must release it in its check, or the key stays
  // down for the rows after it.
  void Key(int32_t vk, bool down, uint32_t modifiers) {
    CEvent e;
    e.kind = down ? CEvent::kKeyDown : CEvent::kKeyUp;
    e.key = vk;
    e.modifiers = down ? modifiers : 0;
    appl.Console().Post(e);
    appl.Console().Poll();
    appl.Console().FlushQueue();
  }
  static uint32_t Pending(CDocWindow& w) {
    return w.DocumentFlags() & (kDocQuitPending | kDocOpenPending | kDocMergePending | kDocOptionPending);
  }
  static bool MsgAnyTrack(C3dObject* o) {
    for (int32_t p = 0; p < o->GetParamCount(); ++p)
      if (o->Tracks().GetTrack(p)) return true;
    return false;
  }
  // Grouping leaves the new group as the only selected object in place of the two cubes, so this
  // tells whether it took place.
  static bool HasGroupSelected(CDocWindow& w) {
    CDynArray<C3dObject*>& s = w.Model().Selection();
    return s.Count() == 1 && s[0]->IsGroup();
  }
};

constexpr int32_t kAnyError = -1000;  // the row expects some error (not 0, not 26)

TEST_F(DocMessages, OneTableOfMessagesAndTheStateTheyLeave) {
  // setup may be null; check looks at the document after send. The rows run in order in one
  // window, so a row starts from what the earlier ones left: 'anl1' clears the bit that 'anl0'
  // set, and 'alti' replaces the mask that 'mask' turned on. Moving a row can change what it
  // proves.
  struct Row {
    std::string what;
    std::function<void(CDocWindow&)> setup;
    std::function<int32_t(CDocWindow&)> send;
    int32_t expected;
    std::function<bool(CDocWindow&)> check;
  };
  const std::string missingFolder = config_.Path() + "/no such folder/doc.tn3";
  const CUndoAction* kept = nullptr;
  uint32_t countBefore = 0;
  // Makes a cube through the palette first, so that the ring has an action to compare with. In the
  // picture rows the same last action and the same object count together mean that nothing was
  // made.
  auto keepRing = [&](CDocWindow& w) {
    ASSERT_EQ(Send(w, "cube", "create palette"), kResultHandled);
    kept = w.EditBuffer().Ring().LastAction();
    countBefore = w.ObjectTable().Count();
  };
  auto twoSelected = [](CDocWindow& w) {
    w.Selection().Clear();
    MsgCube(w, -4.0, true);
    MsgCube(w, 4.0, true);
  };
  // Returns a setup that adds bits to the flags already set. They are copied into the inner
  // function, which runs long after this call has returned.
  auto setFlags = [](uint32_t bits) {
    return [bits](CDocWindow& w) { w.SetDocumentFlags(w.DocumentFlags() | bits); };
  };
  // True only when both cameras carry all bits of set and none of clear. '360p' wants 0x10000
  // without 0x4000 and 'mask' the reverse, so one call also checks that the previous projection
  // has gone.
  auto projection = [](CDocWindow& w, uint32_t set, uint32_t clear) {
    for (int32_t v : {int32_t(CDocWindow::kMainCamera), int32_t(CDocWindow::kDirectorCamera)}) {
      const uint32_t f = w.Camera(v)->RenderFlags();
      if ((f & set) != set || (f & clear) != 0) return false;
    }
    return true;
  };
  const uint32_t kAllPending = kDocQuitPending | kDocOpenPending | kDocMergePending | kDocOptionPending;
  std::vector<Row> rows = {
      {"a hidden chiclet is not handled",
       [&](CDocWindow& w) {
         // Two selected objects would be enough to group, so it is only the hidden chiclet that
         // stops the message here.
         twoSelected(w);
         w.HideChiclets();
       },
       [](CDocWindow& w) { return Send(w, "group chiclet", "doc image"); }, 0,
       [](CDocWindow& w) { return w.Selection().Count() == 2 && !HasGroupSelected(w); }},
      {"a shown chiclet groups",
       [&](CDocWindow& w) {
         // The same selection as in the row before, but now the chiclet is placed: 0x8 is 1 << 3,
         // the bit of chiclet 3.
         twoSelected(w);
         w.PlaceChiclets({20, 20}, 10, 0x8);
       },
       [](CDocWindow& w) { return Send(w, "group chiclet", "doc image"); }, kResultHandled, HasGroupSelected},
      {"\"save cancel\" forgets quit and open at once", setFlags(kAllPending),
       [](CDocWindow& w) { return Send(w, "save cancel", "save changes"); }, 0,
       [](CDocWindow& w) { return Pending(w) == 0; }},
      {"with 0x400 the answers are the shell's", setFlags(kDocPendingFiles | kDocQuitPending),
       [](CDocWindow& w) { return Send(w, "dont save", "save changes"); }, 0,
       [](CDocWindow& w) {
         // The quit must still be pending, since the window leaves this answer to the shell. Both
         // flags are then cleared, or the rows that follow would start with a pending quit.
         const bool left = Pending(w) == kDocQuitPending;
         w.SetDocumentFlags(w.DocumentFlags() & ~uint32_t(kDocPendingFiles | kDocQuitPending));
         return left;
       }},
      {"a cancelled picture answer keeps the undo ring", keepRing,
       [](CDocWindow& w) {
         return PictureAnswer(w, {300, 150}, 1);
       },
       kResultHandled,
       [&](CDocWindow& w) {
         return w.EditBuffer().Ring().LastAction() == kept && w.ObjectTable().Count() == countBefore;
       }},
      {"\"2d pict\" alone makes nothing (no picture editor)", keepRing,
       [](CDocWindow& w) { return Send(w, "2d pict", "create palette"); }, kResultHandled,
       [&](CDocWindow& w) {
         return w.EditBuffer().Ring().LastAction() == kept && w.ObjectTable().Count() == countBefore;
       }},
      {"a picture answer makes a face, undone in one step", keepRing,
       [](CDocWindow& w) {
         return PictureAnswer(w, {300, 150}, 0);
       },
       kResultHandled,
       [&](CDocWindow& w) {
         CDynArray<C3dObject*>& s = w.Model().Selection();
         const bool face = s.Count() == 1 && std::strcmp(s[0]->GetClassName(), "C3dSquare") == 0;
         const bool made =
             w.ObjectTable().Count() == countBefore + 1 && w.EditBuffer().Ring().LastAction() != kept;
         // The undo is part of the check and runs only if the face was made, as && stops at the
         // first false. The old count after one undo shows that the face was recorded as a single
         // action.
         return face && made && w.EditCommand(MakeFourCC("undo")) == 0 &&
                w.ObjectTable().Count() == countBefore;
       }},
      {"'spop' sets 0x80 like 'spo0' and 'spo1'",
       [](CDocWindow& w) {
         // Both values start away from what 'spop' leaves, so the bit coming on and the partition
         // going from 2 to 0 must be the message's doing.
         w.RenderSettings().options &= ~uint32_t(CRenderSettings::kOwnBspTree);
         w.Settings().Record().partition = 2;
       },
       [](CDocWindow& w) { return RenderOption(w, "spop"); }, kResultHandled,
       [](CDocWindow& w) {
         return (w.RenderSettings().options & CRenderSettings::kOwnBspTree) &&
                w.Settings().Record().partition == 0 && w.GetRenderOption(1) == int32_t(MakeFourCC("spop"));
       }},
      {"'anl0' sets the anti-aliasing pass bit", nullptr,
       [](CDocWindow& w) { return RenderOption(w, "anl0"); }, kResultHandled,
       [](CDocWindow& w) {
         return (w.RenderSettings().options & CRenderSettings::kAntialiasPass) &&
                w.Settings().Record().antiAliasing == 1 &&
                w.GetRenderOption(0) == int32_t(MakeFourCC("anl0"));
       }},
      {"'anl1' clears it", nullptr, [](CDocWindow& w) { return RenderOption(w, "anl1"); }, kResultHandled,
       [](CDocWindow& w) {
         return !(w.RenderSettings().options & CRenderSettings::kAntialiasPass) &&
                w.GetRenderOption(0) == int32_t(MakeFourCC("anl1"));
       }},
      {"'360p' turns both cameras to the panorama", nullptr,
       [](CDocWindow& w) { return RenderOption(w, "360p"); }, kResultHandled,
       [&](CDocWindow& w) {
         return projection(w, 0x10000, 0x4000) && w.GetRenderOption(3) == int32_t(MakeFourCC("360p"));
       }},
      {"'mask' renders the selection mask in perspective", nullptr,
       [](CDocWindow& w) { return RenderOption(w, "mask"); }, kResultHandled,
       [&](CDocWindow& w) {
         return projection(w, 0x4000, 0x10000) &&
                (w.RenderSettings().options & CRenderSettings::kSelectionMask) &&
                w.GetRenderOption(3) == int32_t(MakeFourCC("mask"));
       }},
      {"'alti' replaces the mask", nullptr, [](CDocWindow& w) { return RenderOption(w, "alti"); },
       kResultHandled,
       [](CDocWindow& w) {
         return !(w.RenderSettings().options & CRenderSettings::kSelectionMask) &&
                w.GetRenderOption(3) == int32_t(MakeFourCC("alti"));
       }},
      {"'dist'", nullptr, [](CDocWindow& w) { return RenderOption(w, "dist"); }, kResultHandled,
       [](CDocWindow& w) { return w.GetRenderOption(3) == int32_t(MakeFourCC("dist")); }},
      {"'pers' clears the picture kinds", nullptr, [](CDocWindow& w) { return RenderOption(w, "pers"); },
       kResultHandled, [](CDocWindow& w) { return w.GetRenderOption(3) == int32_t(MakeFourCC("pers")); }},
      {"'rprt' takes the variant's low byte", nullptr,
       [](CDocWindow& w) { return RenderOption(w, "rprt", 0x100); }, 0,
       [](CDocWindow& w) { return w.Settings().Record().report == 0 && w.GetRenderOption(2) == 0; }},
      {"'rprt' 1", nullptr, [](CDocWindow& w) { return RenderOption(w, "rprt", 1); }, 0,
       [](CDocWindow& w) { return w.GetRenderOption(2) == 1; }},
      {"\"zoom in\" with Alt resets",
       [&](CDocWindow& w) {
         // From a zoom of 0.5 the message must reach 1.0 with Alt held, while the next row, from
         // the same zoom without Alt, must end below 0.5.
         w.ViewCamera()->SetZoom(0.5, 0.5);
         Key(kVkMenu, true, kModOption);
       },
       [](CDocWindow& w) { return Send(w, "zoom in", "display palette"); }, kResultHandled,
       [&](CDocWindow& w) {
         Key(kVkMenu, false, 0);
         return w.ViewCamera()->ZoomX() == 1.0 && w.ViewCamera()->ZoomY() == 1.0;
       }},
      {"\"zoom in\" without Alt zooms", [](CDocWindow& w) { w.ViewCamera()->SetZoom(0.5, 0.5); },
       [](CDocWindow& w) { return Send(w, "zoom in", "display palette"); }, kResultHandled,
       [](CDocWindow& w) { return w.ViewCamera()->ZoomX() < 0.5; }},
      {"\"save\" that fails drops every pending action and says why",
       [&](CDocWindow& w) {
         w.SetDocumentFlags(w.DocumentFlags() | kDocQuitPending | kDocOpenPending);
         // Answers the save's file dialog with a path in a folder that does not exist, so the
         // write fails. The next row queues no path, and its dialog then counts as cancelled.
         headless->QueuePath(missingFolder);
       },
       [](CDocWindow& w) { return Send(w, "save", "save changes"); }, kAnyError,
       [](CDocWindow& w) { return Pending(w) == 0 && w.FilePath().empty(); }},
      {"\"save\" cancelled in its dialog", setFlags(kDocQuitPending),
       [](CDocWindow& w) { return Send(w, "save", "save changes"); }, kResultCancelled,
       [](CDocWindow& w) { return Pending(w) == 0; }},
      {"'eyel' puts the main camera's eye at eye height", [](CDocWindow& w) { w.SetViewCamera(w.Camera(0)); },
       [](CDocWindow& w) { return Send(w, "camera options menu", "control palette", MakeFourCC("eyel")); },
       kResultHandled,
       [](CDocWindow& w) {
         C3dVector eye;
         w.Camera(CDocWindow::kMainCamera)->GetPosition(eye);
         return std::fabs(eye.y - 0.5) < 1e-9;
       }},
      {"'eyel' with Ctrl on the director's view puts its eye on the ground",
       [&](CDocWindow& w) {
         w.SetViewCamera(w.Camera(CDocWindow::kDirectorCamera));
         Key(kVkControl, true, kModControl);
       },
       [](CDocWindow& w) { return Send(w, "camera options menu", "control palette", MakeFourCC("eyel")); },
       kResultHandled,
       [&](CDocWindow& w) {
         Key(kVkControl, false, 0);
         C3dVector eye;
         w.Camera(CDocWindow::kDirectorCamera)->GetPosition(eye);
         return std::fabs(eye.y) < 1e-9;
       }},
      {"\"hide underground shadows\" toggles", nullptr,
       [](CDocWindow& w) { return Send(w, "hide underground shadows", "display palette"); }, kResultHandled,
       [](CDocWindow& w) { return !w.WireframeView()->HideUnderground(); }},
      {"\"plop render mode\" on frames the marked patch",
       [](CDocWindow& w) {
         w.PatchFrame()->Hide(false);
         // The area holds top, left, bottom and right: this marks rows 10 to 100 and columns 20 to
         // 200. The next row marks 0, 0, height, width, which is the whole picture and gets no
         // frame.
         int32_t* area = w.Settings().Record().renderArea;
         area[0] = 10, area[1] = 20, area[2] = 100, area[3] = 200;
       },
       [](CDocWindow& w) { return Send(w, "plop render mode", "display palette"); }, 0,
       [](CDocWindow& w) { return w.PatchFrame()->IsShown(); }},
      {"\"plop render mode\" on frames nothing with the whole picture marked",
       [](CDocWindow& w) {
         w.PatchFrame()->Show(false);
         int32_t* area = w.Settings().Record().renderArea;
         area[0] = 0, area[1] = 0, area[2] = w.RenderSize().y, area[3] = w.RenderSize().x;
       },
       [](CDocWindow& w) { return Send(w, "plop render mode", "display palette"); }, 0,
       [](CDocWindow& w) { return !w.PatchFrame()->IsShown(); }},
      {"'rese' resets the eight views and the main camera's keys",
       [](CDocWindow& w) {
         // Moves the standard cameras off their places, changes the director's field of view, keys
         // the main camera and looks through the top one, so that each part of the reset has
         // something to put back.
         for (int32_t v = 0; v < CDocWindow::kStandardViews; ++v)
           w.Camera(v)->SetWorldPosition(C3dVector(7.0 + v, 8.0, 9.0));
         w.Camera(CDocWindow::kDirectorCamera)->SetFieldOfView(0.3);
         bool changed = false;
         ASSERT_EQ(w.Camera(CDocWindow::kMainCamera)->SetKey(0.0, changed, -1), 0);
         w.SetViewCamera(w.Camera(CDocWindow::kTopCamera));
       },
       [this](CDocWindow&) { return appl.Controller().DoCommand(MakeFourCC("rese")); }, kResultHandled,
       [](CDocWindow& w) {
         C3dVector top, right;
         w.Camera(CDocWindow::kTopCamera)->GetWorldPosition(top);
         w.Camera(CDocWindow::kRightCamera)->GetWorldPosition(right);
         return std::fabs(top.y - 500.0) < 1e-9 && std::fabs(right.x - 500.0) < 1e-9 &&
                !MsgAnyTrack(w.Camera(CDocWindow::kMainCamera)) &&
                w.Camera(CDocWindow::kDirectorCamera)->FieldOfView() != 0.3 &&
                w.ViewCamera() == w.Camera(CDocWindow::kDirectorCamera) && w.DocumentSize().x == 480;
       }},
  };
  // The index is the digit of the code: 'res0' is 480 by 360 and 'res3' is 640 by 384.
  const QPoint presets[] = {{480, 360}, {320, 240}, {640, 480}, {640, 384}, {640, 240}, {768, 512}};
  // Counting down makes each row change the size it finds. The reset row before these leaves a
  // width of 480, 'res5' then sets 768 by 512, and 'res0' comes last, after 320 by 240.
  for (int i = 5; i >= 0; --i) {
    const char code[5] = {'r', 'e', 's', char('0' + i), 0};
    const QPoint size = presets[i];
    // code and size are captured by value, since the row runs after these locals are gone. The
    // message names no group, unlike the one from RenderOption, and must be handled all the same.
    rows.push_back({std::string("'") + code + "'", nullptr,
                    [code](CDocWindow& w) {
                      CElementMessage m(CElementMessage::kUsed, "render options menu", nullptr, nullptr,
                                        CElementMessage::kBroadcast);
                      m.data[0] = MakeFourCC(code);
                      return w.HandleElementMessage(m);
                    },
                    kResultHandled,
                    [size](CDocWindow& w) {
                      return w.DocumentSize().x == size.x && w.DocumentSize().y == size.y &&
                             w.RenderSize().x == size.x && w.RenderSize().y == size.y;
                    }});
  }
  // Counts the rows that were run, so that a callback that never started fails the test instead of
  // passing with nothing checked.
  size_t ran = 0;
  RunWithWindow([&](CDocWindow& w) {
    for (const Row& row : rows) {
      if (row.setup) row.setup(w);
      const int32_t result = row.send(w);
      if (row.expected == kAnyError)
        EXPECT_TRUE(result != 0 && result != kResultHandled) << row.what << ": " << result;
      else
        EXPECT_EQ(result, row.expected) << row.what;
      EXPECT_TRUE(row.check(w)) << row.what;
      ++ran;
    }
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(ran, rows.size());
}

TEST_F(DocMessages, SavedOrNotThePendingActionRuns) {
  const std::string path = data_.Path() + "/answered.tn3";
  int32_t saved = -1, dontSave = -1;
  uint32_t flagsAfterOpen = 0;
  bool fileWritten = false, opened = false, stopped = false;
  RunWithWindow([&](CDocWindow& w) {
    // "save" writes the document, then the pending open reads the file chosen next.
    w.SetDocumentFlags(w.DocumentFlags() | kDocChanged | kDocOpenPending);
    // Two dialogs need two paths: the save takes the first, and the open that was pending takes
    // the second. Using the same path makes the open read the file just written.
    headless->QueuePath(path);
    headless->QueuePath(path);
    saved = Send(w, "save", "save changes");
    fileWritten = std::filesystem::exists(path);
    // Read before the flags are set again for the second half. The open must have cleared the
    // changed and pending bits and marked the document as coming from a file.
    flagsAfterOpen = w.DocumentFlags();
    opened = w.FilePath() == path;
    // "dont save" with a quit pending stops the program.
    w.SetDocumentFlags(w.DocumentFlags() | kDocChanged | kDocQuitPending);
    dontSave = Send(w, "dont save", "save changes");
    stopped = !appl.Loop().Running();
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(saved, kResultHandled) << "the dependants' update answers";
  EXPECT_TRUE(fileWritten);
  EXPECT_TRUE(opened);
  EXPECT_EQ(flagsAfterOpen & (kDocChanged | kDocOpenPending), 0u);
  EXPECT_TRUE(flagsAfterOpen & kDocFromFile);
  EXPECT_EQ(dontSave, kResultHandled);
  EXPECT_TRUE(stopped);
}

TEST_F(DocMessages, AClickOnTheGroupChicletGroupsTheSelection) {
  bool shown = false, grouped = false;
  RunWithWindow(
      [&](CDocWindow& w) {
        w.Selection().Clear();
        MsgCube(w, -2.0, true);
        MsgCube(w, 2.0, true);
        w.Redraw(true);
        const uint32_t now = QuorlClock::Milliseconds();
        // Brings the script's end to at least 1 ms after now, so that its steps still lie ahead:
        // with the clock at 100 and the end at 90 it waits 11 ms.
        script.WaitMs(now + 1 > script.EndTime() ? now + 1 - script.EndTime() : 0);
        // Goes the whole way that the table shortens with Send: the selection brings up the
        // chiclet, a press and a release 20 ms apart click it, and the result is read 60 ms later.
        // The null test guards against a chiclet that does not exist.
        script.WaitMs(100)
            .Then([&](CConsole&) { shown = w.Chiclet(3) && w.Chiclet(3)->IsShown(); })
            .PressAt(w, "group chiclet")
            .WaitMs(20)
            .Release()
            .WaitMs(60)
            .Then([&](CConsole&) { grouped = HasGroupSelected(w); });
      },
      400);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_TRUE(shown) << "the selection tool shows the group chiclet for two free objects";
  EXPECT_TRUE(grouped);
}

TEST_F(DocMessages, TheChicletColumnStaysInTheViewAndTheFamilyChicletShowsASharedColour) {
  struct Case {
    const char* what;
    uint32_t second;   // the second cube's wire colour
    bool sharedShown;  // the swatch takes the first cube's colour
  };
  const Case cases[] = {{"one colour", 0x3366CC, true}, {"two colours", 0x00AA00, false}};
  uint32_t swatch[2] = {}, plain = 0;
  bool inside = false, landBesideLast = false, hiddenWhenEmpty = false;
  RunWithWindow([&](CDocWindow& w) {
    // The test reads pixels, so chiclet 5 must be an image element with a picture; the two checks
    // leave the callback before a null pointer is used.
    auto* family = dynamic_cast<CImElement*>(w.Chiclet(5));
    ASSERT_NE(family, nullptr);
    ASSERT_NE(family->Image(), nullptr);
    // The pixel before any painting is the reference for two different colours, where the swatch
    // must stay plain. The mask drops the top byte and leaves the 24-bit colour.
    plain = family->Image()->Pixel(5, 5) & 0xFFFFFF;
    for (size_t i = 0; i < 2; ++i) {
      w.Selection().Clear();
      MsgCube(w, -2.0, true)->SetWireColor(0x3366CC);
      MsgCube(w, 2.0, true)->SetWireColor(cases[i].second);
      w.PlaceChiclets({30, 10}, 4, 0x20);
      // Painting goes into a copy, which leaves the chiclet's own picture plain for the second
      // pass.
      CImage shown = *family->Image();
      ASSERT_EQ(CDocWindow::DrawFamilyChiclet(family, nullptr, shown), 0);
      swatch[i] = shown.Pixel(5, 5) & 0xFFFFFF;
    }
    // A column asked for near the bottom ends at the view's bottom; the land chiclet shares the
    // last place.
    const int32_t bottom = w.ViewImage()->Height();
    // Asks for chiclets 1, 3, 5 and 7 only 5 pixels above the bottom, so the column has to move
    // up. It takes three places: with a chiclet height of 20 and a view height of 300, chiclet 1
    // starts at 240. Chiclet 7 gets no fourth place but starts 2 pixels above the lower edge of
    // chiclet 3.
    w.PlaceChiclets({30, bottom - 5}, 3, 0x2 | 0x20 | 0x8 | 0x80);
    const QRect group = w.Chiclet(3)->Location(), land = w.Chiclet(7)->Location();
    inside = group.bottom <= bottom && w.Chiclet(1)->Location().top == bottom - 3 * group.Height();
    landBesideLast = land.top == group.bottom - 2 && w.Chiclet(7)->IsShown();
    w.Selection().Clear();
    // 0x3FF asks for chiclets 0 to 9 at once; with nothing selected not one may show, whatever the
    // mask says.
    w.PlaceChiclets({30, 10}, 4, 0x3FF);
    hiddenWhenEmpty = true;
    for (int32_t c = 0; c < CDocWindow::kChicletCount; ++c) hiddenWhenEmpty &= !w.Chiclet(c)->IsShown();
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(swatch[0], 0x3366CCu) << cases[0].what;
  EXPECT_EQ(swatch[1], plain) << cases[1].what;
  EXPECT_TRUE(inside);
  EXPECT_TRUE(landBesideLast);
  EXPECT_TRUE(hiddenWhenEmpty);
}

TEST_F(DocMessages, ShowAsBoxMarksSelectedObjectsButNotCameras) {
  bool boxed = false, cameraLeft = false, unboxed = false;
  RunWithWindow([&](CDocWindow& w) {
    w.Selection().Clear();
    C3dObject* cube = MsgCube(w, 0.0, true);
    C3dBaseCamera* top = w.Camera(CDocWindow::kTopCamera);
    // The camera is selected along with the cube, so its clear flag means that the command passed
    // it over, not that it was never a target.
    w.Selection().Add(top, false);
    ASSERT_EQ(appl.Controller().DoCommand(MakeFourCC("obox")), kResultHandled);
    boxed = cube->Flags() & C3dObject::kShowAsBox;
    cameraLeft = !(top->Flags() & C3dObject::kShowAsBox);
    ASSERT_EQ(appl.Controller().DoCommand(MakeFourCC("olat")), kResultHandled);
    unboxed = !(cube->Flags() & C3dObject::kShowAsBox);
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_TRUE(boxed);
  EXPECT_TRUE(cameraLeft);
  EXPECT_TRUE(unboxed);
}

}  // namespace
