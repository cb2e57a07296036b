// Documents as a hostile or unlucky user meets them: pictures of a merged document or a preset
// that share a stored id with a picture already open, small files that claim gigabytes, a pipe
// under a document's name, and the temporaries of a save that was killed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "files/documents/CDocSettings.h"
#include "files/documents/ElementFactory.h"
#include "files/documents/ObjectPresets.h"
#include "files/documents/SceneBuilder.h"
#include "files/documents/SceneDocument.h"
#include "files/documents/SceneFormat.h"
#include "quorl/ByteOrder.h"
#include "quorl/CAppl.h"
#include "quorl/CFile.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "scene/animation/ElementIds.h"
#include "support/QuorlTempDir.h"
#include "support/ResultWithin.h"

namespace {

using namespace std::chrono_literals;

// A stored picture id as a fresh process gives it: small, the same in every file saved so.
constexpr int32_t kSmallId = 5;

C3dObject* Named(CElementTable& table, const char* name) {
  C3dElement* found = nullptr;
  table.FindNameFrom(name, found, false);
  return dynamic_cast<C3dObject*>(found);
}

C3dCImage* PictureOf(C3dObject* object) {
  if (!object || !object->Material()) return nullptr;
  auto* texture = dynamic_cast<CPictTexture*>(object->Material()->GetChannelTexture(1, 0));
  return texture ? texture->Image() : nullptr;
}

// A sphere whose material shows a w x h picture of pixels base, base + 1, ...
C3dObject* AddPictureSphere(CElementTable& table, const char* name, int32_t w, int32_t h, uint32_t base) {
  C3dObject* sphere = AddObject(table, C3dSphere::Create(), name, 1.0);
  C3dBaseMaterial* material = C3dBaseMaterial::Create();
  C3dCImage* picture = nullptr;
  EXPECT_EQ(C3dCImageList::Shared()->NewImage(picture, w, h), 0);
  for (int32_t i = 0; i < w * h; ++i) picture->Pixels()[i] = base + uint32_t(i);
  picture->SetResourceId(kSmallId);
  CPictTexture* texture = nullptr;
  EXPECT_EQ(CPictTexture::CreateWithImage(texture, picture), 0);
  material->SetChannelTexture(texture, 1, 0);
  sphere->SetMaterial(material);
  return sphere;
}

void ExpectPicture(C3dObject* object, int32_t w, int32_t h, uint32_t base, const char* where) {
  C3dCImage* picture = PictureOf(object);
  ASSERT_NE(picture, nullptr) << where;
  ASSERT_EQ(picture->Width(), w) << where;
  ASSERT_EQ(picture->Height(), h) << where;
  for (int32_t i = 0; i < w * h; ++i)
    EXPECT_EQ(picture->Pixels()[i], base + uint32_t(i)) << where << " " << i;
}

class HostileDocumentTest : public ::testing::Test {
 protected:
  HostileDocumentTest() { EXPECT_EQ(C3dBaseTexture::CreatePictureList(), 0); }
  ~HostileDocumentTest() override { C3dBaseTexture::DeletePictureList(); }

  // A document of one picture sphere, saved as its own process would save it.
  std::string SaveSphereDocument(const char* file, const char* name, int32_t w, int32_t h, uint32_t base) {
    CDocumentModel doc;
    AddPictureSphere(doc.Elements(), name, w, h, base);
    const std::string path = dir.File(file);
    EXPECT_EQ(SceneDocument::Save(doc, settings, path), 0);
    return path;
  }
  // Opens document A; its picture takes the small id, as a fresh process's identities are small.
  void OpenA(CDocumentModel& doc) {
    ASSERT_EQ(
        SceneDocument::Open(doc, settings, SaveSphereDocument("a.tn3", "A ball", 5, 3, 0xA000), kLoadOpen),
        0);
    ASSERT_NE(PictureOf(Named(doc.Elements(), "A ball")), nullptr);
    PictureOf(Named(doc.Elements(), "A ball"))->SetResourceId(kSmallId);
  }

  CAppl appl;
  QuorlTempDir dir;
  CDocSettings settings;
};

TEST_F(HostileDocumentTest, MergedAndPresetPicturesAreReadFromTheirOwnFile) {
  const std::string b = SaveSphereDocument("b.tn3", "B ball", 7, 2, 0xB000);
  CDocumentModel doc;
  OpenA(doc);
  ASSERT_EQ(SceneDocument::Open(doc, settings, b, kLoadMerge), 0);
  ExpectPicture(Named(doc.Elements(), "A ball"), 5, 3, 0xA000, "open");
  ExpectPicture(Named(doc.Elements(), "B ball"), 7, 2, 0xB000, "merged");
  const int32_t idA = PictureOf(Named(doc.Elements(), "A ball"))->ResourceId();
  const int32_t idB = PictureOf(Named(doc.Elements(), "B ball"))->ResourceId();
  EXPECT_NE(idA, idB);  // the merged picture took a fresh id
  // The next save keeps both pictures.
  const std::string c = dir.File("c.tn3");
  ASSERT_EQ(SceneDocument::Save(doc, settings, c), 0);
  CDocumentModel reopened;
  ASSERT_EQ(SceneDocument::Open(reopened, settings, c, kLoadOpen), 0);
  ExpectPicture(Named(reopened.Elements(), "A ball"), 5, 3, 0xA000, "saved open");
  ExpectPicture(Named(reopened.Elements(), "B ball"), 7, 2, 0xB000, "saved merged");

  // An object preset whose picture has the small id too.
  CResourceEnv presets(SceneDocument::kCreator, MakeFourCC("Tobp"));
  {
    CElementTable source;
    C3dObject* sphere = AddPictureSphere(source, "Preset ball", 4, 4, 0xC000);
    int32_t id = 0;
    ASSERT_EQ(PickPresetId(presets, id), 0);
    ASSERT_EQ(WritePresetObject(presets, *sphere, id), 0);
    CDocumentModel other;
    OpenA(other);
    ASSERT_EQ(ReadPresetObjects(other.Elements(), presets, id, false), 0);
    ExpectPicture(Named(other.Elements(), "A ball"), 5, 3, 0xA000, "open beside the preset");
    ExpectPicture(Named(other.Elements(), "Preset ball"), 4, 4, 0xC000, "preset");
    // Read twice, the preset's picture is its own each time, never the other's.
    ASSERT_EQ(ReadPresetObjects(other.Elements(), presets, id, false), 0);
    EXPECT_NE(PictureOf(Named(other.Elements(), "Preset ball")),
              PictureOf(Named(other.Elements(), "A ball")));
  }
}

// Material and texture entries of a preset file read outside any read of a whole document or
// object preset (the material a new object draws from its category, a picture texture's own
// entry): their pictures come from the file, never from the open document's picture that
// carries the same small id, and the document's next save keeps both.
TEST_F(HostileDocumentTest, PresetMaterialsAndTexturesReadOutsideADocumentBringTheirOwnPictures) {
  CResourceEnv presets(SceneDocument::kCreator, MakeFourCC("Tmat"));
  int32_t materialId = 0, textureId = 0;
  {
    CElementTable source;
    C3dObject* sphere = AddPictureSphere(source, "Preset ball", 4, 4, 0xC000);
    C3dBaseMaterial* material = sphere->Material();
    material->SetId(ElementIds::Allocate());
    CSubscriber buffer(CSuCreation(&presets, 0));
    ASSERT_EQ(material->WriteElement(&presets, &buffer), 0);
    materialId = material->Id();
    textureId = material->GetChannelTexture(1, 0)->Id();
  }
  struct Case {
    const char* what;
    // Reads the preset into the document's sphere "Preset ball".
    int32_t (*read)(CResourceEnv& file, int32_t materialId, int32_t textureId, C3dObject& sphere);
  };
  const Case cases[] = {
      {"a material",
       [](CResourceEnv& file, int32_t id, int32_t, C3dObject& sphere) {
         CSubscriber buffer(CSuCreation(&file, 0));
         C3dElement* read = nullptr;
         const int32_t result = ReadElementEntry(file, buffer, id, read,
                                                 []() -> C3dElement* { return C3dBaseMaterial::Create(); });
         if (result == kResultOK) sphere.SetMaterial(static_cast<C3dBaseMaterial*>(read));
         return result;
       }},
      {"a picture texture",
       [](CResourceEnv& file, int32_t, int32_t id, C3dObject& sphere) -> int32_t {
         C3dBaseTexture* read = nullptr;
         const int32_t result =
             C3dBaseTexture::LoadTextureById(C3dBaseTexture::kPictureKind, id, &file, read);
         if (result != kResultOK) return result;
         C3dBaseMaterial* material = C3dBaseMaterial::Create();
         material->SetChannelTexture(read, 1, 0);
         sphere.SetMaterial(material);
         return kResultOK;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDocumentModel doc;
    OpenA(doc);
    C3dObject* sphere = AddObject(doc.Elements(), C3dSphere::Create(), "Preset ball", 2.0);
    ASSERT_EQ(c.read(presets, materialId, textureId, *sphere), kResultOK);
    ExpectPicture(Named(doc.Elements(), "A ball"), 5, 3, 0xA000, "the document's own");
    ExpectPicture(sphere, 4, 4, 0xC000, "the preset's");
    const std::string saved = dir.File("with preset.tn3");
    ASSERT_EQ(SceneDocument::Save(doc, settings, saved), 0);
    CDocumentModel reopened;
    ASSERT_EQ(SceneDocument::Open(reopened, settings, saved, kLoadOpen), 0);
    ExpectPicture(Named(reopened.Elements(), "A ball"), 5, 3, 0xA000, "saved, the document's own");
    ExpectPicture(Named(reopened.Elements(), "Preset ball"), 4, 4, 0xC000, "saved, the preset's");
  }
}

// The terrain of a saved document claims a side of `side` with packed samples of one closing
// run: a few changed bytes, however many samples the side asks for.
void ClaimSide(CResourceEnv& file, const char* type, int32_t id, uint32_t partOffset, int32_t side) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(file.GetEntryBytes(CResRef(type, id), bytes));
  ASSERT_GT(bytes.size(), partOffset + 260 + 4);
  const size_t part = partOffset;
  byteorder::Put(bytes.data(), bytes.size(), part + 96, Endian::Little, uint32_t(side));
  byteorder::Put(bytes.data(), bytes.size(), part + 104, Endian::Little, uint32_t(MakeFourCC("rle_")));
  byteorder::Put(bytes.data(), bytes.size(), part + 108, Endian::Little, uint32_t(4));
  byteorder::Put(bytes.data(), bytes.size(), part + 260, Endian::Little, uint32_t(0));
  ASSERT_TRUE(file.PutEntryBytes(CResRef(type, id), bytes.data(), uint32_t(bytes.size())));
}

TEST_F(HostileDocumentTest, ASmallDocumentCannotClaimGigabytes) {
  // Documents of one and of three terrains, each terrain's samples stored raw.
  auto save = [&](const char* file, int terrains) {
    CDocumentModel doc;
    for (int t = 0; t < terrains; ++t) {
      auto* field = static_cast<C3dHeightField*>(C3dHeightField::CreatePlain());
      std::vector<uint16_t> samples(33 * 33);
      for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint16_t(i * 2654435761u >> 16);
      EXPECT_EQ(field->HeightMap().SetBytes(samples.data(), uint32_t(samples.size() * 2)), 0);
      field->HeightMap().SetGridSize(33);
      EXPECT_EQ(field->HeightMapChanged(0), 0);
      AddObject(doc.Elements(), field, ("Hills " + std::to_string(t)).c_str(), t);
    }
    const std::string path = dir.File(file);
    EXPECT_EQ(SceneDocument::Save(doc, settings, path), 0);
    return path;
  };
  auto* probe = static_cast<C3dObject*>(C3dHeightField::CreatePlain());
  const std::string type = probe->GetClassName();
  const uint32_t partOffset = probe->C3dObject::GetRecordSize();
  delete probe;
  // Each case: terrains in the file, the side each claims, whether the open must succeed.
  struct Case {
    const char* name;
    int terrains;
    int32_t side;
    int32_t want;
  } cases[] = {
      {"one terrain of 10000 x 10000 (200 MB) in 16 changed bytes", 1, 10000, kResultOutOfMemory},
      {"three of 5000 x 5000, each within the budget, not together", 3, 5000, kResultOutOfMemory},
      {"one of 5000 x 5000 (50 MB): within the budget", 1, 5000, kResultOK},
  };
  for (const Case& c : cases) {
    const std::string path = save("terrains.tn3", c.terrains);
    {
      CResourceEnv file(CFileSp(path), CFile::kPermReadWrite);
      ASSERT_TRUE(file.IsValid());
      for (int32_t id : file.ResTypeIds(type.c_str())) ClaimSide(file, type.c_str(), id, partOffset, c.side);
      ASSERT_EQ(file.Save(), 0);
    }
    ASSERT_LT(std::filesystem::file_size(path), 20000u) << c.name;
    CDocumentModel doc;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SceneDocument::Open(doc, settings, path, kLoadOpen), c.want) << c.name;
    if (c.want != kResultOK) {
      EXPECT_EQ(doc.Elements().Count(), 0u) << c.name;
    }
    // Refused before anything is allocated: at once (the three terrains first read two).
    if (c.terrains == 1 && c.want != kResultOK) {
      EXPECT_LT(std::chrono::steady_clock::now() - start, 300ms) << c.name;
    }
  }
}

// The fuzz seed scene.tn3 with its 3 x 3 terrain changed in a few bytes to claim 10000 x 10000.
TEST_F(HostileDocumentTest, TheChangedFuzzSeedIsRefusedAtOnce) {
  const std::string path =
      std::string(TARNVALE_FIXTURE_DIR) + "/fuzz/scene_document/terrain_claims_10000_sides.tn3";
  CDocumentModel doc;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SceneDocument::Open(doc, settings, path, kLoadOpen), kResultOutOfMemory);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 300ms);
  EXPECT_EQ(doc.Elements().Count(), 0u);
}

TEST_F(HostileDocumentTest, APipeUnderADocumentsNameIsRefusedAtOnce) {
  const std::string path = dir.File("pipe.tn3");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  auto opened = ResultWithin(2000ms, [&] {
    CDocumentModel doc;
    return SceneDocument::Open(doc, settings, path, kLoadOpen);
  });
  ASSERT_TRUE(opened.has_value()) << "the open blocked";
  EXPECT_EQ(*opened, kResultNotAFile);
}

TEST_F(HostileDocumentTest, OpeningADocumentRemovesTheTemporariesOfAKilledSave) {
  const std::string path = SaveSphereDocument("doc.tn3", "Ball", 2, 2, 0);
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);  // a process that is gone
  const std::string stale = dir.File(".doc.tn3." + std::to_string(child) + "-1.tmp");
  const std::string otherDocument = dir.File(".other.tn3." + std::to_string(child) + "-1.tmp");
  QuorlTempDir::WriteAll(stale, std::vector<uint8_t>(4096, 7));
  QuorlTempDir::WriteAll(otherDocument, std::vector<uint8_t>(16, 7));
  CDocumentModel doc;
  ASSERT_EQ(SceneDocument::Open(doc, settings, path, kLoadOpen), 0);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(otherDocument));  // another document's: its own open clears it
}

}  // namespace
