// Output stopped by the user while a slow picture is under way: a movie stopped during its first
// frame, over an older movie of its name, keeps that movie byte for byte and leaves nothing beside
// it; Ctrl+Q during a frame, or as the next frame begins, stops that frame and asks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "app/PaletteLayout.h"
#include "journeys/DialogSteps.h"
#include "journeys/JourneySteps.h"

namespace {

namespace fs = std::filesystem;

// A document of 1280 x 960 rendered three times that size (the largest the dialog offers for it)
// with fine anti-aliasing: a picture that takes many seconds even on a fast machine, long enough to
// be stopped on the way.
constexpr QPoint kSlowDocument{1280, 960};

// File > Document Setup…: the width typed (the height follows), "x 3" and "Fine", OK; true once
// the dialog is gone.
bool SetUpSlowPictures(Journey& j) {
  const CImage before = j.Screen();
  if (!j.MenuCommand("File", "Document Setup", {"Revert"})) return false;
  if (!WaitForDialog(j, "doc setup", before)) return false;
  // The width field has the focus with its text selected: typing replaces it.
  j.Type(std::to_string(kSlowDocument.x));
  j.Key("Tab");
  j.Click("doc setup", "render res 5");
  j.Click("doc setup", "check aa fine");
  j.WaitUntilStill(j.Canvas("doc setup"));
  j.Shot("setup");
  const CImage up = j.Screen();
  j.Click("doc setup", "ok");
  return WaitForDialogGone(j, "doc setup", up);
}

// Where the palettes and the view stand around the slow document.
PalettePlaces SlowDocumentPlaces(const Journey& j) {
  auto size = [&](const char* canvas) {
    const QRect r = j.Canvas(canvas);
    return QPoint{r.Width(), r.Height()};
  };
  const PaletteSizes sizes{size("control palette"), size("create palette"), size("time palette"),
                           size("display palette")};
  return PlacePalettes(j.Console(), kSlowDocument, sizes, false);
}

// The view of the slow document, where the palettes make room for it.
QRect SlowDocumentView(const Journey& j) { return SlowDocumentPlaces(j).viewArea; }

// The rendered sky is blue above the horizon; the scene's backdrop there is a warm grey.
bool RenderedSkyBlue(uint32_t p) { return int32_t(p & 0xFF) > int32_t((p >> 16) & 0xFF) + 60; }

std::string StoppedOutputBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> StoppedOutputNames(const std::string& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.insert(e.path().filename().string());
  return out;
}

}  // namespace

TEST(Journey, AMovieStoppedInItsFirstFrameKeepsTheOlderMovieOfItsName) {
  Journey j("movie_stopped_early");
  ASSERT_TRUE(j.StartAndEndSplash());
  const std::string movies = j.Folder() + "/home/movies";
  fs::create_directories(movies);
  const std::string film = movies + "/film.mp4";
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  ASSERT_TRUE(SetUpSlowPictures(j));

  // Render > Make Movie…, the working range (the new scene has no animation: one frame) into
  // ~/movies/film.mp4, where an older movie then stands.
  ASSERT_TRUE(OpenMakeMovie(j));
  j.Click("make movie", "button working box");
  const CImage listed = j.Screen();
  j.Click("make movie", "set loc");
  ASSERT_TRUE(ChooseByTypedPath(j, listed, "~/movies/film"));
  ASSERT_TRUE(j.WaitForChange(listed, j.Element("make movie", "fname"))) << "the movie dialog shows no file";
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("make movie")));
  const std::string older = "an older movie, kept unless a new one is made";
  std::ofstream(film, std::ios::binary) << older;

  // Make Movie, Replace.
  j.Click("make movie", "ok");
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) {
    return DialogShown(j, s, "replace movie") && ElementDrawn(j, s, "replace movie", "rm replace");
  })) << "no question whether to replace the older movie";
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("replace movie")));
  j.Shot("1-replace");
  j.Click("replace movie", "rm replace");
  // The first frame is under way once the writer's partial file stands beside the older movie and
  // the frame's first coarse picture shows the sky at the top of the view.
  const QRect view = SlowDocumentView(j);
  const QRect sky{view.left + 20, view.top + 10, view.right - 20, view.top + 40};
  ASSERT_TRUE(j.WaitFor(sky, [&](const CImage& s) {
    return StoppedOutputNames(movies).size() > 1 && ShareOf(s, sky, RenderedSkyBlue) > 0.9;
  })) << "the movie did not begin";

  // Esc during the first frame asks; "Stop Movie" (Escape) ends the movie there.
  // (The question's face covers most of its place: the white horizon behind it is no face.)
  j.Key("Escape");
  ASSERT_TRUE(j.WaitFor(j.Canvas("cancel render"), [&](const CImage& s) {
    return DialogShown(j, s, "cancel render", 0.6);
  })) << "Esc did not stop the frame";
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("cancel render")));
  j.Shot("2-asked");
  j.Key("Escape");
  ASSERT_TRUE(j.WaitFor([&](const CImage&) { return StoppedOutputNames(movies).size() == 1; }))
      << "the movie did not end";
  ASSERT_TRUE(j.WaitUntilStill());
  j.Shot("3-stopped");
  EXPECT_EQ(StoppedOutputBytes(film), older) << "the movie of no frames replaced the older one";
  EXPECT_EQ(StoppedOutputNames(movies), std::set<std::string>{"film.mp4"});
  EXPECT_EQ(j.Quit(), 0);
}

namespace {

// The cancel-render question (its line of text drawn on its face) stands on the screen.
bool MovieQuestionUp(Journey& j) {
  const QRect line = j.Element("cancel render", "cancel render text");
  const CImage face = FacePicture(line, j.CanvasBackground("cancel render"));
  const CImage asked =
      TextOver(face, j.TextStyle("cancel render", "cancel render text"), "The frame's render was stopped.");
  return j.WaitFor(
             line, [&](const CImage& s) { return ShowsPicture(s, asked, line); }, 4 * Journey::kWaitMs) &&
         j.WaitUntilStill(j.Canvas("cancel render"));
}

// The frames an MP4 file holds: the sample count of its (one) track's sample size box; -1 when
// there is none.
int64_t MovieFrames(const std::string& path) {
  const std::string bytes = StoppedOutputBytes(path);
  const size_t at = bytes.find("stsz");
  if (at == std::string::npos || at + 16 > bytes.size()) return -1;
  int64_t count = 0;
  for (size_t i = at + 12; i < at + 16; ++i) count = count * 256 + uint8_t(bytes[i]);
  return count;
}

// Render > Make Movie… into ~/movies/film with the whole animation, then Make Movie: true once
// the first frame is under way (the writer's partial file stands in the folder and the frame's
// first coarse picture shows the sky at the top of the view).
bool MakeFilmUntilUnderWay(Journey& j, const std::string& movies) {
  if (!OpenMakeMovie(j)) return false;
  const CImage listed = j.Screen();
  j.Click("make movie", "set loc");
  if (!ChooseByTypedPath(j, listed, "~/movies/film")) return false;
  if (!j.WaitForChange(listed, j.Element("make movie", "fname")) || !j.WaitUntilStill(j.Canvas("make movie")))
    return false;
  j.Click("make movie", "ok");
  const QRect view = SlowDocumentView(j);
  const QRect sky{view.left + 20, view.top + 10, view.right - 20, view.top + 40};
  return j.WaitFor(sky, [&](const CImage& s) {
    return StoppedOutputNames(movies).size() == 1 && ShareOf(s, sky, RenderedSkyBlue) > 0.9;
  });
}

}  // namespace

// A key while a movie runs stops the frame under way and asks, as the README says. Ctrl+Q during
// the first frame: Stop Movie (Escape) ends the movie with no frame made. Ctrl+Q as the second
// frame begins, after the first was written: the second frame stops too, and the movie holds the
// first alone.
TEST(Journey, CtrlQDuringAMovieFrameOrAsTheNextBeginsStopsTheFrameAndAsks) {
  Journey j("movie_keys");
  ASSERT_TRUE(j.StartAndEndSplash());
  const std::string movies = j.Folder() + "/home/movies";
  const std::string film = movies + "/film.mp4";
  fs::create_directories(movies);
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  ASSERT_TRUE(SetUpSlowPictures(j));
  ASSERT_TRUE(SetAnimationLength(j, 1));

  // During the first frame.
  ASSERT_TRUE(MakeFilmUntilUnderWay(j, movies)) << "the movie did not begin";
  j.Key("q", Journey::kCtrl);
  ASSERT_TRUE(MovieQuestionUp(j)) << "Ctrl+Q did not ask";
  j.Shot("1-asked-in-frame");
  j.Key("Escape");
  // The movie ends when the writer's partial file goes.
  const auto ended = [&](const CImage&) {
    for (const std::string& name : StoppedOutputNames(movies))
      if (name != "film.mp4") return false;
    return true;
  };
  ASSERT_TRUE(j.WaitFor(ended)) << "the movie did not end";
  ASSERT_TRUE(j.WaitUntilStill());
  EXPECT_FALSE(fs::exists(film)) << "the frame went on to its end and was made into a movie";

  // As the second frame begins: the control palette shows its time.
  ASSERT_TRUE(MakeFilmUntilUnderWay(j, movies)) << "the second movie did not begin";
  // The control palette's time display, where the palettes stand around the slow document.
  const QRect shown = j.Element("control palette", "smpte"), palette = j.Canvas("control palette");
  const QRect control = SlowDocumentPlaces(j).control;
  const QRect time = QOffset(shown, control.left - palette.left, control.top - palette.top);
  const CImage firstFrame = j.Screen();
  ASSERT_TRUE(j.WaitForChange(firstFrame, time, 10 * Journey::kWaitMs)) << "the second frame did not begin";
  j.Key("q", Journey::kCtrl);
  ASSERT_TRUE(MovieQuestionUp(j)) << "Ctrl+Q as the second frame began did not ask";
  j.Shot("2-asked-next-frame");
  j.Key("Escape");
  ASSERT_TRUE(j.WaitForFile(film)) << "the movie of the frame done was not made";
  ASSERT_TRUE(j.WaitFor(ended)) << "the movie did not end";
  ASSERT_TRUE(j.WaitUntilStill());
  j.Shot("3-stopped");
  EXPECT_EQ(MovieFrames(film), 1) << "the second frame went on to its end and was written";
  EXPECT_EQ(j.Quit(), 0);
}
