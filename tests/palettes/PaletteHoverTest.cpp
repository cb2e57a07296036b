// The hover a palette's buttons share: a new hover starts the glow at its entry level and
// pulses once, and leaving ends it.
#include <gtest/gtest.h>

#include <cstdint>

#include "EditPaletteFixture.h"
#include "palettes/CPaletteHover.h"
#include "quorl/CImElement.h"

namespace {

TEST(PaletteHoverShared, ANewHoverGlowsOnceFromTheEntryLevelAndLeavingEndsIt) {
  EditPaletteProgram program;
  const CElement* button = nullptr;
  const CElement* hoveredOn = nullptr;
  const CElement* hoveredAfter = reinterpret_cast<CElement*>(1);
  int32_t levelOn = -1, pictures = 0;
  program.RunEdit(
      [&](RecordingEditPalette& p, CDocWindow&) {
        CImElement* align = EditPaletteProgram::Image(p, "align y top");
        ASSERT_NE(align, nullptr);
        button = align;
        pictures = align->PictureCount();
        const QPoint on = EditPaletteProgram::At(p, "align y top");
        const QPoint away = p.LocalToQuorlDesktop({p.Local().Width() / 2, -60});
        program.Script()
            .WaitMs(20)
            .MoveTo(on)
            .WaitMs(100)
            .Then([&](CConsole&) {
              hoveredOn = p.Hovered();
              levelOn = p.Level();
            })
            .MoveTo(away)
            .WaitMs(100)
            .Then([&](CConsole&) { hoveredAfter = p.Hovered(); });
      },
      500);
  ASSERT_GE(pictures, 2) << "the button needs a glow picture";
  EXPECT_EQ(hoveredOn, button);
  // One pulse on entry, none more before the rest delay has passed.
  EXPECT_EQ(levelOn, CPaletteHover::kHoverEnter - CPaletteHover::kHoverStep);
  EXPECT_EQ(hoveredAfter, nullptr);
}

}  // namespace
