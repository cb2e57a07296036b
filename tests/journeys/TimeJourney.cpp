// Time as a user meets it: play runs an animation in its own length, and what the time buttons
// and the camera keys leave behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>

#include "docwindow/DocWindowFixture.h"
#include "journeys/DialogSteps.h"
#include "journeys/JourneySteps.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CFileSp.h"

namespace {

using TimeJourneyClock = std::chrono::steady_clock;

// A cheap fingerprint of an area, to count how often it changes.
uint64_t AreaPrint(const CImage& s, const QRect& area) {
  uint64_t h = 1469598103934665603ull;
  for (int32_t y = area.top; y < area.bottom; y += 2)
    for (int32_t x = area.left; x < area.right; x += 2)
      h = (h ^ (s.Pixel(x, y) & 0xFFFFFF)) * 1099511628211ull;
  return h;
}

// A camera as a saved document keeps it: its angles, where it looks, where its eye is.
struct SavedCamera {
  double pitch = 0.0, yaw = 0.0;
  C3dVector forward, eye;
};
using SavedCameras = std::map<int32_t, SavedCamera>;

// Opens each saved document in the program's own document window (no display) and reads its
// main and director cameras.
std::map<std::string, SavedCameras> CamerasIn(const std::vector<std::string>& paths) {
  std::map<std::string, SavedCameras> read;
  DocProgram program;
  program.RunOnHeartbeat([&](CDocWindow& w) {
    for (const std::string& path : paths) {
      CFileSp file;
      file.Set(path);
      ASSERT_EQ(w.OpenDocument(false, &file, false), 0) << path;
      for (int32_t which :
           {int32_t(CEditedDocument::kMainCamera), int32_t(CEditedDocument::kDirectorCamera)}) {
        C3dBaseCamera* camera = w.Camera(which);
        ASSERT_NE(camera, nullptr) << path;
        C3dMatrix eye;
        C3dMatrix::Multiply(camera->Transform().OriginMatrix(), camera->Transform().LocalToWorld(), eye);
        SavedCamera& c = read[path][which];
        c.pitch = camera->Pitch();
        c.yaw = camera->Yaw();
        c.forward = C3dVector(eye.m[2][0], eye.m[2][1], eye.m[2][2]);
        c.eye = eye.Translation();
      }
    }
  });
  return read;
}

double EyeDistance(const C3dVector& a, const C3dVector& b) { return std::sqrt((a - b).LengthSq()); }

double DegreesBetween(const C3dVector& a, const C3dVector& b) {
  const double dot = a.x * b.x + a.y * b.y + a.z * b.z;
  const double la = std::sqrt(a.LengthSq()), lb = std::sqrt(b.LengthSq());
  return std::acos(std::clamp(dot / (la * lb), -1.0, 1.0)) * 180.0 / 3.14159265358979323846;
}

// File > Save As under `name` in `folder`, as often as the journey likes.
bool SaveNamed(Journey& j, const std::string& folder, const std::string& name) {
  return SaveTyped(j, folder + "/" + name, folder + "/" + name + ".tn3", true);
}

}  // namespace

TEST(Journey, PlayShowsATwoSecondAnimationForTwoSeconds) {
  Journey j("time_play");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(SetAnimationLength(j, 2));
  const QPoint away = Journey::Centre(j.ViewArea());
  const TimeButtons buttons{
      "time palette", "start", "end", "play", j.Element("time palette", "time guide"), away};

  // Where the scrubber stands at the end and at the start of the animation.
  CImage atStart, atEnd;
  ASSERT_TRUE(TimeAtStartAndEnd(j, buttons, atStart, atEnd));
  j.Shot("1-at-start");

  // Play: from the first frame after zero to the last.
  const double seconds = SecondsPlayed(j, buttons, atStart, atEnd);
  ASSERT_GE(seconds, 0.0);
  j.Shot("2-played");
  ExpectTwoSecondsPlayed(seconds);
  j.MoveTo(away);
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("time palette")));
  j.Shot("3-after-play");
  EXPECT_EQ(j.Quit(), 0);
}

TEST(Journey, CtrlArrowsTurnTheViewByStepsAndStayWithinOneTurn) {
  Journey j("time_camera_keys");
  ASSERT_TRUE(j.StartAndEndSplash());
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  const QRect view = j.ViewArea();
  const std::string home = j.Folder() + "/home";
  CImage before = SettledView(j);
  ASSERT_TRUE(SaveNamed(j, home, "start"));

  // One tap of Ctrl+Up: the view looks up by one step.
  before = SettledView(j);
  j.Key("Up", Journey::kCtrl);
  ASSERT_TRUE(j.WaitForChange(before, view)) << "Ctrl+Up did not turn the view";
  SettledView(j);
  j.Shot("1-after-ctrl-up");
  ASSERT_TRUE(SaveNamed(j, home, "tapped"));

  // Ctrl+Right held through more steps than make a whole turn, at the rate keys repeat.
  uint64_t last = AreaPrint(SettledView(j), view);
  int32_t changes = 0;
  const auto pressed = TimeJourneyClock::now();
  ASSERT_TRUE(j.KeyHeldUntil("Right", Journey::kCtrl, view,
                             [&](const CImage& s) {
                               const uint64_t now = AreaPrint(s, view);
                               if (now != last) ++changes, last = now;
                               return changes >= 75;
                             }))
      << "holding Ctrl+Right turned the view only " << changes << " times";
  const double held = std::chrono::duration<double>(TimeJourneyClock::now() - pressed).count();
  SettledView(j);
  j.Shot("2-after-holding-ctrl-right");
  ASSERT_TRUE(SaveNamed(j, home, "held"));
  EXPECT_EQ(j.Quit(), 0);

  const std::string start = home + "/start.tn3", tapped = home + "/tapped.tn3", after = home + "/held.tn3";
  auto cameras = CamerasIn({start, tapped, after});
  ASSERT_EQ(cameras.size(), 3u);
  const int32_t director = CEditedDocument::kDirectorCamera;
  const SavedCamera& s0 = cameras[start][director];
  const SavedCamera& s1 = cameras[tapped][director];
  const SavedCamera& s2 = cameras[after][director];
  EXPECT_NEAR(DegreesBetween(s0.forward, s1.forward), 5.0, 1e-3)
      << "one tap turned the view by another angle";
  EXPECT_GT(s1.forward.y, s0.forward.y) << "Ctrl+Up looked down";
  EXPECT_NEAR(s1.yaw, s0.yaw, 1e-9) << "Ctrl+Up turned the view sideways";
  // 75 steps of 5 degrees are more than a turn; the angles still lie within one.
  EXPECT_LE(std::fabs(s2.yaw), 3.14159265358979323846 + 1e-9)
      << "yaw " << s2.yaw * 180.0 / 3.14159265358979323846;
  EXPECT_LE(std::fabs(s2.pitch), 3.14159265358979323846 + 1e-9);
  // After the first step a held key waits half a second, then steps at most 20 times a second.
  EXPECT_GE(held, 3.5) << changes << " steps in " << held << " s";
}

TEST(Journey, CtrlZAfterACameraTurnByKeysTakesBackTheTurnNotTheEditBeforeIt) {
  Journey j("time_turn_undo");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  // The edit before the turn: a sphere made.
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  const CImage made = SettledView(j);
  j.Shot("1-sphere-made");
  j.Key("Left", Journey::kCtrl);
  ASSERT_TRUE(j.WaitForChange(made, view)) << "Ctrl+Left did not turn the view";
  SettledView(j);
  j.Shot("2-turned");
  j.Key("z", Journey::kCtrl);
  EXPECT_TRUE(j.WaitFor(view, [&](const CImage& s) { return SameShare(s, made, view) > 0.995; }))
      << "Ctrl+Z did not bring back the view before the turn";
  SettledView(j);
  j.Shot("3-undone");
  EXPECT_GT(SameShare(j.Screen(), made, view), 0.995) << "the sphere or the view changed";
  EXPECT_EQ(j.Quit(), 0);
}

// A memory dot clicked, the pointer gone from the palette (to the view, as a user's goes), the
// view turned by keys: the dot's next click brings its view back rather than storing the turn.
TEST(Journey, AMemoryDotBringsBackItsViewAfterTheViewTurnedByKeys) {
  Journey j("time_dot_recall");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  const QPoint dot = Journey::Centre(j.Element("control palette", "view 4 dot"));
  j.Click(dot);
  const CImage stored = SettledView(j);
  j.Shot("1-stored");
  j.MoveTo(Journey::Centre(view));
  j.Key("Left", Journey::kCtrl);
  j.Key("Left", Journey::kCtrl);
  ASSERT_TRUE(j.WaitFor(view, [&](const CImage& s) { return SameShare(s, stored, view) < 0.99; }))
      << "Ctrl+Left did not turn the view";
  const CImage turned = SettledView(j);
  j.Shot("2-turned");
  j.Click(dot);
  EXPECT_TRUE(j.WaitFor(view, [&](const CImage& s) { return SameShare(s, stored, view) > 0.995; }))
      << "the dot did not bring back its view";
  SettledView(j);
  j.Shot("3-recalled");
  EXPECT_LT(SameShare(turned, stored, view), 0.99) << "the turn did not show";
  EXPECT_EQ(j.Quit(), 0);
}

namespace {
// Rows of the control palette's popups, separators counted.
constexpr int32_t kViewMainCameraRow = 1;
constexpr int32_t kMainCameraDirectorToCameraRow = 2;
constexpr int32_t kMainCameraEditRow = 4;
// The track popup: no target, a separator, then the scene's objects by name: "Plane 0", "Sphere 0".
constexpr int32_t kTrackedRow = 3;

bool ShowMainCamera(Journey& j) {
  const CImage before = SettledView(j);
  if (!ChooseFromPopup(j, "control palette", "view options menu", kViewMainCameraRow)) return false;
  return j.WaitForChange(before, j.ViewArea()) && j.WaitUntilStill(j.ViewArea());
}

bool OpenMainCameraEditor(Journey& j) {
  const CImage before = SettledView(j);
  return ChooseFromPopup(j, "control palette", "camera options menu", kMainCameraEditRow) &&
         WaitForDialog(j, "edit camera", before);
}
}  // namespace

TEST(Journey, DirectorToCameraPutsATypedMainCameraAtTheDirectorsEyeAsOneUndo) {
  Journey j("time_match_camera");
  ASSERT_TRUE(j.StartAndEndSplash());
  const std::string home = j.Folder() + "/home";
  ASSERT_TRUE(ShowMainCamera(j)) << "the view did not show the main camera";
  // The main camera placed by typing: raised and turned.
  ASSERT_TRUE(OpenMainCameraEditor(j));
  TypeInto(j, "edit camera", "offset y", "300");
  TypeInto(j, "edit camera", "rotate y", "30");
  j.Shot("1-typed-placement");
  ASSERT_TRUE(CloseAndSeeGone(j, "edit camera", Closing::kOk, j.Screen()));
  ASSERT_TRUE(SaveNamed(j, home, "placed"));
  // The saved scene opened again.
  const CImage saved = SettledView(j);
  j.Key("o", Journey::kCtrl);
  ASSERT_TRUE(ChooseByTypedPath(j, saved, home + "/placed.tn3"));
  ASSERT_TRUE(j.WaitUntilStill(j.ViewArea()));
  // An opened scene shows the director: the main camera again.
  ASSERT_TRUE(ShowMainCamera(j)) << "the view did not show the main camera";
  const CImage placed = SettledView(j);
  j.Shot("2-reopened");
  ASSERT_TRUE(ChooseFromPopup(j, "control palette", "camera options menu", kMainCameraDirectorToCameraRow));
  ASSERT_TRUE(j.WaitForChange(placed, j.ViewArea())) << "Go to Director changed nothing";
  SettledView(j);
  j.Shot("3-matched");
  ASSERT_TRUE(SaveNamed(j, home, "matched"));
  const CImage matched = SettledView(j);
  j.Key("z", Journey::kCtrl);
  EXPECT_TRUE(j.WaitForChange(matched, j.ViewArea())) << "Ctrl+Z did not take the match back";
  SettledView(j);
  j.Shot("4-undone");
  ASSERT_TRUE(SaveNamed(j, home, "undone"));
  EXPECT_EQ(j.Quit(), 0);

  const std::string before = home + "/placed.tn3", after = home + "/matched.tn3", back = home + "/undone.tn3";
  auto cameras = CamerasIn({before, after, back});
  ASSERT_EQ(cameras.size(), 3u);
  const int32_t main = CEditedDocument::kMainCamera, director = CEditedDocument::kDirectorCamera;
  // The main camera sees what the director saw: its eye at the director's, looking the same way.
  EXPECT_LT(EyeDistance(cameras[after][main].eye, cameras[before][director].eye), 1e-6)
      << "the main camera's eye is not where the director's is";
  EXPECT_LT(DegreesBetween(cameras[after][main].forward, cameras[before][director].forward), 1e-3);
  // One Ctrl+Z puts it back where it was typed.
  EXPECT_LT(EyeDistance(cameras[back][main].eye, cameras[before][main].eye), 1e-6)
      << "Ctrl+Z did not bring the main camera back";
  EXPECT_LT(DegreesBetween(cameras[back][main].forward, cameras[before][main].forward), 1e-3);
}

TEST(Journey, TrackingATargetFromTheCameraEditorAimsTheViewAtOnce) {
  Journey j("time_track_target");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect view = j.ViewArea();
  ASSERT_TRUE(ShowMainCamera(j));
  ASSERT_TRUE(CreateFromPalette(j, "sphere"));
  SettledView(j);
  // The sphere moved well to the right of the middle of the view.
  const QRect made = HandleBounds(j.Screen(), view);
  ASSERT_GT(made.Width(), 10) << "the new sphere is not selected";
  const QPoint grab = Journey::Centre(made);
  ASSERT_TRUE(j.Drag(grab, {grab.x + 200, grab.y}, view));
  SettledView(j);
  const QRect moved = HandleBounds(j.Screen(), view);
  const int32_t middle = Journey::Centre(view).x;
  ASSERT_GT(Journey::Centre(moved).x, middle + 100) << "the drag did not move the sphere";
  j.Shot("1-sphere-aside");
  // Links: Track the sphere, OK.
  ASSERT_TRUE(OpenMainCameraEditor(j));
  const QRect tabs = j.Canvas("edit camera");
  CImage before = j.Screen();
  j.Click("edit camera", "tab 2");
  ASSERT_TRUE(j.WaitForChange(before, tabs) && j.WaitUntilStill(tabs));
  ASSERT_TRUE(ChooseFromPopup(j, "edit camera", "link track popup", kTrackedRow));
  ASSERT_TRUE(j.WaitUntilStill(tabs));
  j.Shot("2-track-chosen");
  ASSERT_TRUE(CloseAndSeeGone(j, "edit camera", Closing::kOk, j.Screen()));
  // The view turns to the sphere: it stands in the middle now.
  EXPECT_TRUE(j.WaitFor(view, [&](const CImage& s) {
    const QRect r = HandleBounds(s, view);
    return r.Width() > 10 && std::abs(Journey::Centre(r).x - middle) < 40;
  })) << "the view did not turn to the tracked sphere";
  SettledView(j);
  j.Shot("3-tracking");
  EXPECT_EQ(j.Quit(), 0);
}

// With times shown as frame numbers the control palette's read-out is left-aligned: it starts
// no nearer the palette's edge than the buttons above it do.
TEST(Journey, TheFrameReadOutStandsClearOfTheControlPalettesEdge) {
  Journey j("time_frame_readout");
  ASSERT_TRUE(j.StartAndEndSplash());
  const QRect palette = j.Canvas("control palette");
  const QRect element = j.Element("control palette", "smpte");
  const QRect row{palette.left, element.top, palette.right, element.bottom};
  // The leftmost column of the read-out's dark text, or -1.
  auto firstInk = [&](const CImage& s) {
    for (int32_t x = row.left; x < row.right; ++x)
      for (int32_t y = row.top; y < row.bottom; ++y) {
        const uint32_t p = s.Pixel(x, y);
        if (((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80) return x;
      }
    return -1;
  };
  ASSERT_TRUE(j.WaitUntilStill(row));
  const CImage timeCode = j.Screen();
  ASSERT_GE(firstInk(timeCode), 0) << "no time read-out";
  ASSERT_TRUE(j.MenuCommand("Render", "Animation Setup"));
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return AnimationSetupUp(j, s); }));
  ASSERT_TRUE(j.WaitUntilStill(j.Canvas("edit time")));
  j.Click("edit time", "check frames");
  j.Click("edit time", "ok");
  ASSERT_TRUE(j.WaitFor([&](const CImage& s) { return !AnimationSetupUp(j, s); }));
  ASSERT_TRUE(j.WaitForChange(timeCode, row)) << "the read-out did not change to a frame number";
  ASSERT_TRUE(j.WaitUntilStill(row));
  const CImage frames = j.Screen();
  j.Shot("1-frame-number");
  const int32_t ink = firstInk(frames);
  ASSERT_GE(ink, 0) << "no frame read-out";
  const int32_t buttons = j.Element("control palette", "render all button").left;
  EXPECT_GE(ink, buttons) << "the read-out starts " << ink - palette.left
                          << " pixels from the palette's edge: " << j.Keep("readout", frames, row);
  EXPECT_EQ(j.Quit(), 0);
}
