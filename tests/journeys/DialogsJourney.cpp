// Every modal dialog a user opens from the menus or their keys, on a selected sphere, closes by
// "ok", by "cancel", by Return and by Escape; after each close the dialog is gone and the
// palettes answer again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journeys/DialogSteps.h"

namespace {

struct DialogCase {
  const char* canvas;
  const char* menu;  // the menu bar's menu and item that open it; without a menu, a key with Ctrl
  const char* item;  // (and Shift when `shift`)
  std::vector<std::string> disabled;  // items above it the menu greys out for a new document
  const char* ok;
  const char* cancel;
  bool shift = false;
  // The ways it closes to this journey's end.
  std::vector<Closing> ways = {Closing::kOk, Closing::kCancel, Closing::kEnter, Closing::kEsc};
};

void OpenDialog(Journey& j, const DialogCase& d) {
  if (d.menu)
    j.MenuCommand(d.menu, d.item, d.disabled);
  else
    j.Key(d.item, Journey::kCtrl | (d.shift ? Journey::kShift : 0u));
}

// Opens the dialog and closes it the given way: true when it came up and went.
bool OpenAndClose(Journey& j, const DialogCase& d, Closing how) {
  return OpenAndCloseBy(
      j, d.canvas, [&] { OpenDialog(j, d); }, how, nullptr, d.ok, d.cancel);
}

// Greyed out in a new document, and for its sphere (an object with no editor of its own).
const std::vector<std::string> kNewDocument = {"Revert"}, kNoEditor = {"Edit Object"};
// The render dialogs' "ok" and Return go on to rendering (and its file dialog): other journeys
// follow those.
const std::vector<Closing> kDropOnly = {Closing::kCancel, Closing::kEsc};

// On a new sphere, each dialog opened and closed each of its ways.
void CloseEachWay(const std::string& name, const std::vector<DialogCase>& dialogs) {
  Journey j(name);
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  for (const DialogCase& d : dialogs)
    for (const Closing how : d.ways) {
      SCOPED_TRACE(std::string(d.canvas) + " by " + ClosingName(how));
      if (OpenAndClose(j, d, how)) continue;
      // A dialog left up would keep the rest deaf: Escape and its cancel button, then on.
      j.Key("Escape");
      if (d.cancel) j.Click(d.canvas, d.cancel);
      ASSERT_TRUE(PalettesAnswer(j)) << "a dialog stays up";
      break;
    }
  EXPECT_EQ(j.Quit(), 0);
}

}  // namespace

TEST(Journey, TheEditingDialogsCloseByOkCancelReturnAndEscape) {
  CloseEachWay("dialogs",
               {
                   {"edit objattrs", nullptr, "a", {}, "ok", "cancel", true},
                   {"mat comp", nullptr, "m", {}, "ok", "cancel"},
                   {"doc setup", "File", "Document Setup", kNewDocument, "ok", "cancel"},
                   {"Preferences", "File", "Preferences", kNewDocument, "ok button", "cancel button"},
               });
}

TEST(Journey, TheObjectsAndTimeDialogsCloseByOkCancelReturnAndEscape) {
  CloseEachWay("object_dialogs",
               {
                   {"replicate", "Objects", "Multi-Replicate", kNoEditor, "ok", "cancel"},
                   {"picttextures", "Objects", "Picture Textures", kNoEditor, "ok", "cancel"},
                   {"edit time", "Render", "Animation Setup", {}, "ok", "cancel"},
               });
}

TEST(Journey, TheRenderDialogsCloseByCancelAndEscape) {
  CloseEachWay("render_dialogs",
               {
                   {"export render", "Render", "Render to Disk", {}, "ok", "cancel", false, kDropOnly},
                   {"make movie", "Render", "Make Movie", {}, "ok", "cancel", false, kDropOnly},
               });
}
