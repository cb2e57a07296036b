/*
 * Checks a single element apart from the real table: its name, the id it gets on joining an owner,
 * its use count, copying, and deletion through the owner. FakeTable plays the owner and notes what
 * it was asked, while the tests mostly attach and detach elements directly. An id stays registered
 * in ElementIds until its element dies or takes another. The destruction counter is shared by the
 * whole file, so a test that reads it sets it to zero first.
 */
#include "scene/C3dElement.h"

#include <gtest/gtest.h>

#include <string>

#include "scene/animation/ElementIds.h"

namespace {

int gDestroyed = 0;

class TestElement : public C3dElement {
 public:
  ~TestElement() override { ++gDestroyed; }
  FourCC GetFamily() const override { return MakeFourCC("3dob"); }
  FourCC GetKind() const override { return MakeFourCC("tst1"); }
  const char* GetClassName() const override { return "TestElement"; }
};

// A table that records what it was asked to do.
class FakeTable : public CElementOwner {
 public:
  // Detaches before deleting, so the element has no owner when its destructor runs. After a
  // deletion the noted pointer is good for comparing addresses only.
  int32_t RemoveElement(C3dElement* element, bool deleteIt) override {
    removed = element;
    deleted = deleteIt;
    element->DetachFromTable();
    if (deleteIt) delete element;
    return answer;
  }
  C3dElement* removed = nullptr;
  bool deleted = false;
  int32_t answer = 0;
};

TEST(Element, NewElementIsValidUnnamedWithoutIdTableOrUses) {
  TestElement e;
  EXPECT_TRUE(e.IsValid());
  EXPECT_EQ(e.Id(), 0);
  EXPECT_STREQ(e.Name(), "");
  EXPECT_EQ(e.OwningTable(), nullptr);
  EXPECT_EQ(e.UseCount(), 0);
  EXPECT_EQ(e.GetRecordSize(), 264u);
  // At this level even the element's own family code is answered with no.
  EXPECT_FALSE(e.IsFamily(e.GetFamily()));
}

TEST(Element, SetNameReturnsStoredLengthPlusOne) {
  struct Case {
    const char* text;
    int32_t result;
    size_t stored;
  };
  // Must outlive the cases, which keep a pointer into it.
  const std::string longName(300, 'x');
  // The result counts the terminator: "Sphere 1" stores 8 characters and gives 9, and 300
  // characters are cut to 255 and give 256. Null gives 0, which tells it apart from the empty
  // string.
  const Case cases[] = {
      {nullptr, 0, 0},
      {"", 1, 0},
      {"Sphere 1", 9, 8},
      {longName.c_str(), 256, 255},
  };
  for (const Case& c : cases) {
    TestElement e;
    // A name set beforehand shows that null and "" clear it instead of leaving it.
    e.SetName("previous name");
    EXPECT_EQ(e.SetName(c.text), c.result) << (c.text ? c.text : "(null)");
    EXPECT_EQ(std::string(e.Name()).size(), c.stored);
    if (c.text) {
      EXPECT_EQ(std::string(e.Name()), std::string(c.text).substr(0, 255));
    }
  }
}

TEST(Element, JoiningATableGivesANonZeroIdOnce) {
  FakeTable first, second;
  TestElement a, b;
  EXPECT_EQ(a.AttachToTable(&first), 0);
  const int32_t id = a.Id();
  EXPECT_NE(id, 0);
  EXPECT_TRUE(ElementIds::IsLive(id));
  EXPECT_EQ(a.OwningTable(), &first);
  EXPECT_EQ(a.UseCount(), 1);

  b.AttachToTable(&first);
  EXPECT_NE(b.Id(), 0);
  EXPECT_NE(b.Id(), id) << "two live elements share an id";

  EXPECT_EQ(a.DetachFromTable(), 0);
  EXPECT_EQ(a.OwningTable(), nullptr);
  EXPECT_EQ(a.UseCount(), 0);
  a.AttachToTable(&second);
  EXPECT_EQ(a.Id(), id) << "an id that is set survives a second attachment";
  EXPECT_EQ(a.OwningTable(), &second);
}

TEST(Element, AnIdIsFreedWhenItsElementDiesOrChangesIt) {
  FakeTable table;
  auto* e = new TestElement;
  e->AttachToTable(&table);
  const int32_t first = e->Id();
  e->SetId(first + 1000);
  EXPECT_FALSE(ElementIds::IsLive(first));
  EXPECT_TRUE(ElementIds::IsLive(first + 1000));
  e->DetachFromTable();
  delete e;
  EXPECT_FALSE(ElementIds::IsLive(first + 1000));
}

TEST(Element, CopyToCopiesTheNameOnly) {
  FakeTable table;
  TestElement source, destination;
  source.SetName("Cone 3");
  // Gives the source an id, a use and an owner, so that copying any of them would show in the
  // destination.
  source.AttachToTable(&table);
  EXPECT_EQ(source.CopyTo(&destination), 0);
  EXPECT_STREQ(destination.Name(), "Cone 3");
  EXPECT_EQ(destination.Id(), 0);
  EXPECT_EQ(destination.UseCount(), 0);
  EXPECT_EQ(destination.OwningTable(), nullptr);
}

TEST(Element, DeleteElementGoesThroughTheOwningTable) {
  EXPECT_EQ(DeleteElement(nullptr), 0);

  gDestroyed = 0;
  FakeTable table;
  table.answer = 6;  // the table's result is passed on
  auto* held = new TestElement;
  held->AttachToTable(&table);
  EXPECT_EQ(DeleteElement(held), 6);
  EXPECT_EQ(table.removed, held);
  EXPECT_TRUE(table.deleted);
  EXPECT_EQ(gDestroyed, 1);

  auto* loose = new TestElement;
  // Without an owner the element is deleted directly and the answer is 0.
  EXPECT_EQ(DeleteElement(loose), 0);
  EXPECT_EQ(gDestroyed, 2);
}

}  // namespace
