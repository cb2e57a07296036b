// Sky and fog undo over a fake palette whose settings are one number.
#include <gtest/gtest.h>

#include "editing/CSkyFogUndo.h"
#include "editing/CUndoRing.h"

namespace {

// Runs the sky and fog undo against a palette whose settings are a single number, so a swap of
// states shows up as one value. The action captures a snapshot when built, and its Undo and Redo
// store one back and write the sky.
struct Settings : CSkySnapshot {
  explicit Settings(double v) : fog(v) {}
  double fog;
};

class FakePalette : public CSkyFogHost {
 public:
  std::unique_ptr<CSkySnapshot> CaptureSettings() override {
    return failCapture ? nullptr : std::make_unique<Settings>(global);
  }
  // The cast relies on the snapshot having come from CaptureSettings, which creates no other type.
  void StoreSettings(const CSkySnapshot& s) override { global = static_cast<const Settings&>(s).fog; }
  int32_t WriteSky() override {
    sky = global;
    ++writes;
    return 0;
  }
  double global = 0.0;
  double sky = 0.0;
  int writes = 0;
  bool failCapture = false;
};

TEST(SkyFogUndo, TogglesBetweenTheSettingsBeforeAndAfterTheEdit) {
  FakePalette palette;
  palette.global = 0.25;
  CUndoRing ring(1);
  // Pushed ahead of the edit, because construction captures the 0.25 that Undo must bring back.
  ring.Push(std::make_unique<CSkyFogUndo>(&palette));
  palette.global = palette.sky = 0.75;  // the edit
  ASSERT_EQ(ring.Undo(), 0);
  EXPECT_EQ(palette.global, 0.25);
  EXPECT_EQ(palette.sky, 0.25);
  ASSERT_EQ(ring.Redo(), 0);
  EXPECT_EQ(palette.sky, 0.75);
  ASSERT_EQ(ring.Undo(), 0);
  EXPECT_EQ(palette.sky, 0.25);
  // One write for each of the three successful steps.
  EXPECT_EQ(palette.writes, 3);
}

TEST(SkyFogUndo, SettingsThatCannotBeCopiedMakeNoUsableAction) {
  FakePalette palette;
  palette.failCapture = true;
  CSkyFogUndo undo(&palette);
  EXPECT_FALSE(undo.IsValid());
  CSkyFogUndo none(nullptr);
  EXPECT_FALSE(none.IsValid());
  palette.failCapture = false;
  CSkyFogUndo late(&palette);
  palette.failCapture = true;
  EXPECT_EQ(late.Undo(), 9);  // no after state: nothing is changed
  EXPECT_EQ(palette.writes, 0);
}

}  // namespace
