// The clouds tab's quick changes of a texture record: turbulence switching the global phase off
// and on, and octaves held between 0 and 8.
#include <gtest/gtest.h>

#include "editors/skyfog/CloudTextureSteps.h"

namespace {

TEST(CloudTextureSteps, TurbulenceSwitchesTheGlobalPhaseOffAndOn) {
  CTxtData data;
  data.componentCount = 1;
  // The code packs dims in bits 0-1, the kind from bit 2 and octaves from bit 8, so this is 0x315
  // and clearing the kind alone leaves 0x301.
  data.globalPhase.code = 0x300 | (5 << 2) | 1;  // 3 octaves, kind 5, dims 1
  data.globalPhase.amplitude = 20;
  // Starts at 10 so that switching off has to clamp at 0; switching on then raises it from 0 to
  // 20.
  data.components[0].phase.amplitude = 10;
  StepTurbulence(data, false);
  EXPECT_EQ(data.globalPhase.amplitude, 0);
  EXPECT_EQ(data.globalPhase.code, 0x301) << "kind off, octaves and dims kept";
  EXPECT_EQ(data.components[0].phase.amplitude, 0) << "stops at 0";
  StepTurbulence(data, true);
  // 26 is (6 << 2) | 2: switching on sets kind 6 and dims 2, not the kind 5 and dims 1 held
  // before.
  EXPECT_EQ(data.globalPhase.code & 0xFF, 26);
  EXPECT_EQ(data.globalPhase.code & ~0xFF, 0x300);
  EXPECT_EQ(data.globalPhase.amplitude, 20);
  for (float f : data.globalPhase.frequency) EXPECT_EQ(f, 60.0f);
  EXPECT_EQ(data.components[0].phase.amplitude, 20);
  EXPECT_EQ(data.components[1].phase.amplitude, 0) << "a component not in use is left alone";
}

TEST(CloudTextureSteps, OctavesStayBetween0And8) {
  const struct {
    const char* what;
    // The octaves are the last decimal digit of the value above bit 8: 13 means 3, and 20 means 0,
    // so it cannot step down to 19.
    int32_t code;
    bool up;
    int32_t wantCode;
    float wantFrequency;
  } rows[] = {
      {"up from 3", (13 << 8) | (4 << 2), true, (14 << 8) | (4 << 2), 2.0f},
      {"down from 3", (13 << 8) | (4 << 2), false, (12 << 8) | (4 << 2), 0.5f},
      {"up at 8 changes nothing", (8 << 8) | (4 << 2) | 2, true, (8 << 8) | (4 << 2) | 2, 1.0f},
      {"down at 0 changes nothing", (20 << 8) | (4 << 2), false, (20 << 8) | (4 << 2), 1.0f},
      {"pattern kind 0 changes nothing", (3 << 8) | 1, true, (3 << 8) | 1, 1.0f},
  };
  for (const auto& r : rows) {
    int32_t code = r.code;
    // Starting at 1 makes the result the factor applied: 2 for an octave up, 0.5 for one down, 1
    // when the step is refused.
    float frequency[3] = {1.0f, 1.0f, 1.0f};
    StepOctaves(code, frequency, r.up);
    EXPECT_EQ(code, r.wantCode) << r.what;
    EXPECT_EQ(frequency[2], r.wantFrequency) << r.what;
  }
}

}  // namespace
