// The palette's keys, its memory dots and its help line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "PaletteFixture.h"
#include "quorl/CConsole.h"
#include "quorl/CIxText.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CTxElement.h"

namespace {

CEvent KeyEvent(uint32_t character, uint32_t modifiers = 0) {
  CEvent e;
  e.kind = CEvent::kKeyDown, e.key = int32_t(character), e.character = character, e.modifiers = modifiers;
  return e;
}

TEST(PaletteKeys, ViewsAndDotsByKey) {
  const struct {
    const char* what;
    uint32_t character, modifiers;
    bool dotStored;  // dot 2 holds a view
    int32_t answer;
    std::vector<intptr_t> slots;  // "view control" sent to the window
    std::vector<intptr_t> dot;    // "view dot": number, before, after
  } cases[] = {
      {"'1' main camera", '1', 0, false, 26, {0}, {}},
      {"'3' right view", '3', 0, false, 26, {2}, {}},
      {"'4' front view", '4', 0, false, 26, {3}, {}},
      {"'`' the director", '`', 0, false, 26, {7}, {}},
      {"'6' on a stored dot recalls it", '6', 0, true, 26, {}, {2, 1, 2}},
      {"'6' on an empty dot does nothing", '6', 0, false, 26, {}, {}},
      {"'0' is no key of the palette", '0', 0, false, 0, {}, {}},
      {"Ctrl+'2'", '2', kModControl, false, 0, {}, {}},
      {"Alt+'2'", '2', kModOption, false, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PaletteProgram program;
    int32_t answer = -1, changes = 0;
    program.RunPalette([&](CControlPalette& p, CDocWindow&) {
      if (c.dotStored) {
        p.Dot(2)->SetIndex(CControlPalette::kDotStored);
        p.Dot(2)->SetValue(0, CControlPalette::kDotStored);
      }
      program.recorder->messages.clear();
      answer = p.HandleKeyDown(KeyEvent(c.character, c.modifiers));
    });
    EXPECT_EQ(answer, c.answer);
    std::vector<intptr_t> slots;
    for (const auto& m : program.recorder->Named("view control"))
      if (m.GroupIs("doc window")) slots.push_back(m.data[0]);
    EXPECT_EQ(slots, c.slots);
    const auto dots = program.recorder->Named("view dot");
    if (c.dot.empty()) {
      EXPECT_TRUE(dots.empty());
    } else {
      ASSERT_EQ(dots.size(), 2u) << "to the window and a copy to the palette";
      EXPECT_TRUE(dots[0].GroupIs("doc window"));
      EXPECT_TRUE(dots[1].GroupIs("control palette"));
      EXPECT_EQ((std::vector<intptr_t>{dots[0].data[0], dots[0].data[1], dots[0].data[2]}), c.dot);
    }
    changes = int32_t(program.recorder->Named("objinfochanged").size());
    // The window tells a recalled dot's view itself.
    EXPECT_EQ(changes, c.slots.empty() && c.dot.empty() ? 0 : 1) << "a view chosen by key is one change";
  }
}

TEST_F(PaletteTest, MemoryDots) {
  int32_t beepsBefore = 0, beepsAfter = 0;
  std::vector<uint32_t> indices;
  RunPalette([&](CControlPalette& p, CDocWindow&) {
    // Alt on a locked dot beeps and changes nothing.
    CImElement* locked = p.Dot(3);
    locked->SetIndex(CControlPalette::kDotStored);
    locked->SetValue(0, CControlPalette::kDotStored);
    locked->SetValue(2, 1);
    recorder->messages.clear();
    beepsBefore = headless->Beeps();
    p.MemoryDotPress(locked, true);
    beepsAfter = headless->Beeps();
    EXPECT_EQ(int32_t(locked->Value(0)), CControlPalette::kDotStored);
    EXPECT_TRUE(recorder->Named("view dot").empty());
    // Alt on an unlocked one clears it.
    CImElement* dot = p.Dot(4);
    dot->SetIndex(CControlPalette::kDotStored);
    dot->SetValue(0, CControlPalette::kDotStored);
    p.MemoryDotPress(dot, true);
    EXPECT_EQ(int32_t(dot->Value(0)), CControlPalette::kDotEmpty);
    // A press makes a dot current and the previous current one stored again.
    p.MemoryDotPress(p.Dot(1), false);
    p.MemoryDotPress(p.Dot(2), false);
    EXPECT_EQ(p.Dot(1)->Index(), CControlPalette::kDotStored);
    EXPECT_EQ(p.Dot(2)->Index(), CControlPalette::kDotCurrent);
    // The view of a dot is taken only for state 2 after 1 or 2 (a missing view counts as kind 1,
    // the top view).
    const struct {
      intptr_t before, after;
      bool takes;
    } select[] = {{1, 2, true}, {2, 2, true}, {0, 2, false}, {1, 1, false}, {2, 0, false}};
    for (const auto& s : select) {
      p.SetViewIndex(5, false);
      CElementMessage m(CElementMessage::kUsed, "view dot", nullptr, "control palette", 0);
      m.data[0] = 6, m.data[1] = s.before, m.data[2] = s.after;
      p.SelectMemoryDotView(m);
      indices.push_back(p.ViewIndex());
      EXPECT_EQ(p.ViewIndex(), s.takes ? 2u : 5u) << s.before << " -> " << s.after;
    }
  });
  EXPECT_EQ(beepsAfter, beepsBefore + 1);
  EXPECT_EQ(indices.size(), 5u);
}

// A dot stored from one camera and recalled while another is shown brings the first back: the
// camera choice names it and its pads answer.
TEST_F(PaletteTest, RecalledDotNamesTheCameraItBringsBack) {
  const struct {
    const char* what;
    uint32_t storedFrom, shownMeanwhile;  // keys: '1' the main camera, '`' the director
    uint32_t index;
    int32_t slot;
  } cases[] = {
      {"main camera", '1', '`', 1, CEditedDocument::kMainCamera},
      {"director", '`', '1', 0, CEditedDocument::kDirectorCamera},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunPalette([&](CControlPalette& p, CDocWindow& w) {
      p.HandleKeyDown(KeyEvent(c.storedFrom));
      p.MemoryDotPress(p.Dot(2), false);
      p.HandleKeyDown(KeyEvent(c.shownMeanwhile));
      p.MemoryDotPress(p.Dot(2), false);
      EXPECT_EQ(w.ViewCamera(), w.Camera(c.slot)) << "the window recalls the stored view";
      EXPECT_EQ(p.ViewIndex(), c.index) << "the choice names the camera shown";
    });
  }
}

// Every help line a palette writes into the help area fits it at its own size: a wider one is
// cut off at both ends.
TEST_F(PaletteTest, EveryPaletteHelpLineFitsTheHelpArea) {
  std::vector<std::string> tooWide;
  int32_t measured = 0;
  RunPalette([&](CControlPalette& p, CDocWindow&) {
    ASSERT_NE(p.BottomText(), nullptr);
    ASSERT_NE(p.BottomText()->Parent(), nullptr);
    // The help texts stand 4 pixels in from each side and keep 2 pixels either side of the text.
    const int32_t room = p.BottomText()->Parent()->Location().Width() - 8 - 4;
    const int32_t palettes[] = {kWordControlPalette, kWordCreatePalette, kWordEditPalette,
                                kWordSkyFogPalette,  kWordTimePalette,   kWordDisplayPalette};
    for (int32_t word : palettes) {
      CPaletteCanvas* canvas = appl.Controller().Canvas(word);
      ASSERT_NE(canvas, nullptr) << word;
      CResourceEnv* env = canvas->Environment();
      ASSERT_NE(env, nullptr) << word;
      for (int32_t id : env->ResTypeIds(CIxText::kEntryType)) {
        CIxText list(env, id);
        for (int32_t i = 0; list.IsValid() && i < list.Count(); ++i) {
          const std::string line = list.Text(i);
          if (line.size() < 3 || !std::isdigit(uint8_t(line[0])) || !std::isdigit(uint8_t(line[1]))) continue;
          CFoStyle style = p.BottomText()->TxStyle();
          style.size = std::min(std::stoi(line.substr(0, 2)), int32_t(CControlPalette::kLargestHelpSize));
          const std::string text = line.substr(2);
          ++measured;
          const int32_t width = style.Bounds(text).Width();
          if (width > room)
            tooWide.push_back(canvas->Name() + ": \"" + text + "\" is " + std::to_string(width) + " wide");
        }
      }
    }
    for (const auto& t : tooWide) ADD_FAILURE() << t << ", the help area " << room;
  });
  EXPECT_GT(measured, 100) << "the palettes' help lines were read";
}

// Dot 0 puts the director's view back and shows it, whichever camera was shown and however often
// it is pressed.
TEST_F(PaletteTest, DotZeroShowsTheDirectorItPutsBack) {
  std::vector<uint32_t> indices;
  std::vector<bool> director;
  RunPalette([&](CControlPalette& p, CDocWindow& w) {
    p.HandleKeyDown(KeyEvent('1'));
    for (int press = 0; press < 2; ++press) {
      p.MemoryDotPress(p.Dot(0), false);
      indices.push_back(p.ViewIndex());
      director.push_back(w.ViewCamera() == w.Camera(CEditedDocument::kDirectorCamera));
    }
  });
  EXPECT_EQ(indices, (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(director, (std::vector<bool>{true, true}));
}

CElementMessage Help(const char* top, const char* bottom) {
  return CElementMessage(CElementMessage::kHelpLine, top, bottom, nullptr, 0);
}

TEST_F(PaletteTest, HelpLines) {
  RunPalette([&](CControlPalette& p, CDocWindow&) {
    CTxElement* top = p.TopText();
    CTxElement* bottom = p.BottomText();
    const struct {
      const char* what;
      const char* top;
      const char* bottom;
      int32_t consoleHeight;
      int32_t topSize;
      std::string topText;
      bool bottomShown;
    } cases[] = {
        {"size 30 is shown at 22", "30Large", "10Small", 768, 22, "Large", true},
        {"size 23 stays", "23Large", "10Small", 768, 23, "Large", true},
        {"size 24 is shown at 22", "24Large", "10Small", 768, 22, "Large", true},
        {"every size is 9 in a low window", "30Large", "10Small", 400, 9, "Large", true},
        {"size 12 as it is", "12Title", "", 768, 12, "Title", false},
        {"two characters make an empty line", "12", "", 768, -1, " ", false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      ASSERT_EQ(p.Console()->Resize(1024, c.consoleHeight), 0);
      p.ShowHelpText(Help(c.top, c.bottom));
      if (c.topSize > 0) {
        EXPECT_EQ(top->TxStyle().size, c.topSize);
      }
      EXPECT_EQ(top->TxString(), c.topText);
      EXPECT_EQ(bottom->IsShown(), c.bottomShown);
    }
    ASSERT_EQ(p.Console()->Resize(1024, 768), 0);
    // Two lines: the bottom text sits 4 pixels above the time display, the top text above it.
    p.ShowHelpText(Help("14Two", "10Lines"));
    EXPECT_EQ(bottom->Location().bottom, p.TimeDisplay()->Location().top - 4);
    EXPECT_EQ(bottom->Location().Height(), 12);
    EXPECT_EQ(top->Location().bottom, bottom->Location().top + 2);
    EXPECT_EQ(top->Location().Height(), 17);
    // Ten one-line helps leave the top text where the first put it.
    p.ShowHelpText(Help("12One line", nullptr));
    const QRect first = top->Location();
    for (int32_t i = 0; i < 9; ++i) p.ShowHelpText(Help("12One line", nullptr));
    EXPECT_EQ(top->Location().top, first.top);
    EXPECT_EQ(top->Location().bottom, first.bottom);
    // No name clears both lines.
    p.ShowHelpText(Help(nullptr, nullptr));
    EXPECT_EQ(top->TxString(), " ");
    EXPECT_EQ(bottom->TxString(), " ");
  });
}

TEST_F(PaletteTest, HoverHelpComesFromTheElementsTextList) {
  std::vector<std::string> lines;
  RunPalette([&](CControlPalette& p, CDocWindow&) {
    recorder->messages.clear();
    EXPECT_EQ(ShowHoverHelp(&p, "trackball control", 0, 1), 0);
    EXPECT_NE(ShowHoverHelp(&p, "no such element", 0, 1), 0);
    for (const auto& m : recorder->messages)
      if (m.kind == CElementMessage::kHelpLine)
        lines.push_back(std::string(m.elementName) + "|" + m.className);
    EXPECT_EQ(p.TopText()->TxString(), "Trackball");
  });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "12Trackball|10Drag to turn the camera");
}

TEST_F(PaletteTest, TheTimeDisplayIsCentredForTimeCodesOnly) {
  RunPalette([&](CControlPalette& p, CDocWindow& w) {
    p.SetTimeDisplayText("00:00:01.12", true);
    EXPECT_EQ(p.TimeDisplay()->TxString(), "00:00:01.12");
    EXPECT_EQ(p.TimeDisplay()->TxStyle().align, CFoStyle::kCentre);
    w.Model().Clock().displayMode = CTimeContext::kShowFrame;
    p.SetTimeDisplayText("42", false);
    EXPECT_EQ(p.TimeDisplay()->TxStyle().align, CFoStyle::kLeft);
  });
}

// The first dot puts the director back rather than keeping a view: its help line says so, while
// every other dot's offers to store or recall.
TEST_F(PaletteTest, TheFirstDotsHelpLineSaysItResetsTheDirector) {
  std::vector<std::string> bottoms;
  RunPalette([&](CControlPalette& p, CDocWindow&) {
    for (int32_t dot = 0; dot < 8; ++dot) {
      const std::string name = "view " + std::to_string(dot) + " dot";
      recorder->messages.clear();
      EXPECT_EQ(ShowHoverHelp(&p, name.c_str(), 0, 1), 0) << name;
      std::string bottom;
      for (const auto& m : recorder->messages)
        if (m.kind == CElementMessage::kHelpLine && m.className) bottom = m.className;
      bottoms.push_back(bottom);
    }
  });
  ASSERT_EQ(bottoms.size(), 8u);
  EXPECT_NE(bottoms[0].find("director"), std::string::npos) << bottoms[0];
  EXPECT_EQ(bottoms[0].find("Store"), std::string::npos) << bottoms[0];
  for (size_t dot = 1; dot < bottoms.size(); ++dot)
    EXPECT_NE(bottoms[dot].find("Store or recall"), std::string::npos) << dot << ": " << bottoms[dot];
}

}  // namespace
