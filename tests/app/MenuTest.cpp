/*
 * Exercises the menu table and the menu bar with menu resources, built in memory by MenuBytes
 * except for one test that reads the menus.dat file. A table is first read, then given its popup
 * by BuildPopup, and only after that are its captions, key equivalents, checks and greying
 * examined. The bar test goes on to the console's menu bar, where a choice comes back as one
 * packed number that the bar resolves to a command.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "ShellFixture.h"
#include "app/CMenuBar.h"
#include "app/CMenuTable.h"
#include "quorl/CNativeMenu.h"
#include "quorl/CResourceEnv.h"

namespace {

// The command must point at four characters and a terminator, because MenuBytes reinterprets it as
// a char[5] for MakeFourCC. Shorter codes are filled out with spaces, as in "one ".
struct ItemSpec {
  const char* text;
  uint8_t key;
  uint16_t flags;
  const char* command;
};

// A stored "menu" resource, built byte by byte.
std::vector<uint8_t> MenuBytes(const char* title, uint32_t headerFlags, const std::vector<ItemSpec>& items,
                               uint32_t itemSize = 40, int32_t capacityDelta = 0) {
  auto be32 = [](uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
  };
  // An 80-byte header and 40 bytes an item, zeroed so that the texts copied in below end in a
  // null. The spacing stays 40 whatever itemSize says: that argument changes only the word in the
  // header, which lets a test make the two disagree.
  std::vector<uint8_t> b(80 + items.size() * 40, 0);
  be32(&b[0], itemSize);
  be32(&b[4], uint32_t(int32_t(items.size()) + capacityDelta));
  be32(&b[8], 0x11223344);
  be32(&b[12], uint32_t(items.size()));
  std::memcpy(&b[32], title, std::strlen(title));
  be32(&b[64], 0xA1A2A3A4), be32(&b[68], headerFlags), be32(&b[72], 0xB1B2B3B4), be32(&b[76], 0xFFFFFFFF);
  for (size_t i = 0; i < items.size(); ++i) {
    uint8_t* p = &b[80 + 40 * i];
    std::memcpy(p, items[i].text, std::strlen(items[i].text));
    // The text has offsets 0 to 32, so it may hold 32 characters and still keep its null. Then
    // come the key at 33, the flags at 34 and 35 with the high byte first, and the command at 36
    // to 39.
    p[33] = items[i].key;
    p[34] = uint8_t(items[i].flags >> 8), p[35] = uint8_t(items[i].flags);
    be32(p + 36, MakeFourCC(*reinterpret_cast<const char(*)[5]>(items[i].command)));
  }
  return b;
}

TEST(MenuTable, StoredFormIsCheckedAndWrittenBackUnchanged) {
  const auto good = MenuBytes("File", 0, {{"Open", 'o', 0x30, "open"}, {"-", 0, 0x1, "    "}});
  CMenuTable t;
  ASSERT_EQ(t.Read(good.data(), good.size()), 0);
  EXPECT_EQ(t.Write(), good) << "header words, flags and commands round-trip";
  EXPECT_EQ(t.Title(), "File");
  EXPECT_EQ(t.Count(), 2);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Two items need 80 + 2 * 40 = 160 bytes; with 159 the header is whole and only the last item is
  // short.
  auto cut = good;
  cut.resize(good.size() - 1);
  const Case bad[] = {{"item size 41", MenuBytes("F", 0, {{"A", 0, 0, "aaaa"}}, 41)},
                      {"capacity below the count", MenuBytes("F", 0, {{"A", 0, 0, "aaaa"}}, 40, -1)},
                      {"an item cut short", cut},
                      {"no header", std::vector<uint8_t>(79, 0)}};
  for (const Case& c : bad) {
    CMenuTable u;
    EXPECT_EQ(u.Read(c.bytes.data(), c.bytes.size()), 16) << c.what;
  }
}

TEST(MenuTable, KeyEquivalentsAndTheirCaptions) {
  // The first two items share the key and differ only in the Shift bit 0x100, so a search that
  // ignored Shift could not tell them apart. 0x20 stands for Ctrl, 0x80 for Alt, and 0x2 greys the
  // item.
  const auto bytes = MenuBytes("File", 0,
                               {{"Save", 's', 0x10 | 0x20, "save"},
                                {"Save As", 's', 0x10 | 0x20 | 0x100, "svas"},
                                {"Shown Alt", 'k', 0x10 | 0x80, "altk"},
                                {"Greyed", 'g', 0x10 | 0x20 | 0x2, "grey"}});
  CMenuTable t;
  ASSERT_EQ(t.Read(bytes.data(), bytes.size()), 0);
  ASSERT_EQ(t.BuildPopup(), 0);
  EXPECT_EQ(t.Caption(1), "Save As\tCtrl+Shift+S");
  EXPECT_EQ(t.Caption(2), "Shown Alt\tAlt+K");
  struct Case {
    int32_t key;
    bool alt, shift, ctrl;
    const char* code;  // null: none
  };
  // The modifiers must match exactly: S with Ctrl is save, but S with Alt and Ctrl finds nothing.
  const Case cases[] = {{'S', false, true, true, "svas"},   {'S', false, false, true, "save"},
                        {'s', false, false, true, "save"},  {'S', false, false, false, nullptr},
                        {'K', true, false, false, nullptr},  // 0x80 is only shown
                        {'G', false, false, true, nullptr},  // greyed
                        {'S', true, false, true, nullptr}};
  for (const Case& c : cases) {
    intptr_t code = 0;
    const bool found = t.FindKeyEquivalent(c.key, code, c.alt, c.shift, c.ctrl);
    EXPECT_EQ(found, c.code != nullptr) << char(c.key) << c.alt << c.shift << c.ctrl;
    if (c.code) {
      EXPECT_EQ(code, intptr_t(MakeFourCC(*reinterpret_cast<const char(*)[5]>(c.code))));
    }
  }
  t.EnableCommand(MakeFourCC("save"), false);
  intptr_t code = 0;
  EXPECT_FALSE(t.FindKeyEquivalent('S', code, false, false, true)) << "greyed by EnableCommand";
  EXPECT_FALSE(t.Popup()->ItemAt(0).enabled);
  t.EnableCommand(MakeFourCC("save"), true);
  EXPECT_TRUE(t.FindKeyEquivalent('S', code, false, false, true));
}

TEST(MenuTable, CheckingOneItemUnchecksTheOthersUnlessSeveralAreAllowed) {
  // The same steps run with a clear header and with the bit for several checks, so `flags != 0`
  // below says whether item 1 keeps its check once item 3 gets one.
  for (uint32_t flags : {0u, uint32_t(CMenuTable::kSeveralChecks)}) {
    const auto bytes = MenuBytes("View", flags,
                                 {{"One", 0, 0x4, "one "},
                                  {"Two", 0, 0x4, "two "},
                                  {"Three", 0, 0x4, "thre"},
                                  {"Plain", 0, 0, "plai"}});
    CMenuTable t;
    ASSERT_EQ(t.Read(bytes.data(), bytes.size()), 0);
    ASSERT_EQ(t.BuildPopup(), 0);
    intptr_t code = 0;
    t.CheckItem(1, true, &code, false);
    t.CheckItem(3, true, &code, false);
    // CheckItem counts from 1, so 3 gives the code of the third item, whereas Caption and ItemAt
    // count from 0.
    EXPECT_EQ(code, intptr_t(MakeFourCC("thre")));
    EXPECT_TRUE(t.IsChecked(3));
    EXPECT_EQ(t.IsChecked(1), flags != 0) << flags;
    t.CheckItem(4, true, &code, false);
    EXPECT_FALSE(t.IsChecked(4)) << "not checkable";
    EXPECT_TRUE(t.CheckItemNamed("Two"));
    EXPECT_FALSE(t.CheckItemNamed("None"));
  }
}

TEST(MenuTable, TextsEndingInNumbersSortByTheNumber) {
  // Keeps locale-dependent comparison in plain byte order, so the cases decided by the prefix give
  // the same result on every machine.
  std::setlocale(LC_COLLATE, "C");
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // As plain text "Light 10" would come before "Light 9", since '1' is below '9'; read as numbers,
  // 9 is below 10.
  const Case cases[] = {{"Light 9", "Light 10", -1}, {"Light 10", "Light 9", 1}, {"Light 2", "Light 2", 0},
                        {"Cone 10", "Light 2", -1},  // the prefixes decide
                        {"Sphere", "Light 1", 1},    {"a1b2", "a1b10", -1},      {"Box 3", "Boxes 1", -1}};
  for (const Case& c : cases) {
    const int r = CompareMenuItemTexts(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
  }
}

using MenuBarTest = ShellTest;

TEST_F(MenuBarTest, TheFourMenusOfTheMenuFileFillTheBar) {
  CResourceEnv env(CFileSp(TARNVALE_DATA_DIR "/menus.dat"), CFile::kPermRead);
  ASSERT_TRUE(env.IsOpen());
  CMenuBar bar;
  for (int32_t n = 2; n <= 5; ++n) ASSERT_EQ(bar.AddMenu(&env, n, &appl.MenuBar()), 0);
  EXPECT_EQ(bar.AddMenu(&env, 99, &appl.MenuBar()), kResultNotFound);
  ASSERT_EQ(appl.MenuBar().MenuCount(), 4);
  // The console menu gives back (menu, item); the bar turns it into the command.
  const CNativeMenu* file = appl.MenuBar().Menu(0);
  int32_t quitItem = -1;
  for (int32_t i = 0; i < file->Count(); ++i)
    if (file->ItemAt(i).caption == "Quit") quitItem = i;
  ASSERT_GE(quitItem, 0);
  // The high 16 bits name the menu and the low 16 the item: 0x00020003 would be split into menu 2
  // and item 3.
  const int32_t choice = file->ItemAt(quitItem).command;
  intptr_t code = 0;
  ASSERT_TRUE(bar.FindCommand(code, choice >> 16, choice & 0xFFFF));
  EXPECT_EQ(code, intptr_t(MakeFourCC("quit")));
  EXPECT_EQ(file->ItemAt(quitItem).keyText, "Ctrl+Q");
  EXPECT_FALSE(bar.FindCommand(code, 9999, 1));
  // Every menu of the bar has a handle of its own: the first item of each console menu gives the
  // command of that menu's table, not of another one.
  for (int32_t m = 0; m < bar.Count(); ++m) {
    SCOPED_TRACE(m);
    const CNativeMenu* menu = appl.MenuBar().Menu(m);
    ASSERT_GT(menu->Count(), 0);
    const int32_t first = menu->ItemAt(0).command;
    ASSERT_TRUE(bar.FindCommand(code, first >> 16, first & 0xFFFF));
    EXPECT_EQ(code, bar.Menu(m)->ItemCommand(0));
  }
  // Greying reaches the console menu too.
  bar.EnableCommand(MakeFourCC("quit"), false);
  EXPECT_FALSE(file->ItemAt(quitItem).enabled);
  bar.DeleteAll();
  EXPECT_EQ(appl.MenuBar().MenuCount(), 0);
}

TEST_F(MenuBarTest, ADrawnMenuPopsUpAndChecksTheChoice) {
  const auto bytes =
      MenuBytes("Preview", CMenuTable::kCustomPopup, {{"Sphere", 0, 0x4, "sphr"}, {"Cube", 0, 0x4, "cube"}});
  CMenuTable t;
  ASSERT_EQ(t.Read(bytes.data(), bytes.size()), 0);
  ASSERT_EQ(t.BuildPopup(), 0);
  t.InsertInMenuBar(appl.MenuBar());
  EXPECT_EQ(appl.MenuBar().MenuCount(), 0) << "drawn menus never go in the bar";
  EXPECT_EQ(t.CustomPopup().Count(), 2);
  // Has to be queued before PopUp, which takes it in place of a user's choice. It counts from 1,
  // so the checked item is ItemAt(1) below.
  headless->QueueAnswer(2);
  int32_t index = 0;
  ASSERT_TRUE(t.PopUp({100, 100}, index));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(t.LastChoice(), 2);
  EXPECT_TRUE(t.IsChecked(2));
  EXPECT_TRUE(t.CustomPopup().ItemAt(1).check);
}

}  // namespace
