// Import of previous-version documents and material libraries from containers whose entries are
// written byte by byte: every kind with its values, the refusals of short and out-of-range
// records with the table unchanged, group linking without cycles, the settings and the library
// conversion.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/documents/CPresetDescr.h"
#include "files/legacy/CResFileReader.h"
#include "files/legacy/OldTextureImport.h"
#include "materials/C3dBaseTexture.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "materials/C3dTexture.h"
#include "materials/CPictTexture.h"
#include "materials/texture/CTxtData.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCube.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dCylLight.h"
#include "objects/C3dGroupType.h"
#include "objects/C3dPyrLightType.h"
#include "objects/C3dSphere.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSunLight.h"
#include "objects/C3dTorusType.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "quorl/CAppl.h"
#include "quorl/CFile.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "render/sky/C3dBaseSky.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"
#include "scene/CElementTable.h"
#include "scene/animation/ElementIds.h"
#include "terrain/C3dHeightField.h"
#include "tests/files/legacy/OldRecordWriter.h"

namespace {

using M = C3dBaseMaterial;
// Elements are looked up by family, kind and id together. Lights have a family of their own, so a
// light is searched for under kLight although its entry starts with the same object part as a
// cube's.
constexpr FourCC kObj = C3dObject::kFamily;
constexpr FourCC kLight = C3dLight::kLightFamily;

// A procedural texture entry whose data holds a few recognisable fields.
OldRecordWriter TextureEntry(const char* name) {
  OldRecordWriter w(kOldTextureEntryBytes);
  w.Name(0, name);
  w.I32(136 + 0, 1);    // one component
  // Written with I32 because the old format stores this amplitude as an integer.
  // MaterialTexturesByKindAndId expects the 30 to come back as 30.0f, so the reader has to convert
  // the number and not reuse its bits.
  w.I32(136 + 20, 30);  // global phase amplitude, a whole number
  return w;
}

// A picture texture entry naming picture `pictureId`, and that picture (2 x 1 pixels).
OldRecordWriter PictTextureEntry(const char* name, int32_t pictureId) {
  OldRecordWriter w(kOldPictTextureEntryBytes);
  w.Name(0, name);
  // This id is the sole link to the picture. The picture has to be put under the type C3dCImage
  // with the same id, or the texture names an entry that is not in the container.
  w.I32(124, pictureId);
  return w;
}
OldRecordWriter PictureEntry() {
  // Sixteen header bytes and two pixels of four bytes. The words at 8 and 12 are read back as
  // width 2 and height 1. The whole entry is little-endian, unlike the mostly big-endian entries
  // around it.
  OldRecordWriter w(16 + 8);
  w.LeU32(0, 1);
  w.LeU32(4, 1);
  w.LeU32(8, 2);
  w.LeU32(12, 1);
  w.LeU32(16, 0xFF102030);
  w.LeU32(20, 0x80405060);
  return w;
}

// A material: diffuse colour driven by slot 0, bump by slot 1, whose kinds and ids are given.
OldRecordWriter MaterialEntry(const char* name, FourCC kind0 = 0, int32_t id0 = 0, FourCC kind1 = 0,
                              int32_t id1 = 0, double scale1 = 1.0, uint32_t flags = 1) {
  // 568 is the least length the reader takes: EntriesShorterThanTheirKindAreRefused removes one
  // byte and expects the read to fail with 2. Bytes not written below stay 0.
  OldRecordWriter w(568);
  w.Name(0, name);
  // The words from 140 on hold a slot number plus one, so 1 means slot 0 and 2 means slot 1. Bump
  // is word 36 / 4 = 9 of that row. The words left at 0 connect their channels to no slot.
  w.U32(140, 1);       // diffuse colour: slot 0
  w.U32(140 + 36, 2);  // bump: slot 1
  w.U32(208, flags);
  w.Color(212, 0.5f, 0.25f, 0.125f);
  w.F64(224, 0.75);
  w.Color(232, 0.1f, 0.2f, 0.3f);
  w.Color(272, 51.0f, 102.0f, 153.0f);
  // What the values at 296 to 320 mean depends on the flags. Without flag 0x100, 312 is read as
  // bump (0.6) and 320 as refraction (1.33). With it, 296, 304, 320 and 312 become density, edge,
  // sharpness and quality. The one at 312 is little-endian while its neighbours are big-endian.
  w.F64(296, 0.3);
  w.F64(304, 0.4);
  w.LeF64(312, 0.6);
  w.F64(320, 1.33);
  w.F64(328, 0.2);
  // A slot record takes 48 bytes: kind at +0, id at +4, scale at +8, mapping mode at +40 and
  // mapping flags at +44. Slot 1 therefore starts at 376 + 48 = 424. A kind of 0, the default
  // here, is accepted as no texture, whereas an unknown kind fails the read.
  w.U32(376, kind0);
  w.I32(380, id0);
  w.F64(384, 2.0);
  w.I32(416, 3);
  w.U32(420, 1);
  w.U32(424, kind1);
  w.I32(428, id1);
  w.F64(432, scale1);
  w.I32(464, 2);
  return w;
}

// A group entry: the object part, the group number 7, the member count at 804, then 12 bytes for
// each member holding family, kind and id. Two members give 808 + 24 = 832 bytes. Members are
// named by these words alone, so a test can list one that has no entry, one listed elsewhere or
// the group itself.
OldRecordWriter GroupEntry(const char* name, const std::vector<std::array<uint32_t, 3>>& members) {
  OldRecordWriter w = OldObjectEntry(808 + 12 * members.size(), name);
  w.I32(796, 7);
  w.I32(804, int32_t(members.size()));
  for (size_t i = 0; i < members.size(); ++i)
    for (size_t k = 0; k < 3; ++k) w.U32(808 + 12 * i + 4 * k, members[i][k]);
  return w;
}

// A height field entry of side n (its samples 0, 1, 2, ...).
OldRecordWriter FieldEntry(int32_t n, bool symmetric, size_t extra = 0) {
  // The length follows from the side: n = 4 gives 848 + 2 * 16 = 880 bytes. A non-zero `extra`
  // makes the length disagree with the stored side, which the reader refuses.
  OldRecordWriter w = OldObjectEntry(848 + 2 * size_t(n) * size_t(n) + extra, "land");
  w.Vector(800, 1.0, 2.0, 3.0);
  w.I32(840, n);
  // This word decides the kind the field is added under: 1 gives kKindSymmetric and 0 gives
  // kKindPlain, so a lookup has to use the matching kind.
  w.U32(844, symmetric ? 1 : 0);
  // The samples are 16-bit, so i * 1000 keeps its value up to index 65. Sides up to 8 are
  // recognisable this way; from side 9 on the later samples wrap.
  for (size_t i = 0; i < size_t(n) * size_t(n); ++i) w.U16(848 + 2 * i, uint16_t(i * 1000));
  return w;
}

// A mesh of stored counts (vertices, normals) taking (tv, tn), with the faces given as vertex
// index triples (normal indices 0).
OldRecordWriter MeshEntry(int32_t v, int32_t tv, int32_t n, int32_t tn,
                          const std::vector<std::array<int32_t, 3>>& faces) {
  // Room is made for the stored counts v and n, not for the taken tv and tn. With 5 vertices, 1
  // normal and 2 faces that is 848 + 144 + 152 = 1144 bytes. Counts that disagree with this length
  // are patched in afterwards by the tests that need them.
  OldRecordWriter w = OldObjectEntry(848 + 24 * size_t(v + n) + 76 * faces.size(), "mesh");
  w.I32(752, v);
  w.I32(756, tv);
  w.I32(760, n);
  w.I32(764, tn);
  w.I32(772, int32_t(faces.size()));
  for (int32_t i = 0; i < v; ++i) w.Vector(848 + 24 * size_t(i), double(i), double(i % 2), 0.0);
  // Normals follow the last stored vertex, so they start at 848 + 24 * v even when fewer vertices
  // are taken. Counting from tv would land inside the vertices.
  for (int32_t i = 0; i < n; ++i) w.Vector(848 + 24 * size_t(v + i), 0.0, 0.0, 1.0);
  for (size_t f = 0; f < faces.size(); ++f) {
    const size_t at = 848 + 24 * size_t(v + n) + 76 * f;
    // The three vertex indices take the first 12 bytes of the 76-byte face. The normal indices
    // come next, at +12 to +20, and stay 0.
    for (size_t k = 0; k < 3; ++k) w.I32(at + 4 * k, faces[f][k]);
    w.Vector(at + 24, 0.0, 0.0, 1.0);
    w.U32(at + 48, 0x1);
    w.U32(at + 60, 0x1);
  }
  return w;
}

// A camera entry standing at 5, 6, 7. The name matters: "top" makes the reader use a fixed view's
// position in place of the stored one, while "perspective" keeps it. The doubles at 828 to 844 are
// big-endian, and the pan and zoom values from 852 on are little-endian.
OldRecordWriter CameraEntry(const char* name) {
  OldRecordWriter w = OldObjectEntry(884, name, 0, 5.0, 6.0, 7.0);
  w.Vector(748, 0.0, 0.0, 1.0);  // view
  w.Vector(772, 0.0, 1.0, 0.0);  // up
  w.F64(828, 0.8);
  w.F64(836, 1.5);
  w.F64(844, 2.5);
  w.LeF64(852, 0.1);
  w.LeF64(860, 0.2);
  w.LeF64(868, 3.0);
  w.LeF64(876, 4.0);
  return w;
}

// One container and one table per test. A test first puts its entries into file_, then calls Read,
// and then inspects table_ through Find. Entries put after Read are not seen, since the reader
// works on the container as it is during that call.
class ResFileReader : public testing::Test {
 protected:
  void SetUp() override {
    // The image list is shared by the whole process and outlives a test, so it is created just
    // once. A picture that a test adds to it has to be released by that test.
    if (!C3dCImageList::Shared()) {
      ASSERT_EQ(C3dCImageList::CreateShared(), 0);
    }
    // A document without a sky fails with 6, so every test that uses file_ starts with one. It
    // also counts as an element: a test with three objects finds four.
    PutOldEntry(file_, "C3dBaseSky", 900, OldSkyEntry("old sky").b);
  }

  int32_t Read() {
    // The reader is gone when this returns, while the tests go on using the table, so what it adds
    // must not depend on it.
    CResFileReader reader(file_, false, table_, 0);
    return reader.ReadScene();
  }
  void Put(const char* type, int32_t id, const OldRecordWriter& w) { PutOldEntry(file_, type, id, w.b); }

  template <class T>
  T* Find(FourCC family, FourCC kind, int32_t id) {
    // Null is returned both when the table has no such element and when the element found is not a
    // T, so a null result does not tell the two apart.
    C3dElement* element = nullptr;
    if (table_.FindById(family, kind, id, element) != 0) return nullptr;
    return dynamic_cast<T*>(element);
  }

  // Being declared first, it is built before the container and the table and destroyed after them.
  // Keep that order when adding members.
  CAppl appl_;
  CResourceEnv file_{MakeFourCC("Tnv3"), MakeFourCC("TFil")};
  CElementTable table_;
};

TEST_F(ResFileReader, ObjectsTakeTheCommonPartAndTheirMaterial) {
  Put("C3dCube", 11, OldObjectEntry(748, "box", 40, 1.0, 2.0, 3.0));
  Put("C3dSphere", 12, OldObjectEntry(748, "ball", 0));     // no material: the default stays
  // A material id without an entry is tolerated: the read still returns 0 and the object keeps its
  // default material. A texture without an entry, by contrast, fails the whole read.
  Put("C3dCylinder", 13, OldObjectEntry(748, "pipe", 41));  // a material entry that is missing
  Put("C3dBaseMaterial", 40, MaterialEntry("granite"));
  ASSERT_EQ(Read(), 0);
  EXPECT_EQ(table_.Count(), 4u);  // three objects and the sky

  auto* cube = Find<C3dObject>(kObj, C3dCube::kKind, 11);
  ASSERT_NE(cube, nullptr);
  EXPECT_STREQ(cube->Name(), "box");
  // The stored words, the two bits every read object gets, and the change marks of the read.
  EXPECT_EQ(cube->Flags() & ~uint32_t(C3dObject::kWorldBoxDirty), 0x2u | 0x8000000u | 64u);
  EXPECT_EQ(cube->RenderFlags() & ~uint32_t(C3dObject::kRenderChangedSinceDrawn), 0x8u);
  EXPECT_EQ(cube->NamingKind(), 3);
  EXPECT_EQ(cube->WireColor(), 0x00112233u);
  // Row 3 of the matrix is the translation, so [3][1] is the y that was written little-endian at
  // 636 + 80.
  EXPECT_DOUBLE_EQ(cube->Transform().LocalMatrix().m[3][1], 2.0);
  ASSERT_NE(cube->Material(), nullptr);
  const M& m = *cube->Material();
  EXPECT_STREQ(m.Name(), "granite");
  EXPECT_FLOAT_EQ(m.ColorChannel(M::kDiffuseColor).value[1], 0.25f);
  // Channel numbers run through the colour channels first, but ValueChannel counts from 0, so the
  // number of colour channels is subtracted from each constant.
  EXPECT_FLOAT_EQ(m.ValueChannel(M::kDiffuse - M::kColorChannels).value, 0.75f);
  EXPECT_FLOAT_EQ(m.ValueChannel(M::kBump - M::kColorChannels).value, 0.6f);  // stored little-endian
  EXPECT_FLOAT_EQ(m.ValueChannel(M::kMetallic - M::kColorChannels).value, 0.2f);
  // The entry holds 51 here on a scale of 255, and the result is its complement: 1 - 51 / 255 =
  // 0.8.
  EXPECT_FLOAT_EQ(m.ColorChannel(M::kSpecExpColor).value[0], 0.8f);
  EXPECT_FLOAT_EQ(m.VolumeColor()[2], 0.3f);
  EXPECT_FLOAT_EQ(m.Refract(), 1.33f);
  EXPECT_EQ(m.Flags() & 0x2001u, 0x2001u);  // bit 0 also sets 0x2000

  // Object 12 stores material id 0 and object 13 stores an id with no entry. Both ways have to end
  // at the default material, known by its name "Material".
  for (int32_t id : {12, 13}) {
    C3dElement* element = nullptr;
    ASSERT_EQ(table_.FindById(kObj, id == 12 ? C3dSphere::kKind : MakeFourCC("cylr"), id, element), 0);
    auto* object = static_cast<C3dObject*>(element);
    ASSERT_NE(object->Material(), nullptr);
    EXPECT_STREQ(object->Material()->Name(), "Material");
  }
}

TEST_F(ResFileReader, MaterialTexturesByKindAndId) {
  Put("C3dCube", 11, OldObjectEntry(748, "box", 40));
  Put("C3dBaseMaterial", 40,
      MaterialEntry("brick", C3dBaseTexture::kProceduralKind, 500, C3dBaseTexture::kPictureKind, 600, 0.005));
  Put("C3dTexture", 500, TextureEntry("marble"));
  Put("CPictTexture", 600, PictTextureEntry("", 700));  // no name: the default picture name
  Put("C3dCImage", 700, PictureEntry());
  ASSERT_EQ(Read(), 0);
  // The read has followed ids from entry to entry: cube 11 to material 40, the material to
  // textures 500 and 600, and texture 600 to picture 700.
  const M& m = *Find<C3dObject>(kObj, C3dCube::kKind, 11)->Material();
  const CMatChannel& diffuse = m.Channel(M::kDiffuseColor);
  auto* marble = dynamic_cast<C3dTexture*>(diffuse.slot[0]);
  ASSERT_NE(marble, nullptr);
  EXPECT_STREQ(marble->Name(), "marble");
  // The top four bits of the driver tell what drives the channel: 1 for the procedural texture
  // here and 2 for the picture texture below.
  EXPECT_EQ(diffuse.driver & 0xF0000000u, 0x10000000u);
  EXPECT_EQ(marble->MappingMode(), 3);
  EXPECT_EQ(marble->MappingFlags(), 1u);
  // A procedural texture takes the stored scale as it is, 2.0. Picture textures go through a unit
  // conversion instead.
  EXPECT_DOUBLE_EQ(marble->Scale().y, 2.0);
  EXPECT_FLOAT_EQ(marble->TextureData().globalPhase.amplitude, 30.0f);

  const CMatChannel& bump = m.Channel(M::kBump);
  // The bump texture was in slot 1 of the stored material, yet it is found in slot[0]: slots here
  // belong to the channel, not to the material.
  auto* bricks = dynamic_cast<CPictTexture*>(bump.slot[0]);
  ASSERT_NE(bricks, nullptr);
  EXPECT_EQ(bump.driver & 0xF0000000u, 0x20000000u);
  EXPECT_DOUBLE_EQ(bricks->Scale().x, 0.0);  // (0.005 x 100 - 1) / 17 is clamped at 0
  EXPECT_STREQ(bricks->Name(), "picture");
  ASSERT_NE(bricks->Image(), nullptr);
  EXPECT_EQ(bricks->Image()->Width(), 2);
  // The entry stores flags of 1 alone, so this flag is set by the read once textures are attached.
  EXPECT_NE(m.Flags() & M::kTextured, 0u);
}

// The file's picture ids are its own: a picture of the open document that carries the same id is
// never taken for the file's picture, however the read is started (an open or a merge).
TEST_F(ResFileReader, APictureIsTheFilesOwnThoughTheDocumentHasOneOfTheSameId) {
  C3dCImageList* shared = C3dCImageList::Shared();
  ASSERT_NE(shared, nullptr);
  C3dCImage* documents = nullptr;
  // The 5 x 5 size tells this picture from the 2 x 1 one in the file, as both carry id 700.
  ASSERT_EQ(shared->NewImage(documents, 5, 5), 0);
  documents->SetResourceId(700);
  Put("C3dCube", 11, OldObjectEntry(748, "box", 40));
  Put("C3dBaseMaterial", 40, MaterialEntry("brick", 0, 0, C3dBaseTexture::kPictureKind, 600, 1.0));
  Put("CPictTexture", 600, PictTextureEntry("tiles", 700));
  Put("C3dCImage", 700, PictureEntry());
  ASSERT_EQ(Read(), 0);
  const auto* texture = dynamic_cast<const CPictTexture*>(
      Find<C3dObject>(kObj, C3dCube::kKind, 11)->Material()->Channel(M::kBump).slot[0]);
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(texture->Image(), nullptr);
  EXPECT_NE(texture->Image(), documents) << "the document's picture of the same id was taken";
  EXPECT_EQ(texture->Image()->Width(), 2);
  EXPECT_EQ(texture->Image()->Height(), 1);
  EXPECT_EQ(documents->Width(), 5);
  // The shared list survives the fixture, so without this a later test would find a picture with
  // id 700 already in it.
  shared->ReleaseImage(documents);
}

TEST_F(ResFileReader, PictureScalesComeFromTheOlderUnits) {
  Put("C3dCube", 11, OldObjectEntry(748, "box", 40));
  Put("C3dBaseMaterial", 40, MaterialEntry("brick", 0, 0, C3dBaseTexture::kPictureKind, 600, 18.0));
  Put("CPictTexture", 600, PictTextureEntry("tiles", 700));
  Put("C3dCImage", 700, PictureEntry());
  ASSERT_EQ(Read(), 0);
  const auto* texture = Find<C3dObject>(kObj, C3dCube::kKind, 11)->Material()->Channel(M::kBump).slot[0];
  ASSERT_NE(texture, nullptr);
  // A stored 18 becomes (1800 - 1) / 17, about 105.8. The same formula gives a negative number for
  // 0.005, which is the clamped case of the test above.
  EXPECT_DOUBLE_EQ(texture->Scale().z, (18.0 * 100.0 - 1.0) / 17.0);
}

TEST_F(ResFileReader, VolumeMaterialsTakeTheirVolumeValues) {
  Put("C3dCube", 11, OldObjectEntry(748, "fog", 40));
  // Flag 0x100 makes this a volume material. The entry's values are the defaults of MaterialEntry,
  // so the checks show the same bytes being read in their other meaning.
  Put("C3dBaseMaterial", 40, MaterialEntry("mist", 0, 0, 0, 0, 1.0, 0x100));
  ASSERT_EQ(Read(), 0);
  const M& m = *Find<C3dObject>(kObj, C3dCube::kKind, 11)->Material();
  EXPECT_FLOAT_EQ(m.ValueChannel(M::kHtDensity - M::kColorChannels).value, 0.3f);
  EXPECT_FLOAT_EQ(m.HtEdge(), 0.4f);
  EXPECT_FLOAT_EQ(m.HtSharp(), 1.33f);
  EXPECT_FLOAT_EQ(m.HtQuality(), 0.6f);
  // The stored 1.33 went to the sharpness, so the refraction stays at 1.0 and does not pick it up
  // as well.
  EXPECT_FLOAT_EQ(m.Refract(), 1.0f);
}

TEST_F(ResFileReader, TextureKindsAndEntriesThatCannotBeRead) {
  struct Case {
    const char* what;
    FourCC kind;
    bool withEntry;
    int32_t expected;
  };
  // Both cases give 6, not the 2 that malformed records give. The unknown kind comes with a
  // texture entry under the same id, so its failure is down to the kind and not to an absent
  // entry.
  const Case cases[] = {
      {"unknown kind", MakeFourCC("wood"), true, 6},
      {"missing texture entry", C3dBaseTexture::kProceduralKind, false, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A container and a table of its own for each case, so that nothing put for one case is there
    // in the next.
    CResourceEnv file(MakeFourCC("Tnv3"), MakeFourCC("TFil"));
    PutOldEntry(file, "C3dBaseSky", 900, OldSkyEntry("sky").b);
    PutOldEntry(file, "C3dCube", 11, OldObjectEntry(748, "box", 40).b);
    PutOldEntry(file, "C3dBaseMaterial", 40, MaterialEntry("m", c.kind, 500).b);
    if (c.withEntry) PutOldEntry(file, "C3dTexture", 500, TextureEntry("t").b);
    CElementTable table;
    CResFileReader reader(file, false, table, 0);
    EXPECT_EQ(reader.ReadScene(), c.expected);
    // The cube and the sky are well formed, yet neither may stay: a failed read leaves the table
    // as it was.
    EXPECT_EQ(table.Count(), 0u);
  }
}

TEST_F(ResFileReader, LightsTakeTheirLightPartGelAndOwnValues) {
  // The light part runs from 748 to 784: colour, intensity, radius, a word and the id of the
  // light's material. A sphere light ends there. The other kinds put their own values from 784 on,
  // for example the sun with two colours and a vector: 784 + 12 + 12 + 24 = 832 bytes.
  OldRecordWriter sphere = OldObjectEntry(784, "lamp");
  sphere.Color(748, 1.0f, 0.5f, 0.25f);
  sphere.F64(760, 3.5);
  sphere.F64(768, 0.5);
  sphere.U32(776, 1);
  sphere.I32(780, 40);
  Put("C3dSphereLight", 21, sphere);
  Put("C3dBaseMaterial", 40, MaterialEntry("gel"));
  OldRecordWriter cone = OldObjectEntry(792, "spot");
  cone.F64(784, 0.7);
  Put("C3dConeLight", 22, cone);
  OldRecordWriter cyl = OldObjectEntry(792, "tube");
  cyl.F64(784, 0.9);
  Put("C3dCylLight", 23, cyl);
  OldRecordWriter cube = OldObjectEntry(792, "box light");
  // Two floats in the eight bytes where the cone and cylinder lights keep one double. Reading them
  // with the wrong width still fits the length, so just the value checks would show it.
  cube.F32(784, 0.25f);
  cube.F32(788, 0.5f);
  Put("C3dCubeLight", 24, cube);
  OldRecordWriter pyr = OldObjectEntry(792, "pyr light");
  pyr.F32(784, 0.125f);
  pyr.F32(788, 0.375f);
  Put("C3dPyrLightType", 25, pyr);
  OldRecordWriter sun = OldObjectEntry(832, "sun");
  sun.Color(784, 1.0f, 1.0f, 0.5f);
  sun.Color(796, 0.5f, 0.5f, 1.0f);
  sun.Vector(808, 0.0, 1.0, 0.0);
  Put("C3dSunLight", 26, sun);
  ASSERT_EQ(Read(), 0);

  auto* lamp = Find<C3dSphereLight>(kLight, C3dSphereLight::kKind, 21);
  ASSERT_NE(lamp, nullptr);
  EXPECT_FLOAT_EQ(lamp->Color().g, 0.5f);
  EXPECT_DOUBLE_EQ(lamp->Intensity(), 3.5);
  EXPECT_DOUBLE_EQ(lamp->Radius(), 0.5);
  ASSERT_NE(lamp->GetLightMaterial(), nullptr);
  EXPECT_STREQ(lamp->GetLightMaterial()->Name(), "gel");
  EXPECT_DOUBLE_EQ(Find<C3dConeLight>(kLight, C3dConeLight::kKind, 22)->Falloff(), 0.7);
  EXPECT_DOUBLE_EQ(Find<C3dCylLight>(kLight, C3dCylLight::kKind, 23)->Falloff(), 0.9);
  auto* cubeLight = Find<C3dCubeLight>(kLight, C3dCubeLight::kKind, 24);
  ASSERT_NE(cubeLight, nullptr);
  EXPECT_FLOAT_EQ(cubeLight->FalloffY(), 0.5f);
  auto* pyrLight = Find<C3dPyrLightType>(kLight, C3dPyrLightType::kKind, 25);
  ASSERT_NE(pyrLight, nullptr);
  EXPECT_FLOAT_EQ(pyrLight->FalloffX(), 0.125f);
  auto* sunLight = Find<C3dSunLight>(kLight, C3dSunLight::kKind, 26);
  ASSERT_NE(sunLight, nullptr);
  EXPECT_FLOAT_EQ(sunLight->DiscColor().b, 0.5f);
  EXPECT_FLOAT_EQ(sunLight->HaloColor().b, 1.0f);
  EXPECT_DOUBLE_EQ(sunLight->SunVector().y, 1.0);
}

TEST_F(ResFileReader, TorusMeshAndHeightField) {
  OldRecordWriter torus = OldObjectEntry(764, "ring");
  // The minor radius is stored before the major one, as the checks below show.
  torus.F64(748, 0.25);
  torus.F64(756, 1.5);
  Put("C3dTorusType", 31, torus);
  // Five stored vertices of which four are taken; a quad as two faces.
  Put("C3dTriMeshType2", 32, MeshEntry(5, 4, 1, 1, {{0, 1, 2}, {2, 3, 0}}));
  Put("C3dHeightField", 33, FieldEntry(4, false));
  ASSERT_EQ(Read(), 0);

  auto* ring = Find<C3dTorusType>(kObj, C3dTorusType::kKind, 31);
  ASSERT_NE(ring, nullptr);
  EXPECT_DOUBLE_EQ(ring->MajorRadius(), 1.5);
  EXPECT_DOUBLE_EQ(ring->MinorRadius(), 0.25);

  auto* mesh = Find<C3dTriMeshType2>(kObj, C3dTriMeshType2::kKind, 32);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->VertexCount(), 4u);
  EXPECT_EQ(mesh->NormalCount(), 1u);
  ASSERT_EQ(mesh->FaceCount(), 2u);
  {
    // Faces and vertices are read while the geometry hold is in place. The braces end it before
    // the bounds are asked for.
    C3dTriMeshType2::GeometryHold hold(*mesh, false);
    ASSERT_TRUE(hold);
    EXPECT_EQ(mesh->Faces()[1].vertex[1], 3);
    // MeshEntry stores 0x1 in the words it writes at +48 and +60, and the corner comes back with
    // 0x2 set as well.
    EXPECT_EQ(mesh->Faces()[0].cornerFlags[0], 0x1u | 0x2u);
    EXPECT_DOUBLE_EQ(mesh->Vertices()[3].x, 3.0);
  }
  EXPECT_GT(mesh->GetLocalBounds().max.x, 2.9);

  auto* field = Find<C3dHeightField>(kObj, C3dHeightField::kKindPlain, 33);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->Side(), 4);
  uint16_t sample = 0;
  ASSERT_EQ(field->GetSample(1, 2, sample), 0);
  // The first argument of GetSample is the column. Column 1 of row 2 is sample 9, value 9000; with
  // the arguments swapped it would be sample 6, value 6000.
  EXPECT_EQ(sample, uint16_t((2 * 4 + 1) * 1000));
  EXPECT_DOUBLE_EQ(field->SpareVector().z, 3.0);
  // FieldEntry writes no clip limit, so this number does not come from the record.
  EXPECT_DOUBLE_EQ(field->ClipMax(), 1.00001);
  EXPECT_FALSE(field->GridIsStale());
}

TEST_F(ResFileReader, CamerasTakeTheirStoredDirectionsAndFixedViews) {
  // The two entries differ in name alone, so each difference checked below follows from the name.
  Put("C3dBaseCamera", 41, CameraEntry("perspective"));
  Put("C3dBaseCamera", 42, CameraEntry("top"));
  ASSERT_EQ(Read(), 0);
  auto* main = Find<C3dBaseCamera>(C3dBaseCamera::kCameraFamily, C3dBaseCamera::kKind, 41);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->Flags() & C3dObject::kInactive, 0u);
  EXPECT_NE(main->Flags() & C3dObject::kDirectorCameraRecord, 0u);
  EXPECT_EQ(main->RenderFlags() & 0x400001u, 0x400001u);
  EXPECT_DOUBLE_EQ(main->FieldOfView(), 0.8);
  EXPECT_DOUBLE_EQ(main->FilmScale(), 1.5);
  EXPECT_DOUBLE_EQ(main->FilmWidthFactor(), 2.5);
  EXPECT_DOUBLE_EQ(main->PanY(), 0.2);
  EXPECT_DOUBLE_EQ(main->ZoomX(), 3.0);
  EXPECT_DOUBLE_EQ(main->Transform().LocalMatrix().m[3][0], 5.0);  // its stored position

  auto* top = Find<C3dBaseCamera>(C3dBaseCamera::kCameraFamily, C3dBaseCamera::kKind, 42);
  ASSERT_NE(top, nullptr);
  EXPECT_NE(top->Flags() & C3dObject::kInactive, 0u);
  const C3dMatrix& m = top->Transform().LocalMatrix();
  EXPECT_DOUBLE_EQ(m.m[3][1], 500.0);  // the fixed view's position whatever the record holds
  EXPECT_DOUBLE_EQ(m.m[3][0], 0.0);
  // The literal agrees with half pi to twelve decimals. EXPECT_DOUBLE_EQ allows four units in the
  // last place, so a pitch computed as pi / 2 would not pass here.
  EXPECT_DOUBLE_EQ(top->Pitch(), 1.5707963267946);
  // The rotation rows are the stored directions: right = up x view, up, view.
  EXPECT_DOUBLE_EQ(m.m[2][2], 1.0);
  EXPECT_DOUBLE_EQ(m.m[1][1], 1.0);
  EXPECT_DOUBLE_EQ(m.m[0][0], 1.0);
}

TEST_F(ResFileReader, GroupsLinkTheirMembersAndAreCentred) {
  const uint32_t cube = C3dCube::kKind;
  Put("C3dCube", 11, OldObjectEntry(748, "a", 0, 2.0, 0.0, 0.0));
  Put("C3dCube", 12, OldObjectEntry(748, "b", 0, 6.0, 0.0, 0.0));
  // A member that is missing, then the two cubes, then the group itself.
  Put("C3dGroupType", 50,
      GroupEntry("pair",
                 {{kObj, cube, 99}, {kObj, cube, 11}, {kObj, cube, 12}, {kObj, C3dObject::kGroupKind, 50}}));
  ASSERT_EQ(Read(), 0);
  auto* group = Find<C3dGroupType>(kObj, C3dObject::kGroupKind, 50);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GroupNumber(), 7);
  EXPECT_TRUE(group->MembersResolved());
  // Of the four members listed, the one without an entry and the group itself are skipped without
  // failing the read. The two cubes keep their listed order.
  ASSERT_EQ(group->ChildCount(), 2u);
  EXPECT_EQ(group->Child(0)->RenderFlags() & C3dObject::kRenderLinked, 0u);
  // The cubes' boxes span x 1..7: the group stands at 4, its members at -2 and +2.
  EXPECT_DOUBLE_EQ(group->Transform().LocalMatrix().m[3][0], 4.0);
  // Member positions become relative to the group, so nothing moves in the world: 4 - 2 = 2 is
  // where the first cube stood.
  EXPECT_DOUBLE_EQ(group->Child(0)->Transform().LocalMatrix().m[3][0], -2.0);
  EXPECT_DOUBLE_EQ(group->Child(1)->Transform().LocalMatrix().m[3][0], 2.0);
}

TEST_F(ResFileReader, GroupLinksNeverMakeACycle) {
  // g1 lists g2, g2 lists g1 (its ancestor) and the cube, g3 lists the cube again (claimed).
  const uint32_t grou = C3dObject::kGroupKind;
  Put("C3dCube", 11, OldObjectEntry(748, "c"));
  Put("C3dGroupType", 51, GroupEntry("g1", {{kObj, grou, 52}}));
  Put("C3dGroupType", 52, GroupEntry("g2", {{kObj, grou, 51}, {kObj, C3dCube::kKind, 11}}));
  Put("C3dGroupType", 53, GroupEntry("g3", {{kObj, C3dCube::kKind, 11}}));
  ASSERT_EQ(Read(), 0);
  auto* g1 = Find<C3dGroupType>(kObj, grou, 51);
  auto* g2 = Find<C3dGroupType>(kObj, grou, 52);
  auto* g3 = Find<C3dGroupType>(kObj, grou, 53);
  ASSERT_TRUE(g1 && g2 && g3);
  EXPECT_EQ(g1->ChildCount(), 1u);
  // The link from g1 to g2 stands, and the link back is dropped because g1 is already above g2.
  // Accepting it would make a walk through the children endless.
  EXPECT_EQ(g2->Parent(), g1);
  EXPECT_EQ(g1->Parent(), nullptr);
  ASSERT_EQ(g2->ChildCount(), 1u);
  EXPECT_STREQ(g2->Child(0)->Name(), "c");
  // The cube already has a parent, so g3 gets nothing. It stays in the table as an empty group,
  // whereas an entry that itself states 0 members is refused.
  EXPECT_EQ(g3->ChildCount(), 0u);
}

TEST_F(ResFileReader, SymmetricHeightFieldIsFoundUnderThePlainKind) {
  Put("C3dHeightField", 33, FieldEntry(2, true));
  // The group names its member by the plain kind, but the field is added under the symmetric one.
  // Linking has to try both, or the field would be left without a parent.
  Put("C3dGroupType", 50, GroupEntry("hill", {{kObj, C3dHeightField::kKindPlain, 33}}));
  ASSERT_EQ(Read(), 0);
  auto* field = Find<C3dHeightField>(kObj, C3dHeightField::kKindSymmetric, 33);
  ASSERT_NE(field, nullptr);
  EXPECT_NE(field->Parent(), nullptr);
}

TEST_F(ResFileReader, SkiesTakeTheirValuesAndCloudTextures) {
  OldRecordWriter sky = OldSkyEntry("evening");
  // These little-endian words are the kind and id of cloud texture 1. Those of texture 0 stay 0,
  // so it is expected to be null.
  sky.LeU32(364, C3dBaseTexture::kProceduralKind);
  sky.LeU32(372, 500);
  // The same type and id as the fixture's sky, so this entry replaces it and the table ends up
  // with one element.
  Put("C3dBaseSky", 900, sky);
  Put("C3dTexture", 500, TextureEntry("cirrus"));
  ASSERT_EQ(Read(), 0);
  ASSERT_EQ(table_.Count(), 1u);
  C3dElement* element = nullptr;
  ASSERT_EQ(table_.ElementAt(0, element), 0);
  auto* converted = dynamic_cast<C3dBaseSky*>(element);
  ASSERT_NE(converted, nullptr);
  EXPECT_STREQ(converted->Name(), "evening");
  EXPECT_EQ(converted->Flags(), 0x11u);
  EXPECT_DOUBLE_EQ(converted->Params().skyLevel, 2.5);
  EXPECT_FLOAT_EQ(converted->Params().cumulus.b, 0.3f);
  EXPECT_DOUBLE_EQ(converted->Params().fogAmount, 0.25);
  EXPECT_EQ(converted->CloudTexture(0), nullptr);
  ASSERT_NE(converted->CloudTexture(1), nullptr);
  EXPECT_STREQ(converted->CloudTexture(1)->Name(), "cirrus");
}

TEST_F(ResFileReader, ADocumentWithoutASkyIsRefused) {
  // The fixture's container already holds a sky, so this test needs one of its own.
  CResourceEnv file(MakeFourCC("Tnv3"), MakeFourCC("TFil"));
  PutOldEntry(file, "C3dCube", 11, OldObjectEntry(748, "box").b);
  CResFileReader reader(file, false, table_, 0);
  EXPECT_EQ(reader.ReadScene(), 6);
  EXPECT_EQ(table_.Count(), 0u);
}

// Each kind's entry one byte shorter than what it reads is refused, and nothing is added.
TEST_F(ResFileReader, EntriesShorterThanTheirKindAreRefused) {
  struct Case {
    const char* type;
    OldRecordWriter entry;
  };
  std::vector<Case> cases = {
      {"C3dCube", OldObjectEntry(748, "x")},
      {"C3dTorusType", OldObjectEntry(764, "x")},
      {"C3dSphereLight", OldObjectEntry(784, "x")},
      {"C3dConeLight", OldObjectEntry(792, "x")},
      {"C3dCylLight", OldObjectEntry(792, "x")},
      {"C3dCubeLight", OldObjectEntry(792, "x")},
      {"C3dPyrLightType", OldObjectEntry(792, "x")},
      {"C3dSunLight", OldObjectEntry(832, "x")},
      {"C3dBaseCamera", CameraEntry("x")},
      {"C3dGroupType", GroupEntry("x", {{kObj, 1, 1}, {kObj, 1, 2}})},
      {"C3dTriMeshType2", MeshEntry(3, 3, 0, 0, {{0, 1, 2}})},
      {"C3dBaseSky", OldSkyEntry("x")},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.type);
    CResourceEnv file(MakeFourCC("Tnv3"), MakeFourCC("TFil"));
    // The sky case brings its own sky as entry 11; the others need this one, or they would fail
    // with 6 before their length counted.
    if (std::strcmp(c.type, "C3dBaseSky") != 0) PutOldEntry(file, "C3dBaseSky", 900, OldSkyEntry("sky").b);
    // A well-formed cube in the same container. The count of 0 below shows that it is not left
    // behind when another entry fails.
    PutOldEntry(file, "C3dCube", 10, OldObjectEntry(748, "kept until the failure").b);
    {
      // The entry is first read at full length. Without this, a refusal after the cut could have
      // some other cause than the one byte removed.
      CElementTable whole;
      PutOldEntry(file, c.type, 11, c.entry.b);
      CResFileReader reader(file, false, whole, 0);
      EXPECT_EQ(reader.ReadScene(), 0);
    }
    c.entry.b.pop_back();
    PutOldEntry(file, c.type, 11, c.entry.b);
    CElementTable table;
    CResFileReader reader(file, false, table, 0);
    EXPECT_EQ(reader.ReadScene(), 2);
    EXPECT_EQ(table.Count(), 0u);
  }
  // A material and a texture too.
  CResourceEnv file(MakeFourCC("Tnv3"), MakeFourCC("TFil"));
  PutOldEntry(file, "C3dBaseSky", 900, OldSkyEntry("sky").b);
  PutOldEntry(file, "C3dCube", 11, OldObjectEntry(748, "box", 40).b);
  // Both slots are filled, so a single read goes through the material, the texture and the picture
  // texture, and a cut in one of them is enough to fail it.
  OldRecordWriter material =
      MaterialEntry("m", C3dBaseTexture::kProceduralKind, 500, C3dBaseTexture::kPictureKind, 600);
  OldRecordWriter texture = TextureEntry("t");
  OldRecordWriter pict = PictTextureEntry("p", 700);
  PutOldEntry(file, "C3dCImage", 700, PictureEntry().b);
  // The loop works through pointers so that the cut reaches the same writers that are put into the
  // container below.
  for (OldRecordWriter* shortened : {&material, &texture, &pict}) {
    const std::vector<uint8_t> whole = shortened->b;
    for (int pass = 0; pass < 2; ++pass) {
      SCOPED_TRACE(pass == 0 ? "whole" : "one byte short");
      PutOldEntry(file, "C3dBaseMaterial", 40, material.b);
      PutOldEntry(file, "C3dTexture", 500, texture.b);
      PutOldEntry(file, "CPictTexture", 600, pict.b);
      CElementTable table;
      CResFileReader reader(file, false, table, 0);
      EXPECT_EQ(reader.ReadScene(), pass == 0 ? 0 : 2);
      if (pass == 1) {
        EXPECT_EQ(table.Count(), 0u);
      }
      shortened->b.pop_back();
    }
    // Two bytes are gone by now, one after each pass. Restoring the entry leaves the next round
    // with a single short record.
    shortened->b = whole;
  }
}

TEST_F(ResFileReader, RecordsOutOfRangeAreRefused) {
  struct Case {
    const char* what;
    const char* type;
    OldRecordWriter entry;
  };
  std::vector<Case> cases = {
      {"group of 0 members", "C3dGroupType", GroupEntry("g", {})},
      {"height field one byte long", "C3dHeightField", FieldEntry(4, false, 1)},
      {"height field of side 0", "C3dHeightField", FieldEntry(0, false)},
      {"height field of side 2049", "C3dHeightField", FieldEntry(2, false)},
      {"mesh taking more vertices than stored", "C3dTriMeshType2", MeshEntry(3, 4, 0, 0, {{0, 1, 2}})},
      {"mesh taking more normals than stored", "C3dTriMeshType2", MeshEntry(3, 3, 1, 2, {{0, 1, 2}})},
      {"mesh of a negative face count", "C3dTriMeshType2", MeshEntry(3, 3, 0, 0, {})},
      {"face naming a vertex not taken", "C3dTriMeshType2", MeshEntry(4, 3, 0, 0, {{0, 1, 3}})},
      {"face naming a negative vertex", "C3dTriMeshType2", MeshEntry(3, 3, 0, 0, {{0, -1, 2}})},
      {"face naming a normal not taken", "C3dTriMeshType2", MeshEntry(3, 3, 2, 1, {{0, 1, 2}})},
      {"mesh counts beyond its length", "C3dTriMeshType2", MeshEntry(3, 3, 0, 0, {{0, 1, 2}})},
  };
  // The patches pick cases by their place in the list, so a case inserted before them would shift
  // the indices. A new one belongs at the end.
  cases[3].entry.I32(840, 2049);
  cases[6].entry.I32(772, -1);
  {
    OldRecordWriter& w = cases[9].entry;  // the face's second normal index is 1, only 1 normal taken
    // Three vertices and two normals put the face at 848 + 24 * 5 = 968. Its normal indices begin
    // 12 bytes on, so the second one is at +16.
    w.I32(848 + 24 * 5 + 16, 1);
  }
  // The entry was sized for 3 vertices, 848 + 72 + 76 = 996 bytes. With a count of 4 it would need
  // 1020.
  cases[10].entry.I32(752, 4);
  // Its length agrees with its count, 808 + 12 * 501 = 6820 bytes, so the number of members is
  // what gets it refused.
  OldRecordWriter many = GroupEntry("g", std::vector<std::array<uint32_t, 3>>(501, {kObj, 1, 1}));
  cases.push_back({"group of 501 members", "C3dGroupType", many});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CResourceEnv file(MakeFourCC("Tnv3"), MakeFourCC("TFil"));
    PutOldEntry(file, "C3dBaseSky", 900, OldSkyEntry("sky").b);
    PutOldEntry(file, c.type, 11, c.entry.b);
    CElementTable table;
    CResFileReader reader(file, false, table, 0);
    EXPECT_EQ(reader.ReadScene(), 2);
    EXPECT_EQ(table.Count(), 0u);
  }
}

TEST(OldTextureData, WholeNumbersBecomeFloatsAndTheTailMovesOn) {
  OldRecordWriter w(kOldTxtDataBytes);
  w.I32(0, 2);               // component count
  w.I32(16, 5);              // global phase code stays a word
  w.I32(40, 7);              // its last frequency, a whole number
  // 360 is where the second component starts; the offsets added to it are relative to the
  // component.
  w.I32(360 + 0, 0x1234);    // second component's noise code
  w.I32(360 + 4, 45);        // its first angle
  // A negative amplitude checks that the word is converted as signed: read as unsigned, -3 would
  // become about 4.29e9.
  w.I32(360 + 24 + 4, -3);   // its phase amplitude
  w.I32(360 + 52 + 4, 9);    // its value curve's count stays a word
  w.F64(360 + 88, 1.5);      // its noise state's first matrix value
  w.I32(360 + 88 + 72, 77);  // a routine index, not taken
  w.I32(360 + 88 + 80, 4);   // octave count
  w.I32(896, 0x00ABCDEF);    // result colour
  w.F64(924, 0.625);         // result value
  w.F64(932, -2.0);          // global phase state
  // The global phase state is laid out like the noise state, with the octave count 80 bytes in:
  // 932 + 80 = 1012.
  w.I32(1012, 6);            // its octave count
  CTxtData data;
  ConvertOldTxtData(w.b.data(), data);
  EXPECT_EQ(data.componentCount, 2);
  EXPECT_EQ(data.globalPhase.code, 5);
  EXPECT_FLOAT_EQ(data.globalPhase.frequency[2], 7.0f);
  EXPECT_EQ(data.components[1].noise.code, 0x1234);
  EXPECT_FLOAT_EQ(data.components[1].noise.angle1, 45.0f);
  EXPECT_FLOAT_EQ(data.components[1].phase.amplitude, -3.0f);
  EXPECT_EQ(data.components[1].filter.count, 9);
  EXPECT_DOUBLE_EQ(data.components[1].noiseState.matrix[0], 1.5);
  // The stored index 77 must not get through: the pattern stays 0 although the octave count behind
  // it is taken.
  EXPECT_EQ(data.components[1].noiseState.pattern, 0u);
  EXPECT_EQ(data.components[1].noiseState.octaveCount, 4);
  EXPECT_EQ(data.result.color, 0x00ABCDEFu);
  EXPECT_DOUBLE_EQ(data.result.value, 0.625);
  EXPECT_DOUBLE_EQ(data.globalPhaseState.matrix[0], -2.0);
  EXPECT_EQ(data.globalPhaseState.octaveCount, 6);
}

TEST_F(ResFileReader, SettingsGiveTheSizesThatFit) {
  struct Case {
    const char* what;
    int32_t words[4];
    size_t length;
    int32_t expected;
    int32_t document[2];
    int32_t image[2];
  };
  const Case cases[] = {
      {"sizes", {640, 480, 320, 240}, 32, 0, {640, 480}, {320, 240}},
      {"document too wide", {16385, 480, 320, 240}, 416, 0, {1, 1}, {320, 240}},
      {"image of too many pixels", {640, 480, 16384, 16384}, 32, 0, {640, 480}, {1, 1}},
      {"zero sizes", {0, 0, 0, 0}, 32, 0, {1, 1}, {1, 1}},
      {"entry shorter than eight words", {640, 480, 320, 240}, 31, 2, {1, 1}, {1, 1}},
  };
  // The document and image sizes are judged apart: a pair that is zero, too wide or too many
  // pixels is skipped while the other is still taken, and the result stays 0. A short entry gives
  // 2 and changes neither.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CResourceEnv file(MakeFourCC("Tnv3"), MakeFourCC("TFil"));
    OldRecordWriter w(c.length);
    for (size_t i = 0; i < 4; ++i) w.I32(4 * i, c.words[i]);
    PutOldEntry(file, "tarnvaledocset", 0, w.b);
    CResFileReader reader(file, false, table_, 0);
    // Starting from 1 shows which pairs were written and which were left alone.
    int32_t document[2] = {1, 1};
    int32_t image[2] = {1, 1};
    EXPECT_EQ(reader.ReadDocSettings(document, image), c.expected);
    EXPECT_EQ(document[0], c.document[0]);
    EXPECT_EQ(document[1], c.document[1]);
    EXPECT_EQ(image[0], c.image[0]);
    EXPECT_EQ(image[1], c.image[1]);
  }
  CResourceEnv empty(MakeFourCC("Tnv3"), MakeFourCC("TFil"));
  CResFileReader reader(empty, false, table_, 0);
  int32_t document[2] = {1, 1};
  int32_t image[2] = {1, 1};
  // No settings entry at all gives 6, where one that is too short gives 2.
  EXPECT_EQ(reader.ReadDocSettings(document, image), 6);
}

TEST_F(ResFileReader, MaterialLibrariesBecomePresetFiles) {
  CResourceEnv library(MakeFourCC("Tnv3"), MakeFourCC("TLib"));
  PutOldEntry(library, "C3dBaseMaterial", 40, MaterialEntry("granite").b);
  OldRecordWriter broken = MaterialEntry("broken");
  // 300 bytes is short of the 568 a material needs. A scene read would fail on it, but the library
  // conversion drops this one material and still returns 0.
  broken.b.resize(300);
  PutOldEntry(library, "C3dBaseMaterial", 41, broken.b);
  PutOldEntry(library, "C3dBaseMaterial", 42, MaterialEntry("slate", C3dBaseTexture::kProceduralKind, 500).b);
  PutOldEntry(library, "C3dTexture", 500, TextureEntry("veins").b);
  const std::vector<uint8_t> preview = {1, 2, 3, 4};
  PutOldEntry(library, "matprevcimage", 40, preview);
  CPresetDescr descr;
  descr.SetName("Granite");
  ASSERT_EQ(descr.Write(library, CPresetDescr::kMaterialType, 40), 0);

  CResourceEnv presets(MakeFourCC("Tnv3"), MakeFourCC("TPre"));
  // The switch is global, so a conversion that left it changed would affect how later code numbers
  // its entries.
  const bool wasUnique = ElementIds::UniqueEntryIds();
  CResFileReader reader(library, false, table_, 0);
  ASSERT_EQ(reader.ConvertMaterialLibrary(presets), 0);
  EXPECT_EQ(ElementIds::UniqueEntryIds(), wasUnique);  // the switch is restored
  EXPECT_EQ(table_.Count(), 0u);

  const std::vector<int32_t> ids = presets.ResTypeIds("C3dBaseMaterial");
  ASSERT_EQ(ids.size(), 2u);  // the broken entry is left out
  // The converted entries are read back with ReadElement, which shows that the output is in the
  // current format and that slate's texture came along. The materials made here belong to the
  // test, which deletes them.
  CSubscriber buffer(CSuCreation(&presets, 0));
  M* granite = M::Create();
  ASSERT_NE(granite, nullptr);
  ASSERT_EQ(granite->ReadElement(&presets, &buffer, ids[0]), 0);
  EXPECT_STREQ(granite->Name(), "granite");
  EXPECT_FLOAT_EQ(granite->ColorChannel(M::kDiffuseColor).value[0], 0.5f);
  delete granite;
  M* slate = M::Create();
  ASSERT_NE(slate, nullptr);
  ASSERT_EQ(slate->ReadElement(&presets, &buffer, ids[1]), 0);
  ASSERT_NE(slate->Channel(M::kDiffuseColor).slot[0], nullptr);
  EXPECT_STREQ(slate->Channel(M::kDiffuseColor).slot[0]->Name(), "veins");
  delete slate;

  std::vector<uint8_t> copied;
  // The preview was stored under 40 and is looked up by the material's id in the new container.
  // Preview and description have to follow the material to that id, or they would lose their
  // owner.
  ASSERT_TRUE(presets.GetEntryBytes(CResRef("matprevcimage", ids[0]), copied));
  EXPECT_EQ(copied, preview);
  CPresetDescr read;
  ASSERT_EQ(read.Read(presets, CPresetDescr::kMaterialType, ids[0]), 0);
  EXPECT_EQ(read.Name(), "Granite");
}

}  // namespace

namespace {

std::vector<uint8_t> SeedBytes(const char* name) {
  // Appended in place: GCC 12 at -O1 warns of a bounds fault that is not there in the temporaries.
  std::string path = TARNVALE_FIXTURE_DIR;
  path.append("/fuzz/legacy_resource/").append(name);
  // Binary mode and stream buffer iterators keep every byte, including those that look like white
  // space. A file that cannot be opened gives an empty vector, which the caller has to check.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The fuzz seeds are whole documents read from memory: the fuzzer starts inside the format.
TEST_F(ResFileReader, SeedsReadFromMemory) {
  const std::vector<uint8_t> scene = SeedBytes("scene");
  ASSERT_FALSE(scene.empty());
  CResourceEnv file(scene.data(), scene.size(), CFile::kPermRead);
  ASSERT_TRUE(file.IsValid());
  CResFileReader reader(file, false, table_, 0);
  ASSERT_EQ(reader.ReadScene(), 0);
  EXPECT_EQ(table_.Count(), 6u);  // cube, terrain, mesh, camera, group and sky
  auto* group = Find<C3dGroupType>(kObj, C3dObject::kGroupKind, 15);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->ChildCount(), 1u);
  int32_t document[2] = {1, 1};
  int32_t image[2] = {1, 1};
  // The same reader can give the settings after the scene. One number from each pair is checked,
  // 640 from the document and 240 from the image.
  ASSERT_EQ(reader.ReadDocSettings(document, image), 0);
  EXPECT_EQ(document[0], 640);
  EXPECT_EQ(image[1], 240);

  const std::vector<uint8_t> library = SeedBytes("library");
  CResourceEnv old(library.data(), library.size(), CFile::kPermRead);
  ASSERT_TRUE(old.IsValid());
  // The old library is opened for reading, so the presets are written to a container of their own.
  CResourceEnv presets(MakeFourCC("Tnv3"), MakeFourCC("TPre"));
  CResFileReader converter(old, false, table_, 0);
  ASSERT_EQ(converter.ConvertMaterialLibrary(presets), 0);
  EXPECT_EQ(presets.ResTypeIds("C3dBaseMaterial").size(), 1u);
  EXPECT_EQ(presets.ResTypeIds("matprevcimage").size(), 1u);
}

}  // namespace
