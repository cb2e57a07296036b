// The document settings record: big-endian golden bytes, the text fields carried byte for byte,
// and what reading takes, checks and leaves.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "files/documents/CDocSettings.h"
#include "quorl/CResourceEnv.h"
#include "scene/animation/CTimeContext.h"

namespace {

constexpr FourCC kTnv3 = MakeFourCC("Tnv3");
constexpr FourCC kTFil = MakeFourCC("TFil");

std::vector<uint8_t> Stored(CResourceEnv& file) {
  std::vector<uint8_t> bytes;
  file.GetEntryBytes(CResRef("tarnvaledocset", 0), bytes);
  return bytes;
}

std::vector<uint8_t> At(const std::vector<uint8_t>& bytes, size_t offset, size_t count) {
  return std::vector<uint8_t>(bytes.begin() + long(offset), bytes.begin() + long(offset + count));
}

TEST(DocSettings, RecordHasItsGoldenBytes) {
  CDocSettings settings;
  settings.SetNewDocumentOptions();
  settings.SetSizes(640, 480, 1024, 768);
  CTimeContext clock;
  clock.SetFrameRate(15);
  clock.SetDuration(10.0, false);
  clock.SetClockTime(2.5, false);
  clock.rangeStartSeconds = 1.0;
  clock.rangeEndSeconds = 4.0;
  settings.CaptureClock(clock);
  settings.Record().spare[15] = 0xA1B2C3D4;
  std::memcpy(settings.Record().texts[3], "abc\0xyz", 7);
  CResourceEnv file(kTnv3, kTFil);
  ASSERT_EQ(settings.WriteEntry(file), 0);
  const std::vector<uint8_t> b = Stored(file);
  ASSERT_EQ(b.size(), 416u);
  using V = std::vector<uint8_t>;
  EXPECT_EQ(At(b, 0, 16), (V{0, 0, 2, 0x80, 0, 0, 1, 0xE0, 0, 0, 4, 0, 0, 0, 3, 0}));
  EXPECT_EQ(At(b, 16, 16), (V{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 4, 0}));  // area: 0, 0, h, w
  EXPECT_EQ(At(b, 32, 24), V(24, 0));                                             // resume cleared
  EXPECT_EQ(At(b, 56, 4), (V{0, 0, 0x23, 0xBF}));
  EXPECT_EQ(At(b, 60, 4), (V{0x41, 0x20, 0, 0}));  // 10.0f
  EXPECT_EQ(At(b, 64, 4), (V{0x41, 0x70, 0, 0}));  // 15.0f
  EXPECT_EQ(At(b, 68, 4), (V{0x40, 0x20, 0, 0}));  // 2.5f
  EXPECT_EQ(At(b, 72, 8), (V{0x3F, 0x80, 0, 0, 0x40, 0x80, 0, 0}));
  EXPECT_EQ(At(b, 80, 12), (V{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
  // The clock's time scale: its tag, then 1.0 as a double, high word first.
  EXPECT_EQ(At(b, 92, 12), (V{'t', 's', 'c', 'l', 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(At(b, 104, 48), V(48, 0));
  EXPECT_EQ(At(b, 152, 4), (V{0xA1, 0xB2, 0xC3, 0xD4}));
  EXPECT_EQ(At(b, 351, 8), (V{'a', 'b', 'c', 0, 'x', 'y', 'z', 0}));
  EXPECT_EQ(At(b, 156, 195), V(195, 0));
}

class DocSettingsRead : public ::testing::Test {
 protected:
  // Stores the record as given, then reads it into fresh settings over a clock at 30 fps.
  int32_t ReadBack(const DocSettingsRecord& record, size_t length = DocSettingsRecord::kBytes) {
    std::vector<uint8_t> bytes(DocSettingsRecord::kBytes + 8, 0);
    record.Store(bytes.data());
    bytes.resize(length);
    file.PutEntryBytes(CResRef("tarnvaledocset", 0), bytes.data(), uint32_t(bytes.size()));
    return read.ReadEntry(file, clock);
  }
  DocSettingsRecord Valid() const {
    DocSettingsRecord r;
    r.documentWidth = 800, r.documentHeight = 600, r.renderWidth = 400, r.renderHeight = 300;
    r.renderFlags = 0x80;
    r.framesPerSecond = 15.0f, r.duration = 8.0f, r.clockTime = 3.0f;
    r.rangeStart = 1.99f, r.rangeEnd = 4.0f;
    r.antiAliasing = 2, r.partition = 0, r.report = 1;
    r.resume[0] = 4, r.resume[1] = 7, r.resume[2] = 400, r.resume[3] = 12;
    return r;
  }
  void SetUp() override {
    clock.SetFrameRate(30);
    read.SetNewDocumentOptions();
    read.SetSizes(320, 240, 160, 120);
  }
  CResourceEnv file{kTnv3, kTFil};
  CDocSettings read;
  CTimeContext clock;
};

TEST_F(DocSettingsRead, AValidRecordIsTakenWholeWithTheClock) {
  DocSettingsRecord r = Valid();
  std::memcpy(r.texts[0], "one\0two", 7);
  r.spare[3] = 99;
  ASSERT_EQ(ReadBack(r), 0);
  const DocSettingsRecord& got = read.Record();
  EXPECT_EQ(got.documentWidth, 800);
  EXPECT_EQ(got.renderHeight, 300);
  EXPECT_EQ(got.renderFlags, 0x80u);
  EXPECT_EQ(got.antiAliasing, 2);
  EXPECT_EQ(got.partition, 0);
  EXPECT_EQ(got.resume[2], 400);
  EXPECT_EQ(got.spare[3], 99u);
  EXPECT_EQ(std::memcmp(got.texts[0], "one\0two", 7), 0);
  EXPECT_DOUBLE_EQ(clock.framesPerSecond, 15.0);
  EXPECT_DOUBLE_EQ(clock.clockDuration, 8.0);
  EXPECT_DOUBLE_EQ(clock.clockTime, 3.0);
  EXPECT_EQ(clock.rangeStartFrame, 29u);  // 1.99 s at 15 fps, truncated
  EXPECT_EQ(clock.rangeEndFrame, 60u);
  // Written again, the record's bytes are the ones read.
  CResourceEnv again(kTnv3, kTFil);
  ASSERT_EQ(read.WriteEntry(again), 0);
  std::vector<uint8_t> expected(416);
  DocSettingsRecord reread = read.Record();
  reread.Store(expected.data());
  EXPECT_EQ(Stored(again), expected);
}

TEST_F(DocSettingsRead, ReadValuesAreChecked) {
  struct Case {
    const char* what;
    void (*change)(DocSettingsRecord&);
    void (*check)(const DocSettingsRecord&, const CTimeContext&);
  };
  const Case cases[] = {
      {"flags 0 keep the current flags", [](DocSettingsRecord& r) { r.renderFlags = 0; },
       [](const DocSettingsRecord& g, const CTimeContext&) { EXPECT_EQ(g.renderFlags, 0x23BFu); }},
      {"width 0 keeps the sizes", [](DocSettingsRecord& r) { r.documentWidth = 0; },
       [](const DocSettingsRecord& g, const CTimeContext&) {
         EXPECT_EQ(g.documentWidth, 320);
         EXPECT_EQ(g.renderWidth, 160);
       }},
      {"a side over 16384", [](DocSettingsRecord& r) { r.renderHeight = 16385; },
       [](const DocSettingsRecord& g, const CTimeContext&) { EXPECT_EQ(g.renderHeight, 120); }},
      {"over 1e8 pixels", [](DocSettingsRecord& r) { r.renderWidth = 16384, r.renderHeight = 8000; },
       [](const DocSettingsRecord& g, const CTimeContext&) { EXPECT_EQ(g.renderWidth, 160); }},
      {"resume column past the picture", [](DocSettingsRecord& r) { r.resume[2] = 401; },
       [](const DocSettingsRecord& g, const CTimeContext&) {
         EXPECT_EQ(g.resume[0], 16);
         EXPECT_EQ(g.resume[2], 0);
       }},
      {"negative resume row", [](DocSettingsRecord& r) { r.resume[3] = -1; },
       [](const DocSettingsRecord& g, const CTimeContext&) { EXPECT_EQ(g.resume[0], 16); }},
      {"block size 3", [](DocSettingsRecord& r) { r.resume[0] = 3, r.resume[1] = 5; },
       [](const DocSettingsRecord& g, const CTimeContext&) { EXPECT_EQ(g.resume[0], 16); }},
      {"mask that does not fit the block", [](DocSettingsRecord& r) { r.resume[1] = 3; },
       [](const DocSettingsRecord& g, const CTimeContext&) { EXPECT_EQ(g.resume[1], 0); }},
      {"options out of range become 1", [](DocSettingsRecord& r) { r.antiAliasing = 4, r.partition = -1; },
       [](const DocSettingsRecord& g, const CTimeContext&) {
         EXPECT_EQ(g.antiAliasing, 1);
         EXPECT_EQ(g.partition, 1);
       }},
      {"a clock that is not a number",
       [](DocSettingsRecord& r) { r.framesPerSecond = 0.0f / 0.0f, r.duration = -1; },
       [](const DocSettingsRecord&, const CTimeContext& c) {
         EXPECT_DOUBLE_EQ(c.framesPerSecond, 30.0);
         EXPECT_DOUBLE_EQ(c.clockTime, 3.0);
       }},
  };
  for (const Case& c : cases) {
    SetUp();
    clock.SetClockTime(0, false);
    DocSettingsRecord r = Valid();
    c.change(r);
    ASSERT_EQ(ReadBack(r), 0) << c.what;
    SCOPED_TRACE(c.what);
    c.check(read.Record(), clock);
  }
}

// The stored length is the opened document's own, keyed one clock second to one document
// second: a length or a stretch the clock had from the document before must not carry over.
TEST_F(DocSettingsRead, TheStoredDurationStartsTheClocksAxesAfresh) {
  struct Case {
    const char* what;
    double before;
    double stretchedTo;  // 0: no stretch before the read
  };
  const Case cases[] = {{"after a longer document", 20.0, 0.0},
                        {"after a shorter document", 2.0, 0.0},
                        {"after a stretched document", 10.0, 40.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clock = CTimeContext();
    clock.SetFrameRate(30);
    clock.SetDuration(c.before, false);
    if (c.stretchedTo > 0.0) clock.SetDuration(c.stretchedTo, true);
    ASSERT_EQ(ReadBack(Valid()), 0);
    EXPECT_DOUBLE_EQ(clock.timeScale, 1.0);
    EXPECT_DOUBLE_EQ(clock.documentDuration, 8.0);
    EXPECT_DOUBLE_EQ(clock.documentTime, 3.0) << "the keys are played at the clock's time";
    // Stretching the opened document to twice its length plays it at half speed.
    clock.SetDuration(16.0, true);
    EXPECT_DOUBLE_EQ(clock.timeScale, 0.5);
  }
}

// A stretched animation is saved with its clock's time scale and opens stretched: the keys keep
// their document times and play at the saved speed. A record without the scale's tag (every
// document written before) opens one to one, as it did; a tagged scale that cannot be a
// stretch is not taken.
TEST_F(DocSettingsRead, TheStoredTimeScaleKeepsAStretch) {
  auto tagged = [](DocSettingsRecord& r, double scale) {
    const uint64_t bits = std::bit_cast<uint64_t>(scale);
    r.spare[CDocSettings::kTimeScaleWord] = CDocSettings::kTimeScaleTag;
    r.spare[CDocSettings::kTimeScaleWord + 1] = uint32_t(bits >> 32);
    r.spare[CDocSettings::kTimeScaleWord + 2] = uint32_t(bits);
  };
  struct Case {
    const char* what;
    uint32_t tag;  // 0: the tag the scale is written with
    double scale;
    double timeScale;  // what the clock takes
  };
  const Case cases[] = {
      {"stretched to twice its length", 0, 0.5, 0.5},
      {"squeezed to half its length", 0, 2.0, 2.0},
      {"not stretched", 0, 1.0, 1.0},
      {"written before: no tag, spare words as an older writer left them", 0x12345678u, 0.5, 1.0},
      {"a scale of 0", 0, 0.0, 1.0},
      {"a negative scale", 0, -2.0, 1.0},
      {"a scale that is not a number", 0, std::nan(""), 1.0},
      {"an endless scale", 0, HUGE_VAL, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clock = CTimeContext();
    clock.SetFrameRate(30);
    DocSettingsRecord r = Valid();
    tagged(r, c.scale);
    if (c.tag) r.spare[CDocSettings::kTimeScaleWord] = c.tag;
    ASSERT_EQ(ReadBack(r), 0);
    EXPECT_DOUBLE_EQ(clock.clockDuration, 8.0);
    EXPECT_DOUBLE_EQ(clock.timeScale, c.timeScale);
    EXPECT_DOUBLE_EQ(clock.documentDuration, 8.0 * c.timeScale);
    EXPECT_DOUBLE_EQ(clock.documentTime, 3.0 * c.timeScale) << "the clock's 3 s in document time";
  }

  // Saved from a stretched clock, read back into a clock that knew nothing of it.
  CTimeContext stretched;
  stretched.SetFrameRate(15);
  stretched.SetDuration(4.0, false);
  stretched.SetDuration(10.0, true);
  stretched.SetClockTime(5.0, false);
  CDocSettings saved;
  saved.SetSizes(320, 240, 160, 120);
  saved.CaptureClock(stretched);
  CResourceEnv written(kTnv3, kTFil);
  ASSERT_EQ(saved.WriteEntry(written), 0);
  CDocSettings opened;
  CTimeContext fresh;
  ASSERT_EQ(opened.ReadEntry(written, fresh), 0);
  EXPECT_DOUBLE_EQ(fresh.timeScale, stretched.timeScale);
  EXPECT_DOUBLE_EQ(fresh.documentDuration, 4.0);
  EXPECT_DOUBLE_EQ(fresh.documentTime, stretched.documentTime);
  // Stretched on from there as from the saved clock.
  fresh.SetDuration(20.0, true);
  stretched.SetDuration(20.0, true);
  EXPECT_DOUBLE_EQ(fresh.timeScale, stretched.timeScale);
}

TEST_F(DocSettingsRead, EntriesThatCannotBeReadChangeNothing) {
  EXPECT_EQ(read.ReadEntry(file, clock), 6);  // no entry
  for (size_t length : {size_t(0), size_t(415), size_t(417)}) {
    EXPECT_EQ(ReadBack(Valid(), length), 2) << length;
    EXPECT_EQ(read.Record().documentWidth, 320);
    EXPECT_EQ(read.Record().antiAliasing, 1);
    EXPECT_DOUBLE_EQ(clock.framesPerSecond, 30.0);
  }
}

// The view each memory dot was stored from rides in the spare words after the time scale: a
// record written without them (every document before) or a byte that names no view gives the
// dot no view of its own.
TEST_F(DocSettingsRead, TheMemoryDotsKeepTheViewsTheyWereStoredFrom) {
  using Sources = CDocSettings::DotSources;
  struct Case {
    const char* what;
    Sources written;
    uint32_t tag;      // 0: the tag the views are written with
    uint32_t damaged;  // 0: the second word as written
    Sources read;
  };
  const Sources none{-1, -1, -1, -1, -1, -1, -1, -1};
  const Case cases[] = {
      {"every dot from its own view", {7, 0, 1, 2, 3, 4, 5, 6}, 0, 0, {7, 0, 1, 2, 3, 4, 5, 6}},
      {"some dots never stored", {7, -1, 0, -1, -1, 3, -1, 0}, 0, 0, {7, -1, 0, -1, -1, 3, -1, 0}},
      {"a view outside the standard ones", {7, 8, 42, -5, 0, 0, 0, 0}, 0, 0, {7, -1, -1, -1, 0, 0, 0, 0}},
      {"written before: no tag", {7, 0, 0, 0, 0, 0, 0, 0}, 0x12345678u, 0, none},
      {"bytes that name no view", {7, 0, 0, 0, 1, 1, 1, 1}, 0, 0x0809FF02u, {7, 0, 0, 0, -1, -1, -1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDocSettings saved;
    saved.Record() = Valid();
    saved.CaptureDotSources(c.written);
    DocSettingsRecord r = saved.Record();
    if (c.tag) r.spare[CDocSettings::kDotSourcesWord] = c.tag;
    if (c.damaged) r.spare[CDocSettings::kDotSourcesWord + 2] = c.damaged;
    ASSERT_EQ(ReadBack(r), 0);
    EXPECT_EQ(read.StoredDotSources(), c.read);
  }
  // The time scale's words stay as the clock left them.
  CDocSettings both;
  CTimeContext stretched;
  stretched.SetDuration(4.0, false);
  stretched.SetDuration(8.0, true);
  both.CaptureClock(stretched);
  both.CaptureDotSources({0, 1, 2, 3, 4, 5, 6, 7});
  CTimeContext fresh;
  CResourceEnv written(kTnv3, kTFil);
  ASSERT_EQ(both.WriteEntry(written), 0);
  CDocSettings opened;
  ASSERT_EQ(opened.ReadEntry(written, fresh), 0);
  EXPECT_DOUBLE_EQ(fresh.timeScale, stretched.timeScale);
  EXPECT_EQ(opened.StoredDotSources(), (Sources{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(DocSettingsRead, TheShownViewComesBackOnlyWhenTheRecordNamesOne) {
  struct Case {
    const char* what;
    int32_t written;
    uint32_t tag, value;  // 0: as written
    int32_t read;
  };
  const Case cases[] = {
      {"the top view", 1, 0, 0, 1},
      {"the director", 7, 0, 0, 7},
      {"no view written", -1, 0, 0, -1},
      {"written before: no tag", 1, 0x12345678u, 0, -1},
      {"a word that names no view", 1, 0, 8, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDocSettings saved;
    saved.Record() = Valid();
    saved.CaptureDotSources({0, 1, 2, 3, 4, 5, 6, 7});
    saved.CaptureShownView(c.written);
    DocSettingsRecord r = saved.Record();
    if (c.tag) r.spare[CDocSettings::kShownViewWord] = c.tag;
    if (c.value) r.spare[CDocSettings::kShownViewWord + 1] = c.value;
    ASSERT_EQ(ReadBack(r), 0);
    EXPECT_EQ(read.StoredShownView(), c.read);
    EXPECT_EQ(read.StoredDotSources(), (CDocSettings::DotSources{0, 1, 2, 3, 4, 5, 6, 7}))
        << "beside the dots";
  }
}

}  // namespace
