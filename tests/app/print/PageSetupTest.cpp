/*
 * Works the page setup dialog as a user would and checks the print settings it leaves behind. The
 * tests queue presses and keys first; nothing happens until RunModal turns the loop and plays
 * them. The dialog is given the controller's settings and changes them in place, so the tests read
 * the outcome from Settings(). Further tests open the dialog through the print job and take its
 * messages from a replaced text list.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PrintFixture.h"
#include "app/print/CPageSetupCanvas.h"
#include "app/print/CPrintJob.h"
#include "quorl/CIxText.h"
#include "quorl/CTxElement.h"
#include "support/QuorlTempDir.h"

namespace {

class PageSetup : public PrintTest {
 protected:
  std::unique_ptr<CPageSetupCanvas> Open() {
    auto d = std::make_unique<CPageSetupCanvas>(&appl.Console(), Settings());
    // EXPECT and not ASSERT, because a function that returns a value cannot hold an ASSERT.
    EXPECT_EQ(d->Build(), kResultOK);
    return d;
  }
};

TEST_F(PageSetup, OpensWithTheRunsSettings) {
  // The order is centre, resolution, copies. A resolution of 150 is not the default 72, so the
  // dialog opens with the custom button on and 150 in its field.
  Settings() = {false, 150, 4};
  auto d = Open();
  EXPECT_FALSE(d->Checked("center page"));
  EXPECT_EQ(d->FieldText("copies"), "4");
  EXPECT_FALSE(d->Checked("default dpi"));
  EXPECT_TRUE(d->Checked("custom dpi"));
  EXPECT_EQ(d->FieldText("custom dpi value"), "150");
  // In the middle of the console.
  EXPECT_EQ(d->Location().left, (1024 - 300) / 2);

  Settings() = CPrintSettings{};
  auto fresh = Open();
  EXPECT_TRUE(fresh->Checked("center page"));
  EXPECT_TRUE(fresh->Checked("default dpi"));
  EXPECT_FALSE(fresh->Checked("custom dpi"));
}

// Each case types into the fields, presses OK once and ends the dialog with Esc if it is still
// open. A refused value shows its message over the dialog, which stays open.
TEST_F(PageSetup, OkKeepsTheDialogOpenUntilTheValuesAreSound) {
  // input queues the case's keys and presses, messages lists the boxes expected as "caption:
  // message", closed says whether OK ends the dialog, and after is what the settings must hold at
  // the end.
  struct Case {
    const char* what;
    std::function<void(CPageSetupCanvas&)> input;
    std::vector<std::string> messages;
    bool closed;
    CPrintSettings after;
  };
  const Case cases[] = {
      {"0 copies",
       [this](CPageSetupCanvas&) {
         // The copies field has the keyboard when the dialog opens, so no press is needed before
         // typing.
         Erase(1);
         Type("0");
       },
       {"Number of copies error: Number of copies cannot be less than 1!"},
       false,
       {true, 72, 1}},
      {"no copies at all",
       [this](CPageSetupCanvas&) { Erase(1); },
       {"Number of copies error: Number of copies cannot be less than 1!"},
       false,
       {true, 72, 1}},
      {"a custom 71 dpi",
       [this](CPageSetupCanvas& d) {
         // The custom button has to be chosen as well; while the default is on, the number in the
         // custom field is not checked.
         script.WaitMs(5).PressAt(d, "custom dpi");
         script.WaitMs(5).PressAt(d, "custom dpi value");
         // Two backspaces for the two digits of the starting value 72.
         Erase(2);
         Type("71");
       },
       {"DPI error: DPI cannot be less than 72!"},
       false,
       {true, 72, 1}},
      {"a custom 72 dpi and 3 copies",
       [this](CPageSetupCanvas& d) {
         Erase(1);
         Type("3");
         script.WaitMs(5).PressAt(d, "custom dpi");
         script.WaitMs(5).Key(kVkTab);  // on to the resolution field
         Erase(2);
         Type("72");
       },
       {},
       true,
       {true, 72, 3}},
      {"a custom 300 dpi, not centred",
       [this](CPageSetupCanvas& d) {
         script.WaitMs(5).PressAt(d, "center page");
         script.WaitMs(5).PressAt(d, "custom dpi");
         script.WaitMs(5).PressAt(d, "custom dpi value");
         Erase(2);
         Type("300");
       },
       {},
       true,
       {false, 300, 1}},
      {"the default wins over a custom value too small",
       [this](CPageSetupCanvas& d) {
         // The 5 would be refused as a custom value, but choosing the default afterwards makes OK
         // use 72 without looking at it.
         script.WaitMs(5).PressAt(d, "custom dpi value");
         Erase(2);
         Type("5");
         script.WaitMs(5).PressAt(d, "default dpi");
       },
       {},
       true,
       {true, 72, 1}},
      {"centre taken at once, though the copies are refused",
       [this](CPageSetupCanvas& d) {
         // The refused OK still leaves centring off, and the Esc that follows does not bring it
         // back. In CancelChangesNothing, where OK is never pressed, the same press has no lasting
         // effect.
         script.WaitMs(5).PressAt(d, "center page");
         Erase(1);
       },
       {"Number of copies error: Number of copies cannot be less than 1!"},
       false,
       {false, 72, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An accepted case changes the shared settings, so they are reset before the dialog reads
    // them.
    Settings() = CPrintSettings{};
    auto d = Open();
    std::vector<std::string> seen;
    bool openAfterMessage = false;
    c.input(*d);
    script.WaitMs(5).PressAt(*d, "ok");
    // A refusal adds three steps: read and dismiss the box, note that the dialog is still showing,
    // then press Esc. Without the Esc the dialog would stay open and RunModal would not return.
    if (!c.messages.empty()) {
      NoteMessageBox(seen);
      script.WaitMs(5).Then([&](CConsole&) { openAfterMessage = d->Visible(); });
      script.WaitMs(5).Key(kVkEscape, 27);
    }
    // The queued steps write to seen and openAfterMessage by reference, so both must live until
    // this call returns.
    const int32_t result = d->RunModal();
    EXPECT_EQ(result, c.closed ? int32_t(CPageSetupCanvas::kOk) : int32_t(kResultCancelled));
    EXPECT_EQ(seen, c.messages);
    EXPECT_EQ(openAfterMessage, !c.messages.empty());
    EXPECT_EQ(Settings().centre, c.after.centre);
    EXPECT_EQ(Settings().dpi, c.after.dpi);
    EXPECT_EQ(Settings().copies, c.after.copies);
    EXPECT_FALSE(d->Visible());
  }
}

TEST_F(PageSetup, CancelChangesNothing) {
  Settings() = {true, 200, 2};
  auto d = Open();
  script.WaitMs(5).PressAt(*d, "center page");
  Type("5");
  script.WaitMs(5).PressAt(*d, "cancel");
  // The Cancel button has a result of its own; Esc gives kResultCancelled instead.
  EXPECT_EQ(d->RunModal(), CPageSetupCanvas::kCancel);
  EXPECT_TRUE(Settings().centre);
  EXPECT_EQ(Settings().dpi, 200);
  EXPECT_EQ(Settings().copies, 2);
}

TEST_F(PageSetup, FieldsTakeDigitsOnly) {
  auto d = Open();
  // The value shows selected: the first digit replaces it; the field holds nine digits.
  Type("12345678901");
  script.WaitMs(5).Key('A', 'A');
  script.WaitMs(5).Key(kVkEscape, 27);
  EXPECT_EQ(d->RunModal(), kResultCancelled);
  EXPECT_EQ(d->FieldText("copies"), "123456789");
  // Three keys are refused, the tenth and eleventh digits and the letter, but only two beeps are
  // expected.
  EXPECT_EQ(headless->Beeps(), 2);

  // Typed on, the digits add to the value; Ctrl+A selects it whole again, to be replaced.
  auto again = Open();
  // The 2 replaces the selected 1 and the 5 makes it 25; after Ctrl+A the 7 replaces both digits.
  Type("2");
  Type("5");
  script.WaitMs(5).Key('A', 0, kModControl);
  Type("7");
  script.WaitMs(5).Key(kVkEscape, 27);
  EXPECT_EQ(again->RunModal(), kResultCancelled);
  EXPECT_EQ(again->FieldText("copies"), "7");

  // The largest 32-bit integer is still read. One more, a stray letter or an empty text gives 0,
  // which is below both minimums, 1 copy and 72 dpi.
  EXPECT_EQ(CPrintModalCanvas::ReadUnsigned("2147483647"), INT32_MAX);
  EXPECT_EQ(CPrintModalCanvas::ReadUnsigned("2147483648"), 0) << "too large for the setting";
  EXPECT_EQ(CPrintModalCanvas::ReadUnsigned("1a"), 0);
  EXPECT_EQ(CPrintModalCanvas::ReadUnsigned(""), 0);
}

TEST_F(PageSetup, ThroughThePrintJob) {
  CPrintJob job(&appl.Console(), Settings());
  Settings() = {true, 300, 5};
  headless->QueueAnswer(CPageSetupCanvas::kCancel);
  // The job answers OK although the dialog was cancelled, and it keeps the printer.
  EXPECT_EQ(job.PageSetup(), kResultOK);
  ASSERT_NE(job.Printer(), nullptr);
  EXPECT_EQ(job.Printer()->DocumentName(), "");
  // Making the printer set the resolution and the copies back.
  EXPECT_EQ(Settings().dpi, 72);
  EXPECT_EQ(Settings().copies, 1);

  headless->QueueAnswer(CPageSetupCanvas::kOk);
  EXPECT_EQ(job.PageSetup(), kResultOK);

  // Without the resources the dialog cannot be built, and the job then also drops the printer that
  // the two earlier calls left in place.
  SetApplicationResources(nullptr);
  EXPECT_EQ(job.PageSetup(), kResultHandled) << "the dialog cannot be made";
  EXPECT_EQ(job.Printer(), nullptr) << "and the printer is gone with it";
}

// The "plugin text" list's entries 10-13 are the messages, converted from Mac Roman for the
// display.
TEST_F(PageSetup, MessagesComeFromThePluginTextList) {
  const std::vector<uint8_t> bytes =
      QuorlTempDir::ReadAll(std::string(TARNVALE_DATA_DIR) + "/application.dat");
  // Opened for writing over bytes in memory, so the list can be replaced without touching the
  // shipped file.
  CResourceEnv env(bytes.data(), bytes.size(), CFile::kPermReadWrite);
  ASSERT_TRUE(env.IsValid());
  // The other entries get a text of their own, so a message taken from the wrong index would show
  // up as "unused".
  std::vector<std::string> texts(14, "unused");
  texts[10] = "Copies \x8E";  // Mac Roman e acute
  texts[11] = "Copies?";
  texts[12] = "Resolution \x8E";
  texts[13] = "Resolution?";
  // Number 32 is the shipped list's (data/application.canvas): this one takes its place.
  ASSERT_EQ(CIxText::Store(&env, 32, "plugin text", texts), kResultOK);
  SetApplicationResources(&env);

  std::vector<std::string> seen;
  auto d = Open();
  // Empties the copies field, so the first OK stops at the copies message.
  Erase(1);
  script.WaitMs(5).PressAt(*d, "ok");
  NoteMessageBox(seen);
  // With 2 copies the second OK gets past that check and reaches the emptied resolution field.
  Type("2");
  script.WaitMs(5).PressAt(*d, "custom dpi");
  script.WaitMs(5).PressAt(*d, "custom dpi value");
  Erase(2);
  script.WaitMs(5).PressAt(*d, "ok");
  NoteMessageBox(seen);
  script.WaitMs(5).Key(kVkEscape, 27);
  EXPECT_EQ(d->RunModal(), kResultCancelled);
  // Entries 11 and 13 are the captions, 10 and 12 the messages. The byte 8E stored in the list has
  // to arrive as E9 in the box.
  EXPECT_EQ(seen, (std::vector<std::string>{"Copies?: Copies \xE9", "Resolution?: Resolution \xE9"}));
}

}  // namespace
