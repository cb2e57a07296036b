/*
 * Runs popup menus on a headless console with a scripted user. Track returns only when the popup
 * has closed, so the tests schedule pointer moves, clicks and keys by time beforehand, and these
 * arrive while Track is running. Some tests instead queue an answer on the backend, which Track
 * takes as the choice without any input. Where several scripted cases share one console, the rest
 * of each script is run off before the next case starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ShellFixture.h"
#include "app/widgets/CPopupMenuWindow.h"

namespace {

class Popup : public ShellTest {
 protected:
  // Items 1..n; every fourth is greyed when asked, item `separatorAt` a separator.
  void Fill(CPopupMenuWindow& p, int32_t n, int32_t greyedAt = 0, int32_t separatorAt = 0) {
    // Ids equal the row numbers, counted from 1, so a chosen id also names its row. The defaults
    // of 0 match no row, and a null text makes the item a separator.
    for (int32_t i = 1; i <= n; ++i) {
      const std::string text = "Item " + std::to_string(i);
      ASSERT_TRUE(p.AddItem(i, i == separatorAt ? nullptr : text.c_str(), false, i == greyedAt, nullptr));
    }
  }
  // The desktop centre of row `row` of an open popup.
  static QPoint Row(const CPopupMenuWindow& p, int32_t row) {
    const QRect r = p.WindowRect();
    // Skips the one-pixel border and the rows above, then goes half a row down: with rows 16 high,
    // row 3 is centred at top + 1 + 32 + 8. The window must be open for its rectangle to mean
    // anything, so the scripts call this from steps that run during Track.
    return {r.left + 20, r.top + 1 + (row - 1) * p.RowHeight() + p.RowHeight() / 2};
  }
  int32_t Track(CPopupMenuWindow& p, QPoint at = {200, 100}, int32_t side = CPopupMenuWindow::kRight) {
    // No case expects -1, so a Track that left the result unset would be noticed; 0 means closed
    // without a choice.
    int32_t chosen = -1;
    p.Track(at, chosen, 200, 0, side, 0, nullptr);
    return chosen;
  }
};

TEST_F(Popup, ChoosingAndClosing) {
  struct Case {
    const char* how;
    // Called before Track to schedule the steps. The steps themselves run later and refer to the
    // popup, so it has to outlive the script.
    std::function<void(CScriptDriver&, CPopupMenuWindow&)> input;
    int32_t chosen;
  };
  const Case cases[] = {
      {"click",
       [](CScriptDriver& s, CPopupMenuWindow& p) {
         s.WaitMs(5).Then([&](CConsole& c) { c.MoveCursorTo(Row(p, 3)); });
         s.WaitMs(5).Then([&](CConsole& c) {
           CEvent e;
           e.kind = CEvent::kButtonDown, e.where = Row(p, 3), e.button = 1;
           c.Post(e);
           e.kind = CEvent::kButtonUp;
           c.Post(e);
         });
       },
       3},
      {"drag and release",
       [](CScriptDriver& s, CPopupMenuWindow& p) {
         s.WaitMs(5).Then([&](CConsole& c) {
           CEvent e;
           // This is the point where Track opens the popup, so the press is not aimed at a row;
           // the choice comes from the release over row 2.
           e.kind = CEvent::kButtonDown, e.where = {200, 100}, e.button = 1;
           c.Post(e);
         });
         s.WaitMs(5).Then([&](CConsole& c) {
           CEvent e;
           e.kind = CEvent::kPointerMove, e.where = Row(p, 2);
           c.Post(e);
         });
         s.WaitMs(20).Then([&](CConsole& c) {
           CEvent e;
           e.kind = CEvent::kButtonUp, e.where = Row(p, 2), e.button = 1;
           c.Post(e);
         });
       },
       2},
      {"Enter",
       [](CScriptDriver& s, CPopupMenuWindow& p) {
         s.WaitMs(5).Then([&](CConsole& c) { c.MoveCursorTo(Row(p, 4)); });
         s.WaitMs(5).Key(kVkReturn, 13);
       },
       4},
      {"Esc",
       [](CScriptDriver& s, CPopupMenuWindow& p) {
         s.WaitMs(5).Then([&](CConsole& c) { c.MoveCursorTo(Row(p, 4)); });
         s.WaitMs(5).Key(kVkEscape, 27);
       },
       0},
      {"Alt", [](CScriptDriver& s, CPopupMenuWindow&) { s.WaitMs(5).Key(kVkMenu, 0, kModOption); }, 0},
      {"greyed then Esc",
       [](CScriptDriver& s, CPopupMenuWindow& p) {
         s.WaitMs(5).Then([&](CConsole& c) {
           CEvent e;
           // Neither the greyed row 5 nor the separator may be chosen: a result of 5 or 6 instead
           // of 0 would show that one was.
           e.kind = CEvent::kButtonUp, e.where = Row(p, 5), e.button = 1;
           c.Post(e);
           e.where = Row(p, 6);  // the separator
           c.Post(e);
         });
         s.WaitMs(5).Key(kVkEscape, 27);
       },
       0},
      {"released elsewhere after a drag",
       [](CScriptDriver& s, CPopupMenuWindow&) {
         s.WaitMs(5).Then([](CConsole& c) {
           CEvent e;
           e.kind = CEvent::kButtonDown, e.where = {200, 100}, e.button = 1;
           c.Post(e);
         });
         s.WaitMs(5).MoveTo({700, 600}).WaitMs(5).Release();
       },
       0},
  };
  for (const Case& c : cases) {
    CPopupMenuWindow p;
    // Row 5 is greyed and row 6 is the separator; the cases that expect a choice keep to rows 2 to
    // 4.
    Fill(p, 8, 5, 6);
    CScriptDriver s(appl.Console(), *headless);
    c.input(s, p);
    EXPECT_EQ(Track(p), c.chosen) << c.how;
    EXPECT_EQ(CPopupMenuWindow::OpenCount(appl.Console()), 0) << c.how;
    EXPECT_FALSE(p.Tracking());
    while (!headless->ScriptDone()) appl.Loop().Pass();
    // Events the closed popup did not take would otherwise reach the popup of the next case.
    appl.Console().FlushQueue();
  }
}

TEST_F(Popup, SubmenusOpenAfterResting400Ms) {
  CPopupMenuWindow top, sub;
  Fill(top, 4);
  Fill(sub, 3);
  ASSERT_TRUE(top.AttachSubmenu(2, &sub));
  EXPECT_FALSE(top.AttachSubmenu(3, &sub)) << "a submenu belongs to one item";
  int32_t openAt300 = -1, openAt500 = -1;
  // The pointer comes to rest on row 2 after about 5 ms, so a delay of 400 ms opens the submenu at
  // about 405. The samples at 300 and 500 lie on either side of that, and the release at 520 finds
  // the submenu open.
  const uint32_t start = QuorlClock::Milliseconds();
  script.WaitMs(5).Then([&](CConsole& c) { c.MoveCursorTo(Row(top, 2)); });
  headless->Schedule(start + 300, [&](CConsole& c) { openAt300 = CPopupMenuWindow::OpenCount(c); });
  headless->Schedule(start + 500, [&](CConsole& c) { openAt500 = CPopupMenuWindow::OpenCount(c); });
  headless->Schedule(start + 520, [&](CConsole& c) {
    CEvent e;
    e.kind = CEvent::kButtonUp, e.where = Row(sub, 3), e.button = 1;
    c.Post(e);
  });
  int32_t chosen = -1;
  bool fromSub = false;
  // Returns the popup in which the choice was made. That matters here because both popups have an
  // item 3, and the id alone would not tell them apart.
  CPopupMenuWindow* from = top.Track({200, 100}, chosen, 200, 0, CPopupMenuWindow::kRight, 0, &fromSub);
  EXPECT_EQ(openAt300, 1);
  EXPECT_EQ(openAt500, 2) << "open beside the item after 400 ms";
  EXPECT_EQ(from, &sub);
  EXPECT_EQ(chosen, 3);
  EXPECT_TRUE(fromSub);
  // Allows the submenu to overlap its parent by up to 10 pixels.
  EXPECT_GE(sub.WindowRect().left, top.WindowRect().right - 10) << "opens to the right";
}

TEST_F(Popup, LongListsScrollOneFiveOrTenRowsPerTick) {
  struct Case {
    uint32_t modifiers;
    int32_t step;
  };
  for (const Case& c : {Case{0, 1}, Case{kModControl, 5}, Case{kModShift, 10}}) {
    CPopupMenuWindow p;
    Fill(p, 300);
    std::vector<int32_t> seen;
    const uint32_t start = QuorlClock::Milliseconds();
    script.WaitMs(5).Then([&](CConsole& con) {
      EXPECT_LT(p.VisibleRows(), p.Count());
      EXPECT_EQ(p.WindowRect().top, (768 - p.WindowRect().Height()) / 2) << "a scrolling list is centred";
      EXPECT_EQ((p.WindowRect().Height() - 2) % p.RowHeight(), 0) << "whole rows only";
      CEvent e;
      // Key 0 with modifiers tells the popup that Ctrl or Shift is held without pressing a key
      // that could choose or close.
      e.kind = CEvent::kKeyDown, e.key = 0, e.modifiers = c.modifiers;
      con.Post(e);
      // Resting on the last visible row is what keeps the list scrolling.
      con.MoveCursorTo(Row(p, p.VisibleRows()));
    });
    for (uint32_t t = 10; t < 40; ++t)
      headless->Schedule(start + t, [&](CConsole&) { seen.push_back(p.FirstVisible()); });
    headless->Schedule(start + 41, [](CConsole& con) {
      CEvent e;
      e.kind = CEvent::kKeyDown, e.key = kVkEscape;
      con.Post(e);
    });
    EXPECT_EQ(Track(p), 0);
    // Samples taken between two ticks repeat the same row, so only the changes count: 1, 1, 6, 6,
    // 11 gives the steps 5 and 5.
    std::vector<int32_t> steps;
    for (size_t i = 1; i < seen.size(); ++i)
      if (seen[i] != seen[i - 1]) steps.push_back(seen[i] - seen[i - 1]);
    ASSERT_FALSE(steps.empty()) << c.step;
    for (int32_t s : steps) EXPECT_EQ(s, c.step);
    while (!headless->ScriptDone()) appl.Loop().Pass();
    CEvent up;
    up.kind = CEvent::kKeyUp, up.key = 0;
    appl.Console().Post(up);
    appl.Console().FlushQueue();
  }
}

TEST_F(Popup, NearTheRightEdgeThePopupFlipsLeft) {
  struct Case {
    QPoint at;
    int32_t side;
    int32_t sideUsed;
  };
  // The screen is 1024 by 768. From x = 1020 a popup 200 wide would reach 1220, so it goes left;
  // from x = 4 leftwards it would begin at -196, so it goes right. The case at y = 760 keeps its
  // side and only has to stay above the bottom edge.
  const Case cases[] = {{{1020, 100}, CPopupMenuWindow::kRight, CPopupMenuWindow::kLeft},
                        {{4, 100}, CPopupMenuWindow::kLeft, CPopupMenuWindow::kRight},
                        {{500, 100}, CPopupMenuWindow::kRight, CPopupMenuWindow::kRight},
                        {{500, 760}, CPopupMenuWindow::kRight, CPopupMenuWindow::kRight}};
  for (const Case& c : cases) {
    CPopupMenuWindow p;
    Fill(p, 5);
    CScriptDriver s(appl.Console(), *headless);
    s.WaitMs(5).Key(kVkEscape, 27);
    EXPECT_EQ(Track(p, c.at, c.side), 0);
    EXPECT_EQ(p.SideUsed(), c.sideUsed) << c.at.x;
    EXPECT_GE(p.WindowRect().left, 0);
    EXPECT_LE(p.WindowRect().right, 1024);
    EXPECT_LE(p.WindowRect().bottom, 768);
    while (!headless->ScriptDone()) appl.Loop().Pass();
  }
}

TEST_F(Popup, RefusesWhatCannotRunAndAScriptedAnswerIsTheChoice) {
  CPopupMenuWindow empty;
  int32_t chosen = 9;
  EXPECT_EQ(empty.Track({10, 10}, chosen, 200, 0, 2, 0), nullptr) << "no items";
  CPopupMenuWindow p;
  EXPECT_FALSE(p.AddItem(0, "zero id", false, false, nullptr));
  Fill(p, 3);
  EXPECT_EQ(p.Track({10, 10}, chosen, -1, 0, 2, 0), nullptr) << "negative width";
  uint8_t grey = 1;
  EXPECT_TRUE(p.GreyState(true, 2, grey));
  // The first call stores the state and the second reads it back; clearing the variable in between
  // proves that the 1 comes from the popup.
  grey = 0;
  EXPECT_TRUE(p.GreyState(false, 2, grey));
  EXPECT_EQ(grey, 1);
  EXPECT_FALSE(p.CheckState(false, 7, grey));
  headless->QueueAnswer(3);
  EXPECT_EQ(p.Track({10, 10}, chosen, 200, 0, 2, 0), &p);
  EXPECT_EQ(chosen, 3);
}

// A scripted answer goes on into the submenu of the item it chooses when one is queued with it;
// an item without a submenu, or an answer queued without one, chooses in the popup itself.
TEST_F(Popup, AScriptedAnswerCanChooseInASubmenu) {
  CPopupMenuWindow sub;
  Fill(sub, 4);
  CPopupMenuWindow p;
  Fill(p, 3);
  ASSERT_TRUE(p.AttachSubmenu(2, &sub));
  struct Case {
    int32_t answer, submenuAnswer;
    const CPopupMenuWindow* from;
    int32_t chosen;
    bool submenuChosen;
  };
  // The second case must not take the submenu answer queued with the first.
  const Case cases[] = {{3, 4, &p, 3, false}, {2, 0, &p, 2, false}, {2, 4, &sub, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.answer) + "/" + std::to_string(c.submenuAnswer));
    headless->QueueAnswer(c.answer, c.submenuAnswer);
    int32_t chosen = -1;
    // Starts as the opposite of what is expected, so a Track that did not write it would fail.
    bool submenuChosen = !c.submenuChosen;
    EXPECT_EQ(p.Track({10, 10}, chosen, 200, 0, 2, 0, &submenuChosen), c.from);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(submenuChosen, c.submenuChosen);
  }
  int32_t leftOver = 0;
  EXPECT_FALSE(headless->TakeScriptedSubmenuAnswer(leftOver))
      << "an unused submenu answer goes with its answer";
}

// An item's shortcut, given after a tab, stands apart from its caption at the row's right: the
// row shows a clear gap between the two, and no mark for the tab.
TEST_F(Popup, AShortcutAfterATabStandsApartFromTheCaption) {
  CPopupMenuWindow p;
  ASSERT_TRUE(p.AddItem(1, "Big Preview\tCtrl+W", false, false, nullptr));
  ASSERT_TRUE(p.AddItem(2, "Live Preview", false, false, nullptr));
  int32_t widestGap = -1;
  CScriptDriver s(appl.Console(), *headless);
  // Parks the pointer away from the popup, so that no highlighted row changes the background read
  // below.
  s.WaitMs(5).Then([](CConsole& c) { c.MoveCursorTo({5, 5}); });
  s.WaitMs(20).Then([&](CConsole& c) {
    const QRect r = p.WindowRect();
    const int32_t top = r.top + 1, bottom = top + p.RowHeight();
    // The row's background, taken left of the caption where no check mark is drawn.
    const uint32_t background = c.ReadPixel({r.left + 3, top + 2});
    int32_t first = -1, last = -1, gap = 0;
    // Looks at the row column by column; a column has ink if one of its pixels differs from the
    // background. A gap is measured only when ink resumes after earlier ink, so the margins do not
    // count: ink at columns 10 to 12 and again at 30 gives a gap of 17.
    for (int32_t x = r.left + 1; x < r.right - 1; ++x) {
      bool ink = false;
      for (int32_t y = top + 1; y < bottom - 1; ++y) ink = ink || c.ReadPixel({x, y}) != background;
      if (!ink) {
        ++gap;
        continue;
      }
      if (first >= 0 && last >= 0) widestGap = std::max(widestGap, gap);
      if (first < 0) first = x;
      last = x;
      gap = 0;
    }
  });
  s.WaitMs(5).Key(kVkEscape, 27);
  EXPECT_EQ(Track(p), 0);
  EXPECT_GE(widestGap, 12) << "the shortcut runs on from the caption";
  while (!headless->ScriptDone()) appl.Loop().Pass();
}

}  // namespace
