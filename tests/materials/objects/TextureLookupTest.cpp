// Textures found in a file by entry name or id, and one drawn at random.
#include <gtest/gtest.h>

#include "materials/C3dBaseTexture.h"
#include "materials/C3dTexture.h"
#include "math/CMath.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "scene/animation/ElementIds.h"

namespace {

// Only one texture is written, so each lookup has a single right answer, and the deletes show that
// the caller owns whatever a successful lookup returns through found.
TEST(TextureLookup, ByNameByIdAndAtRandom) {
  CResourceEnv env{MakeFourCC("Tnv3"), MakeFourCC("TFil")};
  CSubscriber buffer{CSuCreation(&env, 0)};
  C3dTexture* written = C3dTexture::Create();
  ASSERT_NE(written, nullptr);
  written->SetId(ElementIds::Allocate());
  written->SetName("Marble");
  written->SetMapping(4, 1);
  ASSERT_EQ(written->WriteElement(&env, &buffer), 0);
  const FourCC procedural = C3dBaseTexture::kProceduralKind;

  C3dBaseTexture* found = nullptr;
  ASSERT_EQ(C3dBaseTexture::LoadTextureByName(procedural, "Marble", &env, found), 0);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetKind(), procedural);
  EXPECT_EQ(found->MappingMode(), 4);
  delete found;
  // At this point found still points to the texture just deleted, so a failed lookup must itself
  // reset it to null.
  EXPECT_NE(C3dBaseTexture::LoadTextureByName(procedural, "Slate", &env, found), 0);
  EXPECT_EQ(found, nullptr);
  // An unknown kind fails with 6 although the id itself exists in the file.
  EXPECT_EQ(C3dBaseTexture::LoadTextureById(MakeFourCC("xxxx"), written->Id(), &env, found), 6);
  EXPECT_NE(C3dBaseTexture::LoadTextureById(C3dBaseTexture::kPictureKind, -1, &env, found), 0)
      << "no picture textures in the file";
  // With one entry of the class, a random pick always reads it.
  for (uint16_t seed : {1, 2, 3, 500}) {
    // Setting the generator state before each draw lets a failure be repeated from the printed
    // seed.
    CMath::gs() = CRndSeed{seed, 0, 0};
    ASSERT_EQ(C3dBaseTexture::LoadTextureById(procedural, -1, &env, found), 0) << seed;
    EXPECT_EQ(found->Id(), written->Id());
    EXPECT_STREQ(found->Name(), "Marble");
    delete found;
  }
  delete written;
}

}  // namespace
