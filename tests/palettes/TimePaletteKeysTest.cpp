// The time palette's "add key" and "del key" buttons: clicks key or unkey what the user works on
// at the document time; a held press offers the main camera, the sky, the sun and the selected
// objects with their parameters.
#include <memory>
#include <string>
#include <vector>

#include "TimeKeysFixture.h"
#include "app/CMenuTable.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSphere.h"
#include "objects/C3dSunLight.h"
#include "palettes/TimePaletteMenuItems.h"
#include "render/sky/C3dBaseSky.h"

namespace {

// Which of the sky's, the sun's and the main camera's tracks carry a key at the time.
struct KeyedAt {
  // The sun's one track table is read as two groups: sunBody covers the parameters below
  // kFirstSunParameter, sunLight those from there to kLastSunParameter.
  bool sky, sunLight, sunBody, camera;
  bool operator==(const KeyedAt&) const = default;
};

// A missing sky or sun reads as not keyed, while the main camera is used without a null test and
// so must exist. The upper bound of HasKeyAtInRange is exclusive, hence the + 1 after a last
// parameter.
KeyedAt HeadsKeyedAt(CDocWindow& w, double t) {
  C3dSunLight* sun = w.Sun();
  return {w.Sky() && w.Sky()->Tracks().HasKeyAt(t),
          sun && sun->Tracks().HasKeyAtInRange(t, CTimePalette::kFirstSunParameter,
                                               CTimePalette::kLastSunParameter + 1),
          sun && sun->Tracks().HasKeyAtInRange(t, 0, CTimePalette::kFirstSunParameter),
          w.Camera(CDocWindow::kMainCamera)->Tracks().HasKeyAt(t)};
}

// Loads the key menu's table and builds its popup, which the menu builders and CustomPopup() then
// work on. Null comes back when either step answers non-zero, so callers assert on the result
// before filling it.
std::unique_ptr<CMenuTable> KeyMenu(CTimePalette& t) {
  std::unique_ptr<CMenuTable> menu;
  if (CMenuTable::Create(t.Environment(), CTimePalette::kKeyMenu, menu) != 0 || menu->BuildPopup() != 0)
    return nullptr;
  return menu;
}

// The commands of a main-menu item's submenu, after its two head items.
std::vector<intptr_t> SubmenuCommands(CTimePalette& t, CMenuTable& menu, int32_t item) {
  std::vector<intptr_t> out;
  // The item number is 1-based, as rows are in these tests, while ItemAt counts from 0: item 3,
  // the sun, is ItemAt(2).
  const CPopupMenuWindow* sub = menu.CustomPopup().ItemAt(item - 1).submenu;
  int32_t position = -1;
  // Positions 1 and 2 are the head item and the separator, so the parameters start at 3. The walk
  // ends at the first position for which FindSubmenuItem gives null; the sun's five commands come
  // from positions 3 to 7.
  for (int32_t i = 3; const CMenuItem* found = t.FindSubmenuItem(sub, i, position); ++i)
    out.push_back(found->command);
  return out;
}

}  // namespace

TEST_F(TimeKeysTest, AClickOnAddKeyKeysTheSelectionOrTheSkySunAndCurrentMainCamera) {
  struct Case {
    const char* what;
    bool sphereSelected, mainCameraCurrent;
    bool sphereKeyed;
    KeyedAt heads;
  };
  // The first case keeps the main camera current on purpose: a selection must win, leaving the
  // sky, sun and camera without keys. The other two differ in the current view alone, which
  // decides whether the camera is keyed.
  const Case cases[] = {
      {"one sphere: its parameters 0-6 only", true, true, true, {false, false, false, false}},
      {"nothing selected, main camera current", false, true, false, {true, true, false, true}},
      {"nothing selected, another view", false, false, false, {true, true, false, false}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> answers;
    // sphereBeyondKeyed starts as true, the opposite of what is expected, so the check cannot pass
    // if the steps never reach the assignment.
    bool sphereKeyed = false, sphereBeyondKeyed = true;
    KeyedAt heads{};
    // A new program for each case, so that keys set in one case cannot show up in the next.
    TimeKeysProgram program;
    program.RunTime([&](AnsweringTimePalette& t, CDocWindow& w) {
      ASSERT_NE(w.Sky(), nullptr);
      ASSERT_NE(w.Sun(), nullptr);
      C3dObject* sphere = TimeKeysProgram::Place(w, C3dSphere::Create(), "Ball", c.sphereSelected);
      ASSERT_NE(sphere, nullptr);
      w.SetViewCamera(w.Camera(c.mainCameraCurrent ? CDocWindow::kMainCamera : CDocWindow::kTopCamera));
      // The button's handler is called directly, without a scripted press, so no menu has to be
      // driven here.
      answers.push_back(t.AddKeyButton({400, 400}, "add key"));
      const double now = w.Model().Clock().documentTime;
      // The two ranges meet at kLastObjectParameter + 1: the first asks for a key on any of the
      // object parameters, the second for one on any track after them.
      sphereKeyed = sphere->Tracks().HasKeyAtInRange(now, 0, CTimePalette::kLastObjectParameter + 1);
      sphereBeyondKeyed = sphere->Tracks().HasKeyAtInRange(now, CTimePalette::kLastObjectParameter + 1, 1000);
      heads = HeadsKeyedAt(w, now);
    });
    // The comparison with a one-element vector also fails when the steps did not run, since the
    // vector would then be empty.
    EXPECT_EQ(answers, std::vector<int32_t>{26}) << c.what;
    EXPECT_EQ(sphereKeyed, c.sphereKeyed) << c.what;
    EXPECT_FALSE(sphereBeyondKeyed) << c.what;
    EXPECT_EQ(heads, c.heads) << c.what;
  }
}

TEST_F(TimeKeysTest, AddingAKeyBeyondTheLengthExtendsIt) {
  double before = 0, after = 0;
  bool keyIndicatorLit = false;
  RunTime([&](AnsweringTimePalette& t, CDocWindow& w) {
    C3dObject* sphere = Place(w, C3dSphere::Create(), "Ball", true);
    ASSERT_NE(sphere, nullptr);
    CTimeContext& clock = w.Model().Clock();
    clock.SetTime(6.5);
    // Read after the clock has moved to 6.5 s, so the expected 4.0 shows that setting the time
    // alone does not lengthen the document. The growth to 6.5 then comes from adding the key.
    before = clock.documentDuration;
    t.AddKeysQuick();
    after = clock.documentDuration;
    keyIndicatorLit = Image(t, "key")->ImOpacity() == 1.0;
  });
  EXPECT_DOUBLE_EQ(before, 4.0);
  EXPECT_DOUBLE_EQ(after, 6.5);
  EXPECT_TRUE(keyIndicatorLit);
}

TEST_F(TimeKeysTest, AClickOnDelKeyTakesKeysWithinATenThousandthOrWholeTracksWithShift) {
  struct Case {
    const char* what;
    double at;
    bool shift;
    bool keyAt1Left, keyAt2Left, cameraRotationLeft;
  };
  // The tolerance is 0.0001 s: 1.00005 is 0.00005 away from the key at 1 s and takes it, 1.001 is
  // 0.001 away and leaves it. The Shift case stands at 1.5 s, where there is no key, so an empty
  // result must come from dropping whole tracks.
  const Case cases[] = {
      {"at the key", 1.0, false, false, true, true},
      {"0.00005 s off", 1.00005, false, false, true, true},
      {"0.001 s off", 1.001, false, true, true, true},
      {"Shift: whole tracks, the camera's 0-13 too", 1.5, true, false, false, false},
  };
  for (const Case& c : cases) {
    bool at1 = false, at2 = false, cameraLeft = false;
    TimeKeysProgram program;
    program.RunTime([&](AnsweringTimePalette& t, CDocWindow& w) {
      C3dObject* sphere = TimeKeysProgram::Place(w, C3dSphere::Create(), "Ball", true);
      ASSERT_NE(sphere, nullptr);
      C3dBaseCamera* main = w.Camera(CDocWindow::kMainCamera);
      // The camera joins the sphere in the selection, so one call has to handle both kinds of
      // object.
      w.Selection().Add(main, false);
      bool changed = false;
      for (double key : {1.0, 2.0}) {
        ASSERT_EQ(sphere->SetKeyRange(key, changed, CTimePalette::kLastObjectParameter - 4,
                                      CTimePalette::kLastObjectParameter),
                  0);
        // With -1 in place of a parameter number the camera is also keyed beyond the object
        // parameters, which the Shift case relies on.
        ASSERT_EQ(main->SetKey(key, changed, -1), 0);
      }
      // Proves that the camera's further tracks do hold a key at 2 s before the deletion. Without
      // this, finding none afterwards would say nothing about Shift.
      ASSERT_TRUE(main->Tracks().HasKeyAtInRange(2.0, CTimePalette::kLastObjectParameter + 1,
                                                 CTimePalette::kLastCameraParameter + 1));
      w.Model().Clock().SetTime(c.at);
      EXPECT_EQ(t.DeleteKeysQuick(c.shift), 26) << c.what;
      at1 = sphere->Tracks().HasKeyAt(1.0);
      at2 = sphere->Tracks().HasKeyAt(2.0);
      // Looks at 2 s, away from the clock times of the cases without Shift, so there the key must
      // survive; with Shift it must be gone.
      cameraLeft = main->Tracks().HasKeyAtInRange(2.0, CTimePalette::kLastObjectParameter + 1,
                                                  CTimePalette::kLastCameraParameter + 1);
    });
    EXPECT_EQ(at1, c.keyAt1Left) << c.what;
    EXPECT_EQ(at2, c.keyAt2Left) << c.what;
    EXPECT_EQ(cameraLeft, c.cameraRotationLeft) << c.what;
  }
}

TEST_F(TimeKeysTest, TheDeleteMenuGreysUnkeyedHeadsAndListsOnlyKeyedObjectsThatAreNoCameras) {
  std::vector<bool> greyed;
  std::vector<std::string> listed;
  std::vector<bool> hasSubmenu;
  RunTime([&](AnsweringTimePalette& t, CDocWindow& w) {
    bool changed = false;
    const double now = w.Model().Clock().documentTime;
    // "Ball 10" is placed before "Ball 2", and plain text order would also put it first, so the
    // expected order can come only from comparing the numbers.
    for (const char* name : {"Ball 10", "Ball 2", "Plain"}) {
      C3dObject* sphere = Place(w, C3dSphere::Create(), name, true);
      ASSERT_NE(sphere, nullptr);
      // "Plain" is selected like the others but gets no key, so it must be missing from the delete
      // menu.
      if (std::string(name) != "Plain") {
        ASSERT_EQ(sphere->SetKey(now, changed, -1), 0);
      }
    }
    C3dBaseCamera* main = w.Camera(CDocWindow::kMainCamera);
    // The camera is both selected and keyed, which would qualify it for an object row as well. It
    // may appear just once, as the first head item.
    w.Selection().Add(main, false);
    ASSERT_EQ(main->SetKey(now, changed, -1), 0);
    // The sky has a key elsewhere only; the sun one now.
    ASSERT_EQ(w.Sky()->SetKey(now + 1.0, changed, -1), 0);
    // A key on a single sun parameter is enough to keep the sun's item enabled and give it a
    // submenu.
    ASSERT_EQ(w.Sun()->SetKey(now, changed, CTimePalette::kFirstSunParameter), 0);
    std::unique_ptr<CMenuTable> menu = KeyMenu(t);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(t.BuildDeleteKeyMenu(*menu), 0);
    // The three vectors are filled together, so the same index means the same menu row in each.
    for (int32_t i = 0; i < menu->Count(); ++i) {
      greyed.push_back(menu->Item(i).Greyed());
      listed.push_back(menu->Item(i).Text());
      hasSubmenu.push_back(menu->CustomPopup().ItemAt(i).submenu != nullptr);
    }
  });
  // Camera, sky, sun, separator, the keyed spheres in numeric order; the camera is no object row.
  EXPECT_EQ(greyed, (std::vector<bool>{false, true, false, false, false, false}));
  // Stops the test here if the row count is wrong, because the next lines index rows 4 and 5
  // directly.
  ASSERT_EQ(listed.size(), 6u);
  EXPECT_EQ(listed[4], "Ball 2");
  EXPECT_EQ(listed[5], "Ball 10");
  // The greyed sky and the separator are the rows without a submenu.
  EXPECT_EQ(hasSubmenu, (std::vector<bool>{true, false, true, false, true, true}));
}

TEST_F(TimeKeysTest, AddSubmenusListTheCameraFrom1TheSunFrom7To13AndDeleteSubmenusEveryKeyedSunTrack) {
  std::vector<intptr_t> camera, sun, sunKeyed;
  int32_t headCode = 0;
  RunTime([&](AnsweringTimePalette& t, CDocWindow& w) {
    std::unique_ptr<CMenuTable> add = KeyMenu(t);
    ASSERT_NE(add, nullptr);
    ASSERT_EQ(t.BuildAddKeyMenu(*add), 0);
    camera = SubmenuCommands(t, *add, 1);
    sun = SubmenuCommands(t, *add, 3);
    int32_t position = -1;
    // FindSubmenuItem takes a 1-based position and reports a 0-based one, so asking for item 1
    // sets position to 0.
    const CMenuItem* head = t.FindSubmenuItem(add->CustomPopup().ItemAt(0).submenu, 1, position);
    headCode = head ? int32_t(head->command) : 0;
    EXPECT_EQ(position, 0);
    EXPECT_EQ(t.FindSubmenuItem(add->CustomPopup().ItemAt(0).submenu, 999, position), nullptr);
    EXPECT_EQ(t.FindSubmenuItem(&add->CustomPopup(), 1, position), nullptr) << "the main menu is no submenu";

    bool changed = false;
    const double now = w.Model().Clock().documentTime;
    // The delete menu lists keyed tracks, so the sun is keyed at the document time before that
    // menu is built.
    ASSERT_EQ(w.Sun()->SetKey(now, changed, -1), 0);
    std::unique_ptr<CMenuTable> del = KeyMenu(t);
    ASSERT_NE(del, nullptr);
    ASSERT_EQ(t.BuildDeleteKeyMenu(*del), 0);
    sunKeyed = SubmenuCommands(t, *del, 3);
  });
  // Named parameters only: the camera's from 1 (its position, 2, is the first with a name), the
  // sun's 7 to 13 less the two without a name.
  ASSERT_FALSE(camera.empty());
  // Reading the front needs the emptiness assertion just before it.
  EXPECT_EQ(camera.front(), 2);
  EXPECT_EQ(headCode, MakeFourCC("allp"));
  // 9 and 10 are the two parameters in the range without a name, so the submenu skips them.
  EXPECT_EQ(sun, (std::vector<intptr_t>{7, 8, 11, 12, 13}));
  // Delete items carry indices into the press's tracks, one per keyed named track.
  std::vector<intptr_t> indices(sunKeyed.size());
  // Builds 0, 1, 2 and so on, as long as the list found, so the test does not depend on how many
  // sun tracks have names.
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = intptr_t(i);
  EXPECT_EQ(sunKeyed, indices);
  // Two empty lists would compare equal above, so this rules out a submenu without parameters.
  EXPECT_FALSE(sunKeyed.empty());
}

TEST_F(TimeKeysTest, HoldingAddKeyThenAParameterSetsOneKeyAndAnswers0) {
  std::vector<int32_t> answers;
  bool keyedOne = false, keyedOthers = true, menuClosed = false;
  RunTime(
      [&](AnsweringTimePalette& t, CDocWindow& w) {
        CScriptDriver s = Script();
        // Row 1 is the main camera; its submenu's row 3 its first named parameter (2, the position).
        HoldAndChooseInSubmenu(s, t, "add key", 1, 3);
        // The hold and choice take 20 + 400 + 600 = 1020 ms, and this check comes 200 ms later, at
        // 1220 ms. That is why the run is given 1800 ms instead of the default 300.
        s.WaitMs(200).Then([&](CConsole& console) {
          answers = t.AnswersTo("add key");
          const double now = w.Model().Clock().documentTime;
          CTrackTable& tracks = w.Camera(CDocWindow::kMainCamera)->Tracks();
          keyedOne = tracks.HasKeyAtInRange(now, 2, 3);
          // Covers the tracks on both sides of parameter 2, so a choice that keyed the whole
          // camera would be caught.
          keyedOthers = tracks.HasKeyAtInRange(now, 0, 2) || tracks.HasKeyAtInRange(now, 3, 1000);
          menuClosed = CPopupMenuWindow::OpenCount(console) == 0;
        });
      },
      false, 1800);
  // A choice made from the held menu answers 0, where the plain click tested above answers 26.
  EXPECT_EQ(answers, std::vector<int32_t>{0});
  EXPECT_TRUE(keyedOne);
  EXPECT_FALSE(keyedOthers);
  EXPECT_TRUE(menuClosed);
}

// Item 2 of every parameter submenu is the template's separator: neither a release on its row nor
// an answer naming it keys anything; row 3 keys its parameter.
TEST_F(TimeKeysTest, TheSeparatorOfAParameterSubmenuKeysNothing) {
  struct Case {
    const char* how;
    bool scripted;
    int32_t subRow;
    bool keys;
  };
  const Case cases[] = {{"release on the separator", false, 2, false},
                        {"answer naming the separator", true, 2, false},
                        {"answer naming the first parameter", true, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    TimeKeysProgram program;
    // Both results start at the wrong value for their case, so a check that never fires fails the
    // test.
    bool keyed = !c.keys, closed = false;
    program.RunTime(
        [&](AnsweringTimePalette& t, CDocWindow& w) {
          CScriptDriver s = program.Script();
          if (c.scripted) {
            // Row 1 is the main camera, whose submenu the answer goes on into.
            s.AnswerNext(1, c.subRow).WaitMs(20).PressAt(At(t, "add key")).WaitMs(400).Release();
          } else {
            // The popup stays up over a separator: Esc then closes it without a choice.
            program.HoldAndChooseInSubmenu(s, t, "add key", 1, c.subRow);
            // Without this key the popup would still be open at the check, and closed would stay
            // false.
            s.WaitMs(200).Key(kVkEscape, 27);
          }
          s.WaitMs(200).Then([&](CConsole& console) {
            keyed = w.Camera(CDocWindow::kMainCamera)->Tracks().HasKeyAt(w.Model().Clock().documentTime);
            closed = CPopupMenuWindow::OpenCount(console) == 0;
          });
        },
        false, 1800);
    // The program is local to the case, so its run result is checked here; after a failed start
    // the values below would mean nothing.
    ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
    EXPECT_EQ(keyed, c.keys);
    EXPECT_TRUE(closed);
  }
}

TEST_F(TimeKeysTest, HoldingDelKeyThenAParameterDeletesThatTracksKeyOnly) {
  std::vector<int32_t> answers;
  bool chosenLeft = true, otherLeft = false;
  RunTime(
      [&](AnsweringTimePalette& t, CDocWindow& w) {
        C3dObject* sphere = Place(w, C3dSphere::Create(), "Ball", true);
        ASSERT_NE(sphere, nullptr);
        bool changed = false;
        const double now = w.Model().Clock().documentTime;
        ASSERT_EQ(sphere->SetKey(now, changed, -1), 0);
        // The sky, sun and camera carry no key: the sphere is row 5, its first keyed track row 3.
        w.SetViewCamera(w.Camera(CDocWindow::kTopCamera));
        CScriptDriver s = Script();
        HoldAndChooseInSubmenu(s, t, "del key", 5, 3);
        // sphere and now are locals of the steps, and this callback fires later from the script,
        // so they are captured by value.
        s.WaitMs(200).Then([&, sphere, now](CConsole&) {
          answers = t.AnswersTo("del key");
          int32_t first = -1;
          // The submenu lists named parameters only, so the track behind row 3 is the first one
          // whose name can be read. The loop finds it the same way, without assuming a fixed
          // number.
          for (int32_t p = 0; p < sphere->Tracks().Size() && first < 0; ++p)
            if (CMemBlock name; sphere->GetParamName(p, name) == 0) first = p;
          chosenLeft = sphere->Tracks().HasKeyAtInRange(now, first, first + 1);
          // Searches the object parameters after the chosen one, where at least one key must
          // remain.
          otherLeft =
              sphere->Tracks().HasKeyAtInRange(now, first + 1, CTimePalette::kLastObjectParameter + 1);
        });
      },
      false, 1800);
  EXPECT_EQ(answers, std::vector<int32_t>{0});
  EXPECT_FALSE(chosenLeft);
  EXPECT_TRUE(otherLeft);
}

TEST_F(TimeKeysTest, AnElementCountsAsTheDocumentsOnlyWhileItsTableHoldsIt) {
  std::vector<bool> held;
  RunTime([&](AnsweringTimePalette&, CDocWindow& w) {
    C3dObject* sphere = Place(w, C3dSphere::Create(), "Ball", false);
    ASSERT_NE(sphere, nullptr);
    held.push_back(ElementInDocument(w, sphere));
    held.push_back(ElementInDocument(w, w.Camera(CDocWindow::kMainCamera)));
    // The sphere is used again below, so this removal has to leave the object alive while taking
    // it out of the table.
    ASSERT_EQ(w.Model().Elements().Remove(sphere, false, false), 0);
    held.push_back(ElementInDocument(w, sphere));
    // A null element is a valid question and counts as not in the document.
    held.push_back(ElementInDocument(w, nullptr));
    // Back into the table, which owns it again.
    ASSERT_EQ(w.Model().Elements().Add(sphere), 0);
    held.push_back(ElementInDocument(w, sphere));
  });
  // In order: the sphere, the main camera, the removed sphere, null, and the sphere after it was
  // added again.
  EXPECT_EQ(held, (std::vector<bool>{true, true, false, false, true}));
}
