// Play and the time buttons as a user meets them: the buttons of the time palette and of an
// editor's time strip look as they did before once the pointer has left them, the time room plays an
// animation in its own length, and the room keeps its built-in velocity curves when the shipped curves file
// is missing or damaged and draws a track without ease as the straight line; the step keys show the
// scene at the time they step to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "journeys/JourneySteps.h"

namespace {

namespace fs = std::filesystem;

// The pointer taken off the palette, and the palette left to settle.
CImage PaletteAtRest(Journey& j, QPoint away) {
  j.MoveTo(away);
  j.WaitUntilStill(j.Canvas("time palette"));
  return j.Screen();
}

// Opens the time room from the time palette and waits until it is drawn.
bool OpenTimeRoom(Journey& j) {
  const QRect room = j.Canvas("time room");
  const CImage before = j.Screen();
  j.Click("time palette", "time room button");
  return j.WaitForChange(before, room) && j.WaitUntilStill(room);
}

std::string PlayFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program folder of the journey's own: the program (linked, or copied where a link cannot be
// made), its plug-ins, and a data folder whose entries are the build's, except the shipped
// velocity presets file, which `shipped` gives (none when it has no value).
fs::path ProgramWithVelocityFile(const std::string& folder, const std::optional<std::string>& shipped) {
  const char* other = std::getenv("TARNVALE_JOURNEY_PROGRAM");
  const fs::path program = other ? fs::path(other) : fs::path(TARNVALE_PROGRAM);
  const fs::path data = fs::path(TARNVALE_DATA_DIR);
  const fs::path own = fs::path(folder) / "program";
  fs::create_directories(own / "data" / "presets");
  std::error_code ec;
  fs::create_hard_link(program, own / "tarnvale", ec);
  if (ec) fs::copy_file(program, own / "tarnvale", fs::copy_options::overwrite_existing);
  fs::create_directory_symlink(other ? program.parent_path() / "plugins" : fs::path(TARNVALE_PLUGIN_DIR),
                               own / "plugins");
  for (const auto& entry : fs::directory_iterator(data))
    if (entry.path().filename() != "presets")
      fs::create_symlink(entry.path(), own / "data" / entry.path().filename());
  for (const auto& entry : fs::directory_iterator(data / "presets"))
    if (entry.path().filename() != "velocity presets.tnp")
      fs::create_symlink(entry.path(), own / "data" / "presets" / entry.path().filename());
  if (shipped) std::ofstream(own / "data" / "presets" / "velocity presets.tnp", std::ios::binary) << *shipped;
  return own / "tarnvale";
}

// Runs the journey's program in place of the build's for as long as it lives.
class PlayProgramStandIn {
 public:
  explicit PlayProgramStandIn(const fs::path& program) {
    if (const char* was = std::getenv("TARNVALE_JOURNEY_PROGRAM")) kept_ = was;
    setenv("TARNVALE_JOURNEY_PROGRAM", program.c_str(), 1);
  }
  ~PlayProgramStandIn() {
    if (kept_)
      setenv("TARNVALE_JOURNEY_PROGRAM", kept_->c_str(), 1);
    else
      unsetenv("TARNVALE_JOURNEY_PROGRAM");
  }
  PlayProgramStandIn(const PlayProgramStandIn&) = delete;
  PlayProgramStandIn& operator=(const PlayProgramStandIn&) = delete;

 private:
  std::optional<std::string> kept_;
};

// The eight slots of the time room's velocity preset strip, as the screen shows them.
std::vector<CImage> PresetStrip(const Journey& j, const CImage& screen) {
  std::vector<CImage> slots;
  for (int32_t n = 0; n < 8; ++n) {
    const QRect r = j.Element("time room", "velocity preset" + std::to_string(n));
    CImage slot(r.Width(), r.Height());
    for (int32_t y = 0; y < r.Height(); ++y)
      for (int32_t x = 0; x < r.Width(); ++x) slot.SetPixel(x, y, screen.Pixel(r.left + x, r.top + y));
    slots.push_back(std::move(slot));
  }
  return slots;
}

// A pixel of the curve area tinted by the velocity curve's light blue (a thin antialiased line
// lends each pixel of a pair a part of it), not the dark ground, the key ticks, the white time cross
// nor the yellow point markers.
bool CurveBlue(uint32_t p) {
  const int32_t r = (p >> 16) & 0xFF, b = p & 0xFF;
  return b >= 0x48 && b - r >= 0x18;
}

// The row of the curve area's column x where the curve's blue lies, or -1 when the column has none.
int32_t CurveRowAt(const CImage& s, const QRect& area, int32_t x) {
  for (int32_t y = area.top; y < area.bottom; ++y)
    if (CurveBlue(s.Pixel(x, y))) return y;
  return -1;
}

}  // namespace

TEST(Journey, PlayAndTheTimeButtonsLookAsBeforeOnceThePointerHasLeftThem) {
  Journey j("play_look");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(SetAnimationLength(j, 1));
  const QRect line = j.Element("time palette", "time guide");
  const QPoint away = Journey::Centre(j.ViewArea());
  const CImage rest = PaletteAtRest(j, away);
  j.Shot("1-at-rest");

  // Each time button used once, the pointer taken away after each.
  CImage atEnd;
  for (const char* button : {"end", "start", "next", "prev"}) {
    const CImage before = j.Screen();
    j.Click("time palette", button);
    ASSERT_TRUE(j.WaitForChange(before, line)) << "\"" << button << "\" did not move the time";
    const CImage now = PaletteAtRest(j, away);
    if (std::string(button) == "end") atEnd = now;
  }
  ASSERT_TRUE(SameAreaShown(j.Screen(), rest, line)) << "the time is not back at the start";

  // Play to the end, the pointer left on Play until it has ended.
  j.Click("time palette", "play");
  ASSERT_TRUE(j.WaitFor(line, [&](const CImage& s) { return SameAreaShown(s, atEnd, line); }))
      << "play did not reach the end";
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("time palette")));
  j.Shot("2-played");
  const CImage after = PaletteAtRest(j, away);
  j.Shot("3-pointer-away");

  for (const char* button : {"start", "prev", "play", "next", "end"})
    EXPECT_TRUE(SameAreaShown(after, rest, j.Element("time palette", button)))
        << "\"" << button << "\" does not look as it did before it was used";
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, TheMaterialEditorsTimeButtonsLookAsBeforeOnceThePointerHasLeftThem) {
  Journey j("play_strip_look");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(SetAnimationLength(j, 1));
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  const QRect editor = j.Canvas("mat comp");
  const CImage closed = j.Screen();
  j.Key("m", Journey::kCtrl);
  ASSERT_TRUE(j.WaitForChange(closed, editor)) << "Ctrl+M did not open the material editor";
  ASSERT_TRUE(j.WaitUntilStill(editor));
  const QRect strip = j.Element("mat comp", "time controls");
  const QRect readout = j.Element("mat comp", "smpte");
  const QPoint away = Journey::Centre(j.Element("mat comp", "preview"));
  auto stripAtRest = [&] {
    j.MoveTo(away);
    j.WaitUntilStill(strip);
    return j.Screen();
  };
  const CImage rest = stripAtRest();
  j.Shot("1-at-rest");

  CImage atEnd;
  for (const char* button : {"end", "start", "next", "prev"}) {
    const CImage before = j.Screen();
    j.Click("mat comp", button);
    ASSERT_TRUE(j.WaitForChange(before, readout)) << "\"" << button << "\" did not move the time";
    const CImage now = stripAtRest();
    if (std::string(button) == "end") atEnd = now;
  }
  j.Click("mat comp", "play");
  ASSERT_TRUE(j.WaitFor(readout, [&](const CImage& s) { return SameAreaShown(s, atEnd, readout); }))
      << "play did not reach the end";
  ASSERT_TRUE(j.WaitUntilStill(strip));
  j.Shot("2-played");
  // The pointer passes over Stop and comes back onto Play (each shows its hover look), then leaves
  // the strip for the preview.
  for (const char* button : {"stop", "play"}) {
    const QRect place = j.Element("mat comp", button);
    const CImage before = j.Screen();
    j.MoveTo(Journey::Centre(place));
    EXPECT_TRUE(j.WaitForChange(before, place)) << "\"" << button << "\" shows no hover look";
  }
  const CImage after = stripAtRest();
  j.Shot("3-pointer-away");

  for (const char* button : {"start", "prev", "play", "stop", "next", "end"})
    EXPECT_TRUE(SameAreaShown(after, rest, j.Element("mat comp", button)))
        << "\"" << button << "\" does not look as it did before it was used";
  const CImage open = j.Screen();
  j.Click("mat comp", "ok");
  ASSERT_TRUE(j.WaitForChange(open, editor));
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, TheTimeRoomPlaysATwoSecondAnimationForTwoSeconds) {
  Journey j("play_room_pace");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(SetAnimationLength(j, 2));
  ASSERT_TRUE(OpenTimeRoom(j)) << "no time room";
  const QRect room = j.Canvas("time room");
  // The drawer's Start, End and Play; the read-out shows the time. The pointer rests off the
  // room's buttons.
  const TimeButtons buttons{"time room",
                            "drawer 2",
                            "drawer 7",
                            "drawer 5",
                            j.Element("time room", "smpte"),
                            {room.left + 4, room.bottom + 4}};

  // The read-out at the end and at the start of the animation.
  CImage atStart, atEnd;
  ASSERT_TRUE(TimeAtStartAndEnd(j, buttons, atStart, atEnd));
  j.Shot("1-at-start");

  // From the first frame after zero to the last.
  const double seconds = SecondsPlayed(j, buttons, atStart, atEnd);
  ASSERT_GE(seconds, 0.0);
  j.Shot("2-played");
  ExpectTwoSecondsPlayed(seconds);
  const CImage played = j.Screen();
  j.Click("time room", "ok");
  ASSERT_TRUE(j.WaitForChange(played, room));
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, TheTimeRoomKeepsItsBuiltInCurvesWithoutTheShippedCurvesFile) {
  const std::string shippedBytes =
      PlayFileBytes(fs::path(TARNVALE_DATA_DIR) / "presets" / "velocity presets.tnp");
  ASSERT_GT(shippedBytes.size(), 64u);

  // The strip as the shipped file fills it.
  std::vector<CImage> shippedStrip;
  {
    Journey j("play_curves_shipped");
    ASSERT_TRUE(j.StartAndEndSplash());
    ASSERT_TRUE(OpenTimeRoom(j)) << "no time room";
    const CImage open = j.Screen();
    shippedStrip = PresetStrip(j, open);
    j.Shot("1-room");
    j.Click("time room", "ok");
    ASSERT_TRUE(j.WaitForChange(open, j.Canvas("time room")));
    EXPECT_EQ(j.Quit(), 0);
  }
  // Slot 0 is the straight line, slots 1 to 3 the built-in curves, the rest empty.
  ASSERT_FALSE(SamePicture(shippedStrip[1], shippedStrip[7])) << "the shipped curves are not shown";

  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::string reason;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "the file or its folder does not exist (error -43)"},
      {"cut_short", shippedBytes.substr(0, shippedBytes.size() / 2), "it is damaged (cut short) (error -39)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Journey j(std::string("play_curves_") + c.name);
    const fs::path program = ProgramWithVelocityFile(j.Folder(), c.file);
    PlayProgramStandIn standIn(program);
    ASSERT_TRUE(j.StartAndEndSplash());
    const QRect room = j.Canvas("time room");
    j.Click("time palette", "time room button");

    // The file is named once.
    const std::string shippedPath =
        (program.parent_path() / "data" / "presets" / "velocity presets.tnp").string();
    QRect where;
    const CImage said =
        MessageBoxPicture(j.Console(), "\"" + shippedPath + "\" could not be read: " + c.reason + ".", where);
    ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return ShowsPicture(s, said, where); }))
        << "no message naming " << shippedPath;
    j.Shot("1-named");
    const CImage named = j.Screen();
    j.Key("Return");
    ASSERT_TRUE(j.WaitForChange(named, where));
    ASSERT_TRUE(j.WaitUntilStill(room));
    EXPECT_FALSE(ShowsPicture(j.Screen(), said, where)) << "the file was named again";
    j.Shot("2-room");

    const std::vector<CImage> strip = PresetStrip(j, j.Screen());
    for (size_t n = 0; n < strip.size(); ++n)
      EXPECT_TRUE(SamePicture(strip[n], shippedStrip[n])) << "preset slot " << n << " is not as shipped";
    const CImage open = j.Screen();
    j.Click("time room", "ok");
    ASSERT_TRUE(j.WaitForChange(open, room));
    EXPECT_EQ(j.Quit(), 0);
  }
}

TEST(Journey, TheTimeRoomDrawsATrackWithoutEaseAsTheStraightDiagonal) {
  Journey j("play_linear_curve");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere")) << "no sphere";
  ASSERT_TRUE(SetAnimationLength(j, 2));
  // Keyed at the end too, so each of its tracks runs from a key at zero to one at two seconds.
  const QRect line = j.Element("time palette", "time guide");
  const CImage atStart = j.Screen();
  j.Click("time palette", "end");
  ASSERT_TRUE(j.WaitForChange(atStart, line)) << "End did not move the time";
  // The key indicator follows the time guide a moment later: lit at zero, where the sphere has its
  // key, dark at the end only once the palette stands still.
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("time palette")));
  const QRect indicator = j.Element("time palette", "key");
  const CImage unkeyed = j.Screen();
  j.Click("time palette", "add key");
  ASSERT_TRUE(j.WaitForChange(unkeyed, indicator)) << "Add Key did not light the key indicator";
  ASSERT_TRUE(OpenTimeRoom(j)) << "no time room";

  // The sphere's row opens to its tracks; its first track, Position, becomes the curve's track.
  const QRect rows = j.Element("time room", "timeline area");
  const QRect curve = j.Element("time room", "curve area");
  const auto rowText = [&](int32_t row) { return QPoint{rows.left + 60, rows.top + 20 * row + 10}; };
  const CImage closed = j.Screen();
  j.Click(rowText(0));
  ASSERT_TRUE(j.WaitForChange(closed, rows)) << "the sphere's row did not open";
  ASSERT_TRUE(j.WaitUntilStill(rows));
  const CImage opened = j.Screen();
  j.Click(rowText(1));
  ASSERT_TRUE(j.WaitForChange(opened, curve)) << "choosing Position drew nothing in the curve area";
  ASSERT_TRUE(j.WaitUntilStill(curve));
  const CImage shown = j.Screen();
  j.Shot("1-position-curve");

  // Without an ease curve the track plays at an even pace: the straight line from the curve area's
  // lower left corner to its upper right one, across every column.
  int32_t drawn = 0;
  for (int32_t x = curve.left + 4; x < curve.right - 4; ++x)
    if (CurveRowAt(shown, curve, x) >= 0) ++drawn;
  const int32_t columns = curve.Width() - 8;
  EXPECT_GT(drawn, columns * 9 / 10) << "the curve shows in " << drawn << " of " << columns
                                     << " columns: " << j.Keep("curve", shown, curve);
  const int32_t quarter = curve.Width() / 4;
  const int32_t low = CurveRowAt(shown, curve, curve.left + quarter);
  const int32_t high = CurveRowAt(shown, curve, curve.right - quarter);
  EXPECT_GT(low, curve.top + curve.Height() / 2) << "a quarter in, the line is not in the lower half";
  EXPECT_GE(high, curve.top);
  EXPECT_LT(high, curve.top + curve.Height() / 2) << "three quarters in, the line is not in the upper half";

  j.Click("time room", "ok");
  ASSERT_TRUE(j.WaitForChange(shown, j.Canvas("time room")));
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, ATimeSetByKeysOrTypedShowsTheSceneAtThatTimeWithAutoKeyOff) {
  Journey j("play_step_keys");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  ASSERT_TRUE(CreateFromPalette(j, "sphere")) << "no sphere";
  ASSERT_TRUE(SetAnimationLength(j, 2));
  const QRect line = j.Element("time palette", "time guide");
  const QPoint aside{view.left + 8, view.bottom - 8};

  // The sphere moved to the right at the end, keyed there by auto-key.
  const CImage atStart = j.Screen();
  ASSERT_TRUE(ClickAndSettle(j, "time palette", "end", atStart, line, aside, view))
      << "End did not move the time";
  const CImage unmoved = j.Screen();
  for (int32_t i = 0; i < 4; ++i) j.Key("Right", Journey::kShift);
  ASSERT_TRUE(j.WaitForChange(unmoved, view)) << "the arrows did not move the sphere";
  ASSERT_TRUE(j.WaitUntilStill(view));

  // The scene at the start and at the end, as Start and End show them.
  const CImage moved = j.Screen();
  ASSERT_TRUE(ClickAndSettle(j, "time palette", "start", moved, view, aside, view))
      << "Start did not show the sphere where it began";
  const CImage sceneAtStart = j.Screen();
  ASSERT_TRUE(ClickAndSettle(j, "time palette", "end", sceneAtStart, view, aside, view))
      << "End did not show the moved sphere";
  const CImage sceneAtEnd = j.Screen();
  j.Shot("1-at-end");

  // Auto-key off, then back to time zero by the comma key (each press a step back, none below zero).
  ASSERT_TRUE(ChooseFromPopup(j, "time palette", "time options", 0));
  j.MoveTo(aside);
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("time palette")));
  const CImage beforeKeys = j.Screen();
  for (int32_t i = 0; i < 12; ++i) j.Key("comma");
  ASSERT_TRUE(j.WaitForChange(beforeKeys, line)) << "the comma key did not move the time";
  const bool shown = j.WaitFor(view, [&](const CImage& s) { return SameAreaShown(s, sceneAtStart, view); });
  j.Shot("2-stepped-back");
  EXPECT_TRUE(shown) << "at time zero the view shows " << j.Keep("view-seen", j.Screen(), view)
                     << "; Start showed " << j.Keep("view-at-start", sceneAtStart, view) << " and End "
                     << j.Keep("view-at-end", sceneAtEnd, view);

  // Animation Setup's current time, typed, shows the scene at that time too.
  ASSERT_TRUE(j.MenuCommand("Render", "Animation Setup"));
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return AnimationSetupUp(j, s); }));
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("edit time")));
  j.Click("edit time", "text cur second");
  j.Key("a", Journey::kCtrl);
  j.Type("2");
  j.Click("edit time", "ok");
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return !AnimationSetupUp(j, s); }));
  j.MoveTo(aside);
  const bool typed = j.WaitFor(view, [&](const CImage& s) { return SameAreaShown(s, sceneAtEnd, view); });
  j.Shot("3-typed-end");
  EXPECT_TRUE(typed) << "at the typed end the view shows " << j.Keep("view-typed", j.Screen(), view)
                     << "; End showed " << j.Keep("view-at-end", sceneAtEnd, view);
  EXPECT_EQ(j.Quit(), 0);
}
