// The prompts in the running program: the save changes prompt answers by key (the changes go by
// a chord only) and closes before its answer travels on, the revert prompt reverts once or not at
// all, and the name prompt keeps at most 31 characters.
#include <gtest/gtest.h>

#include <string>

#include "DialogsFixture.h"
#include "app/ButtonBehaviours.h"
#include "editors/CDocSetupDialog.h"
#include "editors/CRevertChangesDialog.h"
#include "editors/CSaveChangesDialog.h"
#include "editors/CSaveNewTextureDialog.h"
#include "quorl/CTxElement.h"

namespace {

class Prompts : public ::testing::Test, public DialogsProgram {};

// Ten prompts are played in one run. A row opens the prompt, sends one key, notes what happened
// and closes whatever is still up, because the next row must go from level 0 to 1 when it opens.
TEST_F(Prompts, SaveChangesAnswersByKeyEachAfterTheLevelDropped) {
  struct Row {
    const char* what;
    int32_t vk;
    // A character of 0 marks a chord, which types nothing; the beep check below relies on it.
    uint32_t character, modifiers;
    const char* answer;  // null: the prompt stays up and beeps
  };
  // Only a chord lets the changes go: a letter typed on into the prompt beeps, however long it
  // has been up.
  const Row rows[] = {{"Ctrl+D", 'D', 0, kModControl, "dont save"},
                      {"Ctrl+Shift+D", 'D', 0, kModControl | kModShift, "dont save"},
                      {"d answers nothing", 'D', 'd', 0, nullptr},
                      {"D answers nothing", 'D', 'D', kModShift, nullptr},
                      {"Alt+D answers nothing", 'D', 0, kModOption, nullptr},
                      {"Return", kVkReturn, 13, 0, "save"},
                      {"Esc", kVkEscape, 27, 0, "save cancel"},
                      {"Ctrl+110", 110, 0, kModControl, "save cancel"},
                      {"S answers nothing", 'S', 's', 0, nullptr},
                      {"a slash answers nothing", 191, '/', 0, nullptr}};
  const std::string path = data_.Path() + "/prompted.tn3";
  // The starting values cannot pass for results: a `levelUp` of -1 fails the row if its opening
  // step never ran.
  struct Seen {
    std::vector<DialogListener::Heard> answers;
    int32_t levelUp = -1, levelAfter = -1, beeps = 0;
    bool visibleAfter = true, setupAfter = false;
  };
  std::vector<Seen> seen(std::size(rows));
  RunDialogs(
      [&] {
        CDocWindow* w = peers.Window();
        auto* prompt = Canvas<CSaveChangesDialog>(kWordSaveChanges);
        ASSERT_NE(prompt, nullptr);
        // The listener notes whether this canvas is visible as a message reaches it, which later
        // shows that the prompt closed before its answer went out.
        last.watched = prompt;
        // Saved once, so that "save" writes without asking where.
        headless->QueuePath(path);
        ASSERT_EQ(w->Save(true), 0);
        CScriptDriver script = Script();
        for (size_t i = 0; i < std::size(rows); ++i) {
          const Row& r = rows[i];
          script.Wait(2).Then([&, i, prompt](CConsole&) {
            last.heard.clear();
            ASSERT_EQ(prompt->EnsureSetUp(), 0);
            prompt->BringUpModal(false);
            seen[i].levelUp = Level();
            // Holds the count at the opening for now; the step after the key turns it into the
            // difference, so 4 before and 5 after leave 1.
            seen[i].beeps = headless->Beeps();
          });
          script.Key(r.vk, r.character, r.modifiers).WaitMs(kSettleMs).Then([&, i, prompt](CConsole&) {
            seen[i].beeps = headless->Beeps() - seen[i].beeps;
            seen[i].answers = last.OfGroup(CSaveChangesDialog::kCanvasName);
            // With nothing pending the prompt was for a new document, whose setup follows.
            auto* setup = Canvas<CDocSetupDialog>(kWordDocSetup);
            // The setup dialog is modal too. It is closed before the level is read, or its own
            // level would be counted as one the prompt left behind.
            seen[i].setupAfter = setup && setup->Visible();
            if (seen[i].setupAfter) setup->EndModal();
            seen[i].levelAfter = Level();
            seen[i].visibleAfter = prompt->Visible();
            if (prompt->Visible()) prompt->EndModal();
          });
        }
      },
      8000);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.what);
    EXPECT_EQ(seen[i].levelUp, 1);
    if (!r.answer) {
      EXPECT_TRUE(seen[i].answers.empty());
      EXPECT_TRUE(seen[i].visibleAfter);
      EXPECT_EQ(seen[i].levelAfter, 1);
      // A typed character says it went nowhere; a chord no answer takes says nothing.
      EXPECT_EQ(seen[i].beeps, r.character != 0 ? 1 : 0);
      continue;
    }
    ASSERT_EQ(seen[i].answers.size(), 1u);
    EXPECT_EQ(seen[i].answers[0].name, r.answer);
    EXPECT_EQ(seen[i].answers[0].level, 0) << "the level drops before the requester hears";
    EXPECT_FALSE(seen[i].answers[0].watchedVisible);
    EXPECT_FALSE(seen[i].visibleAfter);
    EXPECT_EQ(seen[i].levelAfter, 0);
    // The setup follows "save" and "dont save" but not "save cancel". The std::string makes this a
    // comparison of text; two plain char pointers would compare addresses.
    EXPECT_EQ(seen[i].setupAfter, std::string(r.answer) != "save cancel");
  }
}

TEST_F(Prompts, RevertRevertsOnceAndCancelLeavesTheDocument) {
  struct Row {
    const char* what;
    int32_t vk;
    uint32_t character, modifiers;
    // How often the done message must be heard. It is kept apart from `answered`, as Return and
    // Esc close the prompt without a revert: 0 and true.
    size_t dones;
    bool answered;
  };
  // The changes go by Ctrl+R alone; Return and Esc keep them, a letter answers nothing.
  const Row rows[] = {{"revert (Ctrl+R)", 'R', 0, kModControl, 1, true},
                      {"Return keeps the changes", kVkReturn, 13, 0, 0, true},
                      {"revert cancel (Esc)", kVkEscape, 27, 0, 0, true},
                      {"r answers nothing", 'R', 'r', 0, 0, false}};
  // Each row has a program of its own, so the changed flag and the messages heard in one row have
  // no effect on the next.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    DialogsProgram run;
    const std::string path = run.data_.Path() + "/reverted.tn3";
    bool upAfterCommand = false, visibleAfter = true;
    uint32_t flagsAfter = 0;
    int32_t levelAfter = -1;
    run.RunDialogs(
        [&] {
          CDocWindow* w = run.peers.Window();
          run.headless->QueuePath(path);
          ASSERT_EQ(w->Save(true), 0);
          // Only the flag is set here; the document itself is not edited. It is set after the
          // save, so that nothing the save does to the flags can undo it, and it is what makes the
          // command ask first.
          w->SetDocumentFlags(w->DocumentFlags() | kDocChanged);
          run.first.heard.clear();
          run.appl.Controller().DoCommand(MakeFourCC("rvrt"));
          auto* prompt = run.Canvas<CRevertChangesDialog>(kWordRevertChanges);
          ASSERT_NE(prompt, nullptr);
          // DoCommand has returned with the prompt already up: it opens the prompt and does not
          // wait for the answer, which the script gives afterwards.
          upAfterCommand = prompt->Visible() && run.Level() == 1;
          run.Script()
              .Key(r.vk, r.character, r.modifiers)
              .WaitMs(DialogsProgram::kSettleMs)
              .Then([&, w, prompt](CConsole&) {
                flagsAfter = w->DocumentFlags();
                visibleAfter = prompt->Visible();
                levelAfter = run.Level();
                if (visibleAfter) prompt->EndModal();
              });
        },
        2000);
    ASSERT_EQ(run.runResult, 0) << run.appl.StartUpFailure();
    EXPECT_TRUE(upAfterCommand) << "a changed document asks first";
    EXPECT_EQ(run.first.Count(CRevertChangesDialog::kDoneName), r.dones);
    // The changed flag goes with the revert and stays in the other three rows: one done means
    // clear, none means still set.
    EXPECT_EQ((flagsAfter & kDocChanged) != 0, r.dones == 0);
    EXPECT_EQ(visibleAfter, !r.answered);
    EXPECT_EQ(levelAfter, r.answered ? 0 : 1);
  }
}

TEST_F(Prompts, TheNameKeepsAtMost31CharactersWithOneBeepPerCut) {
  struct Row {
    const char* what;
    std::string start, clipboard;
    int32_t typed;  // characters typed after the paste
    size_t length;
    int32_t beeps;
  };
  const std::string forty(40, 'n');
  // Opening with "old" and pasting 31 gives 31 without a beep, so the paste replaces the starting
  // text; added to it, the name would be 34 long and be cut. The last row stays under the limit:
  // 10 pasted and 2 typed make 12.
  const Row rows[] = {{"40 pasted", "old", forty, 0, 31, 1},
                      {"31 pasted", "old", std::string(31, 'k'), 0, 31, 0},
                      {"a 32nd typed", "", std::string(31, 'k'), 1, 31, 1},
                      {"10 pasted, 2 typed", "", "ten chars.", 2, 12, 0}};
  struct Seen {
    std::string text;
    int32_t beeps = 0;
    bool focused = false;
    int32_t beepsBefore = 0;
  };
  std::vector<Seen> seen(std::size(rows));
  std::string info;
  int32_t infoIndex = -1;
  RunDialogs(
      [&] {
        auto* prompt = Canvas<CSaveNewTextureDialog>(kWordSaveNewTexture);
        ASSERT_NE(prompt, nullptr);
        ASSERT_EQ(prompt->EnsureSetUp(), 0);
        EXPECT_EQ(prompt->SetInfoText(CSaveNewTextureDialog::kInfoRename), 0);
        CElement* e = nullptr;
        prompt->FindByName("save info text", &e);
        // The condition covers both assignments, so if the element is missing or of another type
        // `infoIndex` stays -1 and the check for 1 fails.
        if (auto* t = dynamic_cast<CTxElement*>(e)) info = t->ShownText(), infoIndex = t->TxIndex();
        CScriptDriver script = Script();
        for (size_t i = 0; i < std::size(rows); ++i) {
          const Row& r = rows[i];
          script.Wait(2).Then([&, i, prompt](CConsole&) {
            EXPECT_EQ(prompt->Open(rows[i].start.c_str()), 0);
            // The clipboard is filled in the same step as the opening, so that a row pastes its
            // own text and not that of the row queued last.
            appl.Console().Backend().SetClipboardText(rows[i].clipboard);
            seen[i].beepsBefore = headless->Beeps();
          });
          script.Key('V', 0, kModControl);
          // Typed one key at a time, after the paste. In the third row the field is already full
          // at 31, so the single x adds a beep and no length.
          for (int32_t k = 0; k < r.typed; ++k) script.Key('X', 'x');
          script.WaitMs(kSettleMs).Then([&, i, prompt](CConsole&) {
            seen[i].text = prompt->Field()->GetText();
            seen[i].beeps = headless->Beeps() - seen[i].beepsBefore;
            seen[i].focused = prompt->Field()->Window()->HasFocus();
            prompt->EndModal();
          });
        }
      },
      2000);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(infoIndex, 1);
  EXPECT_EQ(info, "New picture name, at most 31 characters:");
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].what);
    EXPECT_EQ(seen[i].text.size(), rows[i].length) << seen[i].text;
    EXPECT_EQ(seen[i].beeps, rows[i].beeps);
    EXPECT_TRUE(seen[i].focused);
  }
  EXPECT_EQ(seen[0].text, std::string(31, 'n'));
}

// The name field has the focus when these keys arrive, so they must reach the prompt's buttons
// from there. Unlike the save changes prompt, this one leaves its closing to the requester: it
// sends its answer, and the test closes it in the requester's place.
TEST_F(Prompts, ReturnAndEscInTheNameAreTheButtonsAndTabStays) {
  struct Row {
    const char* what;
    int32_t vk;
    uint32_t character;
    const char* answer;  // null: nothing goes out
  };
  const Row rows[] = {{"Return", kVkReturn, 13, "save ok"},
                      {"Esc", kVkEscape, 27, "save cancel"},
                      {"Tab", kVkTab, 9, nullptr}};
  struct Seen {
    std::vector<DialogListener::Heard> answers;
    bool focused = false;
    std::string text;
  };
  std::vector<Seen> seen(std::size(rows));
  RunDialogs(
      [&] {
        auto* prompt = Canvas<CSaveNewTextureDialog>(kWordSaveNewTexture);
        ASSERT_NE(prompt, nullptr);
        ASSERT_EQ(prompt->EnsureSetUp(), 0);
        CScriptDriver script = Script();
        for (size_t i = 0; i < std::size(rows); ++i) {
          script.Wait(2).Then([&, prompt](CConsole&) {
            first.heard.clear();
            prompt->Open("granite");
          });
          script.Key(rows[i].vk, rows[i].character).WaitMs(kSettleMs).Then([&, i, prompt](CConsole&) {
            seen[i].answers = first.OfGroup(CSaveNewTextureDialog::kCanvasName);
            seen[i].focused = prompt->Field()->Window()->HasFocus();
            seen[i].text = prompt->Field()->GetText();
            prompt->EndModal();  // the requester closes it
          });
        }
      },
      1000);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].what);
    // None of the three keys may type into the field: the name is as it was opened, and the focus
    // has not moved, even on Tab.
    EXPECT_EQ(seen[i].text, "granite");
    EXPECT_TRUE(seen[i].focused);
    if (!rows[i].answer) {
      EXPECT_TRUE(seen[i].answers.empty());
      continue;
    }
    ASSERT_EQ(seen[i].answers.size(), 1u);
    EXPECT_EQ(seen[i].answers[0].name, rows[i].answer);
  }
}

}  // namespace
