/*
 * Tests how canvases, picture sets, styles and menus travel between memory, a resource environment
 * and a file. Most tests fill a CCanvasResources, write it into a CResourceEnv, sometimes damage
 * the raw record, and read it back into a fresh object. A damaged record must fail the whole read
 * with kResultBadFormat and leave the target as it was. The last test reads the same fixture
 * through a CResourceEnv opened on the file, with the canvas, style, text and colour classes each
 * fetching their own resource.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ConsoleFixture.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CHoCanvas.h"
#include "quorl/CImElement.h"
#include "quorl/CIxColor.h"
#include "quorl/CIxText.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlTypes.h"
#include "support/QuorlTempDir.h"

namespace {

TEST(CanvasResources, BuiltFixtureHoldsWhatTheSourceSays) {
  CCanvasResources res;
  ASSERT_EQ(res.Load(TARNVALE_TEST_CANVAS), kResultOK);
  const CCanvasRes* c = res.Canvas("test palette");
  ASSERT_NE(c, nullptr);
  // A QRect holds left, top, right and bottom, so this canvas is 320 wide and 180 high.
  EXPECT_EQ(c->rect, (QRect{40, 30, 360, 210}));
  ASSERT_EQ(c->elements.size(), 9u);
  EXPECT_EQ(c->elements[2].name, "cancel button");
  // The source gives 100, 10, 80, 24, and the reader's rectangle carries the edges 100 + 80 and 10
  // + 24.
  EXPECT_EQ(c->elements[2].rect, (QRect{100, 10, 180, 34})) << "box is x y width height";
  EXPECT_EQ(c->elements[5].parent, 4) << "slider is a child of sliders";
  EXPECT_EQ(c->elements[4].locationMode, 0x200u);
  EXPECT_EQ(c->elements[8].flags, uint32_t(CElementRes::kHidden));
  const CIxImage* swatches = res.PictureSet("swatches");
  ASSERT_NE(swatches, nullptr);
  ASSERT_EQ(swatches->Count(), 2);
  EXPECT_EQ(CImVector(swatches->Image(0)->Pixel(5, 5)).Alpha(), 255);
  EXPECT_EQ(CImVector(swatches->Image(0)->Pixel(25, 5)).Alpha(), 200) << "zone code in alpha";
  EXPECT_EQ(CImVector(swatches->Image(0)->Pixel(25, 5)).Red(), 0xC0);
  const CFoStyle* s = res.Style(1);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->bold);
  EXPECT_EQ(s->align, CFoStyle::kCentre);
  const CMenuRes* m = res.Menu(128);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->items.size(), 5u);
  EXPECT_EQ(m->items[0].command, MakeFourCC("smth"));
  EXPECT_EQ(m->items[0].keyText, "Ctrl+M");
  EXPECT_EQ(m->items[2].flags, uint32_t(CMenuItemRes::kSeparator));
  EXPECT_EQ(m->items[3].flags, uint32_t(CMenuItemRes::kDisabled));
  EXPECT_EQ(m->items[4].submenu, 129);
  EXPECT_EQ(res.Menu(7), nullptr);
}

// Damaged records must give an error, never a crash or a partly filled result.
TEST(CanvasResources, DamagedRecordsAreRefused) {
  // The record is kept as small as possible, one canvas named "c" with one root, so that the byte
  // offsets below can be worked out by hand. A change to the stored layout moves all of them.
  CCanvasRes good;
  good.name = "c";
  good.elements.push_back({});
  good.elements[0].name = "root";
  CCanvasResources res;
  res.AddCanvas(good);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  CResourceEnv probe(CCanvasResources::kCreator, CCanvasResources::kFileType);
  ASSERT_EQ(res.WriteInto(probe), kResultOK);
  std::vector<uint8_t> record;
  // The first canvas written gets the number 1, and the raw bytes of that record are the base of
  // each damaged copy.
  ASSERT_TRUE(probe.GetEntryBytes(CResRef("canvas", 1), record));

  std::vector<Case> cases;
  cases.push_back({"truncated", std::vector<uint8_t>(record.begin(), record.end() - 3)});
  auto hugeCount = record;
  // A string is a two-byte length and its characters, so the count starts at 2 + 1 + 16 + 4 = 23.
  // Numbers are stored low byte first, so setting byte 26 turns the count 1 into 0x7F000001.
  const size_t countAt = 2 + 1 + 16 + 4;  // name "c", rectangle, background
  hugeCount[countAt + 3] = 0x7F;
  cases.push_back({"element count past the bytes", hugeCount});
  auto badParent = record;
  const size_t parentAt = countAt + 4 + 2 + 4 + 1;  // root name "root", class
  badParent[parentAt] = 0;                          // the root names element 0 as its parent: a cycle
  cases.push_back({"root with a parent", badParent});
  auto hugeCanvas = record;
  // The rectangle starts at byte 3 and its right edge at byte 11, so byte 13 is that edge's third
  // byte, worth 0x10 times 65536.
  hugeCanvas[2 + 1 + 8 + 2] = 0x10;  // right edge 0x100000: a canvas far too large to draw
  cases.push_back({"canvas size", hugeCanvas});
  auto longString = record;
  // The name's length becomes 65535, far more than the bytes that follow.
  longString[0] = 0xFF, longString[1] = 0xFF;
  cases.push_back({"string past the end", longString});

  for (const Case& c : cases) {
    CResourceEnv env(CCanvasResources::kCreator, CCanvasResources::kFileType);
    ASSERT_TRUE(env.PutEntryBytes(CResRef("canvas", 1, "c"), c.bytes.data(), uint32_t(c.bytes.size())));
    CCanvasResources loaded;
    // Style 3 is there before the read and must survive it, which holds only if the reader leaves
    // its old contents alone until the new ones have proved sound.
    loaded.AddStyle(3, CFoStyle());
    EXPECT_EQ(loaded.ReadFrom(env), kResultBadFormat) << c.what;
    EXPECT_NE(loaded.Style(3), nullptr) << c.what << ": a failed read keeps what was there";
  }

  const QuorlTempDir folder;
  const std::string path = folder.File("not_canvas.dat");
  { std::ofstream(path) << "plain text, not a resource file"; }
  // Load tells a file of the wrong kind from one that is not there, so the two calls must give
  // different results.
  CCanvasResources other;
  EXPECT_EQ(other.Load(path), kResultNotResourceFile);
  EXPECT_EQ(other.Load(path + ".missing"), kResultFileNotFound);
}

// A rectangle whose edges lie far apart must not pass for a small one: the 32-bit difference of
// INT32_MAX and INT32_MIN + 6 wraps to 7. The reader refuses every turned-over or oversized
// rectangle, of the canvas and of its elements, and accepts the largest sound ones.
TEST(CanvasResources, RectanglesTurnedOverOrTooLargeAreRefused) {
  // The limits are taken from the class, so the cases stay exactly on the bound or one past it
  // when a limit changes.
  constexpr int32_t kSide = CCanvasResources::kMaxRectSide;
  constexpr int32_t kFar = CCanvasResources::kMaxCoordinate;
  struct Case {
    const char* what;
    QRect canvas, element;
    int32_t expected;
  };
  const QRect small{0, 0, 10, 10};
  const Case cases[] = {
      {"canvas edges whose difference wraps", {INT32_MAX, 0, INT32_MIN + 6, 10}, small, kResultBadFormat},
      {"canvas heights whose difference wraps", {0, INT32_MAX, 10, INT32_MIN + 6}, small, kResultBadFormat},
      {"canvas turned over", {20, 0, 10, 10}, small, kResultBadFormat},
      {"canvas wider than a picture may be", {0, 0, kSide + 1, 10}, small, kResultBadFormat},
      {"canvas beyond the coordinate range", {kFar, 0, kFar + 1, 10}, small, kResultBadFormat},
      {"element edges whose difference wraps", small, {INT32_MAX, 0, INT32_MIN + 6, 4}, kResultBadFormat},
      {"element turned over", small, {0, 8, 10, 2}, kResultBadFormat},
      {"element taller than a picture may be", small, {0, 0, 10, kSide + 1}, kResultBadFormat},
      {"largest sound canvas", {-kFar, 0, -kFar + kSide, kSide}, small, kResultOK},
      {"empty element at the far edge", small, {kFar, -kFar, kFar, -kFar}, kResultOK},
  };
  for (const Case& c : cases) {
    CCanvasRes canvas;
    canvas.name = "c";
    canvas.rect = c.canvas;
    canvas.elements.push_back({});
    canvas.elements[0].rect = c.element;
    CCanvasResources written;
    written.AddCanvas(canvas);
    CResourceEnv env(CCanvasResources::kCreator, CCanvasResources::kFileType);
    // Writing succeeds even for the bad rectangles: the writer stores what it is given, and the
    // refusal is left to the reader.
    ASSERT_EQ(written.WriteInto(env), kResultOK) << c.what;
    CCanvasResources loaded;
    EXPECT_EQ(loaded.ReadFrom(env), c.expected) << c.what;
    // The canvas must be there exactly when the read succeeded, so a refused record leaves no
    // half-read canvas behind.
    EXPECT_EQ(loaded.Canvas("c") != nullptr, c.expected == kResultOK) << c.what;
  }
}

// Every input that once broke the reader, fed as the canvas records fuzz target feeds it: the
// first byte picks the record type, the rest is the record.
TEST(CanvasResources, RecordsFoundByFuzzingAreRefused) {
  static const char* const kTypes[] = {"canvas", "picture set", "text style", "popup menu"};
  int files = 0;
  for (const auto& f : std::filesystem::directory_iterator(TARNVALE_FIXTURE_DIR "/canvas_records")) {
    if (f.path().extension() != ".bin") continue;
    std::ifstream in(f.path(), std::ios::binary);
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), {}};
    // The first byte is needed to pick the type, for instance 5 % 4 = 1 for a picture set. A file
    // of one byte is still valid input and gives a record of length zero.
    ASSERT_FALSE(data.empty()) << f.path();
    CResourceEnv env(CCanvasResources::kCreator, CCanvasResources::kFileType);
    ASSERT_TRUE(env.PutEntryBytes(CResRef(kTypes[data[0] % 4], 1, "fuzz"), data.data() + 1,
                                  uint32_t(data.size() - 1)));
    CCanvasResources res;
    EXPECT_EQ(res.ReadFrom(env), kResultBadFormat) << f.path();
    ++files;
  }
  // Without this, an empty folder would let the loop run zero times and the test pass.
  EXPECT_GE(files, 1) << "the reproducers are missing";
}

// The smallest elements (no texts at all) still count: the element count bound must not refuse
// them.
TEST(CanvasResources, ManySmallestElementsRoundTrip) {
  CCanvasRes c;
  c.name = "c";
  for (int i = 0; i < 60; ++i) {
    CElementRes e;
    // Element 0 is the root and has no parent, and the other 59 name it as theirs. A parent index
    // points to an element earlier in the list.
    e.parent = i == 0 ? -1 : 0;
    c.elements.push_back(e);
  }
  CCanvasResources res;
  res.AddCanvas(c);
  CResourceEnv env(CCanvasResources::kCreator, CCanvasResources::kFileType);
  ASSERT_EQ(res.WriteInto(env), kResultOK);
  CCanvasResources back;
  ASSERT_EQ(back.ReadFrom(env), kResultOK);
  ASSERT_NE(back.Canvas("c"), nullptr);
  EXPECT_EQ(back.Canvas("c")->elements.size(), 60u);
}

// Picture sets are most of a canvas file's bytes and are read in bulk: every size and count is
// still checked against the bytes present, and the words come out in their stored order.
TEST(CanvasResources, PictureRecordsAreReadWordForWordOrRefused) {
  auto picture = std::make_shared<CImage>(3, 2);
  // The words have unequal bytes to show a wrong byte order, and one has colour under a zero alpha
  // to show that reading does not normalise pixels.
  const uint32_t words[6] = {0x01020304u, 0xFF000000u, 0x00ABCDEFu, 0x80808080u, 0u, 0xFFFFFFFFu};
  std::copy(std::begin(words), std::end(words), picture->Pixels());
  CIxImage set("set", {});
  set.Add(picture);
  CCanvasResources res;
  res.AddPictureSet(set);
  CResourceEnv probe(CCanvasResources::kCreator, CCanvasResources::kFileType);
  ASSERT_EQ(res.WriteInto(probe), kResultOK);
  std::vector<uint8_t> record;
  ASSERT_TRUE(probe.GetEntryBytes(CResRef("picture set", 1), record));

  CCanvasResources whole;
  ASSERT_EQ(whole.ReadFrom(probe), kResultOK);
  ASSERT_NE(whole.PictureSet("set"), nullptr);
  const CImage* read = whole.PictureSet("set")->Image(0);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->Width(), 3);
  ASSERT_EQ(read->Height(), 2);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(read->Pixels()[k], words[k]) << k;

  // The count takes bytes 5 to 8, so the width is at bytes 9 and 10 and the height at 11 and 12,
  // low byte first.
  const size_t sizeAt = 2 + 3 + 4;  // name "set", count
  auto wide = record;
  wide[sizeAt] = 0x01, wide[sizeAt + 1] = 0x20;  // 8193 pixels wide
  auto noRows = record;
  noRows[sizeAt + 2] = 0, noRows[sizeAt + 3] = 0;
  // Three rows of three pixels need 36 bytes, but the record holds only the 24 of two rows.
  auto taller = record;
  taller[sizeAt + 2] = 3;  // three rows where two are stored
  auto manySets = record;
  // Byte 8 is the top byte of the count, so one picture becomes 0x40000001. The reader must refuse
  // that before it makes room for so many.
  manySets[2 + 3 + 3] = 0x40;  // a count of pictures far past the bytes
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {{"cut inside the last word", std::vector<uint8_t>(record.begin(), record.end() - 1)},
               {"cut after the size", std::vector<uint8_t>(record.begin(), record.begin() + sizeAt + 4)},
               {"wider than a picture may be", wide},
               {"no rows", noRows},
               {"more rows than bytes", taller},
               {"picture count past the bytes", manySets}};
  for (const auto& c : cases) {
    CResourceEnv env(CCanvasResources::kCreator, CCanvasResources::kFileType);
    ASSERT_TRUE(
        env.PutEntryBytes(CResRef("picture set", 1, "set"), c.bytes.data(), uint32_t(c.bytes.size())));
    CCanvasResources loaded;
    EXPECT_EQ(loaded.ReadFrom(env), kResultBadFormat) << c.what;
    // The target started empty, so a set found here could only be a partly read one.
    EXPECT_EQ(loaded.PictureSet("set"), nullptr) << c.what;
  }
}

TEST(CanvasResources, SaveAndLoadKeepPicturesBitExact) {
  CCanvasResources res;
  ASSERT_EQ(res.Load(TARNVALE_TEST_CANVAS), kResultOK);
  const QuorlTempDir folder;
  const std::string path = folder.File("copy.dat");
  ASSERT_EQ(res.Save(path), kResultOK);
  CCanvasResources again;
  ASSERT_EQ(again.Load(path), kResultOK);
  // Whole pixel words are compared below, so the alpha byte has to survive the file as well as the
  // colours.
  const CImage* a = res.PictureSet("button")->Image(1);
  const CImage* b = again.PictureSet("button")->Image(1);
  ASSERT_EQ(a->Width(), b->Width());
  for (int y = 0; y < a->Height(); ++y)
    for (int x = 0; x < a->Width(); ++x) ASSERT_EQ(a->Pixel(x, y), b->Pixel(x, y));
  ASSERT_NE(again.Canvas("test palette"), nullptr);
  EXPECT_EQ(again.Canvas("test palette")->elements.size(), res.Canvas("test palette")->elements.size());
  EXPECT_EQ(again.Menu(128)->items.size(), res.Menu(128)->items.size());
}

}  // namespace

namespace {

// The program opens a canvas resource file as a resource file and reads canvases, styles, menus,
// text lists and colour tables from it.
TEST(CanvasResources, ReadThroughTheResourceFile) {
  CResourceEnv env(CFileSp(TARNVALE_TEST_CANVAS), CFile::kPermRead);
  ASSERT_TRUE(env.IsValid());
  // The console is declared before the canvas, so the canvas is destroyed first and never outlives
  // the console it is shown on.
  CConsole console(640, 480, std::make_unique<CHeadlessBackend>());
  CHoCanvas palette("test palette");
  ASSERT_EQ(palette.SetupFromRes(env, "test palette"), kResultOK);
  CElement* title = nullptr;
  ASSERT_EQ(palette.FindByName("title", &title), kResultOK);
  // The cast is unchecked and rests on "title" being a text element in the fixture. Another class
  // there would make this undefined behaviour, not a failed test.
  EXPECT_EQ(static_cast<CTxElement*>(title)->TxString(), "Levels");
  CFoStyle style;
  EXPECT_EQ(style.SetupFromRes(env, 2), kResultOK);
  EXPECT_EQ(style.size, 12);
  // The file has no style 99, and a missing style is an error the caller can see, not a silent
  // default.
  EXPECT_EQ(style.SetupFromRes(env, 99), kResultNotFound);

  CIxText texts(&env, 300);
  ASSERT_TRUE(texts.IsValid());
  ASSERT_EQ(texts.Count(), 2);
  EXPECT_STREQ(texts.Text(0), "Levels");
  // The literal is split because \x takes as many hex digits as follow: joined up, the b and e of
  // "ber" would become part of the escape. In Mac Roman the three escapes are a capital U with
  // umlaut, an en dash and an ellipsis, and Text hands them out unconverted.
  EXPECT_STREQ(texts.Text(1),
               "\x86"
               "ber \xD0 done\xC9")
      << "stored Mac Roman";
  // The same list is reached by its name instead of its number.
  CIxText byName(&env, "palette texts");
  EXPECT_EQ(byName.Count(), 2);
  CIxColor chips(&env, 5);
  ASSERT_EQ(chips.Count(), 2);
  // The top byte 0x80 is the alpha, so a half-transparent colour keeps it on the way out of the
  // table.
  EXPECT_EQ(chips.Color(1).v, 0x802980B9u);
}

}  // namespace
