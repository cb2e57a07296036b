// The picture textures editor's image operations, clipboard bitmaps and picture list files.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "PictTexturesFixture.h"
#include "app/CImageClipboard.h"
#include "files/pictures/CImageFile.h"
#include "mateditors/pictures/PictureFileName.h"
#include "mateditors/pictures/PictureImageOps.h"
#include "math/CRndSeed.h"
#include "support/QuorlTempDir.h"

namespace {

// Reads four bytes starting at `at`, least significant first, so 28 00 00 00 gives 40. There is no
// bounds check, so callers assert the vector's size before they read. Each byte is widened before
// its shift, which keeps a high byte such as 0xFF out of the sign bit of an int.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Gives neighbouring pixels different alpha and colour, so a shifted, flipped or alpha-less copy
// shows up in a pixel comparison. Pixel (1, 2) gets alpha 40 + 2 = 42 and colour 0x010203 +
// 0x060402, together 0x2A070605. The alpha wraps at 256: x = 7 in row 0 gives 280 & 0xFF = 24.
void FillGradient(CImage& image) {
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t x = 0; x < image.Width(); ++x)
      image.SetPixel(x, y, uint32_t((x * 40 + y) & 0xFF) << 24 | uint32_t(x * 0x010203 + y * 0x030201));
}

}  // namespace

TEST(PictTexturesFit, FitRectKeepsProportionsAndCentres) {
  struct Case {
    const char* name;
    QRect target, source, expected;
  };
  // Rectangles are left, top, right, bottom. "wide" halves 200 x 100 to 100 x 50 and splits the
  // spare 50 rows into 25 above and 25 below. "odd extents" scales 3 x 2 to 63 x 42; the spare 21
  // rows give a top of 10, rounded down, and a bottom of 52. A source without area gives an empty
  // rectangle at the origin, not one inside the target.
  const Case cases[] = {
      {"wide", {0, 0, 100, 100}, {0, 0, 200, 100}, {0, 25, 100, 75}},
      {"tall", {0, 0, 100, 100}, {0, 0, 50, 100}, {25, 0, 75, 100}},
      {"square", {10, 20, 74, 84}, {0, 0, 7, 7}, {10, 20, 74, 84}},
      {"one pixel", {0, 0, 64, 64}, {0, 0, 1, 1}, {0, 0, 64, 64}},
      {"odd extents", {0, 0, 63, 63}, {0, 0, 3, 2}, {0, 10, 63, 52}},
      {"empty source", {0, 0, 64, 64}, {0, 0, 0, 5}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const QRect r = FitRect(c.target, c.source);
    EXPECT_EQ(r.left, c.expected.left) << c.name;
    EXPECT_EQ(r.top, c.expected.top) << c.name;
    EXPECT_EQ(r.right, c.expected.right) << c.name;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
  }
}

TEST(PictTexturesOps, GreyAndAlphaAreMirrorImages) {
  CImage picture(3, 1);
  picture.SetPixel(0, 0, 0xFF123456u);
  picture.SetPixel(1, 0, 0x00ABCDEFu);
  picture.SetPixel(2, 0, 0x40000000u);
  CImage grey;
  // Grey is 255 minus alpha, repeated in the three colour bytes with a zero alpha byte: 0x40 is
  // 64, and 255 - 64 = 191 = 0xBF. The picture's own colours play no part, which is why they
  // differ from pixel to pixel.
  ASSERT_EQ(AlphaToGrey(picture, grey), 0);
  EXPECT_EQ(grey.Pixel(0, 0), 0x00000000u);
  EXPECT_EQ(grey.Pixel(1, 0), 0x00FFFFFFu);
  EXPECT_EQ(grey.Pixel(2, 0), 0x00BFBFBFu);
  CImage back(3, 1);
  // Starts with alpha 0 and a colour that is not grey, so the loop can tell that GreyToAlpha
  // writes the alpha byte alone and leaves the colour bytes as they were.
  back.SetIVs(0x00010203u);
  ASSERT_EQ(GreyToAlpha(grey, back), 0);
  for (int32_t x = 0; x < 3; ++x) {
    EXPECT_EQ(back.Pixel(x, 0) >> 24, picture.Pixel(x, 0) >> 24) << x;
    EXPECT_EQ(back.Pixel(x, 0) & 0xFFFFFFu, 0x010203u) << x;
  }
}

TEST(PictTexturesOps, CheckerHasWhiteOffDiagonalQuadrantsAndTiles) {
  const std::unique_ptr<CImage> checker = MakeChecker();
  ASSERT_TRUE(checker);
  EXPECT_EQ(checker->Pixel(0, 0), kCheckerGrey);
  EXPECT_EQ(checker->Pixel(15, 0), kCheckerWhite);
  EXPECT_EQ(checker->Pixel(0, 15), kCheckerWhite);
  EXPECT_EQ(checker->Pixel(15, 15), kCheckerGrey);
  // 40 x 20 is no multiple of the 16-pixel tile, so the last tiles are cut at the right and bottom
  // edges.
  CImage target(40, 20);
  target.SetIVs(0x7F000000u);
  TileChecker(*checker, target);
  // Column 28 is column 12 of the second tile, in a white quadrant. The next sample, (35, 18), is
  // (3, 2) of a cut tile and so grey. Both keep the target's alpha 0x7F: tiling replaces colour
  // only.
  EXPECT_EQ(target.Pixel(16 + 12, 0), 0x7FFFFFFFu);
  EXPECT_EQ(target.Pixel(32 + 3, 16 + 2), 0x7FC0C0C0u);
}

TEST(PictTexturesOps, OpacityTestFindsAlphaOrMakesOpaque) {
  CRndSeed seed;
  CImage none(20, 10);
  none.SetIVs(0x00336699u);
  // False means that no alpha was found, and then the picture is changed: alpha becomes 255
  // throughout while the colour 0x336699 stays.
  EXPECT_FALSE(EnsureOpaqueWithoutAlpha(none, seed));
  for (int32_t i = 0; i < 200; ++i) ASSERT_EQ(none.Pixels()[i], 0xFF336699u);
  // One probe is enough: the whole picture but one corner has alpha.
  CRndSeed again;
  CImage some(20, 10);
  some.SetIVs(0x80112233u);
  some.SetPixel(0, 0, 0x00112233u);
  EXPECT_TRUE(EnsureOpaqueWithoutAlpha(some, again));
  // Once alpha is found the picture is left alone, so the transparent corner is not made opaque
  // and the others keep 0x80.
  EXPECT_EQ(some.Pixel(0, 0), 0x00112233u);
  EXPECT_EQ(some.Pixel(5, 5), 0x80112233u);
}

TEST_F(PictTexturesTest, PictPasteTakesSizeAndColourAndStretchesTheOldAlpha) {
  // A failed ASSERT inside the lambda returns from the lambda only, and the test would carry on
  // after it. The flag is set on the last line, so checking it outside proves that the whole body
  // ran. The window tests below use the same pattern.
  bool done = false;
  RunWithWindow([&](CDocWindow&) {
    AddPictures(1, 64, 64);
    C3dCImage* picture = C3dCImageList::Shared()->At(0);
    // Left half transparent, right half opaque.
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = 0; x < 64; ++x) picture->SetPixel(x, y, x < 32 ? 0x00000000u : 0xFF000000u);
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    CImage green(200, 100);
    // The pasted image is opaque, so a transparent pixel in the result can only come from the
    // picture's old alpha.
    green.SetIVs(0xFF00FF00u);
    ASSERT_EQ(editor->ReplaceColour(green), 0);
    // The picture is resized in place: the pointer taken before the paste is still the one in the
    // list.
    ASSERT_EQ(picture->Width(), 200);
    ASSERT_EQ(picture->Height(), 100);
    EXPECT_EQ(picture->Pixel(10, 50), 0x0000FF00u);
    EXPECT_EQ(picture->Pixel(190, 50), 0xFF00FF00u);
    // The old border lay at 32 of 64 columns, which stretches to column 100 of 200. Columns 99 and
    // 101 are on either side of it and must still be fully transparent and fully opaque, with no
    // blended edge reaching them.
    EXPECT_EQ(picture->Pixel(99, 0) >> 24, 0u);
    EXPECT_EQ(picture->Pixel(101, 99) >> 24, 255u);
    done = true;
  });
  EXPECT_TRUE(done);
}

TEST_F(PictTexturesTest, AlphaPasteOfWhiteMakesTransparentAndPreviewFollows) {
  bool done = false;
  RunWithWindow([&](CDocWindow&) {
    AddPictures(1, 16, 16);
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    C3dCImage* picture = editor->GetCurrentPicture();
    CImage white(5, 5);
    white.SetIVs(0xFFFFFFFFu);
    ASSERT_TRUE(appl.Controller().ImageClipboard().CopyImage(white));
    // The first argument picks the direction: false pastes, true copies. The 5 x 5 white image has
    // to cover the full 16 x 16 picture, which keeps its size, and white turns into alpha 0.
    ASSERT_EQ(editor->CopyOrPaste(false, CPictTexturesEditor::kAlpha), 0);
    for (int32_t i = 0; i < 16 * 16; ++i) ASSERT_EQ(picture->Pixels()[i] >> 24, 0u) << i;
    const QPoint centre{editor->AlphaPreview().Width() / 2, editor->AlphaPreview().Height() / 2};
    EXPECT_EQ(editor->AlphaPreview().Pixel(centre.x, centre.y) & 0xFFu, 255u);
    done = true;
  });
  EXPECT_TRUE(done);
}

TEST_F(PictTexturesTest, AlphaWhiteAndBlackLeaveThePreviewAtTheInverseOfAlpha) {
  bool done = false;
  RunWithWindow([&](CDocWindow&) {
    AddPictures(1, 16, 16, 0x80);
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    C3dCImage* picture = editor->GetCurrentPicture();
    const QPoint c{editor->AlphaPreview().Width() / 2, editor->AlphaPreview().Height() / 2};
    // The picture starts at alpha 0x80, so both fills change it. White gives alpha 0 and a white
    // preview, black gives alpha 255 and a black one. The preview is checked right after the fill
    // and again after it is rebuilt from the picture, so an inversion applied twice or left out in
    // one of the two paths shows.
    for (const uint32_t value : {0xFFFFFFFFu, 0u}) {
      ASSERT_EQ(editor->FillAlpha(value), 0);
      const uint32_t alpha = picture->Pixel(3, 3) >> 24;
      EXPECT_EQ(alpha, value ? 0u : 255u) << value;
      EXPECT_EQ(editor->AlphaPreview().Pixel(c.x, c.y) & 0xFFu, 255u - alpha) << value;
      // Shown afresh, the preview says the same.
      ASSERT_EQ(editor->ShowInPreviews(picture), 0);
      EXPECT_EQ(editor->AlphaPreview().Pixel(c.x, c.y) & 0xFFu, 255u - alpha) << value;
    }
    done = true;
  });
  EXPECT_TRUE(done);
}

TEST_F(PictTexturesTest, CopiesPutBottomUpBitmapsOfEachKind) {
  bool done = false;
  RunWithWindow([&](CDocWindow&) {
    AddPictures(1, 3, 2);
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    C3dCImage* picture = editor->GetCurrentPicture();
    picture->SetPixel(0, 0, 0x40102030u);  // top row
    picture->SetPixel(2, 1, 0xFFA0B0C0u);  // bottom row
    struct Case {
      int32_t kind;
      uint32_t topLeft, bottomRight;
    };
    // The total copy keeps the four bytes, the picture copy clears the alpha byte, and the alpha
    // copy holds the inverse as grey: 0x40 becomes 0xBF and 0xFF becomes 0.
    const Case cases[] = {{CPictTexturesEditor::kTotal, 0x40102030u, 0xFFA0B0C0u},
                          {CPictTexturesEditor::kPict, 0x00102030u, 0x00A0B0C0u},
                          {CPictTexturesEditor::kAlpha, 0x00BFBFBFu, 0x00000000u}};
    for (const Case& c : cases) {
      ASSERT_EQ(editor->CopyOrPaste(true, c.kind), 0) << c.kind;
      const std::vector<uint8_t> dib = appl.Controller().ImageClipboard().HeldBytes();
      // A 40-byte header and 3 x 2 pixels of 4 bytes make 64 bytes, with no colour table and no
      // padding, since 32-bit rows already end on a 4-byte border.
      ASSERT_EQ(dib.size(), 40u + 3 * 2 * 4) << c.kind;
      EXPECT_EQ(Le32(dib, 0), 40u);
      EXPECT_EQ(Le32(dib, 4), 3u);
      EXPECT_EQ(Le32(dib, 8), 2u) << "positive height: rows bottom-up";
      // Offset 14 is the low byte of the header's bits per pixel.
      EXPECT_EQ(dib[14], 32);
      // The first stored row is the picture's bottom row.
      EXPECT_EQ(Le32(dib, 40 + 2 * 4), c.bottomRight) << c.kind;
      // The second stored row begins 3 x 4 = 12 bytes after the first and holds the picture's top
      // row.
      EXPECT_EQ(Le32(dib, 40 + 12), c.topLeft) << c.kind;
    }
    // A fully opaque picture's alpha copy is black.
    picture->SetIVsA(255);
    ASSERT_EQ(editor->CopyOrPaste(true, CPictTexturesEditor::kAlpha), 0);
    const std::unique_ptr<CImage> black = appl.Controller().ImageClipboard().PasteImage();
    ASSERT_TRUE(black);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(black->Pixels()[i] & 0xFFFFFFu, 0u) << i;
    done = true;
  });
  EXPECT_TRUE(done);
}

TEST_F(PictTexturesTest, TotalCopyThenTotalPasteKeepsAlpha) {
  bool done = false;
  RunWithWindow([&](CDocWindow&) {
    AddPictures(1, 5, 4);
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    C3dCImage* original = editor->GetCurrentPicture();
    FillGradient(*original);
    ASSERT_EQ(Use("total copy"), 0);
    Use("total paste");
    // A total paste appends a new picture and makes it the current one, leaving the source picture
    // in the list to compare with.
    ASSERT_EQ(C3dCImageList::Shared()->Count(), 2);
    C3dCImage* pasted = C3dCImageList::Shared()->At(1);
    EXPECT_EQ(editor->GetCurrentPicture(), pasted);
    ASSERT_EQ(pasted->Width(), 5);
    ASSERT_EQ(pasted->Height(), 4);
    for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(pasted->Pixels()[i], original->Pixels()[i]) << i;
    done = true;
  });
  EXPECT_TRUE(done);
}

TEST_F(PictTexturesTest, ListsSaveAndOpenWithNamesPixelsAndAlpha) {
  QuorlTempDir folder;
  bool done = false;
  RunWithWindow([&](CDocWindow&) {
    AddPictures(3, 6, 5);
    C3dCImageList* list = C3dCImageList::Shared();
    const char* names[] = {"Gravel", "Bark", "Moss"};
    for (int32_t i = 0; i < 3; ++i) {
      list->At(i)->SetName(names[i]);
      // Each picture gets one odd pixel at a different place, with alpha 0x12, so swapped pictures
      // or a lost alpha byte would not compare equal.
      list->At(i)->SetPixel(i, i, 0x12345678u + uint32_t(i));
    }
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    const std::string base = folder.Path() + "/pictures";
    ASSERT_EQ(editor->SaveListTo(base), 0);
    ASSERT_TRUE(std::filesystem::exists(base + ".lst")) << "the extension is added";
    ASSERT_EQ(editor->OpenListFrom(base + ".lst"), 0);
    // Opening a list appends to the shared one and does not replace it: the three originals stay
    // at 0 to 2 and the read ones follow from 3.
    ASSERT_EQ(list->Count(), 6);
    for (int32_t i = 0; i < 3; ++i) {
      const C3dCImage* read = list->At(3 + i);
      EXPECT_STREQ(read->Name(), names[i]);
      ASSERT_EQ(read->Width(), 6);
      for (int32_t p = 0; p < 30; ++p) EXPECT_EQ(read->Pixels()[p], list->At(i)->Pixels()[p]) << i;
    }
    // Another name's extension becomes ".lst"; saving over the list replaces it.
    list->ReleaseImage(list->At(5));
    ASSERT_EQ(editor->SaveListTo(base + ".txt"), 0);
    const int32_t before = list->Count();
    ASSERT_EQ(editor->OpenListFrom(base + ".lst"), 0);
    // The file was first written with three pictures and then with five, after one of six was
    // released. Five more on opening shows that the second save replaced the first and went to the
    // ".lst" name.
    EXPECT_EQ(list->Count(), before + 5);
    done = true;
  });
  EXPECT_TRUE(done);
}

TEST_F(PictTexturesTest, AFailedSaveKeepsTheOldListAndAForeignFileIsReported) {
  QuorlTempDir folder;
  bool done = false;
  RunWithWindow([&](CDocWindow&) {
    AddPictures(2);
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    const std::string path = folder.Path() + "/kept.lst";
    ASSERT_EQ(editor->SaveListTo(path), 0);
    const auto size = std::filesystem::file_size(path);
    // A larger list cannot be written past the file size limit (which binds every user).
    AddPictures(1, 64, 64);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process. With the signal ignored, a write past the
    // limit fails with an error that the editor can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    small.rlim_cur = rlim_t(size + 1024);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int32_t failed = editor->SaveListTo(path);
    // Limit and signal handler belong to the whole process. They are put back before the next
    // assertion, so that neither a failure here nor a later test runs under them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(failed, 0);
    EXPECT_EQ(std::filesystem::file_size(path), size);
    const int32_t count = C3dCImageList::Shared()->Count();
    // An equal size does not prove equal contents, so the old file is also opened and has to yield
    // its two pictures.
    ASSERT_EQ(editor->OpenListFrom(path), 0);
    EXPECT_EQ(C3dCImageList::Shared()->Count(), count + 2) << "the old list is whole";
    // A file that is no list adds nothing and says so.
    const std::string text = folder.Path() + "/notes.lst";
    std::ofstream(text) << "not a list of pictures";
    const int32_t now = C3dCImageList::Shared()->Count();
    EXPECT_EQ(editor->OpenListFrom(text), 100);
    EXPECT_EQ(C3dCImageList::Shared()->Count(), now);
    done = true;
  });
  EXPECT_TRUE(done);
}

// Pictures are named after their files, ending included, so that files of one name but two
// formats can be told apart; a name outside ASCII keeps its letters (kept in Mac Roman).
TEST(PictureNames, TheFileNameWithItsEndingInMacRoman) {
  // Names hold at most 31 bytes. A long name is shortened before its ending: 27 characters and
  // ".tif" make 31. An ending that cannot fit whole is cut at the end like plain text. The
  // two-byte UTF-8 letters C3 A4 and C3 A5 become the single Mac Roman bytes 8A and 8C.
  struct Case {
    const char* path;
    std::string name;
  } const cases[] = {
      {"/p/tex8.tif", "tex8.tif"},
      {"/p/tex8.psd", "tex8.psd"},
      {"/p/Sk\xC3\xA4rg\xC3\xA5rd.bmp", "Sk\x8Arg\x8Crd.bmp"},
      {"/p/no ending", "no ending"},
      {"/p/a very long picture file name beyond the entry.tif", "a very long picture file na.tif"},
      {"/p/x.an-ending-longer-than-the-name-may-be", "x.an-ending-longer-than-the-nam"},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureNameOfFile(c.path), c.name) << c.path;
}

TEST_F(PictTexturesTest, LoadingABitmapAddsAnOpaquePictureNamedAfterTheFile) {
  QuorlTempDir folder;
  bool done = false;
  RunWithWindow([&](CDocWindow&) {
    CPictTexturesEditor* editor = Open();
    ASSERT_NE(editor, nullptr);
    CImage stripes(12, 6);
    FillGradient(stripes);
    const std::string path = folder.Path() + "/a very long picture file name beyond the entry.bmp";
    CImageFile file{CFileSp(path)};
    ASSERT_EQ(file.WriteBMP(stripes, true), 0);
    ASSERT_EQ(editor->LoadChosenFile(CPictTexturesEditor::kTotal, CFileSp(path), kPictureBmp), 0);
    ASSERT_EQ(C3dCImageList::Shared()->Count(), 1);
    const C3dCImage* picture = editor->GetCurrentPicture();
    ASSERT_EQ(picture, C3dCImageList::Shared()->At(0));
    EXPECT_EQ(std::string(picture->Name()), "a very long picture file na.bmp") << "the ending stays whole";
    EXPECT_EQ(picture->Width(), 12);
    // The gradient's alpha varies from pixel to pixel, so 255 throughout shows that a loaded
    // bitmap is made opaque whatever alpha it was written from.
    for (int32_t i = 0; i < 72; ++i) EXPECT_EQ(picture->Pixels()[i] >> 24, 255u) << i;
    EXPECT_TRUE(editor->Well(0)->IsShown());
    // A file that cannot be read adds nothing.
    EXPECT_NE(editor->LoadChosenFile(CPictTexturesEditor::kTotal, CFileSp(folder.Path() + "/none.bmp"),
                                     kPictureBmp),
              0);
    EXPECT_EQ(C3dCImageList::Shared()->Count(), 1);
    done = true;
  });
  EXPECT_TRUE(done);
}
