// The plain shading values of a material: every field of the shade record from its own channel.
#include <gtest/gtest.h>

#include "materials/CShadeRecord.h"
#include "materials/C3dBaseMaterial.h"

namespace {

// Checks the copy from a material's channels to a shade record when no texture takes part. Each
// test creates a material through the factory, holds it in a pointer that deletes it on the way
// out, lets InitShade fill a record and compares the fields exactly. The first test pins the
// defaults; the second gives the channels distinct numbers and follows them to their fields.
struct ShadeMaterialDeleter {
  void operator()(C3dBaseMaterial* m) const { delete m; }
};
using MaterialPtr = std::unique_ptr<C3dBaseMaterial, ShadeMaterialDeleter>;

void ExpectColor(const float* actual, float r, float g, float b) {
  EXPECT_EQ(actual[0], r);
  EXPECT_EQ(actual[1], g);
  EXPECT_EQ(actual[2], b);
}

TEST(InitShade, NewMaterialGivesItsDefaults) {
  MaterialPtr material(C3dBaseMaterial::Create());
  ASSERT_TRUE(material);
  CShadeRecord shade;
  shade.refractTerms[1] = 7.0;  // overwritten, never left from an earlier hit
  material->InitShade(shade);
  EXPECT_EQ(shade.flags, 0x10000u);
  ExpectColor(shade.diffuseColor, 0.499f, 0.499f, 0.499f);
  EXPECT_EQ(shade.diffuse, 1.0);
  ExpectColor(shade.ambientColor, 1.0f, 1.0f, 1.0f);
  // The record holds doubles widened from floats, so the expected number goes through float as
  // well; a plain 0.1965 would differ in the last digits and fail the exact comparison.
  EXPECT_EQ(shade.ambient, double(0.1965f));
  ExpectColor(shade.specularColor, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(shade.specular, 0.0);
  ExpectColor(shade.specExpColor, 0.8f, 0.8f, 0.8f);
  ExpectColor(shade.transColor, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(shade.trans, 0.0);
  ExpectColor(shade.volumeColor, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(shade.reflect, 0.0);
  EXPECT_EQ(shade.bump, 0.0);
  EXPECT_EQ(shade.refract, 1.0);
  EXPECT_EQ(shade.htDensity, 0.0);
  EXPECT_EQ(shade.htEdge, 0.0);
  EXPECT_EQ(shade.htSharp, 1.0);
  EXPECT_EQ(shade.htQuality, double(0.75f));
  EXPECT_EQ(shade.metallic, 0.0);
  for (double term : shade.refractTerms) EXPECT_EQ(term, 0.0);
}

TEST(InitShade, EveryChannelLandsInItsOwnField) {
  MaterialPtr material(C3dBaseMaterial::Create());
  ASSERT_TRUE(material);
  // Distinct values per channel, so that a field filled from a neighbour shows.
  for (int32_t i = 0; i < C3dBaseMaterial::kColorChannels; ++i) {
    float* value = material->ColorChannel(i).value;
    // The three components scale differently, so swapped components show as well as swapped
    // channels: channel 2 holds about 0.3, 0.03 and 0.003.
    value[0] = 0.1f * float(i + 1);
    value[1] = 0.01f * float(i + 1);
    value[2] = 0.001f * float(i + 1);
  }
  // Whole numbers from 10 up are exact in a float, which lets the check below compare without a
  // tolerance.
  for (int32_t i = 0; i < C3dBaseMaterial::kValueChannels; ++i)
    material->ValueChannel(i).value = 10.0f + float(i);
  float* volume = material->VolumeColor();
  volume[0] = 0.25f;
  volume[1] = 0.5f;
  volume[2] = 0.75f;
  material->SetFlags(0x10 | 0x4, true);

  CShadeRecord shade;
  material->InitShade(shade);
  // The two bits set above join the default one: 0x10000 | 0x10 | 0x4 = 0x10014.
  EXPECT_EQ(shade.flags, 0x10014u);
  const float* colors[5] = {shade.diffuseColor, shade.ambientColor, shade.specularColor, shade.specExpColor,
                            shade.transColor};
  for (int32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ExpectColor(colors[i], 0.1f * float(i + 1), 0.01f * float(i + 1), 0.001f * float(i + 1));
  }
  // Value channels in order: diffuse, ambient, specular, transparency, reflection, bump, metallic,
  // density.
  const double values[8] = {shade.diffuse, shade.ambient, shade.specular, shade.trans,
                            shade.reflect, shade.bump,    shade.metallic, shade.htDensity};
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(values[i], 10.0 + i) << "value channel " << i;
  ExpectColor(shade.volumeColor, 0.25f, 0.5f, 0.75f);
}

}  // namespace
