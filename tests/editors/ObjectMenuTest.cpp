// The objects' popup of the dialogs over the real document: what it lists and in which order,
// what each answer means, the current choice checked, and a build that cannot walk the objects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "editors/ObjectMenus.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCube.h"
#include "objects/C3dSunLight.h"
#include "quorl/CMemPool.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "scene/C3dObject.h"
#include "scene/CObjectTable.h"

namespace {

// MenuFile stores its menu under this id alone, so kTestMenu + 1 serves below as a menu that
// cannot be found.
constexpr int32_t kTestMenu = 300;

// A resource file holding menu 300, drawn by the program, with the two fixed (checkable) items.
std::unique_ptr<CResourceEnv> MenuFile() {
  // Writes a word with its most significant byte first, whatever the byte order of the host.
  auto be32 = [](uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
  };
  const char* items[] = {"No object", "No change"};
  // An 80-byte header and two 40-byte item records, 160 bytes in all. The zero fill ends the texts
  // copied in below, since memcpy is given their lengths without a terminator.
  std::vector<uint8_t> b(80 + 2 * 40, 0);
  be32(&b[0], 40), be32(&b[4], 2), be32(&b[12], 2);
  std::memcpy(&b[32], "Objects", 7);
  be32(&b[68], CMenuTable::kCustomPopup), be32(&b[76], 0xFFFFFFFF);
  for (int i = 0; i < 2; ++i) {
    std::memcpy(&b[80 + 40 * i], items[i], std::strlen(items[i]));
    // The flags byte sits at offset 35 of an item's record, so at bytes 115 and 155 of the buffer.
    b[80 + 40 * i + 35] = CMenuItem::kCheckable;
  }
  auto env = std::make_unique<CResourceEnv>(MakeFourCC("Qrlf"), MakeFourCC("Qres"));
  env->PutEntryBytes(CResRef(CMenuTable::kResourceType, kTestMenu), b.data(), uint32_t(b.size()));
  return env;
}

// A bare canvas for the popup to open over. It has just a root element, and its setup reads
// nothing from the file and reports success.
class MenuDialog : public CPaletteCanvas {
 public:
  MenuDialog(CUICommandFunction& f, CResourceEnv* env) : CPaletteCanvas(f, env, "menu dialog") {
    SetLocation({200, 200, 300, 300});
    auto* root = new CElement("root", 'e', Local());
    Elements().SetRoot(root);
    root->SetCanvas(this);
  }
  int32_t SetupFromResource(CResourceEnv*) override { return 0; }
};

// A null name skips SetName, which leaves the naming to BuildObjectMenu. The check is an EXPECT
// because ASSERT needs a function that returns void.
C3dObject* AddNamed(CDocWindow& w, C3dObject* object, const char* name) {
  EXPECT_EQ(w.Model().Elements().Add(object), 0);
  if (name) object->SetName(name);
  return object;
}

std::vector<std::string> Texts(const CMenuTable& t) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < t.Count(); ++i) out.push_back(t.Item(i).Text());
  return out;
}

class ObjectMenus : public EditorTest {};

// The callback copies its results out and the main checks follow the run. A failed ASSERT inside
// the callback leaves only the callback, so built starts at -1, a value the later check refuses.
TEST_F(ObjectMenus, ListsNamedObjectsInNaturalOrderWithoutCamerasSunOrExcluded) {
  std::vector<std::string> texts;
  std::string unnamedName;
  bool everyCommandIsItsObject = true;
  int32_t built = -1, missingMenu = -1;
  bool keptWithoutMenu = true;
  RunEditors([&](CDocWindow& w) {
    auto env = MenuFile();
    MenuDialog dialog(appl.Controller().Function(), env.get());
    AddNamed(w, C3dCube::Create(), "cube 10");
    AddNamed(w, C3dCube::Create(), "cube 2");
    // The literal is split because a hex escape takes in all the hex digits that follow it:
    // unsplit, the letter a would become part of the escape.
    AddNamed(w, C3dCube::Create(),
             "Pe\x96"
             "a \x8Etag");  // Mac Roman, as names are kept
    C3dObject* unnamed = AddNamed(w, C3dCube::Create(), nullptr);
    C3dObject* parent = AddNamed(w, C3dCube::Create(), "excluded");
    C3dObject* child = AddNamed(w, C3dCube::Create(), "excluded child");
    ASSERT_EQ(parent->AttachChild(child), 0);
    AddNamed(w, C3dBaseCamera::Create(), "a camera");
    AddNamed(w, C3dSunLight::Create(), "the sun");
    // The objects went straight into the model, so the window's lists are rebuilt here to take
    // them in before the menu is made.
    w.RebuildObjectLists(false);
    ASSERT_GE(w.ObjectTable().IndexOf(unnamed), 0) << "the object table lists the new objects";

    CObjectTable excluded;
    // The collected table holds the parent itself and what is linked below it, so one call
    // excludes both objects.
    ASSERT_EQ(CollectLinkSubtree(excluded, parent), 0);
    CObjectMenu menu(kTestMenu);
    built = BuildObjectMenu(menu, dialog, w, &excluded);
    ASSERT_NE(menu.Table(), nullptr);
    texts = Texts(*menu.Table());
    unnamedName = unnamed->Name() ? unnamed->Name() : "";
    // Item counts from 0, so the fixed items are 0 and 1 and the objects begin at 2. An object
    // item's command is the object's own address, which is how a chosen item leads back to its
    // object.
    for (int32_t i = 2; i < menu.Table()->Count(); ++i) {
      auto* o = reinterpret_cast<C3dObject*>(menu.Table()->ItemCommand(i));
      everyCommandIsItsObject &= o && menu.Table()->Item(i).Text() == o->Name();
      everyCommandIsItsObject &= menu.Table()->Item(i).flags == CObjectMenu::kObjectItemFlags;
    }
    CObjectMenu other(kTestMenu + 1);
    missingMenu = BuildObjectMenu(other, dialog, w, nullptr);
    keptWithoutMenu = other.Table() != nullptr;
  });
  EXPECT_EQ(built, 0);
  EXPECT_FALSE(unnamedName.empty()) << "an unnamed object is given its default name";
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[0], "No object");
  EXPECT_EQ(texts[1], "No change");
  // Gives a text's index, or texts.size() when it is not found. In the checks below an index under
  // the size means listed, and one equal to it means absent.
  auto at = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
  EXPECT_LT(at("cube 2"), at("cube 10")) << "numbers compare as numbers";
  EXPECT_LT(at("Pe\x96"
               "a \x8Etag"),
            std::ptrdiff_t(texts.size()))
      << "listed in the menus' own character set";
  EXPECT_LT(at(unnamedName), std::ptrdiff_t(texts.size()));
  for (const char* absent : {"excluded", "excluded child", "a camera", "the sun"})
    EXPECT_EQ(at(absent), std::ptrdiff_t(texts.size())) << absent << " is not listed";
  EXPECT_TRUE(everyCommandIsItsObject);
  EXPECT_EQ(missingMenu, 6);
  EXPECT_FALSE(keptWithoutMenu);
}

// Answers number the menu's items from 1, and 0 stands for a popup closed without a choice. Answer
// 1 is therefore the item that Item(0) returns, "No object".
TEST_F(ObjectMenus, AnswersMapToNoChangeNoObjectOrTheObjectAndTheCurrentOneIsChecked) {
  struct Case {
    const char* what;
    int32_t answer;  // -1: the item of "cube 2"
    CObjectMenu::Choice choice;
  };
  // The order matters: answer 0 comes first, so ChoiceMade is read before a choice exists, and
  // picks[1] and picks[3] are used by position further down.
  const Case cases[] = {{"nothing chosen", 0, CObjectMenu::Choice::kNoChange},
                        {"item 1", 1, CObjectMenu::Choice::kNoObject},
                        {"item 2", 2, CObjectMenu::Choice::kNoChange},
                        {"an object", -1, CObjectMenu::Choice::kObject}};
  std::vector<CObjectMenu::Pick> picks;
  C3dObject* cube = nullptr;
  std::string linkNone, linkCube;
  bool checkedCube = false, checkedNoneForGone = false, madeAfterNothing = true;
  RunEditors([&](CDocWindow& w) {
    auto env = MenuFile();
    MenuDialog dialog(appl.Controller().Function(), env.get());
    cube = AddNamed(w, C3dCube::Create(), "cube 2");
    AddNamed(w, C3dCube::Create(), "cube 10");
    w.RebuildObjectLists(false);
    CObjectMenu menu(kTestMenu);
    ASSERT_EQ(BuildObjectMenu(menu, dialog, w, nullptr), 0);
    // FindCommand counts from 1 as the answers do, so its result can be queued as it stands. Items
    // 1 and 2 are the fixed ones, which puts an object at 3 or later.
    const int32_t cubeItem = menu.Table()->FindCommand(reinterpret_cast<intptr_t>(cube));
    ASSERT_GT(cubeItem, 2);
    for (const Case& c : cases) {
      // The answer must be waiting before the popup opens, because PickFromObjectMenu returns the
      // finished pick.
      headless->QueueAnswer(c.answer < 0 ? cubeItem : c.answer);
      picks.push_back(PickFromObjectMenu(menu, dialog, w, {210, 210}, nullptr));
      if (c.answer == 0) madeAfterNothing = menu.ChoiceMade();
    }
    linkNone = ObjectMenuLinkText(menu, picks[1]);
    linkCube = ObjectMenuLinkText(menu, picks[3]);
    // A choice was made: the next popup checks the current object, or item 1 for one gone.
    headless->QueueAnswer(0);
    // Answer 0 picks nothing; the popup is opened again only so that its check marks are set for
    // the object passed as current.
    PickFromObjectMenu(menu, dialog, w, {210, 210}, cube);
    checkedCube = menu.Table()->IsChecked(cubeItem) && !menu.Table()->IsChecked(1);
    // This cube is never added to the document, so the menu has no item for it, and the unique_ptr
    // remains its owner.
    std::unique_ptr<C3dObject> stray(C3dCube::Create());
    headless->QueueAnswer(0);
    PickFromObjectMenu(menu, dialog, w, {210, 210}, stray.get());
    checkedNoneForGone = menu.Table()->IsChecked(1) && !menu.Table()->IsChecked(cubeItem);
    menu.Drop();
    EXPECT_FALSE(menu.ChoiceMade());
  });
  ASSERT_EQ(picks.size(), std::size(cases));
  for (size_t i = 0; i < picks.size(); ++i) EXPECT_EQ(picks[i].choice, cases[i].choice) << cases[i].what;
  // The pointers are compared and not followed, so this check does not need the cube to outlive
  // the run.
  EXPECT_EQ(picks[3].object, cube);
  EXPECT_EQ(picks[1].object, nullptr);
  EXPECT_FALSE(madeAfterNothing) << "nothing chosen makes no choice";
  EXPECT_EQ(linkNone, "No object");
  EXPECT_EQ(linkCube, "cube 2");
  EXPECT_TRUE(checkedCube);
  EXPECT_TRUE(checkedNoneForGone);
}

TEST(ObjectMenuBuild, ARefusedWalkOfTheObjectsGives9AndNoMenu) {
  auto env = MenuFile();
  // Allocations fail only while the table is constructed, which leaves it invalid. The menu file
  // is built before this and failing stops right after, so nothing else is refused memory.
  CMemPool::FailAllocationsAfter(0);
  CObjectTable unheld;
  CMemPool::StopFailing();
  ASSERT_FALSE(unheld.IsValid());
  CObjectMenu menu(kTestMenu);
  // Counts calls of the naming callback; it must stay 0, since the build has to give up before it
  // touches an object.
  int named = 0;
  EXPECT_EQ(BuildObjectMenuFrom(
                menu, env.get(), unheld, [&](C3dObject*) { ++named; }, nullptr),
            9);
  EXPECT_EQ(menu.Table(), nullptr);
  EXPECT_EQ(named, 0);
}

// The links are a to b, b to c, then a to d. Depth first gives a, b, c, d, where a walk level by
// level would give a, b, d, c.
TEST(ObjectMenuBuild, ALinkSubtreeIsCollectedDepthFirst) {
  std::unique_ptr<C3dObject> a(C3dCube::Create()), b(C3dCube::Create()), c(C3dCube::Create()),
      d(C3dCube::Create());
  ASSERT_EQ(a->AttachChild(b.get()), 0);
  ASSERT_EQ(b->AttachChild(c.get()), 0);
  ASSERT_EQ(a->AttachChild(d.get()), 0);
  CObjectTable list;
  ASSERT_EQ(CollectLinkSubtree(list, a.get()), 0);
  ASSERT_EQ(list.Count(), 4u);
  EXPECT_EQ(list.At(0), a.get());
  EXPECT_EQ(list.At(1), b.get());
  EXPECT_EQ(list.At(2), c.get());
  EXPECT_EQ(list.At(3), d.get());
  // The links are undone before the unique_ptrs destroy the cubes one by one, so no cube is
  // destroyed while still linked to another.
  a->DetachChild(d.get());
  b->DetachChild(c.get());
  a->DetachChild(b.get());
}

}  // namespace
