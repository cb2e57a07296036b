// The selection half of the time palette: kind buttons with their object menus, the selection
// options and families menus, the stepping buttons and solo mode.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TimeKeysFixture.h"
#include "app/CMenuTable.h"
#include "docwindow/CFamilyTable.h"
#include "docwindow/CKindCycler.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCube.h"
#include "objects/C3dSlab.h"
#include "objects/C3dSphere.h"
#include "objects/mesh/C3dTriMeshType2.h"

namespace {

// Gives the selection in an order that does not depend on how it was made. Sorting is by plain
// characters, so "Ball 10" comes before "Ball 2", unlike in the kind menus; a missing name counts
// as an empty text.
std::vector<std::string> SelectedNames(CDocWindow& w) {
  std::vector<std::string> out;
  uint32_t cursor = 0;
  while (C3dObject* o = w.Selection().Next(cursor)) out.push_back(o->Name() ? o->Name() : "");
  std::sort(out.begin(), out.end());
  return out;
}

// The texts of the popup opened `index`-th, read while it is up.
std::vector<std::string> PopupTexts(const CConsole& console, int32_t index) {
  // With no popup open at that index the list stays empty, so the caller's comparison fails
  // instead of reading through a null pointer.
  std::vector<std::string> out;
  if (CPopupMenuWindow* p = CPopupMenuWindow::OpenPopup(console, index))
    for (int32_t i = 0; i < p->Count(); ++i) out.push_back(p->ItemAt(i).text);
  return out;
}

// The item of the selection options menu with the code (0 when it has none).
int32_t OptionsItem(CTimePalette& t, FourCC code) {
  // Builds a separate copy of the menu just to look up the code, so the tests name commands and
  // need not know their positions. The 0 for a failure is also the answer that chooses nothing.
  std::unique_ptr<CMenuTable> options;
  if (CMenuTable::Create(t.Environment(), CTimePalette::kSelectionOptionsMenu, options) != 0) return 0;
  return options->FindCommand(code);
}

// A scene of two named spheres, an unnamed one, a stone and a plain mesh, a cube and a slab.
struct SelectionScene {
  C3dObject *ball2, *ball10, *unnamed, *stone, *mesh, *cube, *slab;
};

// Places everything unselected, so a test's selection holds what the test itself put there. The
// stone and the plain mesh are of the same class and differ only in the stone flag set at the end.
SelectionScene BuildSelectionScene(CDocWindow& w) {
  SelectionScene s{};
  s.ball10 = TimeKeysProgram::Place(w, C3dSphere::Create(), "Ball 10", false);
  s.ball2 = TimeKeysProgram::Place(w, C3dSphere::Create(), "Ball 2", false);
  s.unnamed = TimeKeysProgram::Place(w, C3dSphere::Create(), "", false);
  s.stone = TimeKeysProgram::Place(w, C3dTriMeshType2::Create(), "Rock", false);
  s.mesh = TimeKeysProgram::Place(w, C3dTriMeshType2::Create(), "Hull", false);
  s.cube = TimeKeysProgram::Place(w, C3dCube::Create(), "Box", false);
  s.slab = TimeKeysProgram::Place(w, C3dSlab::Create(), "Floor", false);
  if (s.stone) s.stone->SetRenderFlags(C3dObject::kRenderStone, true);
  return s;
}

}  // namespace

// Builds the menus' contents without opening them. "Ball 2" ahead of "Ball 10" shows that numbers
// inside names are compared as numbers.
TEST_F(TimeKeysTest, KindMenusListShownObjectsOfTheKindByNameNumberedNamesInNumericOrder) {
  struct Case {
    const char* button;
    std::vector<std::string> texts;  // after the "all" item and the separator
  };
  const FourCC sphere = MakeFourCC("sphr");
  std::vector<std::vector<std::string>> seen;
  std::vector<int32_t> emptyKind;
  std::string givenName;
  const Case cases[] = {
      {"sel spheres", {"Ball 2", "Ball 10"}},  // the unnamed one gets a name, the hidden one is left out
      {"sel stones", {"Rock"}},
      {"sel groups", {"Floor"}},
  };
  RunTime(
      [&](AnsweringTimePalette& t, CDocWindow& w) {
        SelectionScene s = BuildSelectionScene(w);
        ASSERT_NE(s.slab, nullptr);
        // Hiding the unnamed sphere keeps it out of the first menus, so it is still without a name
        // when it is shown again further down.
        s.unnamed->SetFlags(C3dObject::kHiddenByIsolate, true);
        for (const Case& c : cases) {
          const CTimePalette::KindButton* b = CTimePalette::FindKindButton(c.button);
          ASSERT_NE(b, nullptr) << c.button;
          std::unique_ptr<CMenuTable> menu;
          ASSERT_EQ(CMenuTable::Create(t.Environment(), CTimePalette::kKindMenu, menu), 0);
          ASSERT_EQ(menu->BuildPopup(), 0);
          // The button's table entry supplies family, kind and whether stones are meant. That last
          // flag separates "sel stones" from the plain meshes, which share the stone's class.
          ASSERT_EQ(t.BuildKindMenu(*menu, b->family, b->kind, true, b->stones), 0) << c.button;
          std::vector<std::string> texts;
          // Items count from 0 here: 0 is the "all" item and 1 the separator, so the object names
          // begin at 2.
          for (int32_t i = 2; i < menu->Count(); ++i) texts.push_back(menu->Item(i).Text());
          EXPECT_EQ(menu->Item(1).command, MakeFourCC("sepr"));
          seen.push_back(texts);
        }
        // Shown again, the unnamed sphere is listed under a default name.
        s.unnamed->SetFlags(C3dObject::kHiddenByIsolate, false);
        // An empty menu has no "all" item, and no separator is asked for, so the count of 3 is
        // exactly the spheres: Ball 2, Ball 10 and the one shown again.
        std::unique_ptr<CMenuTable> menu = CTimePalette::MakeEmptyMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->BuildPopup(), 0);
        ASSERT_EQ(t.BuildKindMenu(*menu, C3dObject::kFamily, sphere, false, false), 0);
        EXPECT_EQ(menu->Count(), 3) << "no separator asked for";
        // Read after the menu was built, because listing the object is what gives it its name.
        givenName = s.unnamed->Name() ? s.unnamed->Name() : "";
        // Plain meshes exclude the stone; a kind without objects answers 1.
        std::unique_ptr<CMenuTable> plain = CTimePalette::MakeEmptyMenu();
        ASSERT_EQ(plain->BuildPopup(), 0);
        ASSERT_EQ(t.BuildKindMenu(*plain, C3dObject::kFamily, MakeFourCC("tmsh"), false, false), 0);
        EXPECT_EQ(plain->Count(), 1);
        EXPECT_EQ(plain->Item(0).Text(), "Hull");
        // The scene holds no torus, and the answer 1 tells the caller so; the menu may be reused
        // since just the answer matters here.
        emptyKind.push_back(t.BuildKindMenu(*plain, C3dObject::kFamily, MakeFourCC("toru"), true, false));
      },
      true);
  // Checked before the loop, as an ASSERT that fails inside the lambda ends only the lambda and
  // would leave fewer lists than cases.
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cases[i].texts) << cases[i].button;
  EXPECT_FALSE(givenName.empty());
  EXPECT_EQ(emptyKind, std::vector<int32_t>{1});
}

// The expected names stand in the plain character order of SelectedNames, hence "Ball 10" first.
// The answer is 26 even for the tori, where nothing is found and the selection is just cleared.
TEST_F(TimeKeysTest, AQuickClickOnAKindButtonSelectsEveryShownObjectOfItsKind) {
  struct Case {
    const char* button;
    std::vector<std::string> selected;
  };
  const Case cases[] = {
      {"sel spheres", {"Ball 10", "Ball 2"}},
      {"sel stones", {"Rock"}},
      {"sel groups", {"Floor"}},  // the slab kind
      {"sel tori", {}},           // nothing of the kind: the selection is cleared
  };
  std::vector<std::vector<std::string>> selected;
  std::vector<int32_t> answers;
  RunTime(
      [&](AnsweringTimePalette& t, CDocWindow& w) {
        SelectionScene s = BuildSelectionScene(w);
        ASSERT_NE(s.slab, nullptr);
        // The sphere is hidden both by solo mode's flag and by its render flag, and must stay out
        // of the selection.
        s.unnamed->SetFlags(C3dObject::kHiddenByIsolate, true);
        s.unnamed->SetRenderFlags(C3dObject::kRenderHidden, true);
        for (const Case& c : cases) {
          // The cube belongs to none of the kinds pressed. Having it selected beforehand shows
          // that a click replaces the selection, and for the tori that it really empties it.
          w.Selection().Add(s.cube, true);
          answers.push_back(t.SelectByKindButton(c.button, {300, 300}));
          selected.push_back(SelectedNames(w));
        }
      },
      true);
  EXPECT_EQ(answers, (std::vector<int32_t>{26, 26, 26, 26}));
  for (size_t i = 0; i < std::size(cases) && i < selected.size(); ++i)
    EXPECT_EQ(selected[i], cases[i].selected) << cases[i].button;
}

// Two held presses in one run, the second building on the first: the plain choice leaves Ball 2
// alone in the selection, and the same choice with Shift then takes it out and leaves nothing.
TEST_F(TimeKeysTest, AHeldKindButtonSelectsTheChosenObjectAloneOrTogglesItWithShift) {
  std::vector<std::string> afterPlain, afterShift, menuTexts;
  std::vector<int32_t> answers;
  RunTime(
      [&](AnsweringTimePalette& t, CDocWindow& w) {
        SelectionScene s = BuildSelectionScene(w);
        ASSERT_NE(s.slab, nullptr);
        w.Selection().Add(s.cube, true);
        // Ball 2 is selected beside the cube, so the plain choice has to drop the cube and keep
        // Ball 2 rather than toggle it off.
        w.Selection().Add(s.ball2, false);
        CScriptDriver d = Script();
        const QPoint at = At(t, "sel spheres");
        // Item 3 is the first sphere by name: Ball 2, selected already; without Shift it stays alone.
        d.WaitMs(20).AnswerNext(3).PressAt(at).WaitMs(300).Release().WaitMs(60).Then(
            [&](CConsole&) { afterPlain = SelectedNames(w); });
        // With Shift, choosing it again takes it out.
        d.WaitMs(20).KeyDown(kVkShift, 0, kModShift).AnswerNext(3).PressAt(at).WaitMs(300).Release();
        // Shift stays down until after the button's release and the wait, so it is still held when
        // the choice takes effect.
        d.WaitMs(60).KeyUp(kVkShift).Then([&](CConsole&) {
          afterShift = SelectedNames(w);
          answers = t.AnswersTo("sel spheres");
        });
      },
      true, 1500);
  EXPECT_EQ(afterPlain, std::vector<std::string>{"Ball 2"});
  EXPECT_EQ(afterShift, std::vector<std::string>{});
  EXPECT_EQ(answers, (std::vector<int32_t>{26, 26}));
}

// The options are chosen by their code. The main camera's item works only while another camera is
// the view; through its own view the cube stays selected, which is why both camera cases expect a
// count of 1 and differ in cameraSelected.
TEST_F(TimeKeysTest, SelectionOptionsActByCodeAndNeverSelectTheMainCameraThroughItsOwnView) {
  struct Case {
    const char* what;
    FourCC code;
    bool mainCameraCurrent;
    uint32_t selectedAfter;  // the cube selected before
    bool cameraSelected, steppingAfter;
  };
  const Case cases[] = {
      {"none", MakeFourCC("snon"), true, 0, false, false},
      {"invert", MakeFourCC("sinv"), true, 0, false, false},
      {"main camera through another view", MakeFourCC("scam"), false, 1, true, false},
      {"main camera through its own view", MakeFourCC("scam"), true, 1, false, false},
      {"object stepping", MakeFourCC("avcr"), true, 1, false, true},
  };
  for (const Case& c : cases) {
    uint32_t selected = 99;
    bool camera = false, stepping = false, cubeLeft = false;
    // A new program for each case starts with object stepping off and without the selection or
    // view of the case before.
    TimeKeysProgram program;
    program.RunTime(
        [&](AnsweringTimePalette& t, CDocWindow& w) {
          C3dObject* cube = TimeKeysProgram::Place(w, C3dCube::Create(), "Box", true);
          ASSERT_NE(cube, nullptr);
          C3dBaseCamera* main = w.Camera(CDocWindow::kMainCamera);
          w.SetViewCamera(c.mainCameraCurrent ? main : w.Camera(CDocWindow::kTopCamera));
          program.Script().AnswerNext(OptionsItem(t, c.code));
          EXPECT_EQ(t.ShowSelectionOptions({300, 300}), 0) << c.what;
          selected = w.Selection().Count();
          camera = w.Selection().Contains(main);
          cubeLeft = w.Selection().Contains(cube);
          stepping = t.ObjectSteppingMode();
        },
        true);
    // An inversion also selects whatever else the new scene contains, so its count is not
    // compared; what must hold is that the cube, selected before, no longer is.
    if (c.code == MakeFourCC("sinv")) {
      EXPECT_FALSE(cubeLeft) << c.what;
    } else {
      EXPECT_EQ(camera, c.cameraSelected) << c.what;
      EXPECT_EQ(selected, c.selectedAfter) << c.what;
    }
    EXPECT_EQ(stepping, c.steppingAfter) << c.what;
  }
}

// Four spheres get the family numbers 26, 3, -1 and 3. The two outside 0 to 25 fall to family 0
// and the two 3s share a row, so with family 5 for the rest the menu has three rows.
TEST_F(TimeKeysTest, TheFamiliesMenuListsEachFamilyOnceCountingNumbersOutside0To25As0) {
  std::vector<std::string> texts, chosen;
  RunTime(
      [&](AnsweringTimePalette& t, CDocWindow& w) {
        CObjectTable& table = w.ObjectTable();
        // Moves the objects the new scene already has into one known family; their own numbers
        // could otherwise add rows.
        for (uint32_t i = 0; i < table.Count(); ++i) table.At(i)->SetNamingKind(5);
        const int32_t families[] = {26, 3, -1, 3};
        const char* names[] = {"Far", "Three", "Below", "Three too"};
        for (int32_t i = 0; i < 4; ++i) {
          C3dObject* o = Place(w, C3dSphere::Create(), names[i], false);
          ASSERT_NE(o, nullptr);
          o->SetNamingKind(families[i]);
        }
        CScriptDriver d = Script();
        // The press of "sel families" brings the menu up; the choice comes once it is up.
        d.WaitMs(20).PressAt(At(t, "sel families")).WaitMs(30).Release().WaitMs(60).Then([&](CConsole& c) {
          // Read inside the script step because the popup exists only until the choice is made
          // below.
          texts = PopupTexts(c, 0);
          // The family whose name sorts second is family 3 ("Family 4" after "Default family").
          CPopupMenuWindow* p = CPopupMenuWindow::OpenPopup(c, 0);
          CEvent e;
          e.kind = CEvent::kButtonUp, e.button = 1;
          // Rows count from 1 here, so 2 is the second one. The fixed point stands in when no
          // popup is open, and the comparison of the texts then reports the failure.
          e.where = p ? PopupRow(*p, 2) : QPoint{1, 1};
          c.MoveCursorTo(e.where);
          c.Post(e);
        });
        // A later step reads the selection, giving the menu time to handle the posted release
        // first.
        d.WaitMs(100).Then([&](CConsole&) { chosen = SelectedNames(w); });
      },
      true, 600);
  const CFamilyTable& f = CFamilyTable::Shared();
  std::vector<std::string> expected{f.Name(0), f.Name(3), f.Name(5)};
  // Sorts with the comparison the menus use for their items, so the expected order follows the
  // family names whatever they are.
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return CompareMenuItemTexts(a.c_str(), b.c_str()) < 0;
  });
  EXPECT_EQ(texts, expected);
  // The click above went to the second row on the assumption that family 3 is there; if the names
  // ever sort differently, this says so before the selection is compared.
  ASSERT_EQ(expected[1], f.Name(3)) << "the row chosen below";
  EXPECT_EQ(chosen, (std::vector<std::string>{"Three", "Three too"}));
}

// Stepping goes from kind to kind or from object to object, depending on the stepping mode. Either
// way one object ends up selected, or none when there is nothing to step to; the answer is 26 in
// all three cases.
TEST_F(TimeKeysTest, SteppingButtonsWalkKindsOrObjectsSelectingOneAtATime) {
  struct Case {
    const char* what;
    bool stepping;
    bool withObjects;
    int32_t answer;
  };
  const Case cases[] = {
      {"kind step to the cubes", false, true, 26},
      {"object step", true, true, 26},
      // The cycler finds nothing to step to and leaves the selection empty.
      {"kind step without objects of any kind", false, false, 26},
  };
  for (const Case& c : cases) {
    int32_t answer = -1, kind = -1;
    std::vector<std::string> selected;
    TimeKeysProgram program;
    program.RunTime(
        [&](AnsweringTimePalette& t, CDocWindow& w) {
          // Only cameras and what the case places can be stepped to.
          CObjectTable& table = w.ObjectTable();
          // Objects without a kind of their own are left as they are; the others are made inactive
          // before the cube is placed, so the cube itself stays active.
          for (uint32_t i = 0; i < table.Count(); ++i)
            if (KindIndex(*table.At(i)) != CKindCycler::kNoKind)
              table.At(i)->SetFlags(C3dObject::kInactive, true);
          if (c.withObjects) {
            ASSERT_NE(TimeKeysProgram::Place(w, C3dCube::Create(), "Box", false), nullptr);
          }
          // Flags and objects changed since the cycler last looked, so it is refreshed before the
          // step.
          w.Selection().RefreshCycler();
          // The menu item toggles the mode, so it is chosen only when the mode differs; choosing
          // it regardless would turn a right setting into the wrong one.
          if (t.ObjectSteppingMode() != c.stepping) {
            program.Script().AnswerNext(OptionsItem(t, MakeFourCC("avcr")));
            t.ShowSelectionOptions({300, 300});
          }
          ASSERT_EQ(t.ObjectSteppingMode(), c.stepping);
          answer = t.StepSelection("sel next object");
          kind = w.KindCycler().Kind();
          selected = SelectedNames(w);
        },
        true);
    EXPECT_EQ(answer, c.answer) << c.what;
    // The kind is checked just for the step by kinds that has a cube to reach; the other cases
    // settle for the number selected.
    if (c.withObjects && !c.stepping) {
      EXPECT_EQ(kind, 8) << "the cubes' kind";
      EXPECT_EQ(std::string(CTimePalette::FindKindButton("sel cubes")->name), "sel cubes");
    }
    EXPECT_EQ(selected.size(), c.withObjects ? 1u : 0u) << c.what;
  }
}

// Presses solo mode twice with one cube selected and one not. The first press hides the unselected
// cube and lights the button, the second undoes both, and the selected cube is shown throughout.
TEST_F(TimeKeysTest, SoloModeHidesTheUnselectedAndShowsThemAgain) {
  std::vector<bool> hidden;
  std::vector<intptr_t> litLook;
  std::vector<int32_t> answers;
  RunTime(
      [&](AnsweringTimePalette& t, CDocWindow& w) {
        C3dObject* kept = Place(w, C3dCube::Create(), "Kept", true);
        C3dObject* other = Place(w, C3dCube::Create(), "Other", false);
        ASSERT_NE(other, nullptr);
        CImElement* solo = Image(t, "solo mode");
        ASSERT_NE(solo, nullptr);
        for (int32_t i = 0; i < 2; ++i) {
          answers.push_back(t.ToggleSoloMode());
          // Two entries per press, the unselected cube first: true, false after the first press
          // and false, false after the second.
          hidden.push_back((other->Flags() & C3dObject::kHiddenByIsolate) != 0);
          hidden.push_back((kept->Flags() & C3dObject::kHiddenByIsolate) != 0);
          // The element's user value 3 holds the button's lit look, 1 while solo mode is on and 0
          // once it is off.
          litLook.push_back(solo->UserData(3));
        }
      },
      true);
  EXPECT_EQ(answers, (std::vector<int32_t>{26, 26}));
  EXPECT_EQ(hidden, (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(litLook, (std::vector<intptr_t>{1, 0}));
}
