// The hover a palette's buttons share: a new hover starts the glow at its entry level and
// pulses once, and leaving ends it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "EditPaletteFixture.h"
#include "palettes/CPaletteHover.h"
#include "quorl/CImElement.h"
#include "quorl/CIxImage.h"
#include "quorl/QuorlClock.h"

namespace {

// The script rests the pointer on the button, then takes it off the palette, and reads the hover
// from inside each step. RunEdit returns after all that, so the findings are carried out in these
// locals and checked at the end.
TEST(PaletteHoverShared, ANewHoverGlowsOnceFromTheEntryLevelAndLeavingEndsIt) {
  EditPaletteProgram program;
  const CElement* button = nullptr;
  const CElement* hoveredOn = nullptr;
  // A non-null marker that is never dereferenced: the null expected at the end can then only come
  // from the script's last step having run. The -1 in levelOn serves the same way.
  const CElement* hoveredAfter = reinterpret_cast<CElement*>(1);
  int32_t levelOn = -1, pictures = 0;
  program.RunEdit(
      [&](RecordingEditPalette& p, CDocWindow&) {
        CImElement* align = EditPaletteProgram::Image(p, "align y top");
        ASSERT_NE(align, nullptr);
        button = align;
        pictures = align->PictureCount();
        const QPoint on = EditPaletteProgram::At(p, "align y top");
        // Local y of -60 lies above the palette's top edge, so the pointer leaves the palette and
        // not just the button.
        const QPoint away = p.LocalToQuorlDesktop({p.Local().Width() / 2, -60});
        // The waits add up to 220 ms, well inside the 500 ms given to RunEdit. Each 100 ms is also
        // far shorter than the rest of a second, so the level read is that of the entry pulse
        // alone.
        program.Script()
            .WaitMs(20)
            .MoveTo(on)
            .WaitMs(100)
            .Then([&](CConsole&) {
              hoveredOn = p.Hovered();
              levelOn = p.GlowLevel();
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

namespace {

// Two buttons of two pictures: picture 0 red at half alpha (the alpha carries region codes),
// picture 1 opaque blue. The clock stands still until a test moves it.
class PaletteGlow : public ::testing::Test {
 protected:
  static constexpr uint32_t kRed = 0x80FF0000u, kBlue = 0xFF0000FFu;
  PaletteGlow() {
    // The members are already built when this body runs; what they read of the clock from here on
    // is virtual.
    QuorlClock::UseVirtual(1000);
    for (CImElement* b : {&first, &second}) {
      CIxImage set;
      for (uint32_t colour : {kRed, kBlue}) {
        auto picture = std::make_shared<CImage>(4, 4);
        picture->SetIVs(colour);
        set.Add(picture);
      }
      b->SetPictures(set, false);
    }
  }
  // The clock is switched by static calls, so without this the tests that follow in the same
  // process would keep the standing clock.
  ~PaletteGlow() override { QuorlClock::UseReal(); }
  // Both pictures are of one flat colour, so a single pixel stands for the whole.
  static uint32_t Shown(const CImElement& b) { return b.Image()->Pixel(1, 1); }
  // A tick is a sixtieth of a second, 50/3 ms. The division truncates, and the extra millisecond
  // makes sure the ticks have really passed: 2 ticks give 100 / 3 + 1 = 34 ms.
  static void Ticks(uint32_t ticks) { QuorlClock::Advance(ticks * 50 / 3 + 1); }

  CPaletteHover hover;
  CImElement first{"first", {0, 0, 4, 4}};
  CImElement second{"second", {10, 0, 14, 4}};
};

TEST_F(PaletteGlow, EachStepBlendsTheGlowPictureAtTheNextLevelAndTurnsAtEitherEnd) {
  struct Case {
    int32_t level, step;
    int32_t levelAfter, stepAfter;
    uint32_t shown;  // 0: strictly between the two pictures
  };
  // The second row would overshoot the top and is held at kHoverMax, the third would fall below 0
  // and is held there; both come back with the step's sign turned. At the top the colour is all
  // blue, yet the alpha is still picture 0's 0x80.
  const Case cases[] = {
      {CPaletteHover::kHoverEnter, -CPaletteHover::kHoverStep, 140, -CPaletteHover::kHoverStep, 0},
      {CPaletteHover::kHoverMax - 10, CPaletteHover::kHoverStep, CPaletteHover::kHoverMax,
       -CPaletteHover::kHoverStep, 0x800000FFu},
      {10, -CPaletteHover::kHoverStep, 0, CPaletteHover::kHoverStep, kRed},
  };
  for (const Case& c : cases) {
    // Level and step are set afresh for each row, so no row depends on where the one before ended.
    hover.SetLevel(c.level, c.step);
    hover.Glow(&first);
    EXPECT_EQ(hover.GlowLevel(), c.levelAfter) << c.level;
    EXPECT_EQ(hover.GlowStep(), c.stepAfter) << c.level;
    if (c.shown) {
      EXPECT_EQ(Shown(first), c.shown) << c.level << ": only the colours blend, the alpha stays";
    } else {
      // Between the ends both channels must be partly present, and the alpha must not move towards
      // picture 1's 0xFF.
      const uint32_t red = (Shown(first) >> 16) & 0xFF, blue = Shown(first) & 0xFF;
      EXPECT_GT(red, 0u);
      EXPECT_LT(red, 255u);
      EXPECT_GT(blue, 0u);
      EXPECT_LT(blue, 255u);
      EXPECT_EQ(Shown(first) >> 24, 0x80u);
    }
  }
}

TEST_F(PaletteGlow, ANewHoverGlowsFromTheEntryAndTheOneBeforeDropsItsGlow) {
  hover.EnterGlow(&first);
  EXPECT_EQ(hover.Hovered(), &first);
  EXPECT_EQ(hover.GlowLevel(), CPaletteHover::kHoverEnter - CPaletteHover::kHoverStep);
  EXPECT_NE(Shown(first), kRed);
  hover.EnterGlow(&second);
  EXPECT_EQ(hover.Hovered(), &second);
  EXPECT_EQ(Shown(first), kRed) << "the button left shows its own picture again";
  EXPECT_NE(Shown(second), kRed);
  hover.ForgetHover();
  EXPECT_EQ(hover.Hovered(), nullptr);
  EXPECT_EQ(Shown(second), kRed);
}

// The glow pulses only once the element has rested a second under the pointer, and then not
// more often than every other tick.
TEST_F(PaletteGlow, PulsesAfterTheRestAndThenEveryFewTicks) {
  // The clock is moved to just short of the delay and then past it. After a pulse only the short
  // gap has to pass, not the whole delay again.
  hover.EnterGlow(&first);
  EXPECT_FALSE(hover.PulseDue());
  Ticks(CPaletteHover::kPulseDelayTicks - 1);
  EXPECT_FALSE(hover.PulseDue()) << "still resting";
  Ticks(2);
  EXPECT_TRUE(hover.PulseDue());
  hover.Glow(&first);
  EXPECT_FALSE(hover.PulseDue()) << "just pulsed";
  Ticks(CPaletteHover::kPulseGapTicks + 1);
  EXPECT_TRUE(hover.PulseDue());
}

// HelpChanged both answers and takes note: a true answer records the hovered element as shown, so
// asking again without a new hover gives false.
TEST_F(PaletteGlow, TheHelpFollowsTheHoveredElementOnce) {
  EXPECT_FALSE(hover.HelpChanged()) << "nothing hovered, nothing shown";
  hover.EnterHover(&first);
  EXPECT_TRUE(hover.HelpChanged());
  EXPECT_EQ(hover.HelpShown(), &first);
  EXPECT_FALSE(hover.HelpChanged()) << "shown already";
  hover.ForgetHover();
  EXPECT_TRUE(hover.HelpChanged()) << "the help of nothing: the line clears";
  hover.EnterHover(&second);
  // Forgetting what was shown makes the hovered element's help count as new.
  hover.ForgetHelp();
  EXPECT_TRUE(hover.HelpChanged());
}

}  // namespace
