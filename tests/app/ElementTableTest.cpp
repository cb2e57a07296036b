/*
 * Checks that a table of rows can stand in for separate calls that find elements by name and bind
 * their procedures. Each row is looked up below the given root, its procedures are set, and a
 * pointer to the element is stored in a member of Panel. The type of that member decides which
 * elements are accepted, and the row's flags change what is bound or whether a missing element
 * counts. The fixture binds Before everywhere first, so a test can tell a cleared procedure from
 * an untouched one.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/ElementTable.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"

namespace {

// The tests compare these four by address only. Their different answers keep the bodies unlike, so
// a linker that merges equal functions cannot give two of them one address.
int32_t PressA(CElement*, CElement**, QPoint, const CEvent&) { return 1; }
int32_t HoverA(CElement*, CElement**, QPoint, const CEvent&) { return 2; }
int32_t KeyA(CElement*, CElement**, QPoint, const CEvent&) { return 3; }
int32_t Before(CElement*, CElement**, QPoint, const CEvent&) { return 4; }

// What a canvas keeps of its elements.
struct Panel {
  // Rows name these fields by member pointer. The field type is the check: a text element cannot
  // be kept in a CImElement field.
  CElement* box = nullptr;
  CImElement* button = nullptr;
  CImElement* spare = nullptr;
  CTxElement* title = nullptr;
};

// root: "box" holding "button" (a picture) and "title" (a text); "plain" beside it; every element
// starts with the procedure Before bound to all three events.
class ElementTable : public ::testing::Test {
 protected:
  ElementTable() {
    box = new CElement("box");
    button = new CImElement("button");
    title = new CTxElement("title");
    plain = new CElement("plain");
    box->AddDescendent(button);
    box->AddDescendent(title);
    root.AddDescendent(box);
    root.AddDescendent(plain);
    for (CElement* e : {static_cast<CElement*>(box), static_cast<CElement*>(button),
                        static_cast<CElement*>(title), plain}) {
      e->SetButtonDownProc(Before);
      e->SetPointerProc(Before);
      e->SetKeyDownProc(Before);
    }
    // Starts the picture fully opaque, so that the 0 left by an unlit row is a visible change.
    button->SetImOpacity(1.0, false);
  }
  CElement root{"root"};
  CElement* box;
  CImElement* button;
  CTxElement* title;
  CElement* plain;
  Panel panel;
};

TEST_F(ElementTable, BindsEachRowInOrderAndKeepsItsElementTyped) {
  // Null procedures mean different things by flag: the "box" row clears what was bound, while
  // "title", marked find-only, stores the element and leaves Before in place. Fields left out, as
  // in the "plain" row, are null and clear as well.
  static constexpr ElementRow<Panel> kRows[] = {
      {"box", nullptr, nullptr, nullptr, &Panel::box},
      {"button", PressA, HoverA, KeyA, &Panel::button, "tools", kRowUnlit},
      {"title", nullptr, nullptr, nullptr, &Panel::title, nullptr, kRowFindOnly},
      {"plain", PressA},
  };
  ASSERT_EQ(BindElementTable<Panel>(panel, &root, kRows), kResultOK);
  EXPECT_EQ(panel.box, box);
  EXPECT_EQ(panel.button, button);
  EXPECT_EQ(panel.title, title);
  // A row's null procedures clear what was bound before; a found-only row keeps it.
  EXPECT_EQ(box->ButtonDownProc(), nullptr);
  EXPECT_EQ(box->KeyDownProc(), nullptr);
  EXPECT_EQ(button->ButtonDownProc(), &PressA);
  EXPECT_EQ(button->PointerProc(), &HoverA);
  EXPECT_EQ(button->KeyDownProc(), &KeyA);
  EXPECT_EQ(title->ButtonDownProc(), &Before);
  EXPECT_EQ(plain->ButtonDownProc(), &PressA);
  EXPECT_EQ(plain->PointerProc(), nullptr);
  // The group and the unlit look are the row's; other elements keep theirs.
  EXPECT_EQ(button->Group(), "tools");
  EXPECT_EQ(button->ImOpacity(), 0.0);
  EXPECT_EQ(title->Group(), std::string());
}

// A table stops at its first fault: the rows after it bind nothing.
TEST_F(ElementTable, AnswersTheFirstFaultAndStopsThere) {
  struct Case {
    const char* what;
    ElementRow<Panel> faulty;
    int32_t answer;
  };
  const Case cases[] = {
      {"missing", {"no such element", PressA, nullptr, nullptr, &Panel::button}, kResultNotFound},
      {"a text kept as a picture", {"title", PressA, nullptr, nullptr, &Panel::button}, kResultNotValid},
      {"a picture kept as a text", {"button", PressA, nullptr, nullptr, &Panel::title}, kResultNotValid},
      {"a plain element kept as a picture",
       {"box", PressA, nullptr, nullptr, &Panel::spare},
       kResultNotValid},
  };
  // Each case puts the faulty row before a good one. If binding went on after the fault, "plain"
  // would end with PressA and not with Before.
  for (const Case& c : cases) {
    plain->SetButtonDownProc(Before);
    const ElementRow<Panel> rows[] = {c.faulty, {"plain", PressA}};
    EXPECT_EQ(BindElementTable<Panel>(panel, &root, rows), c.answer) << c.what;
    EXPECT_EQ(plain->ButtonDownProc(), &Before) << c.what << ": the row after the fault is not bound";
  }
}

TEST_F(ElementTable, SearchesOnlyUnderItsRoot) {
  // "plain" stands beside the box, not in it, so a search that starts at the box must miss it
  // although the root holds it.
  static constexpr ElementRow<Panel> kInsideBox[] = {{"plain", PressA}};
  EXPECT_EQ(BindElementTable<Panel>(panel, box, kInsideBox), kResultNotFound);
  EXPECT_EQ(plain->ButtonDownProc(), &Before);
  static constexpr ElementRow<Panel> kInBox[] = {{"button", nullptr, nullptr, nullptr, &Panel::button}};
  EXPECT_EQ(BindElementTable<Panel>(panel, box, kInBox), kResultOK);
  EXPECT_EQ(panel.button, button);
  // Without a root nothing is found.
  EXPECT_EQ(BindElementTable<Panel>(panel, nullptr, kInBox), kResultNotFound);
}

TEST_F(ElementTable, AnOptionalRowPassesOverAMissingElement) {
  // Passing over a missing element must still set the field to null, or the panel would keep
  // pointing at an element from before.
  panel.spare = button;  // a stale element from an earlier set-up
  static constexpr ElementRow<Panel> kRows[] = {
      {"no such element", PressA, nullptr, nullptr, &Panel::spare, "tools", kRowOptional},
      {"plain", PressA},
  };
  EXPECT_EQ(BindElementTable<Panel>(panel, &root, kRows), kResultOK);
  EXPECT_EQ(panel.spare, nullptr);
  EXPECT_EQ(plain->ButtonDownProc(), &PressA);
}

TEST_F(ElementTable, OneRowTellsWhatItFound) {
  const ElementRow<Panel> row{"title", PressA};
  CElement* found = nullptr;
  EXPECT_EQ(BindElementRow(panel, &root, row, &found), kResultOK);
  EXPECT_EQ(found, title);
  EXPECT_EQ(title->ButtonDownProc(), &PressA);
  // found still holds title here, so the null expected below shows that a failed search clears it.
  const ElementRow<Panel> missing{"no such element", PressA};
  EXPECT_EQ(BindElementRow(panel, &root, missing, &found), kResultNotFound);
  EXPECT_EQ(found, nullptr);
}

// Numbered pictures: "dot 1" and "dot 2" are pictures, "dot 3" is missing, "dot 4" is a text.
TEST_F(ElementTable, NumberedPicturesGoSideBySideFromTheirFirstNumber) {
  CImElement* dot1 = new CImElement("dot 1");
  CImElement* dot2 = new CImElement("dot 2");
  box->AddDescendent(dot1);
  box->AddDescendent(dot2);
  box->AddDescendent(new CTxElement("dot 4"));
  // dots[0] takes the number first and dots[1] the next one. With first 2 these are "dot 2" and
  // the missing "dot 3"; the optional flag turns that fault into success with an empty place. With
  // first 3, "dot 3" is passed over, but "dot 4" is a text, and a wrong type is a fault even when
  // optional.
  struct Case {
    const char* what;
    int32_t first;
    uint8_t flags;
    int32_t answer;
    std::array<CImElement*, 2> dots;
  };
  const Case cases[] = {
      {"both found", 1, 0, kResultOK, {dot1, dot2}},
      {"the second missing", 2, 0, kResultNotFound, {dot2, nullptr}},
      {"the second missing, optional", 2, kRowOptional, kResultOK, {dot2, nullptr}},
      {"the second a text, optional", 3, kRowOptional, kResultNotValid, {nullptr, nullptr}},
  };
  for (const Case& c : cases) {
    std::array<CImElement*, 2> dots{};
    // The row has no name and no field of its own: the names come from the pattern and the number,
    // and the pictures go into dots. Only its procedures and flags are used here.
    const ElementRow<Panel> row{nullptr, PressA, nullptr, nullptr, {}, nullptr, c.flags};
    EXPECT_EQ(BindNumberedImages(panel, &root, "dot %d", c.first, row, dots), c.answer) << c.what;
    // Pictures found before a fault stay in the array, as dot2 does in the second case.
    EXPECT_EQ(dots, c.dots) << c.what;
  }
  EXPECT_EQ(dot2->ButtonDownProc(), &PressA);
}

}  // namespace
