// Output stopped by the user while a slow picture is under way: a movie stopped during its first
// frame, over an older movie of its name, keeps that movie byte for byte and leaves nothing beside
// it.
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

// The view of the slow document, where the palettes make room for it.
QRect SlowDocumentView(const Journey& j) {
  auto size = [&](const char* canvas) {
    const QRect r = j.Canvas(canvas);
    return QPoint{r.Width(), r.Height()};
  };
  const PaletteSizes sizes{size("control palette"), size("create palette"), size("time palette"),
                           size("display palette")};
  return PlacePalettes(j.Console(), kSlowDocument, sizes, false).viewArea;
}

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
