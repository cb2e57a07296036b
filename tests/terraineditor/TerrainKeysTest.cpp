// Keying the edited terrain: auto-keys after edits, the strip's key commands, the time moving
// between keys.
#include <gtest/gtest.h>

#include <vector>

#include "TerrainEditorFixture.h"
#include "app/CUIController.h"
#include "docwindow/CDocWindow.h"
#include "palettes/CTimePalette.h"
#include "quorl/CElement.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"

namespace {

constexpr const char* kKeyStripGroup = "time controls";
// These numbers go straight to KeyCommand. In these tests kKeyHereCommand acts as a question: it
// returns 26 when the current time has a key and 0 when it has none, while the other commands
// return 0 when they succeed.
enum : int32_t {
  kAddKeyCommand = 0,
  kDeleteKeyCommand = 1,
  kNextKeyCommand = 4,
  kPrevKeyCommand = 5,
  kKeyHereCommand = 8
};

int32_t KeysOf(C3dHeightField& field, int32_t parameter) {
  // A parameter may have no track at all, and that counts as zero keys here. A test that must tell
  // a missing track from an empty one has to ask GetTrack itself.
  CAnimTrack* track = field.Tracks().GetTrack(parameter);
  return track ? track->KeyCount() : 0;
}

TEST_F(TerrainEditorTest, AutoKeyKeysTheHeightMapOnlyWhenOn) {
  auto field = MakeTerrain(32, 2);
  RunWithWindow([&](CDocWindow& w) {
    CTerrainEditor* editor = OpenOn(*field);
    // A failed ASSERT leaves only this lambda, not the test, so the check after RunWithWindow
    // still runs.
    ASSERT_NE(editor, nullptr);
    CTimeContext& clock = w.Model().Clock();
    // Keys are counted on the editor's live copy, since the edited field itself has none until the
    // editor hands its work back.
    C3dHeightField& live = *editor->LiveCopy();
    clock.autoKey = false;
    clock.SetTime(1.0);
    EXPECT_EQ(editor->AutoKey(C3dHeightField::kParamHeightMap), 0);
    EXPECT_EQ(KeysOf(live, C3dHeightField::kParamHeightMap), 0) << "auto-key off sets no key";
    clock.autoKey = true;
    EXPECT_EQ(editor->AutoKey(C3dHeightField::kParamHeightMap), 0);
    EXPECT_EQ(KeysOf(live, C3dHeightField::kParamHeightMap), 1);
    EXPECT_TRUE(live.Tracks().HasKeyAtInRange(clock.documentTime, 8, 9));
    EXPECT_EQ(KeysOf(live, C3dHeightField::kParamGradient), 0) << "only the parameter asked for";
    clock.SetTime(2.0);
    EXPECT_EQ(editor->AutoKey(C3dHeightField::kParamHeightMap), 0);
    EXPECT_EQ(KeysOf(live, C3dHeightField::kParamHeightMap), 2) << "one key per edit";
    EXPECT_GE(clock.documentDuration, 2.0) << "the animation grows to the keyed time";
    // The last keyed parameter alone counts as a key at the time for the strip.
    clock.SetTime(3.0);
    // The height map has keys at 1.0 and 2.0 only, so the answer at 3.0 is 0 until the next call
    // keys another parameter there.
    EXPECT_EQ(editor->KeyCommand(kKeyHereCommand), 0);
    EXPECT_EQ(editor->AutoKey(C3dHeightField::kParamClipMax), 0);
    EXPECT_EQ(editor->KeyCommand(kKeyHereCommand), 26);
    clock.autoKey = false;
    EXPECT_EQ(Use("cancel", kKeyStripGroup), 26);
  });
  EXPECT_EQ(KeysOf(*field, C3dHeightField::kParamHeightMap), 0) << "cancel drops the keys with the copy";
}

TEST_F(TerrainEditorTest, AddKeyLeavesTheGradientOutWithoutOne) {
  struct Case {
    bool gradient;
    int32_t gradientKeys;
  };
  const Case cases[] = {{false, 0}, {true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gradient ? "with a gradient" : "without a gradient");
    auto field = MakeTerrain(16, 4);
    if (c.gradient) {
      const std::vector<uint32_t> colours(256, 0x336699);
      ASSERT_EQ(field->SetGradient(colours.data()), 0);
    }
    TerrainEditorProgram program;
    program.RunWithWindow([&](CDocWindow&) {
      CTerrainEditor* editor = program.OpenOn(*field);
      ASSERT_NE(editor, nullptr);
      C3dHeightField& live = *editor->LiveCopy();
      EXPECT_EQ(editor->KeyCommand(kAddKeyCommand), 0);
      for (int32_t p : {7, 8, 10, 11}) EXPECT_EQ(KeysOf(live, p), 1) << "parameter " << p;
      // KeysOf gives 0 for a missing track and for an empty one alike, so the track's absence is
      // checked separately: without a gradient not even an empty track may be created.
      EXPECT_EQ(live.Tracks().GetTrack(C3dHeightField::kParamGradient) != nullptr, c.gradient);
      EXPECT_EQ(KeysOf(live, C3dHeightField::kParamGradient), c.gradientKeys);
      EXPECT_EQ(editor->KeyCommand(kKeyHereCommand), 26);
      // The clock has not moved since the add, so the delete meets the keys just set, and the 0
      // that follows shows that none of them is left at this time.
      EXPECT_EQ(editor->KeyCommand(kDeleteKeyCommand), 0);
      EXPECT_EQ(editor->KeyCommand(kKeyHereCommand), 0);
      EXPECT_EQ(program.Use("ok", kKeyStripGroup), 26);
    });
  }
}

TEST_F(TerrainEditorTest, KeyNavigationMovesTheDocumentTime) {
  auto field = MakeTerrain(16, 4);
  RunWithWindow([&](CDocWindow& w) {
    CTerrainEditor* editor = OpenOn(*field);
    ASSERT_NE(editor, nullptr);
    CTimeContext& clock = w.Model().Clock();
    clock.SetDuration(10.0, false);
    // Keys at 2.0 and 5.0 leave room before, between and after them for the steps below.
    for (double t : {2.0, 5.0}) {
      clock.SetTime(t);
      ASSERT_EQ(editor->KeyCommand(kAddKeyCommand), 0);
    }
    struct Step {
      double from;
      int32_t command;
      double to;
    };
    // The search is strict: from 2.0, itself a key, the next one is 5.0. From between the keys,
    // 3.0 steps back to 2.0.
    const Step steps[] = {
        {0.0, kNextKeyCommand, 2.0}, {2.0, kNextKeyCommand, 5.0}, {3.0, kPrevKeyCommand, 2.0},
        {7.0, kPrevKeyCommand, 5.0}, {5.0, kNextKeyCommand, 0.0},  // no later key: back to the start
    };
    for (const Step& s : steps) {
      // Every step sets its own start, so a wrong landing in one does not carry over into the
      // next.
      clock.SetTime(s.from);
      EXPECT_EQ(editor->KeyCommand(s.command), 0);
      EXPECT_DOUBLE_EQ(clock.documentTime, s.to) << "from " << s.from << " command " << s.command;
    }
    EXPECT_EQ(Use("cancel", kKeyStripGroup), 26);
  });
}

}  // namespace

// The editor moves the document's time with its own strip; once it closes, either way, the main
// time palette shows the document's time again, as a fresh look at the document would place it.
TEST_F(TerrainEditorTest, ClosingLeavesTheTimePaletteAtTheDocumentsTime) {
  for (const char* closing : {"ok", "cancel"}) {
    SCOPED_TRACE(closing);
    auto field = MakeTerrain(16, 5);
    TerrainEditorProgram program;
    program.RunWithWindow([&](CDocWindow& w) {
      auto* palette = dynamic_cast<CTimePalette*>(program.appl.Controller().Canvas(kWordTimePalette));
      ASSERT_NE(palette, nullptr);
      CElement* scrubber = nullptr;
      ASSERT_EQ(palette->FindByName("scrubber", &scrubber), 0);
      CTimeContext& clock = w.Model().Clock();
      clock.documentDuration = 5.0;
      clock.SetTime(2.0);
      ASSERT_EQ(palette->SyncWithDocument(false, false), 0);
      // This position, taken with the palette in step at 2.0, is the baseline for the last check.
      const QRect atTwo = scrubber->Location();
      CTerrainEditor* editor = program.OpenOn(*field);
      ASSERT_NE(editor, nullptr);
      EXPECT_EQ(program.Use("start", kKeyStripGroup), 26);
      ASSERT_EQ(clock.clockTime, 0.0) << "the editor's strip went to the start";
      EXPECT_EQ(program.Use(closing, kKeyStripGroup), 26);
      // The position must be read before the sync below, because the sync places the scrubber
      // itself and would hide a palette that closing had left behind.
      const QRect shown = scrubber->Location();
      ASSERT_EQ(palette->SyncWithDocument(false, false), 0);
      EXPECT_TRUE(shown == scrubber->Location()) << "the palette's time line is not at the document's time";
      // Without this the comparison above could pass on a scrubber that never moves: the time went
      // from 2.0 to 0.0, so the two positions have to differ.
      EXPECT_FALSE(shown == atTwo);
    });
  }
}
