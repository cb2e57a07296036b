// Sky and fog undo on the real sky: the sky keeps the settings before and after an edit and
// writes them back, dropping its star table when the stars change.
#include <gtest/gtest.h>

#include "editing/CSkyFogUndo.h"
#include "editing/CUndoRing.h"
#include "render/sky/CStarTable.h"
#include "SkyTestSupport.h"

namespace {

TEST(SkyUndo, UndoAndRedoRunOnTheSky) {
  auto sky = MakeSky();
  sky->Params().fogAmount = 0.25;
  CUndoRing ring(1);
  ring.Push(std::make_unique<CSkyFogUndo>(sky.get()));
  // The edit, as the palette makes it.
  sky->Params().fogAmount = 0.75;
  sky->SetFlags(0x1 | 0x8);
  ASSERT_EQ(ring.Undo(), 0);
  EXPECT_EQ(sky->Params().fogAmount, 0.25);
  EXPECT_EQ(sky->Flags(), C3dBaseSky::kDefaultFlags);
  ASSERT_EQ(ring.Redo(), 0);
  EXPECT_EQ(sky->Params().fogAmount, 0.75);
  EXPECT_EQ(sky->Flags(), 0x9u);
  ASSERT_EQ(ring.Undo(), 0);
  EXPECT_EQ(sky->Params().fogAmount, 0.25);
}

TEST(SkyUndo, SwitchingStarsBackDropsTheTable) {
  SunScene scene(C3dVector(0, -1, 0));
  auto sky = MakeSky();
  sky->SetFlags(sky->Flags() | 0x8000);
  CSkyFogUndo undo(sky.get());
  ASSERT_TRUE(undo.IsValid());
  sky->SetStarCounts(2000, 5);
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  ASSERT_NE(sky->StarTable(), nullptr);
  ASSERT_EQ(undo.Undo(), 0);
  undo.SetUndone(true);
  EXPECT_EQ(sky->StarCount(), 0);
  EXPECT_EQ(sky->StarTable(), nullptr);
  ASSERT_EQ(undo.Redo(), 0);
  EXPECT_EQ(sky->StarCount(), 2000);
  ASSERT_EQ(sky->PrepareRender(scene.lights, nullptr), 0);
  EXPECT_NE(sky->StarTable(), nullptr);
}

TEST(SkyUndo, WritingWithoutStoredSettingsDoesNothing) {
  auto sky = MakeSky();
  sky->Params().cover = 0.9;
  EXPECT_EQ(sky->WriteSky(), 1);
  EXPECT_EQ(sky->Params().cover, 0.9);
}

}  // namespace
