// The preset name dialogs and the hierarchy dialog in the program, with a recording requester
// first on the bus: what reaches it and when, the texts they keep and store, their set-up, and
// the modal level each leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorFixture.h"
#include "app/CharacterSets.h"
#include "editors/CAddPresetDialog.h"
#include "editors/CDeletePresetDialog.h"
#include "editors/CHierarchyDialog.h"
#include "files/documents/CPresetDescr.h"
#include "quorl/CFile.h"
#include "quorl/CResourceEnv.h"

namespace {

// What the requester saw of a group: the name, and whether the dialog was closed and the level
// back when it came.
struct Answer {
  std::string name;
  bool dialogClosed;
  int32_t level;
};

class PresetDialogs : public EditorTest {
 protected:
  // Records every message of `group` as the requester sees it, with the state of `dialog`.
  void Watch(const char* group, CPaletteCanvas* dialog) {
    // The callback runs while a message is still travelling, so an answer holds the dialog's state
    // at that moment, not the state once things have settled. It keeps the bare `group` and
    // `dialog` pointers, so both must live as long as messages can arrive; the tests pass a
    // class's name constant and a canvas taken from the program.
    recorder->onMessage = [this, group, dialog](CElementMessage& m) {
      if (m.GroupIs(group))
        answers.push_back({m.elementName ? m.elementName : "", !dialog->Visible(), Level()});
    };
  }
  std::vector<Answer> answers;
};

// Both keys are played in one run on the same dialog. The script steps are queued and may run
// after the start lambda has returned, so they copy `dialog`, a local of that lambda, and reach
// the vectors outside by reference.
TEST_F(PresetDialogs, AddPresetClosesOnReturnAndEscapeBeforeTheRequesterHearsOfIt) {
  struct Case {
    const char* what;
    int32_t key;
    uint32_t character;
    const char* expected;
  };
  const Case cases[] = {{"Return in the name field", kVkReturn, '\r', "ok"},
                        {"Escape in the name field", kVkEscape, 27, "cancel"}};
  int32_t before = -1;
  std::vector<int32_t> levelsUp;
  std::vector<std::string> finalState;
  bool emptyFocused = false;
  RunEditors(
      [&](CDocWindow&) {
        auto* dialog = Dialog<CAddPresetDialog>(kWordAddPreset);
        ASSERT_NE(dialog, nullptr) << "built with the program's canvases";
        ASSERT_EQ(dialog->EnsureSetUp(), 0);
        Watch(CAddPresetDialog::kCanvasName, dialog);
        before = Level();
        CScriptDriver s = Script();
        for (const Case& c : cases) {
          s.Then([&, dialog](CConsole&) {
            dialog->SetName("");
            dialog->BringUp();
            levelsUp.push_back(Level());
            emptyFocused =
                dialog->NameField()->Window()->HasFocus() && dialog->NameField()->TextLength() == 0;
          });
          // A pressed button shows for two ticks before its message goes out.
          s.WaitMs(10).Key(c.key, c.character).WaitMs(100);
        }
        s.Then([&, dialog](CConsole&) { finalState.push_back(dialog->Visible() ? "still up" : "closed"); });
      },
      600);
  // One answer per key, no more and no fewer; a wrong count stops the test here because the loop
  // below indexes `answers` by case.
  ASSERT_EQ(answers.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(answers[i].name, cases[i].expected) << cases[i].what;
    EXPECT_TRUE(answers[i].dialogClosed) << cases[i].what;
    EXPECT_EQ(answers[i].level, before) << cases[i].what << ": the level back when the requester hears";
    EXPECT_EQ(levelsUp[i], before + 1) << cases[i].what;
  }
  EXPECT_TRUE(emptyFocused) << "an empty name leaves the field empty and focused";
  EXPECT_EQ(finalState, std::vector<std::string>{"closed"});
}

TEST_F(PresetDialogs, AddPresetTextsGoToTheRecordInMacRomanAndAreCut) {
  std::string storedName, shownAgain, cutName, cutDescription, description;
  const std::string windowsName = "Caf\xE9 noir";  // e acute in the Windows set
  RunEditors([&](CDocWindow&) {
    auto* dialog = Dialog<CAddPresetDialog>(kWordAddPreset);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->EnsureSetUp(), 0);
    dialog->SetName(windowsName.c_str());
    // Gives the second SetName something to clear: without this text, the empty description stored
    // below would prove nothing.
    dialog->DescriptionField()->SetText("old text");
    dialog->SetName(windowsName.c_str());
    CPresetDescr record;
    ASSERT_TRUE(dialog->StoreDescription(record));
    storedName = record.Name();
    description = record.Description();
    // SetTexts takes Mac Roman, as the record holds it, where 8E is e acute. Passing the stored
    // name back closes the circle: Windows text to record in StoreDescription, record to Windows
    // text here.
    ASSERT_TRUE(dialog->SetTexts(record.Name().c_str(), "A dark \x8E"));
    shownAgain = dialog->NameField()->GetText();
    // Both texts are longer than the record keeps: 63 of the 70 characters are expected in the
    // name and 256 of the 300 in the description.
    std::string longName(70, 'n'), longDescription(300, 'd');
    dialog->NameField()->SetText(longName.c_str());
    dialog->DescriptionField()->SetText(longDescription.c_str());
    CPresetDescr cut;
    dialog->StoreDescription(cut);
    cutName = cut.Name();
    cutDescription = cut.Description();
  });
  // The table starts at character 128, so E9 (233) is entry 105.
  const uint8_t macEAcute = WindowsToMacTable()[0xE9 - 128];
  // Were the two codes equal, the check of the stored name would pass even without a conversion.
  ASSERT_NE(macEAcute, 0xE9);
  EXPECT_EQ(storedName, std::string("Caf") + char(macEAcute) + " noir") << "Mac Roman in the record";
  EXPECT_EQ(description, "") << "SetName clears the description";
  EXPECT_EQ(shownAgain, windowsName) << "back in the Windows set through SetTexts";
  EXPECT_EQ(cutName.size(), 63u);
  EXPECT_EQ(cutDescription.size(), 256u);
}

// The notify name travels as a message of its own, ahead of "delete" and under the same group,
// which is why Watch hears both.
TEST_F(PresetDialogs, DeleteSendsNothingOnCancelAndTheNotifyNameBeforeDelete) {
  struct Case {
    const char* what;
    const char* notify;
    bool click;  // the button pressed with the pointer, else its key
    const char* button;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"cancel", "forget me", false, "cancel", {}},
      {"delete with a notify name", "remove these", false, "delete", {"remove these", "delete"}},
      {"delete clicked without one", nullptr, true, "delete", {"delete"}}};
  std::vector<std::vector<Answer>> heard(std::size(cases));
  std::vector<int32_t> after(std::size(cases), -1);
  // Starts as true so that the check for false at the end fails if the step that fills it never
  // runs.
  std::vector<bool> notifyLeft(std::size(cases), true);
  int32_t before = -1;
  RunEditors(
      [&](CDocWindow&) {
        auto* dialog = Dialog<CDeletePresetDialog>(kWordDeletePreset);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->EnsureSetUp(), 0);
        Watch(CDeletePresetDialog::kCanvasName, dialog);
        before = Level();
        CScriptDriver s = Script();
        for (size_t i = 0; i < std::size(cases); ++i) {
          const Case& c = cases[i];
          s.Then([&, dialog, c](CConsole&) {
            // `answers` is shared by the cases, so it is emptied at each opening and copied to
            // `heard[i]` once the key or press has had its 100 ms.
            answers.clear();
            dialog->SetNotifyName(c.notify);
            dialog->BringUpModal(false);
          });
          s.WaitMs(10);
          if (c.click)
            s.PressAt(*dialog, c.button).WaitMs(10).Release();
          else if (std::string(c.button) == "delete")
            s.Key(kVkReturn, '\r');
          else
            s.Key(kVkEscape, 27);
          s.WaitMs(100).Then([&, dialog, i](CConsole&) {
            heard[i] = answers;
            after[i] = Level();
            notifyLeft[i] = dialog->HasNotifyName();
          });
        }
      },
      800);
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::vector<std::string> names;
    // For "delete" with a notify name this runs twice, so the dialog must be down and the level
    // back before the first of the two messages, not just by the last. On cancel there is nothing
    // to go through, and the empty list is compared below.
    for (const Answer& a : heard[i]) {
      names.push_back(a.name);
      EXPECT_TRUE(a.dialogClosed) << cases[i].what << ": " << a.name;
      EXPECT_EQ(a.level, before) << cases[i].what << ": " << a.name;
    }
    EXPECT_EQ(names, cases[i].expected) << cases[i].what;
    EXPECT_EQ(after[i], before) << cases[i].what;
  }
  EXPECT_FALSE(notifyLeft[1]) << "the notify name is cleared once sent";
}

TEST_F(PresetDialogs, EachDialogOpenedAndClosedLeavesTheModalLevelAndTheDocument) {
  struct Case {
    const char* what;
    int32_t word;
    int32_t closeKey;
    uint32_t closeCharacter;
  };
  const Case cases[] = {{"add preset", kWordAddPreset, kVkEscape, 27},
                        {"delete preset", kWordDeletePreset, kVkEscape, 27},
                        {"edit hierarchy", kWordHierarchy, kVkReturn, '\r'}};
  std::vector<int32_t> up(std::size(cases), -1), down(std::size(cases), -1);
  int32_t before = -1;
  uint32_t flagsBefore = 0, flagsAfter = 1;
  uint32_t listPixel = 0;
  int32_t opened = -1;
  std::vector<std::string> hierarchyHeard;
  RunEditors(
      [&](CDocWindow& w) {
        before = Level();
        flagsBefore = w.DocumentFlags();
        CScriptDriver s = Script();
        for (size_t i = 0; i < std::size(cases); ++i) {
          const Case& c = cases[i];
          s.Then([&, c, i](CConsole&) {
            CPaletteCanvas* dialog = appl.Controller().Canvas(c.word);
            ASSERT_NE(dialog, nullptr) << c.what;
            if (auto* add = dynamic_cast<CAddPresetDialog*>(dialog)) {
              ASSERT_EQ(add->EnsureSetUp(), 0);
              add->SetName("x");
              add->BringUp();
            } else if (dynamic_cast<CHierarchyDialog*>(dialog)) {
              // Opened by its message from another group; set up on the way.
              CElementMessage open(CElementMessage::kUsed, CHierarchyDialog::kCanvasName, nullptr,
                                   "doc window", 0);
              // The expected 26 is not 0, so the opening message counts as taken, while the scroll
              // below must return 0 to be passed on.
              opened = dialog->HandleElementMessage(open);
              CElement* list = nullptr;
              dialog->FindByName(CHierarchyDialog::kListName, &list);
              // A list that is not found leaves `listPixel` at 0, which fails the check for white.
              if (list) {
                const QRect r = list->PhLocation();
                listPixel =
                    CScriptDriver::CanvasPixel(*dialog, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
              }
              CElementMessage scroll(CElementMessage::kUsed, "scroll up", nullptr,
                                     CHierarchyDialog::kCanvasName, 0);
              hierarchyHeard.push_back(dialog->HandleElementMessage(scroll) == 0 ? "scroll passed on"
                                                                                 : "scroll taken");
            } else {
              ASSERT_EQ(dialog->EnsureSetUp(), 0);
              dialog->BringUpModal(false);
            }
            up[i] = Level();
          });
          s.WaitMs(10).Key(c.closeKey, c.closeCharacter).WaitMs(100).Then([&, i](CConsole&) {
            down[i] = Level();
          });
        }
        // `&w = w` ties the step to the window itself; the start lambda's own parameter may be out
        // of scope by the time a queued step runs.
        s.Then([&, &w = w](CConsole&) { flagsAfter = w.DocumentFlags(); });
      },
      800);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(up[i], before + 1) << cases[i].what;
    EXPECT_EQ(down[i], before) << cases[i].what;
  }
  EXPECT_EQ(opened, 26);
  EXPECT_EQ(listPixel & 0xFFFFFFu, 0xFFFFFFu) << "the list is white";
  EXPECT_EQ(hierarchyHeard, std::vector<std::string>{"scroll passed on"});
  // Only the changed bit is compared; the other flags may differ without failing the test.
  EXPECT_EQ(flagsAfter & kDocChanged, flagsBefore & kDocChanged) << "the document is unchanged";
}

// On a console of its own, without an application whose loop could beat, the subscription is
// refused and the set-up fails with 13; once the program runs, the next use sets the dialog up
// from the start.
TEST(AddPresetSetUp, ARefusedHeartbeatFailsWith13AndTheNextUseRetries) {
  // An application left over from an earlier test could accept the subscription, and the refusal
  // below would not happen.
  ASSERT_EQ(CAppl::Appl(), nullptr);
  CHeadlessBackend* lone = nullptr;
  CConsole console(1024, 768, DocProgram::MakeBackend(lone));
  CUICommandFunction bus;
  CResourceEnv env(CFileSp(TARNVALE_DATA_DIR "/addpreset.dat"), CFile::kPermRead);
  ASSERT_TRUE(env.IsOpen());
  auto dialog = std::make_unique<CAddPresetDialog>(bus, &env);
  ASSERT_TRUE(dialog->IsValid());
  // The failure comes late: the canvas has its two text fields by then, yet IsSetUp stays false,
  // so the next EnsureSetUp does the work again.
  EXPECT_EQ(dialog->EnsureSetUp(), 13);
  EXPECT_FALSE(dialog->IsSetUp());
  EXPECT_EQ(dialog->TextFields().Count(), 2) << "the canvas itself was set up";

  CHeadlessBackend* headless = nullptr;
  auto appl = std::make_unique<CMainAppl>(DocProgram::MakeBackend(headless), 1024, 768);
  // The same dialog object is used again now that an application exists. It must still count two
  // fields, where keeping the first pair would give four.
  EXPECT_EQ(dialog->EnsureSetUp(), 0);
  EXPECT_TRUE(dialog->IsSetUp());
  EXPECT_EQ(dialog->TextFields().Count(), 2) << "the fields of the failed set-up are gone";
  // Taken while the dialog lives and used after its deletion only as a key to search by; it is not
  // followed.
  const void* member = dialog.get();
  EXPECT_GE(appl->Loop().HeartbeatCF().FindMember(member), 0);
  // `appl` is declared after `dialog` and would be destroyed first at the end of the test; the
  // reset makes the dialog go while the loop is still there to be asked.
  dialog.reset();
  EXPECT_EQ(appl->Loop().HeartbeatCF().FindMember(member), -1) << "a deleted dialog beats no more";
}

}  // namespace
