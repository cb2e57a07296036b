// Import of the oldest flat scene and preset files: fixtures written byte by byte (big-endian,
// packed), a scene of several kinds, the refusals of malformed files with the table unchanged,
// skipped record types and the material presets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/legacy/CFlatFileReader.h"
#include "quorl/QuorlResults.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCube.h"
#include "objects/C3dGroupType.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSunLight.h"
#include "objects/C3dTorusType.h"
#include "objects/GroupOperations.h"
#include "quorl/CAppl.h"
#include "files/pictures/CPictReader.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "materials/CPictTexture.h"
#include "quorl/QuorlResults.h"
#include "support/QuorlTempDir.h"
#include "tests/support/PictureFixtures.h"
#include "render/sky/C3dBaseSky.h"
#include "materials/C3dBaseTexture.h"
#include "materials/C3dTexture.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/CElementTable.h"
#include "scene/CObjectTable.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "terrain/C3dHeightField.h"

namespace {

class Bytes {
 public:
  std::vector<uint8_t> b;
  size_t Grow(size_t n) {
    const size_t at = b.size();
    b.resize(at + n, 0);
    return at;
  }
  void U8(size_t at, uint8_t v) { b[at] = v; }
  void U16(size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
  }
  void U32(size_t at, uint32_t v) {
    U16(at, uint16_t(v >> 16));
    U16(at + 2, uint16_t(v));
  }
  void F64(size_t at, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U32(at, uint32_t(bits >> 32));
    U32(at + 4, uint32_t(bits));
  }
  void Text(size_t at, const char* s) { std::memcpy(&b[at], s, std::strlen(s)); }
};

struct FlatObject {
  int8_t type = 4;
  uint8_t family = 0;
  uint16_t own = 0, next = 0, first = 0;
  double scale = 1.0;
  double x = 0.0;  // position x in world units (stored x 1024)
  int16_t ring = 0;
  uint32_t diffuse = 0x00FF8000;
  uint8_t intensity = 0;
  uint8_t spread = 0;
  const char* material = "stone";
  std::vector<uint8_t> main;
  std::vector<uint8_t> texture;  // slot 0's texture block: a 232-byte record or a 32-byte name
  std::vector<uint8_t> picture;  // slot 0's picture block: a name and a picture, or the name only
  int8_t diffuseDriver = -1;     // texture driver of the diffuse colour
  double textureScale = 1.0;
};

constexpr size_t kBody = 112;

// A height block of side 2: N, low, a spare word, high, then the four samples.
std::vector<uint8_t> Heights(uint16_t n = 2) {
  Bytes h;
  h.Grow(8 + 2 * 4);
  h.U16(0, n);
  h.U16(2, uint16_t(-100));
  h.U16(6, 100);
  for (int i = 0; i < 4; ++i) h.U16(8 + 2 * i, uint16_t(i * 200 - 300));
  return h.b;
}

constexpr size_t kWorld = 88;

// A sky block: sky level 10, cumulus grey, sun yellow towards (0, 3, 4), medium clouds of both
// layers.
void WriteSkyBlock(Bytes& f, size_t at) {
  f.U32(at + 0, 10 * 1024);
  f.U32(at + 4, 0x00808080);
  f.U8(at + 13, 1);
  f.U16(at + 24, 3);
  f.U32(at + 58, 0x00FF0000);
  f.U32(at + 82, 0x00FFFF00);
  f.F64(at + 94, 3.0);
  f.F64(at + 102, 4.0);
}

// A world: the main camera at (0, 5, 0) looking down its own axes, zoom 2, 60 degrees, a 640 x 480
// document with the film centred, the sky block, sky flag 0x200.
void WriteWorld(Bytes& f, size_t at) {
  WriteSkyBlock(f, at);
  f.U32(at + 172, 300);
  for (int i = 0; i < 3; ++i) f.F64(at + 176 + 8 * (4 * i), 1.0);
  f.F64(at + 256, 5.0 * 1024.0);
  f.F64(at + 272, 0.5);
  f.U16(at + 280, 320);
  f.U16(at + 282, 240);
  f.U16(at + 5794, 480);
  f.U16(at + 5796, 640);
  f.U8(at + 5816, 1);
}

// The file: header, an optional world record (zeros but its length), then the object records.
std::vector<uint8_t> FlatFile(const std::vector<FlatObject>& objects, bool world = true,
                              const char* code = "waot") {
  Bytes f;
  f.Grow(88);
  f.Text(0, "0.02");
  f.Text(4, code);
  if (world) {
    f.U32(8, 88);
    f.U32(12, 6310);
    WriteWorld(f, f.Grow(6310));
  }
  f.U32(24, uint32_t(f.b.size()));
  f.U32(28, uint32_t(objects.size()));
  for (const FlatObject& o : objects) {
    const size_t r = f.Grow(518);
    f.Text(r, "obTc");
    f.U32(r + 4, uint32_t(518 + o.main.size() + o.texture.size() + o.picture.size()));
    f.U32(r + 8, o.main.empty() ? 0 : 1);
    f.U32(r + 12, uint32_t(o.main.size()));
    const size_t body = r + kBody;
    f.U16(body + 0, o.own);
    f.U16(body + 2, o.next);
    f.U16(body + 4, o.first);
    f.U8(body + 6, uint8_t(o.type));
    f.U8(body + 10, o.family);
    for (int i = 0; i < 3; ++i) f.F64(body + 12 + 8 * (4 * i), o.scale);
    f.F64(body + 84, o.x * 1024.0);
    f.U16(body + 134, uint16_t(o.ring));
    f.U8(body + 146, uint8_t(std::strlen(o.material)));
    f.Text(body + 147, o.material);
    f.U16(body + 188, 204);  // diffuse 0.8
    f.U32(body + 192, o.diffuse);
    f.U16(body + 212, 100);  // refraction 1.0
    f.U16(body + 214, 51);   // specular exponent 0.8
    f.U8(body + 227, 3);
    f.U8(body + 228, o.intensity);
    f.U8(body + 229, o.spread);
    f.U8(body + 191, uint8_t(o.diffuseDriver));
    f.F64(body + 230 + 36, o.textureScale);
    f.b.insert(f.b.end(), o.main.begin(), o.main.end());
    if (!o.texture.empty()) {
      f.U32(r + 32, uint32_t(f.b.size()));
      f.U32(r + 48, uint32_t(o.texture.size()));
      f.b.insert(f.b.end(), o.texture.begin(), o.texture.end());
    }
    if (!o.picture.empty()) {
      f.U32(r + 64, uint32_t(f.b.size()));
      f.U32(r + 80, uint32_t(o.picture.size()));
      f.b.insert(f.b.end(), o.picture.begin(), o.picture.end());
    }
  }
  return f.b;
}

// A texture record named "clouds" (its fields zero), or only its 32 name bytes.
std::vector<uint8_t> TextureBlock(bool nameOnly) {
  Bytes t;
  t.Grow(232);
  t.U8(198, 6);
  t.Text(199, "clouds");
  if (nameOnly) t.b.erase(t.b.begin(), t.b.begin() + 198);
  t.b.resize(nameOnly ? 32 : 232);
  return t.b;
}

std::vector<FlatObject> Scene() {
  std::vector<FlatObject> s(6);
  s[0].type = 16;  // the group of the cube
  s[0].own = 1;
  s[0].first = 2;
  s[1].own = 2;  // the cube
  s[1].scale = 2.0;
  s[1].x = 3.0;
  s[2].type = 14;  // not imported: skipped
  s[3].type = 8;   // torus
  s[3].own = 4;
  s[3].ring = 256;
  s[4].type = 21;  // cone light
  s[4].own = 5;
  s[4].intensity = 255;
  s[4].spread = 51;
  s[5].type = 10;  // height field
  s[5].own = 6;
  s[5].x = -2.0;
  s[5].main = Heights();
  return s;
}

int32_t Import(const std::vector<uint8_t>& bytes, CElementTable& table, bool world = true) {
  CFlatFileReader reader(bytes.data(), bytes.size());
  return reader.ImportScene(table, world);
}

// Height maps live in the application's default spool system.
class FlatFileReader : public testing::Test {
 protected:
  CAppl appl_;
};

template <class T>
T* Nth(CElementTable& table, uint32_t i) {
  C3dElement* e = nullptr;
  EXPECT_EQ(table.ElementAt(i, e), 0);
  return dynamic_cast<T*>(e);
}

TEST_F(FlatFileReader, ImportsTheWorldFirst) {
  CElementTable table;
  ASSERT_EQ(Import(FlatFile({}), table), 0);
  ASSERT_EQ(table.Count(), 3u);
  auto* camera = Nth<C3dBaseCamera>(table, 0);
  auto* sun = Nth<C3dSunLight>(table, 1);
  auto* sky = Nth<C3dBaseSky>(table, 2);
  ASSERT_TRUE(camera && sun && sky);

  EXPECT_STREQ(camera->Name(), "perspective");
  EXPECT_TRUE(camera->Flags() & C3dObject::kDirectorCameraRecord);
  EXPECT_DOUBLE_EQ(camera->ZoomX(), 2.0);
  EXPECT_NEAR(camera->FieldOfView(), 60.0 * 3.14159265358979 / 180.0, 1e-9);
  EXPECT_NEAR(camera->PanX(), 0.0, 1e-12);
  C3dVector at;
  camera->GetPosition(at);
  EXPECT_NEAR(at.y, -5.0, 1e-9);  // the inverse of the stored world-to-camera placement

  EXPECT_STREQ(sun->Name(), "sunlight");
  EXPECT_NEAR(sun->SunVector().y, 0.6, 1e-12);
  EXPECT_NEAR(sun->SunVector().z, 0.8, 1e-12);
  EXPECT_FLOAT_EQ(sun->DiscColor().b, 0.0f);
  EXPECT_FLOAT_EQ(sun->HaloColor().r, 1.0f);
  EXPECT_FLOAT_EQ(sun->HaloColor().g, 0.0f);

  EXPECT_STREQ(sky->Name(), "current sky");
  EXPECT_DOUBLE_EQ(sky->Params().skyLevel, 10.0);
  EXPECT_NEAR(sky->Params().cumulus.r, 128 / 255.0, 1e-6);
  EXPECT_DOUBLE_EQ(sky->Params().ambientInt, 1.0);
  EXPECT_EQ(sky->Flags() & 0x3FF, 0x4u | 0x10u | 0x20u | 0x40u | 0x200u);
  ASSERT_TRUE(sky->CloudTexture(0) && sky->CloudTexture(1));
  EXPECT_STREQ(sky->CloudTexture(0)->Name(), "high cloud texture");
  EXPECT_STREQ(sky->CloudTexture(1)->Name(), "low cloud texture");
}

TEST_F(FlatFileReader, ImportsASceneOfSeveralKinds) {
  CElementTable table;
  ASSERT_EQ(Import(FlatFile(Scene()), table, false), 0);
  ASSERT_EQ(table.Count(), 5u);  // the type 14 record is skipped

  auto* group = Nth<C3dGroupType>(table, 0);
  auto* cube = Nth<C3dCube>(table, 1);
  auto* torus = Nth<C3dTorusType>(table, 2);
  auto* light = Nth<C3dConeLight>(table, 3);
  auto* field = Nth<C3dHeightField>(table, 4);
  ASSERT_TRUE(group && cube && torus && light && field);

  C3dVector p;
  cube->GetPosition(p);
  EXPECT_NEAR(p.x, 3.0, 1e-9);
  EXPECT_NEAR(cube->Transform().ObjectParams().scale.x, 2.0, 1e-9);
  EXPECT_NEAR(torus->MinorRadius(), 0.5, 1e-9);
  EXPECT_NEAR(torus->MajorRadius(), 1.5, 1e-9);
  EXPECT_NEAR(light->Intensity(), 20.0, 1e-9);
  EXPECT_NEAR(light->Falloff(), 1.0, 1e-9);
  EXPECT_EQ(light->RenderFlags() & (256 | 512 | 2048), 256u | 512u | 2048u);
  EXPECT_EQ(cube->RenderFlags() & C3dObject::kRenderBoolPositive, uint32_t(C3dObject::kRenderBoolPositive));
  EXPECT_FALSE(field->IsSymmetric());

  const C3dBaseMaterial* m = cube->Material();
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->Name(), "stone");
  EXPECT_NEAR(m->ValueChannel(C3dBaseMaterial::kDiffuse - C3dBaseMaterial::kColorChannels).value, 0.8, 1e-6);
  EXPECT_NEAR(m->DiffuseColor()[0], 1.0, 1e-6);
  EXPECT_NEAR(m->DiffuseColor()[1], 128 / 255.0, 1e-6);
  EXPECT_NEAR(m->ColorChannel(C3dBaseMaterial::kSpecExpColor).value[0], 0.8, 1e-6);
  EXPECT_TRUE(m->Flags() & C3dBaseMaterial::kClear);  // refraction exactly 1

  // The groups come back from the link ids.
  CObjectTable objects;
  ASSERT_EQ(table.CollectFamily(C3dObject::kFamily, objects, false), 0);
  ASSERT_EQ(ResolveGroupLinks(objects), 0);
  EXPECT_EQ(cube->Parent(), group);
}

TEST_F(FlatFileReader, MaterialNamesAreClampedToTheirField) {
  std::vector<FlatObject> s(1);
  const std::string longName(33, 'n');
  s[0].material = longName.c_str();
  std::vector<uint8_t> bytes = FlatFile(s);
  bytes[88 + 6310 + kBody + 146] = 255;  // a length far past the field
  CElementTable table;
  ASSERT_EQ(Import(bytes, table, false), 0);
  EXPECT_EQ(std::strlen(Nth<C3dObject>(table, 0)->Material()->Name()), 33u);
}

TEST_F(FlatFileReader, MalformedFilesAreRefusedAndTheTableIsUnchanged) {
  const std::vector<uint8_t> good = FlatFile(Scene());
  const size_t first = 88 + 6310;
  const size_t last = good.size() - 518 - Heights().size();  // the height field's record
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;
    int32_t expected;
  };
  const Case cases[] = {
      {"magic 0.03: not one of ours", 0, 0x302E3033, kResultNotResourceFile},
      {"unknown content code", 4, 0x7A7A7A7A, 2},
      {"world length", 12, 6309, 2},
      {"world past the end", 8, uint32_t(good.size() - 6309), 2},
      {"more records than bytes", 28, 1000, 2},
      {"first record past the end", 24, uint32_t(good.size() + 1), 2},
      {"wrong tag", first, 0x6F625463 + 1, 2},
      {"distance below a record", first + 4, 517, 2},
      {"next record past the end", first + 4, uint32_t(good.size()), 2},
      {"main block past the end", last + 12, uint32_t(Heights().size() + 1), 2},
      {"texture block length", first + 32, 4, 2},  // offset set below
      {"picture block shorter than a name", first + 64, 4, 2},
      {"bad height side", last + 518, 0x00010000, 2},
      {"camera zoom 0", kWorld + 272, 0, 2},
      {"sun direction of no length", kWorld + 94, 0, 2},  // with the z word cleared below
      {"torus ring outside the radius", first + 3 * 518 + kBody + 134, 0x04000000, 2},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    Bytes w{bytes};
    w.U32(c.at, c.value);
    if (std::strcmp(c.what, "texture block length") == 0) w.U32(first + 48, 100);
    if (std::strcmp(c.what, "picture block shorter than a name") == 0) w.U32(first + 80, 31);
    if (std::strcmp(c.what, "sun direction of no length") == 0) w.U32(kWorld + 102, 0);
    CElementTable table;
    table.Add(C3dCube::Create());
    EXPECT_EQ(Import(w.b, table), c.expected) << c.what;
    EXPECT_EQ(table.Count(), 1u) << c.what;
  }
}

TEST_F(FlatFileReader, EveryTruncationIsRefusedWithTheTableUnchanged) {
  const std::vector<uint8_t> good = FlatFile(Scene());
  for (size_t n = 0; n < good.size(); n += (n < 88 + 6310 ? 97 : 1)) {
    CElementTable table;
    EXPECT_NE(Import(std::vector<uint8_t>(good.begin(), good.begin() + n), table), 0) << n;
    EXPECT_EQ(table.Count(), 0u) << n;
  }
}

// The peak resident size of this process since the last reset, in bytes (0 when the system
// keeps none).
uint64_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

// Makes the peak resident size the current one; false when the system cannot.
bool ResetPeakResident() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return bool(clear);
}

// A flat file of 256 MB (sparse: it costs no disk) is refused from what its header and records
// say, reading a few hundred bytes of it: the memory the process holds does not grow by the file.
TEST_F(FlatFileReader, AHugeFileIsRefusedFromItsHeadersWithoutBeingRead) {
  constexpr uint64_t kSize = uint64_t(256) << 20;
  const struct {
    const char* what;
    std::vector<std::pair<size_t, uint32_t>> words;  // big-endian words written over the zeros
    int32_t refused;
  } kFiles[] = {
      {"no header", {}, kResultNotResourceFile},
      {"a world record past the end",
       {{0, 0x302E3032}, {4, 0x77616F74}, {8, uint32_t(kSize - 100)}, {12, 6310}},
       kResultBadFormat},
      {"a record count no record backs",
       {{0, 0x302E3032}, {4, 0x77616F74}, {24, 88}, {28, uint32_t((kSize - 88) / 518)}},
       kResultBadFormat},
      {"a record whose next one is not there",
       {{0, 0x302E3032}, {4, 0x5F5F6F74}, {24, 88}, {28, 2}, {88, 0x6F625463}, {92, 518}},
       kResultBadFormat},
  };
  QuorlTempDir dir;
  for (const auto& f : kFiles) {
    const std::string path = dir.File("huge.flat");
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      for (const auto& [at, value] : f.words) {
        out.seekp(std::streamoff(at));
        const char word[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        out.write(word, 4);
      }
    }
    std::filesystem::resize_file(path, kSize);
    if (!ResetPeakResident()) GTEST_SKIP() << "no peak resident size to reset";
    const uint64_t before = PeakResidentBytes();
    CElementTable table;
    std::unique_ptr<CFlatFileReader> reader;
    int32_t result = CFlatFileReader::Open(path.c_str(), reader);
    if (result == 0) result = reader->ImportScene(table, true);
    const uint64_t grown = PeakResidentBytes() - before;
    EXPECT_EQ(result, f.refused) << f.what;
    EXPECT_EQ(table.Count(), 0u) << f.what;
    EXPECT_LT(grown, uint64_t(16) << 20) << f.what << ": the peak grew by " << (grown >> 20) << " MB";
  }
}

// Read from the file, a scene comes in as it does from its bytes in memory.
TEST_F(FlatFileReader, AFileOnDiskImportsAsItsBytesDo) {
  QuorlTempDir dir;
  const std::string path = dir.File("scene.flat");
  const std::vector<uint8_t> bytes = FlatFile(Scene());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::unique_ptr<CFlatFileReader> reader;
  ASSERT_EQ(CFlatFileReader::Open(path.c_str(), reader), 0);
  CElementTable fromFile, fromBytes;
  ASSERT_EQ(reader->ImportScene(fromFile, true), 0);
  ASSERT_EQ(Import(bytes, fromBytes), 0);
  ASSERT_EQ(fromFile.Count(), fromBytes.Count());
  for (uint32_t i = 0; i < fromFile.Count(); ++i) {
    C3dElement *a = nullptr, *b = nullptr;
    fromFile.ElementAt(i, a);
    fromBytes.ElementAt(i, b);
    EXPECT_STREQ(a->GetClassName(), b->GetClassName()) << i;
    EXPECT_STREQ(a->Name(), b->Name()) << i;
  }
  EXPECT_EQ(CFlatFileReader::Open(dir.File("missing.flat").c_str(), reader), kResultFileNotFound);
  EXPECT_EQ(reader, nullptr);
}

// Presets that name one large stored picture read it again for each preset, up to the reader's
// budget beyond the file's size; then the reading stops with 9 instead of going on.
TEST_F(FlatFileReader, PresetsReadingOneStoredPictureAgainStopAtTheBudget) {
  constexpr size_t kPicture = size_t(4) << 20;
  constexpr size_t kPresets = 40;
  std::vector<FlatObject> objects(kPresets);
  objects[0].picture.assign(kPicture, 0);
  std::memcpy(objects[0].picture.data() + 1, "big", 3);
  objects[0].picture[0] = 3;
  for (size_t i = 1; i < kPresets; ++i)
    objects[i].picture.assign(objects[0].picture.begin(), objects[0].picture.begin() + 32);
  std::vector<uint8_t> bytes = FlatFile(objects, false, "__ot");
  // No channel takes a texture (a driver byte of 0 names slot 0): the pictures are only read.
  for (size_t i = 0, at = 88; i < kPresets; ++i) {
    for (size_t driver : {182, 183, 190, 191, 198, 199, 206, 207, 222, 226})
      bytes[at + kBody + driver] = 0xFF;
    at += (size_t(bytes[at + 4]) << 24) | (size_t(bytes[at + 5]) << 16) | (size_t(bytes[at + 6]) << 8) |
          bytes[at + 7];
  }
  CFlatFileReader reader(bytes.data(), bytes.size());
  size_t read = 0;
  int32_t result = 0;
  while (read < kPresets) {
    CFlatObjRecord record;
    result = reader.ReadMaterialPreset(record);
    if (result != 0) break;
    ++read;
  }
  EXPECT_EQ(result, kResultOutOfMemory);
  const size_t allowed = size_t(CFlatFileReader::kBudgetBeyondFile / kPicture);
  EXPECT_GE(read, allowed - 1) << "the budget lets a file's own presets through";
  EXPECT_LE(read, allowed + 1);
}

TEST_F(FlatFileReader, WorldRecordIsNeededOnlyForAWholeScene) {
  const std::vector<uint8_t> bytes = FlatFile(Scene(), false, "w___");
  CElementTable table;
  EXPECT_EQ(Import(bytes, table, true), 6);
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_EQ(Import(bytes, table, false), 0);
  EXPECT_EQ(table.Count(), 5u);
}

// Two objects share a texture: the first stores the record, the second only its name.
std::vector<FlatObject> SharedTexture() {
  std::vector<FlatObject> s(3);
  s[0].texture = TextureBlock(false);
  s[0].diffuseDriver = 0;
  s[0].textureScale = 2.0;
  s[1].texture = TextureBlock(true);
  s[1].diffuseDriver = 4;  // slots 0 and 1 blended
  s[1].textureScale = 5.0;
  s[2].texture = TextureBlock(true);
  s[2].texture[3] = 'X';  // a name no record has
  s[2].diffuseDriver = 0;
  return s;
}

TEST_F(FlatFileReader, ObjectsShareATextureByNameEachWithItsOwnMapping) {
  CElementTable table;
  ASSERT_EQ(Import(FlatFile(SharedTexture()), table, false), 0);
  const int32_t diffuse = C3dBaseMaterial::kDiffuseColor;
  const C3dBaseMaterial* first = Nth<C3dObject>(table, 0)->Material();
  const C3dBaseMaterial* second = Nth<C3dObject>(table, 1)->Material();
  const C3dBaseTexture* a = first->GetChannelTexture(diffuse, 0);
  const C3dBaseTexture* b = second->GetChannelTexture(diffuse, 0);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);  // the second gets a clone
  EXPECT_STREQ(a->Name(), "clouds");
  EXPECT_STREQ(b->Name(), "clouds");
  EXPECT_EQ(first->Channel(diffuse).driver, 0x10000000u);
  EXPECT_EQ(second->Channel(diffuse).driver, uint32_t(CMatChannel::kBlendByAltitude));
  EXPECT_EQ(second->GetChannelTexture(diffuse, 1), nullptr);  // slot 1 holds nothing
  EXPECT_DOUBLE_EQ(a->Scale().x, 2.0);
  EXPECT_DOUBLE_EQ(b->Scale().x, 5.0);
  EXPECT_TRUE(first->Flags() & C3dBaseMaterial::kTextured);
  // A name not seen before leaves the slot without a texture.
  EXPECT_EQ(Nth<C3dObject>(table, 2)->Material()->GetChannelTexture(diffuse, 0), nullptr);
}

TEST_F(FlatFileReader, MaterialPresetsFindSharedTexturesInTheFile) {
  std::vector<FlatObject> s = SharedTexture();
  std::swap(s[0], s[1]);  // the name comes before the record that holds it
  const std::vector<uint8_t> bytes = FlatFile(s, false, "__ot");
  CFlatFileReader reader(bytes.data(), bytes.size());
  CFlatObjRecord record;
  ASSERT_EQ(reader.ReadMaterialPreset(record), 0);
  const C3dBaseTexture* t = record.Material()->GetChannelTexture(C3dBaseMaterial::kDiffuseColor, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->Name(), "clouds");
  EXPECT_DOUBLE_EQ(t->Scale().x, 5.0);
}

TEST_F(FlatFileReader, MaterialPresetsComeOneRecordAtATimeThen25) {
  std::vector<FlatObject> s(2);
  s[0].material = "first";
  s[1].material = "second";
  s[1].diffuse = 0x000000FF;
  const std::vector<uint8_t> bytes = FlatFile(s, false, "__ot");
  CFlatFileReader reader(bytes.data(), bytes.size());
  CFlatObjRecord record;
  ASSERT_EQ(reader.ReadMaterialPreset(record), 0);
  EXPECT_STREQ(record.Material()->Name(), "first");
  ASSERT_EQ(reader.ReadMaterialPreset(record), 0);
  EXPECT_STREQ(record.Material()->Name(), "second");
  EXPECT_NEAR(record.Material()->DiffuseColor()[2], 1.0, 1e-6);
  EXPECT_EQ(reader.ReadMaterialPreset(record), 25);
}

// A preset file of two sky records after the header; the second's sky level is 20.
std::vector<uint8_t> SkyPresets() {
  Bytes f;
  f.Grow(88);
  f.Text(0, "0.02");
  f.Text(4, "w___");
  f.U32(32, 88);
  f.U32(36, 2);
  for (int i = 0; i < 2; ++i) {
    const size_t r = f.Grow(694);
    WriteSkyBlock(f, r + 64);
    f.U32(r + 64, uint32_t((i + 1) * 10 * 1024));
  }
  return f.b;
}

TEST_F(FlatFileReader, SkyPresetsFillASkyAndASunThen25) {
  const std::vector<uint8_t> bytes = SkyPresets();
  CFlatFileReader reader(bytes.data(), bytes.size());
  std::unique_ptr<C3dBaseSky> sky(C3dBaseSky::Create());
  std::unique_ptr<C3dObject> sunObject(C3dSunLight::Create());
  auto& sun = static_cast<C3dSunLight&>(*sunObject);
  ASSERT_EQ(reader.ReadSkyPreset(*sky, sun), 0);
  EXPECT_DOUBLE_EQ(sky->Params().skyLevel, 10.0);
  EXPECT_EQ(sky->Flags() & 0x200, 0u);  // no world record
  ASSERT_EQ(reader.ReadSkyPreset(*sky, sun), 0);
  EXPECT_DOUBLE_EQ(sky->Params().skyLevel, 20.0);
  EXPECT_NEAR(sun.SunVector().z, 0.8, 1e-12);
  ASSERT_TRUE(sky->CloudTexture(0) && sky->CloudTexture(1));
  EXPECT_EQ(reader.ReadSkyPreset(*sky, sun), 25);

  // Records that do not fit in the file.
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
  CFlatFileReader short_(cut.data(), cut.size());
  EXPECT_EQ(short_.ReadSkyPreset(*sky, sun), 2);
}

// A mesh block of the faces given by their corner counts; face i's corners lie at x = i and carry
// the normal (0, 0, 1) when asked.
std::vector<uint8_t> MeshBlock(const std::vector<uint8_t>& corners, bool normals = false) {
  Bytes m;
  m.Grow(8 + 126 * corners.size());
  m.U16(0, uint16_t(corners.size()));
  for (size_t f = 0; f < corners.size(); ++f) {
    const size_t at = 8 + 126 * f;
    m.U8(at, normals ? 1 : 0);
    m.U8(at + 1, corners[f]);
    const float xs[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    const float ys[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (size_t c = 0; c < 4; ++c) {
      float x = xs[c] + float(f), y = ys[c], z = 0.0f, one = 1.0f;
      uint32_t bits;
      std::memcpy(&bits, &x, 4);
      m.U32(at + 2 + 12 * c, bits);
      std::memcpy(&bits, &y, 4);
      m.U32(at + 6 + 12 * c, bits);
      std::memcpy(&bits, &z, 4);
      m.U32(at + 10 + 12 * c, bits);
      std::memcpy(&bits, &one, 4);
      m.U32(at + 58 + 12 * c, bits);
    }
  }
  return m.b;
}

TEST_F(FlatFileReader, MeshesTakeTheirFacesAQuadAsTwoTriangles) {
  std::vector<FlatObject> s(2);
  s[0].type = 9;
  s[0].main = MeshBlock({4, 3}, true);
  s[1].type = 17;  // the stone variant
  s[1].main = MeshBlock({3});
  CElementTable table;
  ASSERT_EQ(Import(FlatFile(s), table, false), 0);
  auto* mesh = Nth<C3dTriMeshType2>(table, 0);
  auto* stone = Nth<C3dTriMeshType2>(table, 1);
  ASSERT_TRUE(mesh && stone);
  EXPECT_EQ(mesh->FaceCount(), 3u);
  EXPECT_EQ(mesh->VertexCount(), 6u);  // the triangle shares the corner (1, 0) with the quad
  EXPECT_GT(mesh->NormalCount(), 0u);
  EXPECT_EQ(stone->FaceCount(), 1u);
  EXPECT_EQ(stone->NormalCount(), 0u);
  EXPECT_NE(stone->RenderFlags() & 0x40000u, 0u);
  EXPECT_EQ(mesh->RenderFlags() & 0x40000u, 0u);
  ASSERT_NE(mesh->Material(), nullptr);
  EXPECT_STREQ(mesh->Material()->Name(), "stone");
  // The box spans the corners (x 0..2), widened by 1 % of its extent on each side.
  EXPECT_NEAR(mesh->GetLocalBounds().max.x, 2.02, 1e-6);
  EXPECT_TRUE(mesh->RayDataReady());
}

TEST_F(FlatFileReader, MalformedMeshBlocksAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
  };
  std::vector<Case> cases = {
      {"corner count 5", MeshBlock({3, 5})},
      {"corner count 2", MeshBlock({2})},
      {"faces past the block", MeshBlock({3, 3})},
      {"block shorter than its head", {0, 1, 0}},
  };
  cases[2].block.resize(cases[2].block.size() - 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<FlatObject> s(1);
    s[0].type = 9;
    s[0].main = c.block;
    CElementTable table;
    EXPECT_EQ(Import(FlatFile(s), table, false), 2);
    EXPECT_EQ(table.Count(), 0u);
  }
}

// A picture block named "bricks": its 32 name bytes, then (unless only the name) a 3 x 2 picture.
std::vector<uint8_t> PictureBlock(bool nameOnly) {
  std::vector<uint8_t> block(32, 0);
  block[0] = 6;
  std::memcpy(&block[1], "bricks", 6);
  if (nameOnly) return block;
  fixtures::Pict p;
  p.width = 3;
  p.height = 2;
  p.components = 4;
  for (uint32_t i = 0; i < 6; ++i) p.pixels.push_back(0x10203040u * (i + 1));
  const std::vector<uint8_t> pict = fixtures::MakePict(p);
  block.insert(block.end(), pict.begin(), pict.end());
  return block;
}

TEST_F(FlatFileReader, ObjectsShareAPictureByNameEachWithItsOwnMapping) {
  if (!C3dCImageList::Shared()) {
    ASSERT_EQ(C3dCImageList::CreateShared(), 0);
  }
  const int32_t listed = C3dCImageList::Shared()->Count();
  std::vector<FlatObject> s(2);
  s[0].diffuseDriver = 0;
  s[0].textureScale = 18.0;
  s[0].picture = PictureBlock(false);
  s[1].diffuseDriver = 0;
  s[1].textureScale = 35.0;
  s[1].picture = PictureBlock(true);
  CElementTable table;
  ASSERT_EQ(Import(FlatFile(s), table, false), 0);
  auto* first = dynamic_cast<CPictTexture*>(Nth<C3dObject>(table, 0)->Material()->GetChannelTexture(0, 0));
  auto* second = dynamic_cast<CPictTexture*>(Nth<C3dObject>(table, 1)->Material()->GetChannelTexture(0, 0));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  EXPECT_NEAR(first->Scale().x, 1.0, 1e-12);  // (18 - 1) / 17
  EXPECT_NEAR(second->Scale().y, 2.0, 1e-12);
  EXPECT_STREQ(first->Name(), "bricks");
  C3dCImage* picture = first->Image();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(second->Image(), picture);
  EXPECT_STREQ(picture->Name(), "bricks");
  EXPECT_EQ(C3dCImageList::Shared()->Count(), listed + 1);

  // The pixels as the picture reader gives them, every alpha inverted.
  const std::vector<uint8_t> block = PictureBlock(false);
  CPictReader reader(block.data() + 32, block.size() - 32);
  int32_t w = 0, h = 0;
  ASSERT_EQ(reader.Parse(w, h), 0);
  ASSERT_EQ(reader.Read(false), 0);
  std::unique_ptr<CImage> direct = reader.TakePicture();
  ASSERT_EQ(picture->Width(), 3);
  ASSERT_EQ(picture->Height(), 2);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(picture->Pixels()[i], direct->Pixels()[i] ^ 0xFF000000u) << i;
}

TEST_F(FlatFileReader, PicturesThatCannotBeReadPassTheirCodeOn) {
  std::vector<FlatObject> s(1);
  s[0].diffuseDriver = 0;
  s[0].picture = PictureBlock(false);
  s[0].picture[32 + 10] = 0x00;  // the version opcode
  s[0].picture[32 + 11] = 0x00;
  CElementTable table;
  const int32_t result = Import(FlatFile(s), table, false);
  EXPECT_NE(result, 0);
  EXPECT_NE(result, 9);
  EXPECT_EQ(table.Count(), 0u);
  // A picture read before the failing one leaves the document's picture list again.
  if (!C3dCImageList::Shared()) {
    ASSERT_EQ(C3dCImageList::CreateShared(), 0);
  }
  const int32_t listed = C3dCImageList::Shared()->Count();
  std::vector<FlatObject> pair(2);
  pair[0].diffuseDriver = 0;
  pair[0].picture = PictureBlock(false);
  pair[0].picture[1] = 'w';  // another name, so that the broken one below is read for itself
  pair[1] = s[0];
  EXPECT_NE(Import(FlatFile(pair), table, false), 0);
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_EQ(C3dCImageList::Shared()->Count(), listed);
  pair[1].picture = PictureBlock(true);
  pair[1].picture[1] = 'w';
  ASSERT_EQ(Import(FlatFile(pair), table, false), 0);
  EXPECT_EQ(C3dCImageList::Shared()->Count(), listed + 1) << "the good file still adds its picture";
  table.RemoveAll(true, false);
  // A name of a picture not seen before leaves the slot empty.
  s[0].picture = PictureBlock(true);
  ASSERT_EQ(Import(FlatFile(s), table, false), 0);
  EXPECT_EQ(Nth<C3dObject>(table, 0)->Material()->GetChannelTexture(0, 0), nullptr);
}

TEST_F(FlatFileReader, MaterialPresetsFindSharedPicturesInTheFile) {
  std::vector<FlatObject> s(2);
  s[0].diffuseDriver = 0;
  s[0].picture = PictureBlock(true);  // the name comes before the record that holds the picture
  s[1].diffuseDriver = 0;
  s[1].picture = PictureBlock(false);
  const std::vector<uint8_t> bytes = FlatFile(s, false, "__ot");
  CFlatFileReader reader(bytes.data(), bytes.size());
  CFlatObjRecord record;
  ASSERT_EQ(reader.ReadMaterialPreset(record), 0);
  auto* t = dynamic_cast<const CPictTexture*>(
      record.Material()->GetChannelTexture(C3dBaseMaterial::kDiffuseColor, 0));
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->Image(), nullptr);
  EXPECT_EQ(t->Image()->Width(), 3);
}

TEST_F(FlatFileReader, FamiliesGiveTheIndexAndTheWorldsWireColour) {
  std::vector<FlatObject> s(2);
  s[0].family = 3;
  s[1].family = 40;  // beyond the 25 families: family 0
  std::vector<uint8_t> bytes = FlatFile(s);
  Bytes w{bytes};
  const size_t table = kWorld + 3350;
  const struct {
    int16_t index;
    uint32_t colour;
  } entries[] = {{3, 0x00AABBCC}, {30, 0x00123456}, {0, 0x00010203}, {25, 0x00FFFFFF}};
  for (size_t i = 0; i < 4; ++i) {
    w.U16(table + 38 * i, uint16_t(entries[i].index));
    w.U32(table + 38 * i + 34, entries[i].colour);
  }
  // The remaining 60 entries name family -1: no family.
  for (size_t i = 4; i < 64; ++i) w.U16(table + 38 * i, 0xFFFF);
  CElementTable withWorld;
  ASSERT_EQ(Import(w.b, withWorld), 0);
  auto* first = Nth<C3dObject>(withWorld, 3);  // after the camera, the sun and the sky
  auto* second = Nth<C3dObject>(withWorld, 4);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->NamingKind(), 3);
  EXPECT_EQ(first->WireColor(), 0x00AABBCCu);
  EXPECT_EQ(second->NamingKind(), 0);
  EXPECT_EQ(second->WireColor(), 0x00010203u);

  CElementTable objectsOnly;
  ASSERT_EQ(Import(w.b, objectsOnly, false), 0);
  auto* plain = Nth<C3dObject>(objectsOnly, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->NamingKind(), 3);
  EXPECT_EQ(plain->WireColor(), C3dCube().WireColor());  // no world: the colour stays
}

}  // namespace
