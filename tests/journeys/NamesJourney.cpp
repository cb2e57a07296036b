// A document saved under a name outside ASCII, in a folder named outside ASCII, shows its name
// letter for letter: the render report's title and Make Movie's File line. (The Folder line
// shortens a long path in its middle; the dialog's own test holds its letters.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "journeys/JourneySteps.h"
#include "journeys/support/Journey.h"
#include "quorl/CFoStyle.h"

namespace {

// "Skärgård öar" as the interface draws it (the Windows character set) and as the disk has it.
const std::string kShownName =
    "Sk\xE4rg\xE5rd \xF6"
    "ar";
const std::string kFileName =
    "Sk\xC3\xA4rg\xC3\xA5rd \xC3\xB6"
    "ar";
// "Fjällsjö", likewise.
const std::string kShownFolder = "Fj\xE4llsj\xF6";
const std::string kFolderName = "Fj\xC3\xA4llsj\xC3\xB6";

// First and last column of `area` holding a pixel darker than half grey (the text's ink), as
// a width; 0 for none.
int32_t InkWidth(const CImage& picture, const QRect& area) {
  int32_t first = -1, last = -1;
  for (int32_t x = area.left; x < area.right; ++x)
    for (int32_t y = area.top; y < area.bottom; ++y) {
      const uint32_t p = picture.Pixel(x, y);
      const uint32_t grey = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
      if (grey >= 128) continue;
      if (first < 0) first = x;
      last = x;
      break;
    }
  return first < 0 ? 0 : last - first + 1;
}

// The ink width of `text` drawn in the style of a text element on a white face of its size.
int32_t DrawnWidth(const Journey& j, const std::string& canvas, const std::string& element,
                   const std::string& text) {
  const QRect box = j.Element(canvas, element);
  CImage face(box.Width(), box.Height());
  std::fill(face.Pixels(), face.Pixels() + size_t(box.Width()) * size_t(box.Height()), 0xFFFFFFFFu);
  j.TextStyle(canvas, element).Draw(face, text, face.Bounds(), face.Bounds());
  return InkWidth(face, face.Bounds());
}

// The element shows `text`, not the same bytes read one letter a byte (the garbled form is much
// wider, so the check can tell the two apart).
void ExpectShowsText(const Journey& j, const CImage& screen, const std::string& canvas,
                     const std::string& element, const std::string& text, const std::string& garbled) {
  const int32_t shown = InkWidth(screen, j.Element(canvas, element));
  const int32_t right = DrawnWidth(j, canvas, element, text);
  const int32_t wrong = DrawnWidth(j, canvas, element, garbled);
  ASSERT_GT(std::abs(right - wrong), 8) << "the check cannot tell the name from its bytes";
  EXPECT_NEAR(shown, right, 1) << element << ": " << shown << " px of ink where the name takes " << right
                               << " (its bytes read one a letter take " << wrong << ")";
}

}  // namespace

TEST(Journey, ADocumentNamedOutsideAsciiShowsItsNameLetterForLetter) {
  Journey j("names");
  ASSERT_TRUE(j.StartAndEndSplash());
  const std::string home = j.Folder() + "/home";
  const std::string folder = home + "/" + kFolderName;
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(CreateFromPalette(j, "cube"));
  // Saved under its name typed as a user types it: each letter a key of its own.
  const CImage before = j.Screen();
  j.Key("s", Journey::kCtrl);
  const QRect dialog = FileDialogRect(j);
  ASSERT_TRUE(j.WaitForChange(before, dialog) && j.WaitUntilStill(dialog)) << "no file dialog";
  // The keyboard has keys for ASCII; the other letters come as a remote desktop sends them.
  for (const char c : "~/" + kShownFolder + "/" + kShownName) {
    if (uint8_t(c) < 0x80)
      j.Type(std::string(1, c));
    else
      j.TypeBySpareKeys(std::string(1, c));
  }
  j.Key("Return");
  if (!j.WaitForFile(folder + "/" + kFileName + ".tn3")) {
    std::string there;
    for (const auto& e : std::filesystem::recursive_directory_iterator(home))
      there += " \"" + e.path().string().substr(home.size()) + "\"";
    FAIL() << "the document is not on disk by its name; the folder holds" << there;
  }

  // The render report's title.
  ASSERT_TRUE(RenderUnselectedUntilReport(j));
  const QRect ok = j.Element("report render time", "ok");
  j.Shot("1-report");
  ExpectShowsText(j, j.Screen(), "report render time", "report doc title", kShownName, kFileName);
  const CImage report = j.Screen();
  j.Click(Journey::Centre(ok));
  ASSERT_TRUE(j.WaitForChange(report, ok)) << "the report stayed";

  // Make Movie's File line: the movie is named after the document (the shipped writer's first
  // format writes .mp4).
  ASSERT_TRUE(OpenMakeMovie(j));
  j.Shot("2-movie");
  ExpectShowsText(j, j.Screen(), "make movie", "fname", kShownName + ".mp4", kFileName + ".mp4");
  j.Click("make movie", "cancel");
  EXPECT_EQ(j.Quit(), 0);
}
