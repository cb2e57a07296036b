// Preset files: descriptions cut to their fields, object presets written, read and deleted
// with everything they hold, and the velocity presets' records and files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/documents/CPresetDescr.h"
#include "files/documents/ObjectPresets.h"
#include "files/documents/SceneFormat.h"
#include "files/documents/VelocityPresets.h"
#include "math/CMath.h"
#include "objects/C3dCube.h"
#include "objects/C3dGroupType.h"
#include "objects/C3dSphere.h"
#include "quorl/CAppl.h"
#include "quorl/CFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CMemPool.h"
#include "quorl/CResourceEnv.h"
#include "scene/C3dObject.h"
#include "scene/CElementTable.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTrackTable.h"
#include "scene/animation/ElementIds.h"
#include "support/QuorlTempDir.h"

namespace {

// The creator code of the resource files these tests build in memory.
constexpr FourCC kPresetTnv3 = MakeFourCC("Tnv3");

// Lists the table's elements in index order, so a test can check positions as well as the count.
// The pointers are those the table hands out and are not to be deleted by the caller.
std::vector<C3dElement*> Elements(CElementTable& table) {
  std::vector<C3dElement*> out;
  for (uint32_t i = 0; i < table.Count(); ++i) {
    C3dElement* e = nullptr;
    table.ElementAt(i, e);
    out.push_back(e);
  }
  return out;
}

// The record is a 64-byte name field, then up to 256 bytes of description and a closing zero: 64 +
// 256 + 1 = 321 bytes. A name of 80 characters is cut to 63 because its field keeps one byte for
// its own zero, while a description of 300 keeps the full 256.
TEST(PresetDescr, NameAndTextAreCutToTheirFields) {
  CPresetDescr d;
  d.SetName(std::string(80, 'n').c_str());
  d.SetDescription(std::string(300, 'd').c_str());
  EXPECT_EQ(d.Name(), std::string(63, 'n'));
  EXPECT_EQ(d.Description(), std::string(256, 'd'));
  EXPECT_EQ(d.Bytes()[63], 0);
  EXPECT_EQ(d.Bytes()[64], 'd');
  EXPECT_EQ(d.Bytes()[64 + 255], 'd');
  EXPECT_EQ(d.Bytes()[320], 0);
  d.SetName("Granite");
  EXPECT_EQ(d.Name(), "Granite");
  EXPECT_EQ(d.Bytes()[8], 0);  // nothing of the longer name is left
  // Null is accepted and empties the description.
  d.SetDescription(nullptr);
  EXPECT_EQ(d.Description(), "");

  CResourceEnv file(kPresetTnv3, MakeFourCC("Tobp"));
  ASSERT_EQ(d.Write(file, CPresetDescr::kObjectType, 42), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(file.GetEntryBytes(CResRef("objpresetdesc", 42), bytes));
  EXPECT_EQ(bytes.size(), 321u);
  CPresetDescr read;
  // The earlier name is a marker: a successful read must replace it, and the refused read further
  // down must leave it alone.
  read.SetName("unchanged");
  ASSERT_EQ(read.Read(file, CPresetDescr::kObjectType, 42), 0);
  EXPECT_EQ(read.Name(), "Granite");
  // No entry has id 43, and a missing entry gives 6, unlike the 2 of an entry that is too short.
  EXPECT_EQ(read.Read(file, CPresetDescr::kObjectType, 43), 6);
  // One byte less, 320 instead of 321, is enough for the read to be refused before it changes the
  // descriptor.
  bytes.pop_back();
  ASSERT_TRUE(file.PutEntryBytes(CResRef("objpresetdesc", 42), bytes.data(), uint32_t(bytes.size())));
  read.SetName("unchanged");
  EXPECT_EQ(read.Read(file, CPresetDescr::kObjectType, 42), 2);
  EXPECT_EQ(read.Name(), "unchanged");
}

class ObjectPresetTest : public ::testing::Test {
 protected:
  // Both switches are static and outlive the fixture. The test of failed writes ends with unique
  // ids switched on, so without this reset the setting would leak into the next test of the same
  // process.
  ~ObjectPresetTest() override {
    CMemPool::StopFailing();
    ElementIds::SetUniqueEntryIds(false);
  }
  // A group of a keyed cube and a sphere with a linked child, in a table of its own.
  C3dObject* MakeGroup() {
    group = C3dGroupType::Create();
    cube = C3dCube::Create();
    sphere = C3dSphere::Create();
    child = C3dSphere::Create();
    const char* names[] = {"Group", "Cube", "Sphere", "Satellite"};
    C3dObject* objects[] = {group, cube, sphere, child};
    // The order of adding puts the group at index 0. Positions differ per object: the sphere, at i
    // = 2, stands at (2, 4, -2).
    for (int i = 0; i < 4; ++i) {
      objects[i]->SetName(names[i]);
      objects[i]->SetWorldPosition(C3dVector(i, 2.0 * i, -i));
      EXPECT_EQ(table.Add(objects[i]), 0);
    }
    // The tree becomes group -> (cube, sphere) and sphere -> child, two levels deep, so that a
    // preset given only the group has to follow links of links.
    EXPECT_EQ(group->AttachChild(cube), 0);
    EXPECT_EQ(group->AttachChild(sphere), 0);
    EXPECT_EQ(sphere->AttachChild(child), 0);
    bool changed = false;
    // The cube is moved before each key, so the keys at 0 and 1 hold different positions. The
    // round trip expects to find both.
    for (int i = 0; i < 2; ++i) {
      cube->SetWorldPosition(C3dVector(i, 0, 0));
      EXPECT_EQ(cube->SetKey(i, changed, C3dObject::kParamPosition), 0);
    }
    return group;
  }
  // Members are built in this order and destroyed in reverse, so the application object exists
  // before the table and the file and outlasts them.
  CAppl appl;
  CElementTable table;
  CResourceEnv file{kPresetTnv3, MakeFourCC("Tobp")};
  // Null until MakeGroup runs. The fixture keeps these only for access and does not delete them.
  C3dObject* group = nullptr;
  C3dObject* cube = nullptr;
  C3dObject* sphere = nullptr;
  C3dObject* child = nullptr;
};

TEST_F(ObjectPresetTest, PickingAnIdInAFileWithoutPresetsTakesTheFirstNonZeroDraw) {
  // Drawing from a copy leaves the shared generator where it is, so the pick below makes the same
  // draws and its result can be predicted. Zero is skipped because it is not a valid preset id.
  CRndSeed copy = CMath::gs();
  int32_t expected = 0;
  while (expected == 0) expected = CMath::random_(copy);
  int32_t id = 0;
  ASSERT_EQ(PickPresetId(file, id), 0);
  EXPECT_EQ(id, expected);
  // With that id taken the next pick draws on.
  ASSERT_TRUE(file.AddResEntry(CResRef("C3dRootObjList", expected)));
  copy = CMath::gs();
  int32_t next = 0;
  ASSERT_EQ(PickPresetId(file, next), 0);
  EXPECT_NE(next, 0);
  EXPECT_NE(next, expected);
}

TEST_F(ObjectPresetTest, AGroupPresetRoundTripsTwiceInOneFile) {
  MakeGroup();
  int32_t first = 0, second = 0;
  ASSERT_EQ(PickPresetId(file, first), 0);
  // Set to a known value first, so that the check after the write shows what the writer restored.
  ElementIds::SetUniqueEntryIds(false);
  ASSERT_EQ(WritePresetObject(file, *group, first), 0);
  EXPECT_FALSE(ElementIds::UniqueEntryIds());  // put back as it was
  ASSERT_EQ(PickPresetId(file, second), 0);
  ASSERT_EQ(WritePresetObject(file, *group, second), 0);  // the same objects again: new ids
  ASSERT_NE(first, second);

  // Both presets are read back, each into its own table. If the second write had reused the ids of
  // the first, one of the two would come back damaged or incomplete.
  for (int32_t id : {first, second}) {
    CElementTable read;
    ASSERT_EQ(ReadPresetObjects(read, file, id, false), 0);
    ASSERT_EQ(RefreshObjects(read), 0);
    const std::vector<C3dElement*> elements = Elements(read);
    // The counts are asserted, not just expected, since the indexing that follows would go out of
    // range on a smaller result.
    ASSERT_EQ(elements.size(), 4u);
    auto* g = static_cast<C3dObject*>(elements[0]);
    EXPECT_STREQ(g->Name(), "Group");
    ASSERT_EQ(g->ChildCount(), 2u);
    EXPECT_STREQ(g->Child(0)->Name(), "Cube");
    EXPECT_EQ(g->Child(0)->Tracks().GetTrack(C3dObject::kParamPosition)->KeyCount(), 2);
    ASSERT_EQ(g->Child(1)->ChildCount(), 1u);
    EXPECT_STREQ(g->Child(1)->Child(0)->Name(), "Satellite");
  }
}

TEST_F(ObjectPresetTest, DeletingAPresetRemovesEverythingItHolds) {
  MakeGroup();
  int32_t keep = 0, gone = 0;
  ASSERT_EQ(PickPresetId(file, keep), 0);
  ASSERT_EQ(WritePresetObject(file, *group, keep), 0);
  // The file was empty, so this is the full size of one preset. Writing the same group again must
  // double it, and deleting one must bring it back to exactly this number, with nothing left over
  // and nothing taken from the other.
  const uint32_t entriesOfOne = file.EntryCount();
  ASSERT_EQ(PickPresetId(file, gone), 0);
  ASSERT_EQ(WritePresetObject(file, *group, gone), 0);
  ASSERT_EQ(file.EntryCount(), 2 * entriesOfOne);

  ASSERT_EQ(DeletePresetObjects(file, gone), 0);
  EXPECT_EQ(file.EntryCount(), entriesOfOne);
  CElementTable read;
  // The same table is used for the next read, so its count of 4 also shows that this failed read
  // added nothing.
  EXPECT_EQ(ReadPresetObjects(read, file, gone, false), 6);
  ASSERT_EQ(ReadPresetObjects(read, file, keep, false), 0);
  EXPECT_EQ(read.Count(), 4u);
  EXPECT_EQ(DeletePresetObjects(file, gone), 6);
}

TEST_F(ObjectPresetTest, AFailedPresetWritePutsTheSwitchBack) {
  MakeGroup();
  int32_t id = 0;
  ASSERT_EQ(PickPresetId(file, id), 0);
  // Both starting values are tried, because a writer that simply set the switch to a fixed value
  // on failure would pass with one of them.
  for (bool before : {false, true}) {
    ElementIds::SetUniqueEntryIds(before);
    CMemPool::FailAllocationsAfter(3);
    const int32_t result = WritePresetObject(file, *group, id);
    // Failing is stopped before the checks, so that only the write itself runs short of memory.
    CMemPool::StopFailing();
    EXPECT_NE(result, 0);
    EXPECT_EQ(ElementIds::UniqueEntryIds(), before);
  }
}

// Builds a curve of exactly the given points, each as x, y and flags. Whatever points a new curve
// starts with are removed first, so an empty list gives a curve without points.
CEaseCurve Curve(std::initializer_list<CEasePoint> points) {
  CEaseCurve curve;
  curve.Points().Remove(0, curve.Points().Count());
  for (const CEasePoint& p : points) curve.Points().Append(&p, 1);
  return curve;
}

TEST(VelocityPresets, RecordsReadBackAndAreCheckedAgainstTheirPoints) {
  CResourceEnv file(kPresetTnv3, VelocityPresets::kFileType);
  const CEaseCurve curve = Curve({{0, 0, 2}, {0.5f, 0.8f, 0}, {1, 1, 2}});
  ASSERT_EQ(VelocityPresets::WriteSlot(file, curve, CVelocityPreset::kUser, 5), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(file.GetEntryBytes(CResRef("aeppreset", 5), bytes));
  // A header of 44 bytes and 28 for each point: 44 + 3 * 28 = 128.
  ASSERT_EQ(bytes.size(), 44u + 3 * 28);
  // The header starts with five little-endian words. The third is the point count, 3, and the
  // fifth the slot, 5.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20),
            (std::vector<uint8_t>{1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0}));
  // The second point starts at 44 + 28 = 72: x 0.5, y 0.8 and flags 0, four bytes each.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 72, bytes.begin() + 84),
            (std::vector<uint8_t>{0, 0, 0, 0x3F, 0xCD, 0xCC, 0x4C, 0x3F, 0, 0, 0, 0}));

  struct Case {
    const char* what;
    size_t length;
    int32_t result;
  };
  const Case cases[] = {
      {"exact", bytes.size(), 0}, {"longer", bytes.size() + 5, 0}, {"one byte short", bytes.size() - 1, 2}};
  for (const Case& c : cases) {
    std::vector<uint8_t> stored = bytes;
    // Pads with zeros or cuts the end: 133 bytes are still accepted, since the points need only
    // 128, but 127 are refused.
    stored.resize(c.length, 0);
    ASSERT_TRUE(file.PutEntryBytes(CResRef("aeppreset", 5), stored.data(), uint32_t(stored.size())));
    // One point beforehand, so a count still at 1 after a refused read shows the curve was not
    // touched.
    CEaseCurve read = Curve({{0, 0, 0}});
    uint32_t flags = 0;
    int32_t slot = -1;
    EXPECT_EQ(VelocityPresets::ReadSlot(file, 5, read, flags, slot), c.result) << c.what;
    EXPECT_EQ(read.Count(), c.result == 0 ? 3 : 1) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(slot, 5);
      EXPECT_EQ(flags, 1u);
      EXPECT_FLOAT_EQ(read.Point(1).y, 0.8f);
      EXPECT_EQ(read.Point(2).flags, 2);
      EXPECT_EQ(read.CurrentSegment(), -1);
    }
  }
  // The other byte order, and a curve without points.
  std::vector<uint8_t> big = bytes;
  // Reverses the bytes of the five header words; the rest of the header stays as it was.
  for (size_t i = 0; i < 20; i += 4) std::swap(big[i], big[i + 3]), std::swap(big[i + 1], big[i + 2]);
  // Does the same for x, y and flags of each point, the first 12 of its 28 bytes: for the second
  // point, bytes 72 to 83.
  for (size_t p = 0; p < 3; ++p)
    for (size_t i = 44 + 28 * p; i < 56 + 28 * p; i += 4)
      std::swap(big[i], big[i + 3]), std::swap(big[i + 1], big[i + 2]);
  ASSERT_TRUE(file.PutEntryBytes(CResRef("aeppreset", 6), big.data(), uint32_t(big.size())));
  CEaseCurve read;
  uint32_t flags = 0;
  int32_t slot = 0;
  ASSERT_EQ(VelocityPresets::ReadSlot(file, 6, read, flags, slot), 0);
  // The slot comes from the record, which still says 5, and not from the entry's id, 6.
  EXPECT_EQ(slot, 5);
  EXPECT_FLOAT_EQ(read.Point(1).x, 0.5f);
  ASSERT_EQ(VelocityPresets::WriteSlot(file, Curve({}), 1, 7), 0);
  ASSERT_EQ(VelocityPresets::ReadSlot(file, 7, read, flags, slot), 0);
  // The curve held three points from the read before, so 0 shows that reading replaces points
  // instead of adding to them.
  EXPECT_EQ(read.Count(), 0);
}

TEST(VelocityPresets, UserPresetsAreSavedThroughANewFile) {
  QuorlTempDir dir;
  const std::string path = dir.File("presets/user.aep");
  // The four slots cover built-in only, user only, both, and user only again. Slots 1 and 3 alone
  // are saved: the built-in flag keeps a slot out even when the user flag is set too.
  std::vector<CVelocityPreset> slots(4);
  for (size_t i = 0; i < slots.size(); ++i) slots[i].curve.reset(new CEaseCurve());
  slots[0].flags = CVelocityPreset::kBuiltIn;
  slots[1].flags = CVelocityPreset::kUser;
  slots[2].flags = CVelocityPreset::kUser | CVelocityPreset::kBuiltIn;
  slots[3].flags = CVelocityPreset::kUser;
  slots[3].curve->SetPoint(0.25, 0.75);
  ASSERT_EQ(VelocityPresets::SaveUserPresets(slots, path), 0);
  std::vector<CVelocityPreset> read;
  ASSERT_EQ(VelocityPresets::LoadPresets(path, false, read), 0);
  ASSERT_EQ(read.size(), 4u);  // placed at their stored slots
  EXPECT_FALSE(read[0].curve);
  EXPECT_TRUE(read[1].curve);
  EXPECT_FALSE(read[2].curve);
  ASSERT_TRUE(read[3].curve);
  EXPECT_EQ(read[3].curve->Count(), slots[3].curve->Count());
  EXPECT_EQ(read[3].flags, uint32_t(CVelocityPreset::kUser));
  // Loading the same file with true adds the built-in flag to what was stored.
  std::vector<CVelocityPreset> builtIn;
  ASSERT_EQ(VelocityPresets::LoadPresets(path, true, builtIn), 0);
  EXPECT_EQ(builtIn[1].flags, uint32_t(CVelocityPreset::kUser | CVelocityPreset::kBuiltIn));

  // No user preset left: the file holds no entry. A failed write keeps the previous file.
  const std::vector<uint8_t> before = QuorlTempDir::ReadAll(path);
  CFile::FailWritesAfter(0);
  EXPECT_NE(VelocityPresets::SaveUserPresets({}, path), 0);
  // -1 switches the failing off again; the setting is static and would otherwise break the save
  // below.
  CFile::FailWritesAfter(-1);
  EXPECT_EQ(QuorlTempDir::ReadAll(path), before);
  ASSERT_EQ(VelocityPresets::SaveUserPresets({}, path), 0);
  CResourceEnv empty(CFileSp(path), CFile::kPermRead);
  ASSERT_TRUE(empty.IsValid());
  EXPECT_EQ(empty.EntryCount(), 0u);
}

TEST(VelocityPresets, TheBuiltInPresetsAreTheOnesTheShippedFileHolds) {
  std::vector<CVelocityPreset> shipped;
  // Loaded as built-in, so the flags can be compared directly with those of the built-in table.
  ASSERT_EQ(VelocityPresets::LoadPresets(std::string(TARNVALE_DATA_DIR) + "/presets/velocity presets.tnp",
                                         true, shipped),
            0);
  // What was in the table before is replaced.
  std::vector<CVelocityPreset> builtIn(9);
  // A leftover curve in a table of nine slots; the size and slot checks below would show it if it
  // survived.
  builtIn[6].curve.reset(new CEaseCurve());
  ASSERT_EQ(VelocityPresets::BuiltInPresets(builtIn), 0);
  ASSERT_EQ(builtIn.size(), shipped.size());
  EXPECT_FALSE(builtIn[0].curve) << "slot 0 is the room's own straight line";
  for (size_t i = 0; i < shipped.size(); ++i) {
    SCOPED_TRACE("slot " + std::to_string(i));
    // Slots must be empty in both tables or filled in both; only then is it right to skip the
    // empty ones before the curves are dereferenced.
    ASSERT_EQ(bool(builtIn[i].curve), bool(shipped[i].curve));
    if (!shipped[i].curve) continue;
    EXPECT_EQ(builtIn[i].flags, shipped[i].flags);
    const CEaseCurve& a = *builtIn[i].curve;
    const CEaseCurve& b = *shipped[i].curve;
    ASSERT_EQ(a.Count(), b.Count());
    for (int32_t p = 0; p < a.Count(); ++p) {
      // Compared without tolerance: the built-in points must equal the stored floats exactly.
      EXPECT_EQ(a.Point(p).x, b.Point(p).x);
      EXPECT_EQ(a.Point(p).y, b.Point(p).y);
      EXPECT_EQ(a.Point(p).flags, b.Point(p).flags);
    }
  }
}

}  // namespace
