// Scene documents: a scene of every stored kind saved, opened and saved again byte for byte;
// the list and link records; missing, damaged and other-order entries; saves that fail part-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/documents/CDocSettings.h"
#include "files/documents/ObjLists.h"
#include "files/documents/SceneDocument.h"
#include "files/documents/SceneFormat.h"
#include "files/documents/SceneBuilder.h"
#include "objects/EntryBytes.h"
#include "quorl/CAppl.h"
#include "quorl/CFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CMemPool.h"
#include "quorl/CResourceEnv.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTrackTable.h"
#include "scene/animation/ElementIds.h"
#include "support/QuorlTempDir.h"

namespace {

constexpr FourCC kSceneTnv3 = MakeFourCC("Tnv3");
constexpr FourCC kSceneTFil = MakeFourCC("TFil");

std::vector<uint8_t> Entry(CResourceEnv& file, const char* type, int32_t id) {
  std::vector<uint8_t> bytes;
  file.GetEntryBytes(CResRef(type, id), bytes);
  return bytes;
}

// Where two entries first differ (their common length when one is a prefix of the other).
size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

std::vector<C3dElement*> ElementsOf(CElementTable& table) {
  std::vector<C3dElement*> out;
  for (uint32_t i = 0; i < table.Count(); ++i) {
    C3dElement* e = nullptr;
    table.ElementAt(i, e);
    out.push_back(e);
  }
  return out;
}

// Two marks are the objects' own state rather than values of the scene: "moved since last drawn"
// follows every placement change, loading and aiming included, and a camera read from a file
// says so. Both documents are brought to the state of a read document before they are saved.
void MarkAsRead(CElementTable& table) {
  for (C3dElement* e : ElementsOf(table)) {
    auto* object = dynamic_cast<C3dObject*>(e);
    if (!object) continue;
    object->SetRenderFlags(C3dObject::kRenderChangedSinceDrawn, false);
    if (object->GetFamily() == C3dBaseCamera::kCameraFamily)
      object->SetRenderFlags(C3dBaseCamera::kRenderReadFromFile, true);
  }
}

C3dObject* Named(CElementTable& table, const char* name);

// An opened document's pictures take their own identities as ids (so that a later open never
// mistakes one for another); the test gives the picture of the read document the id it had when
// written, so that the two documents' entries can be compared byte for byte.
void KeepPictureId(CElementTable& written, CElementTable& read) {
  auto picture = [](CElementTable& table) {
    C3dBaseMaterial* material = Named(table, "Moon of the ring")->Material();
    return static_cast<CPictTexture*>(material->GetChannelTexture(1, 0))->Image();
  };
  picture(read)->SetResourceId(picture(written)->ResourceId());
}

C3dObject* Named(CElementTable& table, const char* name) {
  C3dElement* found = nullptr;
  table.FindNameFrom(name, found, false);
  return dynamic_cast<C3dObject*>(found);
}

class SceneDocumentTest : public ::testing::Test {
 protected:
  SceneDocumentTest() { EXPECT_EQ(C3dBaseTexture::CreatePictureList(), 0); }
  ~SceneDocumentTest() override {
    C3dBaseTexture::DeletePictureList();
    CMemPool::StopFailing();
    CFile::FailWritesAfter(-1);
  }
  std::string Save(CDocumentModel& doc, const char* name) {
    const std::string path = dir.File(name);
    EXPECT_EQ(SceneDocument::Save(doc, settings, path), 0);
    return path;
  }
  CAppl appl;  // the default spool system of height maps and path knots
  QuorlTempDir dir;
  CDocSettings settings;
};

TEST_F(SceneDocumentTest, EveryKindRoundTripsWithEveryValueEqual) {
  CDocumentModel first;
  BuiltScene built = BuildScene(first.Elements());
  first.Clock().SetFrameRate(24);
  first.Clock().SetDuration(6.5, false);
  MarkAsRead(first.Elements());
  const std::string a = Save(first, "a.tn3");

  CDocumentModel second;
  CDocSettings read;
  ASSERT_EQ(SceneDocument::Open(second, read, a, kLoadOpen), 0);
  // Same elements in the same order: the root list's objects depth-first, then the sun.
  const std::vector<C3dElement*> before = ElementsOf(first.Elements());
  const std::vector<C3dElement*> after = ElementsOf(second.Elements());
  ASSERT_EQ(after.size(), before.size());
  std::vector<std::string> names;
  for (C3dElement* e : after) names.push_back(e->Name());
  EXPECT_EQ(names.back(), "Sun");
  EXPECT_EQ(names[names.size() - 2], "Evening sky");  // skies are read after the objects
  EXPECT_EQ(names[0], "Main camera");
  EXPECT_EQ(names[2], "Block");  // a group's members follow it
  for (C3dElement* e : before) {
    C3dElement* twin = nullptr;
    ASSERT_EQ(second.Elements().FindById(e->GetFamily(), e->GetKind(), e->Id(), twin), 0) << e->Name();
    EXPECT_STREQ(twin->Name(), e->Name());
  }

  // Links, tracking, the path rider and the boolean members come back.
  C3dObject* group = Named(second.Elements(), "Boolean group");
  ASSERT_EQ(group->ChildCount(), 2u);
  EXPECT_STREQ(group->Child(0)->Name(), "Block");
  EXPECT_TRUE(group->Child(1)->RenderFlags() & C3dObject::kRenderBoolNegative);
  C3dObject* ring = Named(second.Elements(), "Ring");
  ASSERT_EQ(ring->ChildCount(), 1u);
  C3dObject* moon = ring->Child(0);
  EXPECT_STREQ(moon->Name(), "Moon of the ring");
  // A linked child keeps its stored transform: the matrices read are the ones written.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(moon->Transform().LocalMatrix().m[r][c], built.linked->Transform().LocalMatrix().m[r][c]);
  EXPECT_EQ(moon->Tracks().GetTrack(C3dObject::kParamPosition)->KeyCount(), 3);
  // The material comes back with both textures and the picture's pixels.
  C3dBaseMaterial* material = moon->Material();
  ASSERT_NE(material, nullptr);
  EXPECT_STREQ(material->Name(), "Marbled");
  EXPECT_NE(dynamic_cast<C3dTexture*>(material->GetChannelTexture(0, 0)), nullptr);
  auto* pictureTexture = dynamic_cast<CPictTexture*>(material->GetChannelTexture(1, 0));
  ASSERT_NE(pictureTexture, nullptr);
  ASSERT_NE(pictureTexture->Image(), nullptr);
  ASSERT_EQ(pictureTexture->Image()->Width(), 5);
  for (int32_t i = 0; i < 15; ++i)
    EXPECT_EQ(pictureTexture->Image()->Pixels()[i], 0x80000000u | uint32_t(i * 0x010203));
  EXPECT_FLOAT_EQ(material->ColorChannel(0).value[1], 0.25f);
  C3dObject* rider = Named(second.Elements(), "Rider");
  EXPECT_EQ(rider->Parent(), Named(second.Elements(), "Flight"));
  EXPECT_FLOAT_EQ(rider->PathPosition(), 0.25f);
  C3dObject* camera = Named(second.Elements(), "Main camera");
  EXPECT_EQ(camera->TrackTarget(), Named(second.Elements(), "Hills"));
  EXPECT_EQ(static_cast<C3dHeightField*>(Named(second.Elements(), "Hills"))->Side(), 33);
  EXPECT_EQ(static_cast<C3dTriMeshType2*>(Named(second.Elements(), "Sheet"))->FaceCount(), 2u);
  EXPECT_FLOAT_EQ(read.Record().framesPerSecond, 24.0f);
  EXPECT_DOUBLE_EQ(second.Clock().clockDuration, 6.5);

  // Every stored value: the second document saves to the same entries with the same bytes (the
  // entries' order in the file follows the table, whose order a load sets: skies and suns last).
  MarkAsRead(second.Elements());
  KeepPictureId(first.Elements(), second.Elements());
  const std::string b = Save(second, "b.tn3");
  CResourceEnv fileA{CFileSp(a), CFile::kPermRead}, fileB{CFileSp(b), CFile::kPermRead};
  std::vector<std::string> types = fileA.TypeNames(), typesB = fileB.TypeNames();
  std::sort(types.begin(), types.end());
  std::sort(typesB.begin(), typesB.end());
  ASSERT_EQ(types, typesB);
  for (const std::string& type : types) {
    ASSERT_EQ(fileA.ResTypeIds(type.c_str()), fileB.ResTypeIds(type.c_str())) << type;
    for (int32_t id : fileA.ResTypeIds(type.c_str())) {
      const std::vector<uint8_t> x = Entry(fileA, type.c_str(), id), y = Entry(fileB, type.c_str(), id);
      EXPECT_TRUE(x == y) << type << " " << id << " differs at byte " << FirstDifference(x, y);
    }
  }
  // A document read from a file saves to the very bytes it was read from.
  CDocumentModel third;
  ASSERT_EQ(SceneDocument::Open(third, read, b, kLoadOpen), 0);
  MarkAsRead(third.Elements());
  KeepPictureId(second.Elements(), third.Elements());
  EXPECT_EQ(QuorlTempDir::ReadAll(Save(third, "c.tn3")), QuorlTempDir::ReadAll(b));
}

TEST_F(SceneDocumentTest, ListAndLinkRecordsHaveTheirGoldenBytes) {
  CDocumentModel doc;
  CElementTable& table = doc.Elements();
  C3dObject* group = AddObject(table, C3dGroupType::Create(), "G", 0);
  C3dObject* member = AddObject(table, C3dCube::Create(), "M", 1);
  C3dObject* camera = AddObject(table, C3dBaseCamera::Create(), "C", 2);
  ASSERT_EQ(group->AttachChild(member), 0);
  ASSERT_EQ(camera->SetTrackTarget(member), 0);
  group->SetId(0x11223344);
  member->SetId(0x55);
  camera->SetId(7);
  CResourceEnv file(kSceneTnv3, kSceneTFil);
  ASSERT_EQ(SaveScene(table, file), 0);

  const std::vector<uint8_t> root = {
      1,   0,   0,   0,   1,   0,   0,   0,   2,    0,    0,    0,                             //
      'b', 'o', 'd', '3', 'u', 'o', 'r', 'g', 0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x22, 0x11,  //
      'r', 'm', 'a', 'c', 'e', 's', 'a', 'b', 7,    0,    0,    0,    0,    0,    0,    0};
  EXPECT_EQ(Entry(file, "C3dRootObjList", 1), root);
  const std::vector<uint8_t> children = {1,   0,   0,   0,   1,   0,   0,   0,   1,    0, 0, 0,  //
                                         'b', 'o', 'd', '3', 'e', 'b', 'u', 'c', 0x55, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(Entry(file, "C3dObjList", 0x11223344), children);
  const std::vector<uint8_t> links = {1,   0,   0,   0,   1,   0,   0,   0,   1,    0, 0, 0,  //
                                      'r', 'm', 'a', 'c', 'e', 's', 'a', 'b', 7,    0, 0, 0,
                                      'b', 'o', 'd', '3', 'e', 'b', 'u', 'c', 0x55, 0, 0, 0};
  EXPECT_EQ(Entry(file, "C3dObjTrackList", 1), links);
}

TEST_F(SceneDocumentTest, ListRecordsAreCheckedAgainstTheirLength) {
  C3dObjList list;
  ASSERT_EQ(list.Append({nullptr, 1, 2, 3, 0}), 0);
  std::vector<uint8_t> bytes = list.Encode();
  struct Case {
    const char* what;
    size_t length;
    int32_t result;
  };
  bytes.push_back(0);
  const Case cases[] = {{"exact", 28, 0},     {"one byte too long", 29, 2},     {"one byte short", 27, 2},
                        {"head only", 12, 2}, {"shorter than the head", 11, 2}, {"empty", 0, 2}};
  for (const Case& c : cases) {
    C3dObjList read;
    ASSERT_EQ(read.Append({nullptr, 9, 9, 9, 9}), 0);
    EXPECT_EQ(read.Decode(bytes.data(), c.length), c.result) << c.what;
    EXPECT_EQ(read.Items().size(), 1u) << c.what;  // replaced only on success
    EXPECT_EQ(read.Items()[0].id, c.result == 0 ? 3 : 9) << c.what;
  }
  // A count that would need more bytes than any file has, and a version other than 1.
  std::vector<uint8_t> huge = bytes;
  huge.resize(28);
  huge[8] = 0xFF, huge[9] = 0xFF, huge[10] = 0xFF, huge[11] = 0xFF;
  C3dObjList read;
  EXPECT_EQ(read.Decode(huge.data(), huge.size()), 2);
  huge = list.Encode();
  huge[0] = 2;
  EXPECT_EQ(read.Decode(huge.data(), huge.size()), 2);
  C3dObjTrackList links;
  ASSERT_EQ(links.Append({1, 2, 3, 4, 5, 6}), 0);
  std::vector<uint8_t> linkBytes = links.Encode();
  linkBytes.push_back(0);
  EXPECT_EQ(links.Decode(linkBytes.data(), linkBytes.size()), 2);
  EXPECT_EQ(links.Decode(linkBytes.data(), linkBytes.size() - 1), 0);
}

TEST_F(SceneDocumentTest, AnObjectListOneByteTooLongFailsTheOpenWithTheDocumentUnchanged) {
  CDocumentModel doc;
  BuildScene(doc.Elements());
  CResourceEnv file(kSceneTnv3, kSceneTFil);
  ASSERT_EQ(SceneDocument::WriteTo(doc, settings, file), 0);
  std::vector<uint8_t> root = Entry(file, "C3dRootObjList", 1);
  root.push_back(0);
  ASSERT_TRUE(file.PutEntryBytes(CResRef("C3dRootObjList", 1), root.data(), uint32_t(root.size())));
  CDocumentModel target;
  C3dObject* own = AddObject(target.Elements(), C3dSphere::Create(), "Mine", 0);
  target.Clock().SetFrameRate(30);
  CDocSettings mine;
  mine.SetSizes(320, 240, 320, 240);
  EXPECT_EQ(SceneDocument::ReadFrom(target, mine, file, kLoadOpen), 2);
  EXPECT_EQ(ElementsOf(target.Elements()), std::vector<C3dElement*>{own});
  EXPECT_EQ(mine.Record().documentWidth, 320);
  EXPECT_DOUBLE_EQ(target.Clock().framesPerSecond, 30.0);
}

TEST_F(SceneDocumentTest, RecordsOfTheOtherByteOrderRead) {
  CDocumentModel doc;
  CElementTable& table = doc.Elements();
  C3dObject* cube = AddObject(table, C3dCube::Create(), "Big-endian cube", 3.0);
  C3dObject* camera = AddObject(table, C3dBaseCamera::Create(), "Camera", 1.0);
  ASSERT_EQ(camera->SetTrackTarget(cube), 0);
  CResourceEnv file(kSceneTnv3, kSceneTFil);
  ASSERT_EQ(SaveScene(table, file), 0);
  // Every word of the lists and of the cube's entry as a writer of the other order stores it.
  auto swapWords = [](std::vector<uint8_t> bytes) {
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
      std::swap(bytes[i], bytes[i + 3]), std::swap(bytes[i + 1], bytes[i + 2]);
    return bytes;
  };
  const std::vector<uint8_t> root = swapWords(Entry(file, "C3dRootObjList", 1));
  ASSERT_EQ(std::vector<uint8_t>(root.begin() + 4, root.begin() + 8), (std::vector<uint8_t>{0, 0, 0, 1}));
  const std::vector<uint8_t> links = swapWords(Entry(file, "C3dObjTrackList", 1));
  const std::vector<uint8_t> own = SwappedEntry(Entry(file, "C3dCube", cube->Id()), false, {});
  ASSERT_TRUE(file.PutEntryBytes(CResRef("C3dRootObjList", 1), root.data(), uint32_t(root.size())));
  ASSERT_TRUE(file.PutEntryBytes(CResRef("C3dObjTrackList", 1), links.data(), uint32_t(links.size())));
  ASSERT_TRUE(file.PutEntryBytes(CResRef("C3dCube", cube->Id()), own.data(), uint32_t(own.size())));

  CDocumentModel read;
  ASSERT_EQ(SceneDocument::ReadFrom(read, settings, file, kLoadOpen), 0);
  C3dObject* readCube = Named(read.Elements(), "Big-endian cube");
  ASSERT_NE(readCube, nullptr);
  EXPECT_EQ(readCube->Id(), cube->Id());
  EXPECT_EQ(readCube->Transform().LocalMatrix().m[3][0], cube->Transform().LocalMatrix().m[3][0]);
  EXPECT_EQ(Named(read.Elements(), "Camera")->TrackTarget(), readCube);
}

TEST_F(SceneDocumentTest, EdgeCasesOfSavingAndLoading) {
  {  // An empty scene writes no entry: the settings entry is the only one.
    CDocumentModel empty;
    CResourceEnv file(kSceneTnv3, kSceneTFil);
    ASSERT_EQ(SceneDocument::WriteTo(empty, settings, file), 0);
    EXPECT_EQ(file.EntryCount(), 1u);
    // Without a root list the open fails with the missing entry; sky-only mode does not need one.
    CDocumentModel into;
    EXPECT_EQ(SceneDocument::ReadFrom(into, settings, file, kLoadOpen), 6);
    EXPECT_EQ(SceneDocument::ReadFrom(into, settings, file, kLoadSkyOnly), 0);
  }
  {  // No tracking: no links entry, and the load succeeds; sky-only mode reads only the sun.
    CDocumentModel doc;
    AddObject(doc.Elements(), C3dSphere::Create(), "Ball", 1);
    AddObject(doc.Elements(), C3dSunLight::Create(), "Sun", 2);
    CResourceEnv file(kSceneTnv3, kSceneTFil);
    ASSERT_EQ(SceneDocument::WriteTo(doc, settings, file), 0);
    EXPECT_TRUE(file.ResTypeIds("C3dObjTrackList").empty());
    CDocumentModel all, sky;
    EXPECT_EQ(SceneDocument::ReadFrom(all, settings, file, kLoadOpen), 0);
    EXPECT_EQ(all.Elements().Count(), 2u);
    EXPECT_EQ(SceneDocument::ReadFrom(sky, settings, file, kLoadSkyOnly), 0);
    ASSERT_EQ(sky.Elements().Count(), 1u);
    EXPECT_STREQ(ElementsOf(sky.Elements())[0]->Name(), "Sun");
  }
  {  // A group without members is stored with child-list id 0 and dropped on load.
    CDocumentModel doc;
    AddObject(doc.Elements(), C3dGroupType::Create(), "Hollow", 1);
    AddObject(doc.Elements(), C3dCube::Create(), "Kept", 2);
    CResourceEnv file(kSceneTnv3, kSceneTFil);
    ASSERT_EQ(SceneDocument::WriteTo(doc, settings, file), 0);
    CDocumentModel read;
    EXPECT_EQ(SceneDocument::ReadFrom(read, settings, file, kLoadOpen), 0);
    ASSERT_EQ(read.Elements().Count(), 1u);
    EXPECT_STREQ(ElementsOf(read.Elements())[0]->Name(), "Kept");
  }
  {  // A long name is cut to 31 characters in the key; the record keeps all of it.
    CDocumentModel doc;
    const std::string name(40, 'n');
    C3dObject* ball = AddObject(doc.Elements(), C3dSphere::Create(), name.c_str(), 1);
    CResourceEnv file(kSceneTnv3, kSceneTFil);
    ASSERT_EQ(SceneDocument::WriteTo(doc, settings, file), 0);
    CResEntry entry;
    ASSERT_TRUE(file.GetResEntry(CResRef("C3dSphere", ball->Id()), entry));
    EXPECT_EQ(std::string(entry.Key().name), name.substr(0, 31));
    CDocumentModel read;
    ASSERT_EQ(SceneDocument::ReadFrom(read, settings, file, kLoadOpen), 0);
    EXPECT_EQ(ElementsOf(read.Elements())[0]->Name(), name);
  }
}

TEST_F(SceneDocumentTest, TrackingLinksWithMissingEndsAreSkipped) {
  CDocumentModel doc;
  C3dObject* a = AddObject(doc.Elements(), C3dSphere::Create(), "A", 1);
  C3dObject* b = AddObject(doc.Elements(), C3dSphere::Create(), "B", 2);
  CResourceEnv file(kSceneTnv3, kSceneTFil);
  ASSERT_EQ(SaveScene(doc.Elements(), file), 0);
  C3dObjTrackList links;
  const FourCC obj = C3dObject::kFamily, sphere = C3dSphere::kKind;
  ASSERT_EQ(links.Append({obj, sphere, a->Id(), obj, sphere, 0x7777}), 0);  // no such target
  ASSERT_EQ(links.Append({obj, sphere, b->Id(), obj, sphere, a->Id()}), 0);
  const std::vector<uint8_t> bytes = links.Encode();
  ASSERT_TRUE(file.PutEntryBytes(CResRef("C3dObjTrackList", 1), bytes.data(), uint32_t(bytes.size())));
  CDocumentModel read;
  ASSERT_EQ(SceneDocument::ReadFrom(read, settings, file, kLoadOpen), 0);
  EXPECT_EQ(Named(read.Elements(), "A")->TrackTarget(), nullptr);
  EXPECT_EQ(Named(read.Elements(), "B")->TrackTarget(), Named(read.Elements(), "A"));
}

TEST_F(SceneDocumentTest, ChildListsThatLoopAreRefused) {
  CDocumentModel doc;
  C3dObject* group = AddObject(doc.Elements(), C3dGroupType::Create(), "Loop", 1);
  C3dObject* member = AddObject(doc.Elements(), C3dCube::Create(), "Member", 2);
  ASSERT_EQ(group->AttachChild(member), 0);
  CResourceEnv file(kSceneTnv3, kSceneTFil);
  ASSERT_EQ(SaveScene(doc.Elements(), file), 0);
  // The group's child list names the group itself again.
  C3dObjList children(group->Id());
  ASSERT_EQ(children.Append({nullptr, C3dObject::kFamily, C3dGroupType::kKind, group->Id(), group->Id()}), 0);
  const std::vector<uint8_t> bytes = children.Encode();
  ASSERT_TRUE(file.PutEntryBytes(CResRef("C3dObjList", group->Id()), bytes.data(), uint32_t(bytes.size())));
  CDocumentModel read;
  EXPECT_EQ(SceneDocument::ReadFrom(read, settings, file, kLoadOpen), 2);
  EXPECT_EQ(read.Elements().Count(), 0u);
}

TEST_F(SceneDocumentTest, IdsAreMadeUniqueAtTheStartOfASave) {
  CDocumentModel doc;
  C3dObject* first = AddObject(doc.Elements(), C3dSphere::Create(), "First", 1);
  C3dObject* second = AddObject(doc.Elements(), C3dCube::Create(), "Second", 2);
  C3dObject* third = AddObject(doc.Elements(), C3dSphere::Create(), "Third", 3);
  second->SetId(first->Id());  // across classes too: the object list is keyed by the owner's id
  third->SetId(first->Id());
  const int32_t kept = first->Id();
  KeyPosition(first, 1);
  KeyPosition(third, 2);
  CResourceEnv file(kSceneTnv3, kSceneTFil);
  ASSERT_EQ(SaveScene(doc.Elements(), file), 0);
  EXPECT_EQ(first->Id(), kept);
  EXPECT_NE(second->Id(), kept);
  EXPECT_NE(third->Id(), kept);
  EXPECT_NE(second->Id(), third->Id());
  // Track entries are numbered from 1 in table order.
  EXPECT_EQ(first->Tracks().GetTrack(C3dObject::kParamPosition)->EntryId(), 1);
  EXPECT_EQ(third->Tracks().GetTrack(C3dObject::kParamPosition)->EntryId(), 2);
  CDocumentModel read;
  ASSERT_EQ(SceneDocument::ReadFrom(read, settings, file, kLoadOpen), 0);
  EXPECT_EQ(read.Elements().Count(), 3u);
}

TEST_F(SceneDocumentTest, ASaveThatFailsAtAnyStepLeavesThePreviousDocument) {
  CDocumentModel old;
  AddObject(old.Elements(), C3dSphere::Create(), "Old", 1);
  const std::string path = Save(old, "doc.tn3");
  const std::vector<uint8_t> previous = QuorlTempDir::ReadAll(path);

  CDocumentModel doc;
  BuildScene(doc.Elements());
  int64_t step = 0;
  for (;; ++step) {
    CMemPool::FailAllocationsAfter(step);
    const int32_t result = SceneDocument::Save(doc, settings, path);
    CMemPool::StopFailing();
    if (result == 0) break;
    ASSERT_TRUE(doc.Elements().Modified()) << "a failed save left the document marked saved";
    ASSERT_EQ(QuorlTempDir::ReadAll(path), previous) << "allocation " << step;
    CDocumentModel check;
    ASSERT_EQ(SceneDocument::Open(check, settings, path, kLoadOpen), 0) << "allocation " << step;
    ASSERT_EQ(dir.Names().size(), 1u) << "a temporary file was left at allocation " << step;
    ASSERT_LT(step, 100000);
  }
  EXPECT_GT(step, 10);  // the save did pass through failing steps
  EXPECT_FALSE(doc.Elements().Modified());
  // Writing the file itself failing, then succeeding.
  const std::vector<uint8_t> saved = QuorlTempDir::ReadAll(path);
  CDocumentModel other;
  AddObject(other.Elements(), C3dCube::Create(), "Other", 1);
  CFile::FailWritesAfter(0);
  EXPECT_NE(SceneDocument::Save(other, settings, path), 0);
  CFile::FailWritesAfter(-1);
  EXPECT_EQ(QuorlTempDir::ReadAll(path), saved);
  EXPECT_EQ(dir.Names().size(), 1u);
  CDocumentModel check;
  ASSERT_EQ(SceneDocument::Open(check, settings, path, kLoadOpen), 0);
  EXPECT_EQ(check.Elements().Count(), doc.Elements().Count());
}

TEST_F(SceneDocumentTest, FilesThatAreNotSceneDocumentsAreRefused) {
  CResourceEnv other(kSceneTnv3, MakeFourCC("Tprf"));
  CDocumentModel doc;
  EXPECT_EQ(SceneDocument::ReadFrom(doc, settings, other, kLoadOpen), 100);
  QuorlTempDir::WriteAll(dir.File("junk.tn3"), {1, 2, 3, 4});
  EXPECT_NE(SceneDocument::Open(doc, settings, dir.File("junk.tn3"), kLoadOpen), 0);
  EXPECT_EQ(SceneDocument::Open(doc, settings, dir.File("missing.tn3"), kLoadOpen), -43);
  EXPECT_EQ(doc.Elements().Count(), 0u);
}

}  // namespace
