// The sky presets file through the sky presets dialog: where it is made and found, adding and
// reading presets back whole, importing ".sky" files (inserted at the highest mark, fresh ids)
// and flat files, deleting with every entry a preset wrote, and exporting.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PresetDialogFixture.h"
#include "quorl/CResRef.h"
#include "quorl/CResultTexts.h"
#include "support/QuorlTempDir.h"

namespace {

namespace sp = skypresets_test;
using Program = sp::SkyPresetsProgram;

// Binary mode keeps the bytes as they lie on disk, with no line-end translation. A path that
// cannot be opened gives an empty vector rather than an error.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry of the file as (type, id), to compare files before and after.
std::vector<std::pair<std::string, int32_t>> Entries(CResourceEnv& file) {
  std::vector<std::pair<std::string, int32_t>> all;
  for (const std::string& type : file.TypeNames())
    for (int32_t id : file.ResTypeIds(type.c_str())) all.emplace_back(type, id);
  // Sorted so that two listings compare equal whenever they hold the same entries, in whatever
  // order the file names its types and ids.
  std::sort(all.begin(), all.end());
  return all;
}

// The locals start at values the checks below refuse, such as existed = true and opened = -1, so a
// callback that stops early cannot pass for a good run.
TEST(SkyPresetFiles, TheFirstOpeningMakesTheFolderAndAnEmptyFile) {
  Program program;
  bool existed = true, made = false;
  int32_t opened = -1, count = -1;
  // An ASSERT inside this callback returns from the callback alone; the test body goes on after
  // the run. That is why results are carried out in locals and checked once the program has ended.
  program.RunWithWindow([&](CDocWindow&) {
    CSkyPresetsDialog* d = program.Dialog();
    ASSERT_NE(d, nullptr);
    // Has to be asked before the opening, which is what makes the folder.
    existed = std::filesystem::exists(UserPresetFolder());
    opened = d->OpenPresetsFile();
    made = std::filesystem::is_regular_file(Program::UserFile());
    count = d->Category()->Count();
    d->ClosePresetsFile();
  });
  ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
  EXPECT_FALSE(existed) << "a fresh data home has no preset folder";
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(made);
  EXPECT_EQ(count, 0);
}

// One shipped preset, tag 5, is followed through opening, adding tag 6 and reopening. The user's
// file must appear with the add and hold both presets, while the shipped file stays the same byte
// for byte.
TEST(SkyPresetFiles, AShippedFileIsReadAndCopiedAtTheFirstAddLeftAsItWas) {
  sp::ShippedDataFolder data;
  sp::WriteSkyFile(data.ShippedFile(), {5});
  // Taken before the program starts, so that the comparison at the end covers the opening, the add
  // and the reopening.
  const std::vector<uint8_t> shippedBefore = FileBytes(data.ShippedFile());
  Program program;
  program.appl.SetDataFolder(data.Path());
  int32_t countRead = -1;
  bool userBeforeAdd = true, userAfterAdd = false;
  std::vector<std::string> names;
  program.RunWithWindow([&](CDocWindow&) {
    CSkyPresetsDialog* d = program.Dialog();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->OpenPresetsFile(), 0);
    countRead = d->Category()->Count();
    // Looked at between the opening and the first add; after the add the answer would say nothing
    // about reading.
    userBeforeAdd = std::filesystem::exists(Program::UserFile());
    program.AddTagged(*d, {6});
    d->ClosePresetsFile();
    userAfterAdd = std::filesystem::exists(Program::UserFile());
    // Opened a second time so that the names come from what was stored, not from what the dialog
    // still held after the add.
    ASSERT_EQ(d->OpenPresetsFile(), 0);
    names = Program::Names(*d);
    d->ClosePresetsFile();
  });
  ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
  EXPECT_EQ(countRead, 1) << "the shipped preset is shown";
  EXPECT_FALSE(userBeforeAdd) << "reading copies nothing";
  EXPECT_TRUE(userAfterAdd);
  EXPECT_EQ(names, (std::vector<std::string>{"sky 5", "sky 6"}));
  EXPECT_EQ(FileBytes(data.ShippedFile()), shippedBefore);
}

// Writes one preset with tag 42, spoils the live sky and sun, then loads the preset back. Each
// part is read separately: sky, two clouds, sun and its flags, tracks, picture and texts.
TEST(SkyPresetFiles, AnAddedPresetReadsBackWholeAfterReopening) {
  Program program;
  int32_t skyTag = -1, sunTag = -1;
  uint32_t cloud0 = 0, cloud1 = 0, sunFlags = 0, previewPixel = 0;
  size_t tracksWritten = 0, tracksRead = 0, descriptionBytes = 0;
  double keyedLevel = -1.0;
  std::string name, description, typedDescription;
  program.RunWithWindow([&](CDocWindow&) {
    CSkyPresetsDialog* d = program.Dialog();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->OpenPresetsFile(), 0);
    C3dBaseSky& sky = *d->OwnSky();
    // A flag outside the 0x100 | 0x400 expected after loading. If loading merely added its flags,
    // 0x1 would still show in sunFlags.
    d->PreviewSun()->SetRenderFlags(0x1, true);
    // A key at one second with the tag's level; the sky stays at another level now.
    sp::TagSky(sky, d->PreviewSun(), 42);
    bool created = false;
    ASSERT_EQ(sky.SetKey(sp::kKeyTime, created, Sky_eSkyLevel), 0);
    tracksWritten = size_t(sky.Tracks().Size());
    // The preview is painted in one colour made from the tag, so a single stored pixel is enough
    // to recognise the picture later.
    d->Preview().Picture()->SetIVs(sp::PreviewColour(42));
    // Both texts are longer than what is kept: of the 70 letters of the name, 63 come back.
    program.AddDialog()->SetTexts(std::string(70, 'n').c_str(), std::string(300, 'd').c_str());
    CPresetDescr typed;
    // The dialog's own stored form of the typed description is the yardstick, so the test compares
    // the file with what the dialog hands over and not with the 300 letters typed.
    program.AddDialog()->StoreDescription(typed);
    typedDescription = typed.Description();
    ASSERT_EQ(d->AddPreset(), kResultHandled);
    d->ClosePresetsFile();

    // Sky and sun get tag 1 and lose their tracks and flags. Whatever reads as 42 after the load
    // must then have come from the file, not from objects left as they were.
    sp::TagSky(sky, d->PreviewSun(), 1);
    sky.DeleteAllTracks(false);
    d->PreviewSun()->ClearRenderFlags();
    ASSERT_EQ(d->OpenPresetsFile(), 0);
    ASSERT_EQ(d->Category()->Count(), 1);
    int32_t id = 0;
    ASSERT_EQ(d->LoadPreset(sky, 0, id), 0);
    EXPECT_EQ(id, d->Category()->IdAt(0));
    skyTag = sp::SkyTag(sky);
    cloud0 = sp::CloudTag(sky, 0), cloud1 = sp::CloudTag(sky, 1);
    sunTag = sp::SunTag(*d->PreviewSun());
    sunFlags = d->PreviewSun()->RenderFlags();
    tracksRead = size_t(sky.Tracks().Size());
    bool changed = false;
    // Evaluating at the key's time puts the keyed value into the sky's parameters, from where the
    // next line reads it. This shows that the track came back with its value, beyond the mere
    // number of tracks.
    sky.Evaluate(sp::kKeyTime, changed, Sky_eSkyLevel);
    keyedLevel = *sky.Params().Double(Sky_eSkyLevel);
    CImage stored;
    ASSERT_EQ(ReadPresetPreview(*d->Category()->File(), "skyprevcimage", id, stored), 0);
    previewPixel = stored.Pixel(2, 2);
    std::vector<uint8_t> bytes;
    // The raw entry is fetched as well as the parsed description, because its size on disk is
    // checked too.
    d->Category()->File()->GetEntryBytes(CResRef("CPresetDescr", id), bytes);
    descriptionBytes = bytes.size();
    CPresetDescr r;
    ASSERT_EQ(d->Category()->ReadDescription(id, r), 0);
    name = r.Name(), description = r.Description();
    d->ClosePresetsFile();
  });
  ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
  EXPECT_EQ(skyTag, 42);
  // The clouds carry numbers next to the tag: 42 gives 43 for cloud 0 and 44 for cloud 1, so
  // swapped clouds would show.
  EXPECT_EQ(cloud0, 43u);
  EXPECT_EQ(cloud1, 44u);
  EXPECT_EQ(sunTag, 42);
  EXPECT_EQ(sunFlags, CSkyPresetsDialog::kPresetSunFlags)
      << "the sun's flags are cleared, then 0x100 | 0x400";
  // Without this the next check could pass as 0 == 0, with no track written at all.
  EXPECT_GT(tracksWritten, 0u);
  EXPECT_EQ(tracksRead, tracksWritten);
  EXPECT_EQ(keyedLevel, 42.0);
  EXPECT_EQ(previewPixel, sp::PreviewColour(42));
  EXPECT_EQ(descriptionBytes, 321u);
  EXPECT_EQ(name, std::string(63, 'n'));
  EXPECT_GE(typedDescription.size(), 255u);
  EXPECT_EQ(description, typedDescription) << "the add preset dialog's description";
}

TEST(SkyPresetFiles, AnAddedPresetIsTheOnlyMarkedOneAndInView) {
  struct Seen {
    int32_t count, first;
    std::vector<int32_t> marked;
  };
  std::vector<Seen> seen;
  Program program;
  program.RunWithWindow([&](CDocWindow&) {
    CSkyPresetsDialog* d = program.Dialog();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->OpenPresetsFile(), 0);
    // The expected first preset shown is worked out from 16 wells, so the test stops here if the
    // grid has another size.
    ASSERT_EQ(d->Grid()->WellCount(), 16);
    // Twenty adds go past the 16 wells, so both cases are met: the first 16 presets fit without
    // scrolling, the last four need the view to move.
    for (int32_t tag = 1; tag <= 20; ++tag) {
      // Something marked before each add.
      d->Category()->SetMark(0, 1);
      program.AddTagged(*d, {tag});
      Seen v{d->Category()->Count(), d->Category()->FirstShown(), {}};
      for (int32_t i = 0; i < v.count; ++i)
        if (d->Category()->MarkAt(i) > 0) v.marked.push_back(i);
      seen.push_back(v);
    }
    d->ClosePresetsFile();
  });
  ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
  // Guards the loop below, which would check nothing if the callback had stopped before the first
  // add.
  ASSERT_EQ(seen.size(), 20u);
  for (const Seen& v : seen) {
    SCOPED_TRACE(v.count);
    // With braces this is a list holding one index, not a list of that many zeros. After the third
    // add it is {2}.
    EXPECT_EQ(v.marked, std::vector<int32_t>{v.count - 1});
    // With 16 presets the view starts at 0, with 17 at 1 and with 20 at 4, so that wells 0 to 15
    // show presets 4 to 19.
    EXPECT_EQ(v.first, std::max(v.count - 16, 0)) << "the new preset in the last well shown";
  }
}

// One state of the marks before an import, and the names expected after it in file order. The
// marked index counts from zero, so 4 is the fifth preset, "sky 5".
struct ImportCase {
  const char* what;
  int32_t marked;  // -1: nothing marked
  std::vector<std::string> expected;
};

TEST(SkyPresetFiles, ImportedPresetsGoInAtTheHighestMarkLastReadFirstOrAtTheEnd) {
  const std::vector<std::string> appended = {"sky 1", "sky 2", "sky 3", "sky 4", "sky 5",
                                             "sky 6", "sky 7", "sky 8", "sky 9"};
  // With index 4 marked, each imported preset goes in at that same place and pushes the earlier
  // ones on: 7, then 8 7, then 9 8 7, all before "sky 5". A mark on index 0 gives the same order
  // as no mark: the presets are appended as read.
  const ImportCase cases[] = {
      {"marked 4", 4, {"sky 1", "sky 2", "sky 3", "sky 4", "sky 9", "sky 8", "sky 7", "sky 5", "sky 6"}},
      {"marked 0", 0, appended},
      {"nothing marked", -1, appended},
  };
  QuorlTempDir folder;
  const std::string fixture = folder.Path() + "/three.sky";
  sp::WriteSkyFile(fixture, {7, 8, 9});
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.what);
    Program program;
    std::vector<std::string> names;
    int32_t result = -1, marks = -1;
    program.RunWithWindow([&](CDocWindow&) {
      CSkyPresetsDialog* d = program.Dialog();
      ASSERT_NE(d, nullptr);
      ASSERT_EQ(d->OpenPresetsFile(), 0);
      program.AddTagged(*d, {1, 2, 3, 4, 5, 6});
      // Adding leaves the new preset marked, which would otherwise serve as the place of insertion
      // in each case.
      d->Category()->ClearMarks();
      if (c.marked >= 0) d->Category()->SetMark(c.marked, 1);
      result = d->ImportFile(fixture);
      // Set to 0 only here, after the import, so that the starting -1 still fails the check if the
      // callback ended earlier.
      marks = 0;
      for (int32_t i = 0; i < d->Category()->Count(); ++i) marks += d->Category()->MarkAt(i) > 0;
      d->ClosePresetsFile();
      // The names are read after closing and reopening, so they show the stored order and not just
      // the order in memory.
      ASSERT_EQ(d->OpenPresetsFile(), 0);
      names = Program::Names(*d);
      d->ClosePresetsFile();
    });
    ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
    EXPECT_EQ(result, kResultHandled);
    EXPECT_EQ(marks, 0) << "the marks are cleared";
    EXPECT_EQ(names, c.expected) << "the order is kept in the file";
  }
}

TEST(SkyPresetFiles, ATakenIdIsReplacedAndThePictureAndDescriptionFollow) {
  Program program;
  QuorlTempDir folder;
  const std::string exported = folder.Path() + "/mine.sky";
  std::vector<int32_t> before, after;
  std::vector<std::string> names;
  std::vector<uint32_t> pixels;
  std::vector<int32_t> tags;
  program.RunWithWindow([&](CDocWindow&) {
    CSkyPresetsDialog* d = program.Dialog();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->OpenPresetsFile(), 0);
    program.AddTagged(*d, {11, 12});
    d->Category()->ClearMarks();
    // With no preset marked the export takes them all, so both 11 and 12 are in the file. The
    // import that follows, also without marks, appends them behind the originals.
    ASSERT_EQ(d->ExportTo(exported), 0);
    // The exported file was written by us under the same ids: every id is taken on the way back.
    ASSERT_EQ(d->ImportFile(exported), kResultHandled);
    CPresetCategory& c = *d->Category();
    for (int32_t i = 0; i < c.Count(); ++i) {
      after.push_back(c.IdAt(i));
      CImage stored;
      ReadPresetPreview(*c.File(), "skyprevcimage", c.IdAt(i), stored);
      // A picture that cannot be read is noted as 0, which keeps the list at one pixel per preset
      // and in step with the ids and tags.
      pixels.push_back(stored.IsValid() ? stored.Pixel(0, 0) : 0u);
      int32_t id = 0;
      d->LoadPreset(*d->OwnSky(), i, id);
      tags.push_back(sp::SkyTag(*d->OwnSky()));
    }
    names = Program::Names(*d);
    d->ClosePresetsFile();
  });
  ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
  ASSERT_EQ(after.size(), 4u);
  std::vector<int32_t> sorted = after;
  std::sort(sorted.begin(), sorted.end());
  // std::unique drops only equal neighbours, hence the sort on a copy; it returns the end exactly
  // when no id occurs twice. The copy leaves the order in the category alone.
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "four distinct ids";
  EXPECT_EQ(names, (std::vector<std::string>{"sky 11", "sky 12", "sky 11", "sky 12"}));
  EXPECT_EQ(tags, (std::vector<int32_t>{11, 12, 11, 12}));
  EXPECT_EQ(pixels, (std::vector<uint32_t>{sp::PreviewColour(11), sp::PreviewColour(12),
                                           sp::PreviewColour(11), sp::PreviewColour(12)}));
}

TEST(SkyPresetFiles, DeletingLeavesNoEntryOfThePresetAndTheOnlyOneEmptiesTheGrid) {
  Program program;
  std::vector<std::pair<std::string, int32_t>> withOne, afterDelete;
  int32_t countAfterAll = -1, result = -1;
  bool anyWellMarked = true;
  uint32_t wellPixel = 1;
  program.RunWithWindow([&](CDocWindow&) {
    CSkyPresetsDialog* d = program.Dialog();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->OpenPresetsFile(), 0);
    C3dBaseSky& sky = *d->OwnSky();
    // Presets written from one sun share its track entries: deleting one keeps the other's.
    bool sunKeyed = false;
    ASSERT_EQ(d->PreviewSun()->SetKey(sp::kKeyTime, sunKeyed, -1), 0);
    program.AddTagged(*d, {1});
    // The state to come back to: the file with the first preset alone, including the sun's track
    // entries.
    withOne = Entries(*d->Category()->File());
    // The second preset has tracks of its own.
    bool created = false;
    sky.SetKey(sp::kKeyTime, created, Sky_eSkyLevel);
    program.AddTagged(*d, {2});
    // Clears the tracks of the live sky and sun once both presets are written. The entries in the
    // file are what the deletion below is measured by.
    sky.DeleteAllTracks(false);
    d->PreviewSun()->DeleteAllTracks(false);
    d->Category()->ClearMarks();
    // Adding marked the new preset, so the marks are cleared and set by hand: index 1, the second
    // preset, is the one to go.
    d->Category()->SetMark(1, 1);
    ASSERT_EQ(d->DeleteMarkedPresets(), 0);
    afterDelete = Entries(*d->Category()->File());
    // Now the last preset left is deleted, which takes the category down to empty.
    d->Category()->SetMark(0, 1);
    result = d->DeleteMarkedPresets();
    countAfterAll = d->Category()->Count();
    anyWellMarked = false;
    for (int32_t w = 0; w < d->Grid()->WellCount(); ++w) anyWellMarked |= d->Grid()->WellSelected(w);
    // A point five pixels inside the first well's corner is looked at; it has to be 0 once no
    // preset is left to draw. wellPixel starts at 1, so an unread pixel fails.
    const QRect r = d->Grid()->Well(0)->Location();
    wellPixel = d->Grid()->Picture()->Pixel(r.left + 5, r.top + 5);
    d->ClosePresetsFile();
  });
  ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
  EXPECT_EQ(afterDelete, withOne) << "every entry of the deleted preset is gone, the other's stay";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(countAfterAll, 0);
  EXPECT_FALSE(anyWellMarked);
  EXPECT_EQ(wellPixel, 0u) << "the grid shows no wells";
}

// A flat file of two sky records after its header; the second's sky level is 20.
std::vector<uint8_t> FlatSkyFile() {
  std::vector<uint8_t> f(88, 0);
  // Stores a number with its highest byte first. It writes through f by index, so it stays valid
  // when resize moves the bytes while the records are added.
  auto u32 = [&f](size_t at, uint32_t v) {
    f[at] = uint8_t(v >> 24), f[at + 1] = uint8_t(v >> 16), f[at + 2] = uint8_t(v >> 8),
    f[at + 3] = uint8_t(v);
  };
  std::memcpy(f.data(), "0.02", 4);
  std::memcpy(f.data() + 4, "w___", 4);
  // 88 is the size of the header made above, where the first record starts, and 2 is the number of
  // records the loop appends.
  u32(32, 88);
  u32(36, 2);
  for (int i = 0; i < 2; ++i) {
    const size_t r = f.size();
    // Records follow each other without a gap: the first starts at 88 and the second at 88 + 694 =
    // 782, which puts their sky blocks at 152 and 846.
    f.resize(r + 694, 0);
    // The sky block: its level, cumulus grey, a yellow sun towards (0, 3, 4), medium clouds.
    const size_t b = r + 64;
    // The level is stored times 1024: 10240 in the first record and 20480 in the second, read back
    // by the import test as 10 and 20.
    u32(b, uint32_t((i + 1) * 10 * 1024));
    u32(b + 4, 0x00808080);
    f[b + 13] = 1;
    f[b + 24] = 0, f[b + 25] = 3;
    u32(b + 58, 0x00FF0000);
    u32(b + 82, 0x00FFFF00);
    const double three = 3.0, four = 4.0;
    uint64_t bits;
    // The double's bits are copied into an integer and written as two halves, high half first. The
    // 3.0 goes to b + 94 and the 4.0 to b + 102; the direction's zero needs no write, as resize
    // filled the record with zeros.
    std::memcpy(&bits, &three, 8);
    u32(b + 94, uint32_t(bits >> 32)), u32(b + 98, uint32_t(bits));
    std::memcpy(&bits, &four, 8);
    u32(b + 102, uint32_t(bits >> 32)), u32(b + 106, uint32_t(bits));
  }
  return f;
}

TEST(SkyPresetFiles, AFlatFileImportsWithTheDefaultNameNoDescriptionAndAWhitePicture) {
  QuorlTempDir folder;
  const std::string path = folder.Path() + "/old.sky";
  {
    const std::vector<uint8_t> bytes = FlatSkyFile();
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before the program imports it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  }
  Program program;
  int32_t result = -1;
  std::vector<std::string> names, descriptions;
  std::vector<uint32_t> pixels;
  std::vector<int32_t> levels;
  program.RunWithWindow([&](CDocWindow&) {
    CSkyPresetsDialog* d = program.Dialog();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->OpenPresetsFile(), 0);
    // Texts are left in the add dialog on purpose: the imported presets must get the default name
    // and an empty description, not these.
    program.AddDialog()->SetTexts("left over", "from before");
    result = d->ImportFile(path);
    CPresetCategory& c = *d->Category();
    for (int32_t i = 0; i < c.Count(); ++i) {
      CPresetDescr r;
      c.ReadDescription(c.IdAt(i), r);
      names.push_back(r.Name());
      descriptions.push_back(r.Description());
      CImage stored;
      ReadPresetPreview(*c.File(), "skyprevcimage", c.IdAt(i), stored);
      pixels.push_back(stored.IsValid() ? stored.Pixel(3, 3) : 0u);
      int32_t id = 0;
      d->LoadPreset(*d->OwnSky(), i, id);
      levels.push_back(sp::SkyTag(*d->OwnSky()));
    }
    d->ClosePresetsFile();
  });
  ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
  EXPECT_EQ(result, kResultHandled);
  EXPECT_EQ(names, (std::vector<std::string>{"Untitled Preset", "Untitled Preset"}));
  EXPECT_EQ(descriptions, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu}));
  EXPECT_EQ(levels, (std::vector<int32_t>{10, 20}));
}

TEST(SkyPresetFiles, ExportedPresetsComeBackByImport) {
  QuorlTempDir folder;
  const std::string path = folder.Path() + "/out.sky";
  Program program;
  std::vector<std::string> names;
  std::vector<int32_t> tags;
  int32_t exported = -1;
  program.RunWithWindow([&](CDocWindow&) {
    CSkyPresetsDialog* d = program.Dialog();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->OpenPresetsFile(), 0);
    program.AddTagged(*d, {21, 22, 23});
    // The marked ones only.
    d->Category()->ClearMarks();
    d->Category()->SetMark(0, 1);
    d->Category()->SetMark(2, 1);
    exported = d->ExportTo(path);
    // All three are marked and deleted first, so the presets found after the import can only come
    // from the exported file.
    for (int32_t i = 0; i < 3; ++i) d->Category()->SetMark(i, 1);
    ASSERT_EQ(d->DeleteMarkedPresets(), 0);
    ASSERT_EQ(d->ImportFile(path), kResultHandled);
    names = Program::Names(*d);
    for (int32_t i = 0; i < d->Category()->Count(); ++i) {
      int32_t id = 0;
      d->LoadPreset(*d->OwnSky(), i, id);
      // Packs sky and cloud into one number so that both are checked per preset: tag 21 with cloud
      // 1 at 23 gives 21 * 1000 + 23 = 21023.
      tags.push_back(sp::SkyTag(*d->OwnSky()) * 1000 + int32_t(sp::CloudTag(*d->OwnSky(), 1)));
    }
    d->ClosePresetsFile();
  });
  ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
  EXPECT_EQ(exported, 0);
  EXPECT_EQ(names, (std::vector<std::string>{"sky 21", "sky 23"}));
  EXPECT_EQ(tags, (std::vector<int32_t>{21023, 23025}));
}

// A file of ours of another kind (a picture list, a material category) named as a ".sky" file
// holds no sky preset: it is refused as no sky preset file, not taken as an import of nothing.
TEST(SkyPresetFiles, AFileOfAnotherKindIsRefusedAsNoSkyPresetFile) {
  QuorlTempDir folder;
  const std::string pictures = folder.Path() + "/pictures.sky", materials = folder.Path() + "/materials.sky";
  // An empty file with the presets' creator but another file type; the second file differs in the
  // same way, by carrying the material kind's type.
  ASSERT_EQ(CResourceEnv(kPresetCreator, MakeFourCC("2D P")).SaveAs(CFileSp(pictures)), 0);
  ASSERT_EQ(
      CResourceEnv(kPresetCreator, PresetKindNamesOf(kPresetMaterial).fileType).SaveAs(CFileSp(materials)),
      0);
  CResultTexts texts;
  // The program's own result texts turn a code into its reason, so the test checks what a user
  // would be told and not a number.
  ASSERT_EQ(texts.ReadFromFolder(TARNVALE_DATA_DIR), 0);
  Program program;
  std::vector<int32_t> results;
  std::vector<std::string> names;
  program.RunWithWindow([&](CDocWindow&) {
    CSkyPresetsDialog* d = program.Dialog();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->OpenPresetsFile(), 0);
    // One preset is there beforehand, to show that a refused import leaves the category as it was.
    program.AddTagged(*d, {31});
    for (const std::string& path : {pictures, materials}) results.push_back(d->ImportFile(path));
    names = Program::Names(*d);
    d->ClosePresetsFile();
  });
  ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
  ASSERT_EQ(results.size(), 2u);
  for (int32_t result : results) EXPECT_EQ(texts.Reason(result), "it is not a sky preset file") << result;
  EXPECT_EQ(names, std::vector<std::string>{"sky 31"});
}

// Every preset is written from the one preview sun: each keeps the sun's keys as they were when
// it was added, after reopening, and through an export and an import.
TEST(SkyPresetFiles, PresetsAddedFromOneSunKeepTheirOwnSunKeys) {
  QuorlTempDir folder;
  const std::string path = folder.Path() + "/suns.sky";
  const std::vector<int32_t> added{31, 32, 33};
  Program program;
  std::vector<int32_t> reopened, imported;
  program.RunWithWindow([&](CDocWindow&) {
    CSkyPresetsDialog* d = program.Dialog();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->OpenPresetsFile(), 0);
    C3dSunLight& sun = *d->PreviewSun();
    for (int32_t tag : added) {
      // The sun's disc keyed at one second with the tag's red, and another red now.
      sp::TagSky(*d->OwnSky(), &sun, tag);
      bool created = false;
      // Each round sets the key at the same time on the same sun. The presets written earlier must
      // therefore keep their own copy of the keys, or they would all show the last tag, 33.
      ASSERT_EQ(sun.SetKey(sp::kKeyTime, created, C3dSunLight::kParamDiscColor), 0);
      program.AddTagged(*d, {tag});
    }
    d->ClosePresetsFile();
    // The sun loses its keys before anything is loaded, so a key seen from here on comes from a
    // preset.
    sun.DeleteAllTracks(false);
    // What a preset's sun shows at the key's time.
    const auto keyedSunTags = [&](std::vector<int32_t>& out) {
      for (int32_t i = 0; i < d->Category()->Count(); ++i) {
        int32_t id = 0;
        ASSERT_EQ(d->LoadPreset(*d->OwnSky(), i, id), 0);
        // Black is put in after the load and before the evaluation. A preset that lost its key
        // would leave the sun black, and its tag would not match.
        sun.SetDiscColor(CRGBColor(0.0f, 0.0f, 0.0f));
        bool changed = false;
        sun.Evaluate(sp::kKeyTime, changed, C3dSunLight::kParamDiscColor);
        out.push_back(sp::SunTag(sun));
      }
    };
    // The first reading is done on the reopened file, the second after export, deletion and
    // import, so a loss can be placed in one step or the other.
    ASSERT_EQ(d->OpenPresetsFile(), 0);
    keyedSunTags(reopened);
    // No marks means the export takes all three; they are then marked and deleted, so the import
    // fills an empty category in the order 31, 32, 33.
    d->Category()->ClearMarks();
    ASSERT_EQ(d->ExportTo(path), 0);
    for (int32_t i = 0; i < d->Category()->Count(); ++i) d->Category()->SetMark(i, 1);
    ASSERT_EQ(d->DeleteMarkedPresets(), 0);
    ASSERT_EQ(d->ImportFile(path), kResultHandled);
    keyedSunTags(imported);
    d->ClosePresetsFile();
  });
  ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
  EXPECT_EQ(reopened, added);
  EXPECT_EQ(imported, added);
}

}  // namespace
