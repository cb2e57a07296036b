// Preset category files of the three kinds: adding, reading back, ordering by marks, deleting,
// importing (category files, older material libraries, flat files), exporting, and where the
// files live.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PresetFilesFixture.h"
#include "materials/C3dCImage.h"
#include "materials/CPictTexture.h"
#include "objects/C3dGroupType.h"
#include "objects/C3dSphere.h"
#include "quorl/CResRef.h"
#include "quorl/CResultTexts.h"

namespace {

using PresetCategoryFiles = PresetFilesTest;

// Indexed by the preset kind, so the order has to match the kinds' values, which run from 0 to 2.
const char* const kCategoryFiles[] = {"Mine.tmat", "Mine.tobp", "Mine.ttnt"};

// One row for each preset kind; most tests below loop over the rows so that the three kinds keep
// the same rules.
struct KindCase {
  int32_t kind;
  const char* what;
  // What a file that is none of the kind's is said to be not.
  const char* notOfKind;
};
// The last column is compared word for word with the program's result texts, after "it is ", so a
// change of those texts has to be made here too.
const KindCase kKinds[] = {{kPresetMaterial, "materials", "not a material preset file"},
                           {kPresetObject, "objects", "not an object preset file"},
                           {kPresetTexture, "textures", "not a texture preset file"}};

TEST_F(PresetCategoryFiles, APresetOfEachKindComesBackAfterClosingAndReopening) {
  // Both texts are longer than a description can hold: the name is cut from 70 to 63 characters
  // and the description from 300 to 256.
  const std::string longName(70, 'n'), longText(300, 'd');
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.what);
    category.SetKind(k.kind);
    const char* file = kCategoryFiles[k.kind];
    ASSERT_EQ(category.OpenCategory(file, true, CFile::kPermReadWrite), 0);
    EXPECT_EQ(category.Count(), 0);
    peer.name = longName;
    peer.description = longText;
    // A successful add answers 26, not 0. An add with an empty item answers 26 as well, so the
    // result alone does not prove that a preset was stored; the count or the names have to be
    // checked too.
    ASSERT_EQ(category.AddPreset(MakeItem(k.kind, 42)), 26);
    EXPECT_TRUE(peer.shown) << "the new preset's description is shown";
    EXPECT_EQ(peer.shownName, std::string(63, 'n'));
    // The file is looked for only after closing, and is then opened again for reading, so what
    // follows is read from what was saved and not from what the first opening held in memory.
    ASSERT_EQ(category.CloseCategory(), 0);
    EXPECT_TRUE(std::filesystem::exists(UserPresetFolder() + "/" + file)) << "saved in the user's folder";

    ASSERT_EQ(category.OpenCategory(file, true, CFile::kPermRead), 0);
    ASSERT_EQ(category.Count(), 1);
    const int32_t id = category.IdAt(0);
    EXPECT_NE(id, 0);
    EXPECT_EQ(ReadTag(0), 42);
    CPresetDescr d;
    ASSERT_EQ(category.ReadDescription(id, d), 0);
    EXPECT_EQ(d.Name(), std::string(63, 'n'));
    EXPECT_EQ(d.Description(), std::string(256, 'd'));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(
        category.File()->GetEntryBytes(CResRef(PresetKindNamesOf(k.kind).descriptionType, id), bytes));
    // The entry has a fixed size: 321 is 63 + 256 characters and one more byte for each of the two
    // texts.
    EXPECT_EQ(bytes.size(), 321u);
    CImage preview;
    ASSERT_EQ(ReadPresetPreview(*category.File(), PresetKindNamesOf(k.kind).previewType, id, preview), 0);
    ASSERT_EQ(preview.Width(), peer.preview.Width());
    ASSERT_EQ(preview.Height(), peer.preview.Height());
    for (int32_t i = 0; i < preview.Width() * preview.Height(); ++i)
      ASSERT_EQ(preview.Pixels()[i], peer.preview.Pixels()[i]) << i;
    category.CloseCategory();
  }
}

TEST_F(PresetCategoryFiles, AnAddedPresetGoesBeforeTheLowestMarkAndTheGridShowsTheLastPage) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.what);
    category.SetKind(k.kind);
    ASSERT_EQ(category.OpenCategory(kCategoryFiles[k.kind], true, CFile::kPermReadWrite), 0);
    // With 30 wells the four presets fit on one page, so adding leaves the first shown preset at
    // 0. The count of wells is lowered later to make the grid scroll.
    peer.wells = 30;
    AddNamed({"a", "b", "c", "d"});
    EXPECT_EQ(category.FirstShown(), 0) << "everything fits";
    // Marks 3 and 1 are set in falling order, so the insertion place must come from the lowest
    // index and not from the mark set first.
    category.SetMark(3, 1);
    category.SetMark(1, 1);
    peer.wells = 3;
    AddNamed({"new"}, 9);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "new", "b", "c", "d"}));
    // Both old marks are gone and only the new preset, at index 1, is marked. That is why the next
    // one added, "end", lands at index 1 again, before "new".
    for (int32_t i = 0; i < category.Count(); ++i) EXPECT_EQ(category.MarkAt(i), i == 1 ? 1 : 0) << i;
    EXPECT_EQ(ReadTag(1), 9);
    // The last full page starts at 5 presets - 3 wells = 2.
    EXPECT_EQ(category.FirstShown(), 2) << "five presets in three wells: the last page";
    AddNamed({"end"}, 10);
    EXPECT_EQ(Names()[1], "end") << "the mark moves on to the newest";
    category.ClearMarks();
    AddNamed({"tail"}, 11);
    EXPECT_EQ(Names().back(), "tail") << "nothing marked: appended";
    // The order is the file's: it outlives closing.
    const std::vector<std::string> before = Names();
    category.CloseCategory();
    ASSERT_EQ(category.OpenCategory(kCategoryFiles[k.kind], true, CFile::kPermRead), 0);
    EXPECT_EQ(Names(), before);
    category.CloseCategory();
  }
}

TEST_F(PresetCategoryFiles, DeletingMarkedPresetsTakesAllThreeEntriesDownToAnEmptyTable) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.what);
    category.SetKind(k.kind);
    ASSERT_EQ(category.OpenCategory(kCategoryFiles[k.kind], true, CFile::kPermReadWrite), 0);
    // Counted while the category is open but empty, as the figure the file must return to once its
    // last preset is deleted.
    const uint32_t emptyEntries = category.File()->EntryCount();
    AddNamed({"a", "b", "c"});
    const int32_t firstId = category.IdAt(0);
    // Scrolled to the second preset on purpose: only one of three is left after the deletion, so
    // the grid has to go back to 0.
    category.SetFirstShown(1);
    category.SetMark(0, 1);
    category.SetMark(2, 1);
    // Set by hand, so that the check below shows that deleting hides the description.
    peer.shown = true;
    ASSERT_EQ(category.DeleteMarkedPresets(), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
    EXPECT_EQ(category.FirstShown(), 0) << "never below the first preset";
    EXPECT_FALSE(peer.shown);
    CPresetDescr d;
    // 6 is the result for an entry that is not there. Description and preview are asked for by the
    // old id, which shows that both went with the preset.
    EXPECT_EQ(category.ReadDescription(firstId, d), 6);
    CImage picture;
    EXPECT_EQ(ReadPresetPreview(*category.File(), PresetKindNamesOf(k.kind).previewType, firstId, picture),
              6);

    category.SetMark(0, 1);
    ASSERT_EQ(category.DeleteMarkedPresets(), 0);
    EXPECT_EQ(category.Count(), 0);
    // Removing the last preset also removes the table of its type; an empty table left behind
    // would still be found here.
    EXPECT_EQ(category.File()->GetResTypeTable(PresetKindNamesOf(k.kind).presetType), nullptr);
    EXPECT_EQ(category.File()->EntryCount(), emptyEntries) << "nothing of the presets is left";
    category.CloseCategory();
  }
}

TEST_F(PresetCategoryFiles, APresetThatCannotBeReadCanStillBeDeleted) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.what);
    category.SetKind(k.kind);
    ASSERT_EQ(category.OpenCategory(kCategoryFiles[k.kind], true, CFile::kPermReadWrite), 0);
    AddNamed({"good", "damaged"});
    const int32_t damaged = category.IdAt(1);
    const uint8_t garbage[7] = {1, 2, 3, 4, 5, 6, 7};
    // Only the preset's own entry is overwritten, under the same id. Its description stays
    // readable, so the preset is still listed and can be marked, but its seven bytes are no valid
    // object. Deleting must therefore not depend on reading the preset first.
    ASSERT_TRUE(
        category.File()->PutEntryBytes(CResRef(PresetKindNamesOf(k.kind).presetType, damaged), garbage, 7));
    category.SetMark(1, 1);
    EXPECT_EQ(category.DeleteMarkedPresets(), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"good"}));
    CPresetDescr d;
    EXPECT_EQ(category.ReadDescription(damaged, d), 6) << "its description went too";
    // The neighbour still reads back with its own tag, so the deletion took nothing of it.
    EXPECT_EQ(ReadTag(0), 1);
    category.CloseCategory();
  }
}

TEST_F(PresetCategoryFiles, AFailedDescriptionLeavesNoPartOfTheNewPreset) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.what);
    category.SetKind(k.kind);
    ASSERT_EQ(category.OpenCategory(kCategoryFiles[k.kind], true, CFile::kPermReadWrite), 0);
    AddNamed({"kept"});
    const uint32_t entries = category.File()->EntryCount();
    // The type names are compared as well as the entry count, because an empty type table left by
    // a failed add would not show in the count.
    const std::vector<std::string> types = category.File()->TypeNames();
    // Makes the peer fail when it is asked for the texts. AddPreset has to hand that very code
    // back and leave the file as it was, with the preset added before still listed.
    peer.textsError = 9;
    EXPECT_EQ(category.AddPreset(MakeItem(k.kind, 5)), 9) << "the failure is told";
    peer.textsError = 0;
    EXPECT_EQ(Names(), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(category.File()->EntryCount(), entries);
    EXPECT_EQ(category.File()->TypeNames(), types);
    category.CloseCategory();
  }
}

TEST_F(PresetCategoryFiles, AddingWithoutAnOpenCategoryOrWithoutAnObjectChangesNothing) {
  category.SetKind(kPresetMaterial);
  // No category has been opened yet, so there is no file to add to and the answer is -43.
  EXPECT_EQ(category.AddPreset(MakeItem(kPresetMaterial, 1)), -43);
  category.SetKind(kPresetObject);
  ASSERT_EQ(category.OpenCategory("Mine.tobp", true, CFile::kPermReadWrite), 0);
  // An item without an object is not treated as a failure: the answer is the same 26 as for a real
  // add, and only the count tells them apart.
  EXPECT_EQ(category.AddPreset(CPresetCategory::Item{}), 26) << "a beep, and nothing added";
  EXPECT_EQ(category.Count(), 0);
}

TEST_F(PresetCategoryFiles, ImportsInsertBeforeTheHighestMarkOrAppend) {
  struct Case {
    int32_t kind;
    int32_t mark;  // -1 none
    std::vector<std::string> expect;
  };
  // Traced with the mark at index 1 of x y z: materials arrive as A, B, C, and each goes in at 1,
  // giving x A y z, then x B A y z, then x C B A y z. Objects arrive as C, B, A by the same steps
  // and so end as x A B C y z. When appended, the order of arrival stays, which turns the objects
  // round instead.
  const Case cases[] = {
      {kPresetMaterial, 1, {"x", "C", "B", "A", "y", "z"}},  // inserted one by one at the mark: reversed
      {kPresetTexture, 1, {"x", "C", "B", "A", "y", "z"}},
      {kPresetObject, 1, {"x", "A", "B", "C", "y", "z"}},    // read from the end: the source's order
      {kPresetMaterial, 0, {"x", "y", "z", "A", "B", "C"}},  // a mark at the first preset appends
      {kPresetTexture, -1, {"x", "y", "z", "A", "B", "C"}},
      {kPresetObject, 0, {"x", "y", "z", "C", "B", "A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " mark " + std::to_string(c.mark));
    category.SetKind(c.kind);
    const std::string source = shipped.File("source");
    std::filesystem::remove(source);
    // The cases share their file names. A Target left by the case before would open with its old
    // presets and spoil the expected order.
    std::filesystem::remove(UserPresetFolder() + "/Target");
    {
      // The source: a category file of its own.
      ASSERT_EQ(category.OpenCategory("Source", true, CFile::kPermReadWrite), 0);
      AddNamed({"A", "B", "C"}, 1);
      ASSERT_EQ(category.CloseCategory(), 0);
      // Moved out of the user's folder, so that the import goes through a plain path and the next
      // case can create Source afresh.
      std::filesystem::rename(UserPresetFolder() + "/Source", source);
    }
    ASSERT_EQ(category.OpenCategory("Target", true, CFile::kPermReadWrite), 0);
    AddNamed({"x", "y", "z"}, 7);
    category.ClearMarks();
    if (c.mark >= 0) category.SetMark(c.mark, 1);
    ASSERT_EQ(category.ImportFile(source), 0);
    EXPECT_EQ(Names(), c.expect);
    for (int32_t i = 0; i < category.Count(); ++i) EXPECT_EQ(category.MarkAt(i), 0) << "marks are cleared";
    // Each imported preset keeps what it was, not just its description.
    const std::vector<std::string> names = Names();
    for (size_t i = 0; i < names.size(); ++i) {
      // Picks out the imported presets by name. They were made with tags counting from 1, so "B"
      // must read back as 'B' - 'A' + 1 = 2; x, y and z were tagged from 7 and are skipped.
      if (names[i].size() == 1 && names[i][0] >= 'A' && names[i][0] <= 'C') {
        EXPECT_EQ(ReadTag(int32_t(i)), names[i][0] - 'A' + 1) << names[i];
      }
    }
    category.CloseCategory();
  }
}

TEST_F(PresetCategoryFiles, OlderLibrariesAndFlatFilesImportAsMaterials) {
  category.SetKind(kPresetMaterial);
  ASSERT_EQ(category.OpenCategory("Old.tmat", true, CFile::kPermReadWrite), 0);
  ASSERT_EQ(category.ImportFile(std::string(TARNVALE_FIXTURE_DIR) + "/presets/older.SHD"), 0);
  ASSERT_EQ(category.Count(), 1) << "the library's one material";
  std::vector<uint8_t> preview;
  EXPECT_TRUE(category.File()->GetEntryBytes(CResRef("matprevcimage", category.IdAt(0)), preview))
      << "the library's own preview comes along";

  // A flat file brings no names. The name the peer holds at the moment must not slip into the
  // imported presets, which are to be called "Untitled Preset".
  peer.name = "typed before";
  ASSERT_EQ(category.ImportFile(std::string(TARNVALE_FIXTURE_DIR) + "/presets/flat_materials"), 0);
  // The index of the last material after both imports. Index 0 is the older library's material, so
  // the loop below starts at 1 and sees the flat file's materials only.
  const int32_t flat = category.Count() - 1;
  ASSERT_GT(flat, 0) << "the flat file's materials";
  for (int32_t i = 1; i < category.Count(); ++i) {
    CPresetDescr d;
    ASSERT_EQ(category.ReadDescription(category.IdAt(i), d), 0);
    EXPECT_EQ(d.Name(), "Untitled Preset");
    EXPECT_EQ(d.Description(), "");
    CImage picture;
    ASSERT_EQ(ReadPresetPreview(*category.File(), "matprevcimage", category.IdAt(i), picture), 0);
    EXPECT_EQ(picture.Pixel(0, 0), 0xFFFFFFFFu) << "a blank preview";
  }

  // Neither a resource file of ours nor a flat file: refused, nothing added.
  const std::string junk = shipped.File("junk.tmat");
  QuorlTempDir::WriteAll(junk, std::vector<uint8_t>(40, 0x5A));
  EXPECT_NE(category.ImportFile(junk), 0);
  // flat is an index, so flat + 1 is the count from before the refused import.
  EXPECT_EQ(category.Count(), flat + 1);
}

// A scene document holds objects, materials and textures, but none as a preset with its picture
// and name: taken as a preset file it gave blank, nameless presets (an object one that adds
// nothing). Every kind refuses it with its own reason and keeps its presets as they were.
TEST_F(PresetCategoryFiles, ASceneDocumentIsRefusedAsAPresetFile) {
  const std::string scene = std::string(TARNVALE_FIXTURE_DIR) + "/fuzz/scene_document/scene.tn3";
  ASSERT_TRUE(std::filesystem::exists(scene));
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.what);
    category.SetKind(k.kind);
    ASSERT_EQ(category.OpenCategory(kCategoryFiles[k.kind], true, CFile::kPermReadWrite), 0);
    AddNamed({"kept"});
    // The refusal has a result of its own, so that the user can be told that the file is a scene
    // and not merely that it is no preset file.
    EXPECT_EQ(category.ImportFile(scene), kResultSceneNotPresets);
    EXPECT_EQ(Names(), std::vector<std::string>{"kept"});
    category.CloseCategory();
  }
}

// Resource files of ours that are no preset file of the kind (a picture list, another kind's
// category), and a file of no kind of ours, are refused as what they are not: no preset file of
// the kind, not "no document"; nothing is added.
TEST_F(PresetCategoryFiles, FilesOfAnotherKindAreRefusedAsPresetFiles) {
  CResultTexts texts;
  // The result numbers are turned into the texts that the user reads, and those are compared; the
  // refused files need not share one number.
  ASSERT_EQ(texts.ReadFromFolder(TARNVALE_DATA_DIR), 0);
  const std::string pictureList = shipped.File("pictures.tmat");
  {
    // A valid resource file with the presets' creator but a picture list's file type. Its name
    // ends in ".tmat", so a check by name or creator alone would let it through.
    CResourceEnv list(kPresetCreator, MakeFourCC("2D P"));
    C3dCImage picture;
    ASSERT_EQ(picture.Create(4, 4), 0);
    ASSERT_EQ(C3dCImageList::StoreImage(&list, picture), 0);
    ASSERT_EQ(list.SaveAs(CFileSp(pictureList)), 0);
  }
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.what);
    category.SetKind(k.kind);
    ASSERT_EQ(category.OpenCategory(kCategoryFiles[k.kind], true, CFile::kPermReadWrite), 0);
    AddNamed({"kept"});
    const std::string otherKind = shipped.File("other kind " + std::to_string(k.kind));
    // An empty file of the next kind, wrapping round: materials meet an object file, objects a
    // texture file and textures a material file.
    ASSERT_EQ(
        CResourceEnv(kPresetCreator, PresetKindNamesOf((k.kind + 1) % 3).fileType).SaveAs(CFileSp(otherKind)),
        0);
    const std::string junk = shipped.File("junk " + std::to_string(k.kind));
    QuorlTempDir::WriteAll(junk, std::vector<uint8_t>(40, 0x5A));
    for (const std::string& file : {pictureList, otherKind, junk}) {
      const int32_t refused = category.ImportFile(file);
      EXPECT_EQ(texts.Reason(refused), std::string("it is ") + k.notOfKind) << file << ": " << refused;
      // Checked after each file, so a refused import that still added something is pinned to its
      // file.
      EXPECT_EQ(Names(), std::vector<std::string>{"kept"}) << file;
    }
    category.CloseCategory();
  }
}

TEST_F(PresetCategoryFiles, AFlatSceneImportsEachTopObjectAsAnObjectPreset) {
  category.SetKind(kPresetObject);
  ASSERT_EQ(category.OpenCategory("Old.tobp", true, CFile::kPermReadWrite), 0);
  AddNamed({"first"});
  ASSERT_EQ(category.ImportFile(std::string(TARNVALE_FIXTURE_DIR) + "/presets/flat_objects"), 0);
  ASSERT_GT(category.Count(), 1);
  EXPECT_EQ(Names()[0], "first");
  for (int32_t i = 1; i < category.Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Names()[size_t(i)], "Untitled Object");
    CElementTable read;
    ASSERT_EQ(ReadPresetObjects(read, *category.File(), category.IdAt(i), false), 0);
    EXPECT_GT(read.Count(), 0u);
    CImage picture;
    ASSERT_EQ(ReadPresetPreview(*category.File(), "objprevcimage", category.IdAt(i), picture), 0);
    EXPECT_EQ(picture.Pixel(2, 2), 0xFFFFFFFFu) << "a blank preview";
  }
}

TEST_F(PresetCategoryFiles, ATextureFileWithoutDescriptionsImportsNamedByItsTextures) {
  const std::string source = shipped.File("bare.ttnt");
  {
    // Builds a texture file with the right type but with no description or preview entries, which
    // the category's own AddPreset would have written. The block closes the file before it is
    // imported.
    CResourceEnv file(kPresetCreator, MakeFourCC("Ttnt"));
    CSubscriber buffer{CSuCreation(&file, 0)};
    CPresetCategory::Item item = MakeItem(kPresetTexture, 3);
    item.texture->SetName("Marble");
    item.texture->SetId(ElementIds::Allocate());
    ASSERT_EQ(item.texture->WriteElement(&file, &buffer), 0);
    ASSERT_EQ(file.SaveAs(CFileSp(source)), 0);
  }
  category.SetKind(kPresetTexture);
  ASSERT_EQ(category.OpenCategory("Mine.ttnt", true, CFile::kPermReadWrite), 0);
  // Cleared first, so that the flag found set at the end can only come from the import.
  category.SetTextureMenusStale(false);
  ASSERT_EQ(category.ImportFile(source), 0);
  // With no description to read, the preset takes the name of the texture itself.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Marble"}));
  EXPECT_EQ(ReadTag(0), 3);
  CImage picture;
  // Here the preview entry is missing, which gives 6, whereas the presets from flat files get a
  // blank white one.
  EXPECT_EQ(ReadPresetPreview(*category.File(), "txtprevcimage", category.IdAt(0), picture), 6)
      << "no preview";
  EXPECT_TRUE(category.TextureMenusStale()) << "the menus must be built again";
}

TEST_F(PresetCategoryFiles, ExportedPresetsImportAsTheSamePresets) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.what);
    category.SetKind(k.kind);
    const std::string exported = shipped.File(std::string("out-") + k.what);
    ASSERT_EQ(category.OpenCategory(kCategoryFiles[k.kind], true, CFile::kPermReadWrite), 0);
    AddNamed({"one", "two", "three"});
    // Marks decide what is exported: with 0 and 2 marked only "one" and "three" go out, and with
    // nothing marked the whole category does. The marks are therefore cleared again before the
    // second export.
    category.ClearMarks();
    category.SetMark(0, 1);
    category.SetMark(2, 1);
    ASSERT_EQ(category.ExportTo(exported), 0);
    category.ClearMarks();
    ASSERT_EQ(category.ExportTo(exported + "-all"), 0);
    category.CloseCategory();

    for (const auto& [file, names, tags] :
         {std::tuple{exported, std::vector<std::string>{"one", "three"}, std::vector<int32_t>{1, 3}},
          std::tuple{exported + "-all", std::vector<std::string>{"one", "two", "three"},
                     std::vector<int32_t>{1, 2, 3}}}) {
      // Removed before each round, so that the import starts from an empty category and the names
      // read are those of the exported file alone.
      std::filesystem::remove(UserPresetFolder() + "/Fresh");
      ASSERT_EQ(category.OpenCategory("Fresh", true, CFile::kPermReadWrite), 0);
      ASSERT_EQ(category.ImportFile(file), 0);
      std::vector<std::string> read = Names();
      // Object files are read from their end, so an import into an empty category turns them
      // round. Names and tags are both turned back before they are compared with the order in the
      // source.
      if (k.kind == kPresetObject) std::reverse(read.begin(), read.end());  // appended from the end
      EXPECT_EQ(read, names);
      std::vector<int32_t> readTags;
      for (int32_t i = 0; i < category.Count(); ++i) readTags.push_back(ReadTag(i));
      if (k.kind == kPresetObject) std::reverse(readTags.begin(), readTags.end());
      EXPECT_EQ(readTags, tags);
      CImage picture;
      ASSERT_EQ(ReadPresetPreview(*category.File(), PresetKindNamesOf(k.kind).previewType, category.IdAt(0),
                                  picture),
                0);
      EXPECT_EQ(picture.Pixel(1, 1), peer.preview.Pixel(1, 1));
      category.CloseCategory();
    }
  }
}

TEST_F(PresetCategoryFiles, ExportAndImportGoThroughTheFileDialogs) {
  // Queues key presses for the headless program: '\r' becomes Return, '\x1b' Escape, and other
  // characters go as character codes with no key code. The cast through uint8_t keeps a byte above
  // 127 from turning into a huge number by sign extension.
  auto type = [this](const std::string& text) {
    script.WaitMs(5);
    for (char ch : text) {
      if (ch == '\r')
        script.Key(kVkReturn, 13);
      else if (ch == '\x1b')
        script.Key(kVkEscape, 27);
      else
        script.Key(0, uint32_t(uint8_t(ch)));
    }
  };
  appl.SetDialogFolder(shipped.Path());
  category.SetKind(kPresetMaterial);
  ASSERT_EQ(category.OpenCategory("Mine.tmat", true, CFile::kPermReadWrite), 0);
  AddNamed({"one", "two"});
  // Queued before the call, because Export runs the dialog and returns only when the dialog has
  // been answered.
  type("chosen\r");
  EXPECT_EQ(category.Export(), 26);
  // The typed name had no ending; the export adds the one for the category's kind.
  EXPECT_TRUE(std::filesystem::exists(shipped.File("chosen.tmat"))) << "named as a category file";
  category.CloseCategory();

  ASSERT_EQ(category.OpenCategory("Other.tmat", true, CFile::kPermReadWrite), 0);
  type("\x1b");
  // Escape gives 24, unlike the 26 of a completed import, and the category stays empty.
  EXPECT_EQ(category.Import(), 24) << "cancelled";
  EXPECT_EQ(category.Count(), 0);
  type("chosen.tmat\r");
  EXPECT_EQ(category.Import(), 26);
  EXPECT_EQ(Names(), (std::vector<std::string>{"one", "two"}));
  while (!headless->ScriptDone()) appl.Loop().Pass();
}

TEST_F(PresetCategoryFiles, AMaterialsPicturesReadForDisplayStayOutOfTheDocumentsList) {
  C3dCImageList* document = C3dCImageList::Shared();
  ASSERT_NE(document, nullptr);
  C3dCImage* picture = nullptr;
  ASSERT_EQ(document->NewImage(picture, 3, 2), 0);
  // Six different colours, so that a copy with pixels in the wrong place would show; the last is
  // 0xFF102030 + 5 = 0xFF102035.
  for (int32_t i = 0; i < 6; ++i) picture->Pixels()[i] = 0xFF102030u + uint32_t(i);
  CPictTexture* texture = nullptr;
  ASSERT_EQ(CPictTexture::CreateWithImage(texture, picture), 0);
  CPresetCategory::Item item = MakeItem(kPresetMaterial, 4);
  item.material->SetChannelTexture(texture, 1, 0);
  category.SetKind(kPresetMaterial);
  ASSERT_EQ(category.OpenCategory("Pictures.tmat", true, CFile::kPermReadWrite), 0);
  ASSERT_EQ(category.AddPreset(item), 26);
  // Counted after the preset was added, so that only what reading it back does to the list is
  // measured.
  const int32_t listed = document->Count();

  std::unique_ptr<C3dBaseMaterial> shown(C3dBaseMaterial::Create());
  int32_t id = 0;
  ASSERT_EQ(category.ReadMaterialPreset(*shown, 0, id), 0);
  // Reading a material brings its pictures along. The document's own list must be the shared one
  // again afterwards, with the same count, or pictures shown only for display would be saved and
  // listed with the document.
  EXPECT_EQ(C3dCImageList::Shared(), document) << "the document's list is back";
  EXPECT_EQ(document->Count(), listed) << "no picture of the preset joined it";
  auto* read = dynamic_cast<CPictTexture*>(shown->GetChannelTexture(1, 0));
  ASSERT_NE(read, nullptr);
  ASSERT_NE(read->Image(), nullptr) << "the material keeps its picture";
  // The picture read is a copy with the same pixels, not the document's picture found again, so
  // the document cannot change what the preset shows.
  EXPECT_NE(read->Image(), picture);
  EXPECT_EQ(read->Image()->Pixels()[5], 0xFF102035u);
}

TEST_F(PresetCategoryFiles, AGroupPresetTravelsWithItsMembers) {
  CElementTable table;
  // A group with a cube and a sphere attached, all three entered in one table, as objects of a
  // scene are.
  C3dObject* group = C3dGroupType::Create();
  C3dObject* members[] = {C3dCube::Create(), C3dSphere::Create()};
  group->SetName("item 8");
  ASSERT_EQ(table.Add(group), 0);
  for (C3dObject* m : members) {
    ASSERT_EQ(table.Add(m), 0);
    ASSERT_EQ(group->AttachChild(m), 0);
  }
  category.SetKind(kPresetObject);
  ASSERT_EQ(category.OpenCategory("Groups.tobp", true, CFile::kPermReadWrite), 0);
  CPresetCategory::Item item;
  // Only the group is handed over; its members have to be found through it and stored along with
  // it.
  item.object = group;
  ASSERT_EQ(category.AddPreset(item), 26);
  ASSERT_EQ(category.ExportTo(shipped.File("groups.tobp")), 0);
  category.CloseCategory();
  ASSERT_EQ(category.OpenCategory("Fresh.tobp", true, CFile::kPermReadWrite), 0);
  ASSERT_EQ(category.ImportFile(shipped.File("groups.tobp")), 0);
  ASSERT_EQ(category.Count(), 1);
  CElementTable read;
  ASSERT_EQ(ReadPresetObjects(read, *category.File(), category.IdAt(0), false), 0);
  // The group and its two members make three. The group is read back first, at index 0, and has to
  // have its children attached again and not merely stored beside it.
  ASSERT_EQ(read.Count(), 3u);
  C3dElement* first = nullptr;
  read.ElementAt(0, first);
  auto* readGroup = dynamic_cast<C3dObject*>(first);
  ASSERT_NE(readGroup, nullptr);
  EXPECT_STREQ(readGroup->Name(), "item 8");
  EXPECT_EQ(readGroup->ChildCount(), 2u);
}

TEST_F(PresetCategoryFiles, TheShippedCategoryIsReadUntilTheFirstWriteCopiesIt) {
  category.SetKind(kPresetMaterial);
  // A shipped category, made the way the program writes one.
  ASSERT_EQ(category.OpenCategory("Stone.tmat", true, CFile::kPermReadWrite), 0);
  AddNamed({"Granite", "Slate"});
  ASSERT_EQ(category.CloseCategory(), 0);
  const std::string shippedFile = shipped.File("Stone.tmat");
  // Moving the finished file from the user's folder to the shipped one leaves no copy with the
  // user, which is the state before a first change.
  std::filesystem::rename(UserPresetFolder() + "/Stone.tmat", shippedFile);
  const std::vector<uint8_t> shippedBytes = QuorlTempDir::ReadAll(shippedFile);

  // ReadPath names the shipped file as long as the user has none of that name; after the first
  // write, further down, it names the user's.
  EXPECT_EQ(category.ReadPath("Stone.tmat"), shippedFile);
  ASSERT_EQ(category.OpenCategory("Stone.tmat", true, CFile::kPermRead), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Granite", "Slate"}));
  // Opened for writing while the same category is still open for reading, with no CloseCategory
  // between.
  ASSERT_EQ(category.OpenCategory("Stone.tmat", true, CFile::kPermReadWrite), 0);
  AddNamed({"Basalt"});
  ASSERT_EQ(category.CloseCategory(), 0);
  EXPECT_EQ(QuorlTempDir::ReadAll(shippedFile), shippedBytes) << "the shipped file is never written";
  EXPECT_EQ(category.ReadPath("Stone.tmat"), UserPresetFolder() + "/Stone.tmat");
  ASSERT_EQ(category.OpenCategory("Stone.tmat", true, CFile::kPermRead), 0);
  // The user's file starts as a copy of the shipped one, so the two shipped presets come first and
  // the new one after them.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Granite", "Slate", "Basalt"}));

  // Names that would leave the preset folders are refused.
  for (const char* bad : {"../Stone.tmat", "/etc/passwd", ""})
    EXPECT_NE(category.OpenCategory(bad, true, CFile::kPermReadWrite), 0) << bad;
  // The category opened for reading just above is no longer open either: a refused name leaves
  // nothing open.
  EXPECT_FALSE(category.IsOpen());
}

TEST_F(PresetCategoryFiles, MovingAnEntryChecksItsIndexAndId) {
  category.SetKind(kPresetMaterial);
  ASSERT_EQ(category.OpenCategory("Mine.tmat", true, CFile::kPermReadWrite), 0);
  AddNamed({"a", "b", "c"});
  const int32_t c = category.IdAt(2);
  // With three presets the valid places are 0 to 2. The count itself and -1 are both refused with
  // 16.
  EXPECT_EQ(category.MovePresetEntry(c, 3), 16);
  EXPECT_EQ(category.MovePresetEntry(c, -1), 16);
  // Flipping bits of a real id gives one that the category does not hold. The place 0 is valid, so
  // the 6 is about the id.
  EXPECT_EQ(category.MovePresetEntry(c ^ 0x5555, 0), 6);
  ASSERT_EQ(category.MovePresetEntry(c, 0), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"c", "a", "b"}));
  // The place is where the preset stands afterwards, counted with it already taken out: moving "c"
  // from 0 to 2 gives a, b, c and not a, c, b.
  ASSERT_EQ(category.MovePresetEntry(c, 2), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
