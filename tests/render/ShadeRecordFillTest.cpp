// The tracer shades each hit into a record that it does not clear first: the material's
// InitShade must write every field, or a shaded pixel would depend on what the stack held.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "materials/CShadeRecord.h"
#include "materials/C3dBaseMaterial.h"

namespace {

// Every field of the record: a field added to CShadeRecord changes its size and fails the
// assertion below until it is listed here too.
static_assert(sizeof(CShadeRecord) == 224, "list the new field of CShadeRecord in SameFields");

template <class T>
bool Same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool SameFields(const CShadeRecord& a, const CShadeRecord& b) {
  return Same(a.flags, b.flags) && Same(a.diffuseColor, b.diffuseColor) && Same(a.diffuse, b.diffuse) &&
         Same(a.ambientColor, b.ambientColor) && Same(a.ambient, b.ambient) &&
         Same(a.specularColor, b.specularColor) && Same(a.specular, b.specular) &&
         Same(a.specExpColor, b.specExpColor) && Same(a.transColor, b.transColor) && Same(a.trans, b.trans) &&
         Same(a.volumeColor, b.volumeColor) && Same(a.reflect, b.reflect) && Same(a.bump, b.bump) &&
         Same(a.refract, b.refract) && Same(a.htDensity, b.htDensity) && Same(a.htEdge, b.htEdge) &&
         Same(a.htSharp, b.htSharp) && Same(a.htQuality, b.htQuality) && Same(a.metallic, b.metallic) &&
         Same(a.refractTerms, b.refractTerms);
}

TEST(ShadeRecordFill, InitShadeWritesEveryFieldWhateverTheRecordHeld) {
  C3dBaseMaterial* material = C3dBaseMaterial::Create();
  ASSERT_NE(material, nullptr);
  material->ColorChannel(0).value[1] = 0.25f;
  material->ValueChannel(3).value = 0.5f;  // transparent, so the refraction terms are set too
  material->SetRefract(1.3f);
  material->PrepareShading();
  for (unsigned char fill : {0x00, 0x5A, 0xFF}) {
    SCOPED_TRACE(int(fill));
    alignas(CShadeRecord) unsigned char storage[sizeof(CShadeRecord)];
    std::memset(storage, fill, sizeof storage);
    CShadeRecord& raw = *std::launder(reinterpret_cast<CShadeRecord*>(storage));
    material->InitShade(raw);
    CShadeRecord cleared;
    material->InitShade(cleared);
    EXPECT_TRUE(SameFields(raw, cleared));
  }
  delete material;
}

}  // namespace
