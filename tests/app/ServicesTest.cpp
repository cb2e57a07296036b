/*
 * Checks the application's smaller services: character conversion, cursors, clipboard pictures,
 * the size of the memory pool and the about box. The cursor tests and the running about box need
 * the shell fixture, whose headless backend shows what reached the console and delivers the
 * scheduled click; the rest call their functions directly. The remembered cursor, the Kanji
 * setting and the application's resource file outlast a single call, so the tests that change them
 * reset them before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "ShellFixture.h"
#include "app/ApplResources.h"
#include "app/CImageClipboard.h"
#include "app/CSplashCanvas.h"
#include "app/CharacterSets.h"
#include "app/Cursors.h"
#include "app/Memory.h"
#include "quorl/CIxText.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CTxElement.h"

namespace {

TEST(CharacterSets, TablesFollowTheCorrespondenceAndTheirExceptions) {
  struct Case {
    uint8_t from, to;
  };
  // Mac Roman to Windows: shared characters, kept bytes and look-alikes.
  const Case macToWin[] = {{0x80, 0xC4}, {0x8E, 0xE9}, {0xA5, 0x95}, {0xC9, 0x85}, {0xD2, 0x93}, {0xDB, 0xDB},
                           {0xCA, 0xCA}, {0xAD, 0xAD}, {0xF0, 0xF0}, {182, 240},   {195, 183},   {198, 208},
                           {215, 164},   {218, 166},   {245, 185},   {251, 186}};
  // The tables hold only the codes from 128 up, so 0x8E, which is 142, is entry 14.
  for (const Case& c : macToWin) EXPECT_EQ(MacToWindowsTable()[c.from - 128], c.to) << int(c.from);
  // Most look-alikes return to where they came from, as 182 to 240 and 240 to 182, but the tables
  // are not exact inverses: 173 stays 173 on the way to Windows and becomes 208 on the way to Mac.
  const Case winToMac[] = {{0xC4, 0x80}, {0xE9, 0x8E}, {0x85, 0xC9}, {0x80, 0x80}, {0xA0, 0xA0},
                           {0xD7, 0xD7}, {164, 215},   {166, 218},   {173, 208},   {183, 195},
                           {185, 245},   {208, 198},   {240, 182}};
  for (const Case& c : winToMac) EXPECT_EQ(WindowsToMacTable()[c.from - 128], c.to) << int(c.from);
  // The lozenge goes to the currency sign and back.
  EXPECT_EQ(WindowsToMac(MacToWindows("\xD7")), "\xD7");
  char buffer[8] = "a\x80z";
  MacToWindowsText(buffer, buffer);
  EXPECT_STREQ(buffer, "a\xC4z") << "in place";
  MacToWindowsText(nullptr, buffer);  // nothing written, no crash
  MacToWindowsString(buffer, nullptr);
  SetKanjiInterface(true);
  EXPECT_EQ(MacToWindows("\x80\xD7"), "\x80\xD7") << "a Kanji interface copies";
  SetKanjiInterface(false);
}

using Services = ShellTest;

TEST_F(Services, CursorRequestsAreRememberedSoRepeatsCostNothing) {
  // Without this, a kind remembered from earlier could make the first request count as a repeat,
  // and it would not reach the console.
  ForgetCursor();
  SetCursorKind(kCursorWait, false);
  EXPECT_EQ(headless->CursorKind(), CConsole::kBusy);
  appl.Console().SetCursorKind(CConsole::kArrow);  // behind the service's back
  SetCursorKind(kCursorWait, false);
  EXPECT_EQ(headless->CursorKind(), CConsole::kArrow) << "the same kind again does not reach the console";
  SetCursorKind(kCursorIBeam, false);
  EXPECT_EQ(headless->CursorKind(), CConsole::kText);
  SetCursorKind(0, false);
  EXPECT_EQ(RememberedCursorKind(), 0);
  appl.Console().SetCursorKind(CConsole::kCross);
  SetCursorKind(kCursorIBeam, false);
  EXPECT_EQ(headless->CursorKind(), CConsole::kText) << "after the arrow any kind takes effect";
  SetCursorNamed("hand", false);
  EXPECT_EQ(RememberedCursorName(), "hand");
  appl.Console().SetCursorKind(CConsole::kArrow);
  SetCursorNamed("hand", false);
  EXPECT_EQ(headless->CursorKind(), CConsole::kArrow);
  SetCursorNamed("", false);
  EXPECT_EQ(headless->CursorKind(), CConsole::kArrow);
  EXPECT_TRUE(RememberedCursorName().empty());
  appl.HidePointer();
  SetCursorKind(120, true);
  EXPECT_FALSE(appl.PointerHidden()) << "asked to show a hidden pointer";
  ForgetCursor();
}

TEST_F(Services, ApplicationCursorsArePicturesOfOurOwnResourceFile) {
  CResourceEnv env(CFileSp(TARNVALE_DATA_DIR "/application.dat"), CFile::kPermRead);
  ASSERT_TRUE(env.IsOpen());
  // The service is given the address of a local object, so it is set to null further down, before
  // env is destroyed.
  SetApplicationResources(&env);
  ForgetCursor();
  std::set<std::string> names;
  for (int32_t n = kFirstAppCursor; n <= kLastAppCursor; ++n) {
    SCOPED_TRACE(n);
    const CImage* image = CursorImage(n);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->IsValid());
    const QPoint hot = CursorHotSpot(n);
    EXPECT_TRUE(QContains(image->Bounds(), hot)) << "the hot spot lies on the picture";
    EXPECT_FALSE(CursorName(n).empty());
    names.insert(CursorName(n));
    // Gathered over the whole picture: one fully clear and one fully opaque pixel must both occur,
    // so neither a solid block nor an empty picture passes.
    bool clear = false, opaque = false;
    for (int32_t y = 0; y < image->Height(); ++y)
      for (int32_t x = 0; x < image->Width(); ++x) {
        clear |= (image->Pixel(x, y) >> 24) == 0;
        opaque |= (image->Pixel(x, y) >> 24) == 0xFF;
      }
    EXPECT_TRUE(clear && opaque) << "a shape on a see-through ground";
  }
  EXPECT_EQ(names.size(), size_t(kLastAppCursor - kFirstAppCursor + 1)) << "every name its own";
  EXPECT_EQ(CursorImage(kFirstAppCursor - 1), nullptr);
  EXPECT_EQ(CursorImage(kLastAppCursor + 1), nullptr);

  // Tells whether the console shows picture n itself and not merely some picture; the pixels are
  // compared only once kind, hot spot and width agree.
  auto shows = [&](int32_t n) {
    const CImage& shown = headless->CursorPicture();
    return headless->CursorKind() == CConsole::kPicture && headless->CursorHotSpot() == CursorHotSpot(n) &&
           shown.Width() == CursorImage(n)->Width() &&
           std::equal(shown.Pixels(), shown.Pixels() + shown.Width() * shown.Height(),
                      CursorImage(n)->Pixels());
  };
  SetCursorKind(112, false);
  EXPECT_TRUE(shows(112));
  // The number of pictures set so far, which would rise if the repeated request reached the
  // console, even though the picture would look the same.
  const int32_t set = headless->CursorPictures();
  SetCursorKind(112, false);
  EXPECT_EQ(headless->CursorPictures(), set) << "the same cursor again costs nothing";
  SetCursorKind(118, false);
  EXPECT_TRUE(shows(118));
  SetCursorNamed(CursorName(124).c_str(), false);
  EXPECT_TRUE(shows(124)) << "by name";
  SetCursorKind(kLastAppCursor + 1, false);
  EXPECT_EQ(headless->CursorKind(), CConsole::kArrow) << "a number without a picture";
  SetCursorKind(0, false);
  EXPECT_EQ(headless->CursorKind(), CConsole::kArrow);

  // Without the resource file the console's own shapes stand in.
  SetApplicationResources(nullptr);
  EXPECT_EQ(CursorImage(112), nullptr);
  SetCursorKind(112, false);
  EXPECT_EQ(headless->CursorKind(), CConsole::kCross);
  ForgetCursor();
}

TEST(ImageClipboard, RowsAreThreeBytesAPixelPaddedToFourAndBottomUp) {
  CImage image(3, 2);
  image.SetPixel(0, 0, 0xFF112233), image.SetPixel(2, 0, 0xFF445566);
  image.SetPixel(0, 1, 0xFF778899);
  const std::vector<uint8_t> dib = CImageClipboard::PackImageAsDib(image);
  // Three pixels take 9 bytes, rounded up to 12. Two such rows follow the 40-byte header, so the
  // bottom row starts at 40, the top row at 52, and the whole is 64 bytes long.
  ASSERT_EQ(CImageClipboard::RowBytes(3), 12u);
  ASSERT_EQ(dib.size(), 40u + 2 * 12);
  EXPECT_EQ(dib[0], 40);
  EXPECT_EQ(dib[14], 24);
  const uint8_t* bottomRow = &dib[40];  // the image's last row comes first
  // Bytes go blue, green, red: 0xFF778899 is stored as 99 88 77. The alpha byte is not stored,
  // which is why the comparisons after pasting leave it out.
  EXPECT_EQ(bottomRow[0], 0x99);
  EXPECT_EQ(bottomRow[1], 0x88);
  EXPECT_EQ(bottomRow[2], 0x77);
  const uint8_t* topRow = &dib[52];
  // Pixel 2 begins at 2 * 3 = 6, with its blue byte at 6 and its red one at 8.
  EXPECT_EQ(topRow[6], 0x66);
  EXPECT_EQ(topRow[8], 0x44);
  for (int pad = 9; pad < 12; ++pad) EXPECT_EQ(topRow[pad], 0) << "padding";
  CImageClipboard clip;
  EXPECT_EQ(clip.PasteImage(), nullptr) << "nothing on the clipboard";
  ASSERT_TRUE(clip.CopyImage(image));
  auto back = clip.PasteImage();
  ASSERT_NE(back, nullptr);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back->Pixel(x, y) & 0xFFFFFF, image.Pixel(x, y) & 0xFFFFFF);
  // Damaged bitmaps are refused, never read past.
  std::vector<uint8_t> cut = dib;
  cut.resize(cut.size() - 1);
  EXPECT_EQ(CImageClipboard::UnpackDib(cut.data(), cut.size()), nullptr);
  std::vector<uint8_t> wide = dib;
  // The width is stored low byte first at offset 4, so it changes from 3 to 65535. One row would
  // then need 196608 bytes, far more than the 64 there are.
  wide[4] = 0xFF, wide[5] = 0xFF;
  EXPECT_EQ(CImageClipboard::UnpackDib(wide.data(), wide.size()), nullptr);
  CImageClipboard::FlipImageRows(image);
  EXPECT_EQ(image.Pixel(0, 0), 0xFF778899u);
  EXPECT_EQ(image.Pixel(2, 1), 0xFF445566u);
}

TEST(ImageClipboard, PastedPicturesAreDocumentPicturesOfTheirOwn) {
  CImage image(2, 3);
  image.SetPixel(1, 2, 0xFF0A0B0C);
  CImageClipboard clip;
  EXPECT_EQ(clip.PastePicture(), nullptr) << "nothing on the clipboard";
  ASSERT_TRUE(clip.CopyImage(image));
  auto first = clip.PastePicture();
  auto second = clip.PastePicture();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->Width(), 2);
  EXPECT_EQ(first->Height(), 3);
  EXPECT_EQ(first->Pixel(1, 2) & 0xFFFFFF, 0x0A0B0Cu);
  EXPECT_EQ(first->UseCount(), 0) << "the taker adds the uses";
  EXPECT_NE(first->Identity(), second->Identity()) << "every paste is a picture of its own";
  EXPECT_EQ(first->ResourceId(), first->Identity());
  // A bitmap that cannot be read gives no picture.
  std::vector<uint8_t> dib = CImageClipboard::PackImageAsDib(image);
  // Offset 14 holds the bits per pixel, 24 in a packed image. With 8 the bitmap is refused, and
  // the target must stay as invalid as it was.
  dib[14] = 8;
  C3dCImage untouched;
  EXPECT_FALSE(CImageClipboard::UnpackDibInto(dib.data(), dib.size(), untouched));
  EXPECT_FALSE(untouched.IsValid());
}

TEST(PoolMemory, AtLeastSixteenMegabytes) {
  // Amounts below 16 MB, zero included, are raised to it, and larger ones come back unchanged. 1
  // << 33 does not fit in 32 bits: cut down to them it would be 0 and end up as the minimum.
  EXPECT_EQ(PoolMemoryFor(0), 16777216u);
  EXPECT_EQ(PoolMemoryFor(8u << 20), 16777216u);
  EXPECT_EQ(PoolMemoryFor(1ull << 33), 1ull << 33);
  EXPECT_GE(PhysicalMemoryForPool(), 16777216u);
}

TEST(AboutBox, CreditsGoOneThreeFourFiveThenOneAgain) {
  struct Case {
    int32_t count;
    std::vector<int32_t> order;
  };
  // Credits run from 1 to count - 1 with 2 left out, then start over. With 6 credits 5 is followed
  // by 1, with 4 credits 3 is, and with 2 credits only 1 remains.
  const Case cases[] = {{6, {1, 3, 4, 5, 1, 3}}, {2, {1, 1, 1}}, {4, {1, 3, 1}}};
  for (const Case& c : cases) {
    // Stands for nothing shown yet, from which the first credit is 1.
    int32_t at = -1;
    for (int32_t expected : c.order) {
      at = CSplashCanvas::NextCredit(at, c.count);
      EXPECT_EQ(at, expected) << c.count;
    }
  }
}

TEST_F(Services, AboutScrollsTheCreditsUntilAClick) {
  CResourceEnv env(CFileSp(TARNVALE_DATA_DIR "/splashscreen.dat"), CFile::kPermRead);
  ASSERT_TRUE(env.IsOpen());
  CSplashCanvas about;
  ASSERT_EQ(about.Setup(env), 0);
  const uint32_t start = QuorlClock::Milliseconds();
  const uint32_t clickAt = 60000;
  // Must be scheduled before RunAbout, which returns only after the click. A minute leaves time
  // for the credits to come round to 1 again, as the list of shown texts requires.
  headless->Schedule(start + clickAt, [](CConsole& c) {
    CEvent e;
    e.kind = CEvent::kButtonDown, e.where = {10, 10}, e.button = 1;
    c.Post(e);
  });
  EXPECT_EQ(about.RunAbout(), 0);
  const uint32_t ended = QuorlClock::Milliseconds() - start;
  EXPECT_GE(ended, clickAt);
  // A tick is 50 / 3 ms, a sixtieth of a second, so 9 ticks are 150 ms; with 20 ms to spare the
  // end must come by 60170 ms.
  EXPECT_LE(ended, clickAt + 9 * 50 / 3 + 20) << "a click ends it within 9 ticks";
  const std::vector<int32_t>& shown = about.ShownTexts();
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(std::vector<int32_t>(shown.begin(), shown.begin() + 5), (std::vector<int32_t>{1, 3, 4, 5, 1}));
  EXPECT_FALSE(about.Visible());
  // The credits are the element's own list, its string cleared.
  CElement* found = nullptr;
  ASSERT_EQ(about.FindByName("splash text", &found), 0);
  auto* text = dynamic_cast<CTxElement*>(found);
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->TxString().empty());
  EXPECT_EQ(text->TxIndex(), shown.back());
  // Reads the list afresh from the resource file and converts the entry from Mac characters, so
  // the text on show is compared with its source and not with the element's own copy.
  CIxText credits(&env, CSplashCanvas::kCreditsList);
  EXPECT_EQ(text->ShownText(), MacToWindows(credits.Text(shown.back())));
}

}  // namespace
