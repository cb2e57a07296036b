#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "quorl/CMessageBox.h"

namespace {

using MessageBoxQuit = ConsoleFixture;

// A request to quit (the window's close box) or to end (a termination signal) that arrives while
// an error is shown closes the box and still reaches the loop: a box that swallowed it left the
// program running for ever.
TEST_F(MessageBoxQuit, AQuitWhileTheBoxIsUpClosesItAndStaysQueued) {
  for (const int32_t kind : {CEvent::kQuit, CEvent::kTerminate}) {
    CEvent quit;
    quit.kind = kind;
    console->Post(quit);
    CMessageBox box("The file could not be found.", console.get());
    box.Run();
    CEvent next;
    ASSERT_TRUE(console->TakeEvent(CEvent::kAllMask, next)) << kind;
    EXPECT_EQ(next.kind, kind);
  }
}

// Asked as a question, the box answers yes only for its answer's button or Return (only its button
// when Return declines); Esc, the declining button, a quit and input that runs out answer no, so
// nothing is done unasked.
TEST_F(MessageBoxQuit, AQuestionAnswersYesOnlyForItsButtonOrReturn) {
  CMessageBox probe("", console.get());
  const QRect box = probe.Location();
  const QRect yes = probe.OkRect(), no = probe.NoRect();
  const QPoint onYes{box.left + (yes.left + yes.right) / 2, box.top + (yes.top + yes.bottom) / 2};
  const QPoint onNo{box.left + (no.left + no.right) / 2, box.top + (no.top + no.bottom) / 2};
  struct Case {
    const char* name;
    int32_t kind, key;
    QPoint at;
    bool yes;
    bool returnDeclines = false;  // a question that would replace someone's file
  };
  const Case cases[] = {{"return", CEvent::kKeyDown, kVkReturn, {}, true},
                        {"escape", CEvent::kKeyDown, kVkEscape, {}, false},
                        {"answer button", CEvent::kButtonUp, 0, onYes, true},
                        {"declining button", CEvent::kButtonUp, 0, onNo, false},
                        {"quit", CEvent::kQuit, 0, {}, false},
                        // Return typed ahead for another step cannot replace the file: only its
                        // own button does.
                        {"return, declining question", CEvent::kKeyDown, kVkReturn, {}, false, true},
                        {"escape, declining question", CEvent::kKeyDown, kVkEscape, {}, false, true},
                        {"answer button, declining question", CEvent::kButtonUp, 0, onYes, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console->FlushQueue();
    CEvent e;
    e.kind = c.kind, e.key = c.key, e.where = c.at, e.button = 1;
    console->Post(e);
    CMessageBox box("A file of this name exists.", console.get(), "Replace it?");
    const bool answer = c.returnDeclines ? box.Ask("Replace", "Cancel", CMessageBox::kReturnDeclines)
                                         : box.Ask("Replace", "Cancel");
    EXPECT_EQ(answer, c.yes);
    EXPECT_EQ(console->QueuedEvents(), c.kind == CEvent::kQuit ? 1u : 0u) << "a quit stays queued";
  }
  console->FlushQueue();
  CMessageBox unanswered("A file of this name exists.", console.get());
  EXPECT_FALSE(unanswered.Ask("Replace", "Cancel")) << "input ran out: nothing is replaced unasked";
  CMessageBox silent("A file of this name exists.", console.get());
  headless->QueueAnswer(1);
  EXPECT_TRUE(silent.Ask("Replace", "Cancel")) << "a scripted answer";
  EXPECT_FALSE(silent.Visible()) << "answered without showing";
}

// A line break in a message starts a new line (the build information's two lines); between
// breaks the words wrap as before, and an empty line stays.
TEST(MessageBoxLines, ALineBreakStartsANewLine) {
  const CFoStyle style = CMessageBox::MessageStyle();
  struct Case {
    const char* message;
    std::vector<std::string> lines;
  } const cases[] = {
      {"0.1.1189\nBuild Date: 2026-12-16", {"0.1.1189", "Build Date: 2026-12-16"}},
      {"one line", {"one line"}},
      {"first\n\nthird", {"first", "", "third"}},
      {"ends\n", {"ends", ""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CMessageBox::BreakIntoLines(c.message, style, 300), c.lines) << c.message;
  // A long paragraph after a break still wraps within the width.
  const std::vector<std::string> wrapped = CMessageBox::BreakIntoLines(
      "Title\nThe document could not be opened because it was made by a newer version of the program", style,
      200);
  ASSERT_GE(wrapped.size(), 3u);
  EXPECT_EQ(wrapped[0], "Title");
  for (const std::string& line : wrapped) EXPECT_LE(style.Bounds(line).Width(), 200) << line;
}

}  // namespace
