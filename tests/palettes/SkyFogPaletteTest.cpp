// The sky & fog palette driven by the pointer on the virtual clock: the sliders and the fog pad
// with their pictures, the cloud shape pad's limits, cloud cover turning a cloud layer on, the
// memory dots, the sky mode dial, and the editor's "ok" followed by Undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SkyFogPaletteFixture.h"
#include "app/CMenuTable.h"
#include "materials/C3dTexture.h"
#include "materials/texture/CTxtData.h"
#include "objects/C3dSunLight.h"
#include "palettes/SkySettingsEqual.h"
#include "quorl/CImage.h"
#include "quorl/CImElement.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/animation/CAnimTrack.h"

namespace {

// The slider rows fit value x (pictures - 1) / 100 rounded up and held to the strip. With 21
// pictures 1 gives 0.2, so picture 1, and 99 gives 19.8, so picture 20; with 4 pictures 34 gives
// 1.02, so picture 2. Rounding up means a value just above 0 already looks different from 0.
// Negative values stay at picture 0, and a strip of one picture has no other to show.
TEST(SkyFogPalettePictures, SliderAndFogPadPictureRules) {
  const struct {
    int32_t pictures, value, expected;
  } sliders[] = {{21, 0, 0},    {21, -5, 0}, {21, 1, 1},  {21, 50, 10}, {21, 99, 20},
                 {21, 100, 20}, {4, 34, 2},  {4, 100, 3}, {1, 50, 0}};
  for (const auto& c : sliders)
    EXPECT_EQ(CSkyFogPalette::PictureForValue(c.pictures, c.value), c.expected)
        << c.pictures << " pictures, value " << c.value;
  // The pad's pictures lie in rows of six: intensity picks the column and height the row, so
  // picture = 6 x row + column. On 72 pictures (12 rows) intensity 50 gives 2.5, taken up to
  // column 3, while height 50 gives 5.5, taken down to row 5, hence 3 + 30. With 40 pictures the
  // far corner would still be 71, so the result is held to the last index, 39.
  const struct {
    int32_t pictures, intensity, height, expected;
  } pads[] = {{72, 0, 0, 0},      {72, 1, 0, 1},        {72, 100, 0, 5},   {72, 0, 100, 66},
              {72, 100, 100, 71}, {72, 50, 50, 3 + 30}, {40, 100, 100, 39}};
  for (const auto& c : pads)
    EXPECT_EQ(CSkyFogPalette::FogPadPicture(c.pictures, c.intensity, c.height), c.expected)
        << c.intensity << ", " << c.height << " on " << c.pictures;
}

// GoogleTest makes a new fixture object for each TEST_F, so what is kept in its members starts
// afresh with every test. The anonymous namespace is closed and reopened several times below, but
// within one translation unit it is the same namespace, so the later blocks use this same class.
class SkyFogPaletteTest : public ::testing::Test, public SkyFogPaletteProgram {};

TEST_F(SkyFogPaletteTest, SliderDragsClampAndShowTheirPicture) {
  // The steps are pointer moves in pixels, and the first two numbers after the name and steps are
  // what the record and the picture must hold after the release. From 30, moves of -20 and -40
  // would end at -30 and stop at 0; from 90, a move of 30 would end at 120 and stop at 100. The
  // picture for 40 is 40 x 20 / 100 = 8.
  const struct {
    const char* what;
    int32_t start;
    std::vector<QPoint> steps;
    int32_t value, picture;
  } cases[] = {
      {"left past 0 stays at 0", 30, {{-20, 0}, {-40, 0}}, 0, 0},
      {"one step from 0 shows the first picture", 0, {{1, 0}}, 1, 1},
      {"right past 100 stays at 100", 90, {{30, 0}}, 100, 20},
      {"upright movement changes nothing", 40, {{0, 25}}, 40, 8},
  };
  // The starting values lie outside what a real run can give, so a case whose step did not run
  // fails its checks instead of passing by chance.
  struct Seen {
    int32_t value = -1, picture = -1;
    double shadow = -1.0;
  };
  // Sized before the run and kept outside it: the queued steps write into it by reference, and the
  // checks read it after RunSky has returned. Growing it during the run would move the elements.
  std::vector<Seen> seen(std::size(cases));
  RunSky(
      [&](CSkyFogPalette& p, CDocWindow& w) {
        CScriptDriver s = Script();
        // The loop only queues the script; the steps run later, when the loop is over. That is why
        // i is captured by value in both steps, while the table and the results, which outlive the
        // run, are captured by reference.
        for (size_t i = 0; i < std::size(cases); ++i) {
          // Each case starts from its own value, written into the sky first.
          s.Then([&p, &cases, i](CConsole&) {
            p.Record().shadowIntensity = cases[i].start;
            p.WriteSky(false);
          });
          Drag(s, p, "shadow intensity", cases[i].steps, [&p, &w, &seen, i]() {
            // Read after the button is up, so the sky parameter shows what the release wrote,
            // while the record and picture show what the drag left behind.
            seen[i].value = p.Record().shadowIntensity;
            seen[i].picture = Image(p, "shadow intensity")->Index();
            seen[i].shadow = w.Sky()->Params().shadowInt;
          });
        }
      },
      3000);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(seen[i].value, cases[i].value);
    EXPECT_EQ(seen[i].picture, cases[i].picture);
    // The release wrote the record: shadow intensity v is the sky's 1 - v / 100.
    EXPECT_NEAR(seen[i].shadow, 1.0 - cases[i].value / 100.0, 1e-9);
  }
}

// The moves are larger than the range of the control, so the result is the limit whatever value
// the drag started from: 140 pixels right and up cover the fog pad's 0 to 100 on both axes. Screen
// y grows downward, so a negative y step raises the value.
TEST_F(SkyFogPaletteTest, FogPadAndCloudShapeStopAtTheirLimits) {
  SkyFogSettings fog, cloudsUp, cloudsDown;
  int32_t fogPicture = -1;
  double amplitude = 0.0;
  RunSky(
      [&](CSkyFogPalette& p, CDocWindow& w) {
        CScriptDriver s = Script();
        Drag(s, p, "fog height & intensity", {{70, -70}, {70, -70}}, [&]() {
          fog = p.Record();
          fogPicture = Image(p, "fog height & intensity")->Index();
        });
        // Frequency 50 and amplitude 0 lie well inside the limits, so the first cloud drag has to
        // travel on both axes before it is stopped, and neither limit can be met simply by where
        // the previous values stood.
        s.Then([&p](CConsole&) {
          p.Record().cloudFrequency = 50;
          p.Record().cloudAmplitude = 0;
        });
        // 400 pixels up must take the amplitude from 0 to 500, so a pixel counts for more than one
        // unit here, unlike on the sliders. The drag back has 600 pixels for the whole way from
        // 500 to -500.
        Drag(s, p, "cloud freq & amp", {{200, -200}, {200, -200}}, [&]() { cloudsUp = p.Record(); });
        // Past the double-click time, so the next press starts a drag again.
        s.WaitMs(800);
        Drag(s, p, "cloud freq & amp", {{-300, 300}, {-300, 300}}, [&]() {
          cloudsDown = p.Record();
          // The sky holds the amplitude as a hundredth of the record's number, so the record's
          // -500 arrives as -5.0. It is taken after the second cloud drag, which leaves the lower
          // limit in the record.
          amplitude = w.Sky()->Params().amplitude;
        });
      },
      3000);
  EXPECT_EQ(fog.fogIntensity, 100);
  EXPECT_EQ(fog.fogHeight, 100);
  EXPECT_EQ(fogPicture, 71) << "the last column of the top row of 72";
  EXPECT_EQ(cloudsUp.cloudFrequency, 200);
  EXPECT_EQ(cloudsUp.cloudAmplitude, 500);
  EXPECT_EQ(cloudsDown.cloudFrequency, 0);
  EXPECT_EQ(cloudsDown.cloudAmplitude, -500);
  EXPECT_NEAR(amplitude, -5.0, 1e-9) << "written at the release";
}

TEST_F(SkyFogPaletteTest, CloudCoverWithoutCloudsTurnsCumulusOn) {
  // Two rules in two rows. With both layers off, moving cloud cover turns cumulus on, since cover
  // without a layer would show nothing; with stratus already on, the choice of layers is left as
  // it is and cumulus stays off.
  const struct {
    uint8_t stratus, cumulus;
    uint8_t stratusAfter, cumulusAfter;
  } cases[] = {{0, 0, 0, 1}, {1, 0, 1, 0}};
  std::vector<SkyFogSettings> after(std::size(cases));
  std::vector<uint32_t> flags(std::size(cases));
  RunSky(
      [&](CSkyFogPalette& p, CDocWindow& w) {
        CScriptDriver s = Script();
        for (size_t i = 0; i < std::size(cases); ++i) {
          // Both layer bytes are set in each case, because the case before it may have switched
          // cumulus on. The write brings the sky in line with the record before the drag begins.
          s.Then([&p, &cases, i](CConsole&) {
            p.Record().stratus = cases[i].stratus;
            p.Record().cumulus = cases[i].cumulus;
            p.WriteSky(false);
          });
          Drag(s, p, "cloud cover", {{5, 0}}, [&, i]() {
            after[i] = p.Record();
            flags[i] = w.Sky()->Flags();
          });
        }
      },
      1600);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(after[i].stratus, cases[i].stratusAfter) << i;
    EXPECT_EQ(after[i].cumulus, cases[i].cumulusAfter) << i;
    EXPECT_TRUE(flags[i] & 0x10) << "clouds on in the sky";
  }
}

// One run tells the whole life of a dot, so the order of the clicks matters: store, change the
// sky, restore, forget, then Alt on dot 0. Shadow intensity stands for the whole sky: 20 is 0.8 in
// the sky and 70 is 0.3, so a restored 0.8 can only come from the dot.
TEST_F(SkyFogPaletteTest, MemoryDotsStoreRestoreAndForget) {
  struct {
    bool storedAfterFirst = false;
    double shadowAfterStore = -1.0, shadowAfterChange = -1.0, shadowAfterRestore = -1.0;
    int32_t litPictureAfterStore = -1, pictureAfterRestore = -1, pictureAfterForget = -1;
    // Starts as true, the opposite of the expected answer, so that a forget step that did not run
    // is seen as a failure.
    bool storedAfterForget = true;
    int32_t beepsBefore = 0, beepsAfter = 0;
    double shadowAfterAltZero = -1.0;
  } r;
  RunSky(
      [&](CSkyFogPalette& p, CDocWindow& w) {
        CScriptDriver s = Script();
        s.Then([&p](CConsole&) {
          p.Record().shadowIntensity = 20;
          p.WriteSky(false);
        });
        // An empty dot stores without writing the sky.
        Click(s, p, "sky 1 dot", [&]() {
          r.storedAfterFirst = p.DotStored(1);
          r.shadowAfterStore = w.Sky()->Params().shadowInt;
          r.litPictureAfterStore = Image(p, "sky 1 dot")->Index();
        });
        // Moves the sky away from what the dot holds. Without this change the next click would
        // find the stored sky already in place, and the restore could not be told from a click
        // that did nothing.
        s.Then([&](CConsole&) {
          p.Record().shadowIntensity = 70;
          p.WriteSky(false);
          r.shadowAfterChange = w.Sky()->Params().shadowInt;
        });
        Click(s, p, "sky 1 dot", [&]() {
          r.shadowAfterRestore = w.Sky()->Params().shadowInt;
          r.pictureAfterRestore = Image(p, "sky 1 dot")->Index();
        });
        Click(
            s, p, "sky 1 dot",
            [&]() {
              r.storedAfterForget = p.DotStored(1);
              r.pictureAfterForget = Image(p, "sky 1 dot")->Index();
              // Counted after the Alt click on dot 1, so the later difference of one belongs to
              // the Alt click on dot 0 alone.
              r.beepsBefore = headless->Beeps();
            },
            kModOption);
        Click(
            s, p, "sky 0 dot",
            [&]() {
              r.beepsAfter = headless->Beeps();
              r.shadowAfterAltZero = w.Sky()->Params().shadowInt;
            },
            kModOption);
      },
      3000);
  EXPECT_TRUE(r.storedAfterFirst);
  EXPECT_NEAR(r.shadowAfterStore, 0.8, 1e-9);
  EXPECT_EQ(r.litPictureAfterStore, CSkyFogPalette::kDotLit);
  EXPECT_NEAR(r.shadowAfterChange, 0.3, 1e-9);
  EXPECT_NEAR(r.shadowAfterRestore, 0.8, 1e-9) << "the stored sky written back";
  EXPECT_EQ(r.pictureAfterRestore, CSkyFogPalette::kDotStored) << "a write unlights the dot";
  EXPECT_FALSE(r.storedAfterForget);
  EXPECT_EQ(r.pictureAfterForget, CSkyFogPalette::kDotEmpty);
  EXPECT_EQ(r.beepsAfter, r.beepsBefore + 1) << "Alt on dot 0 beeps";
  EXPECT_NEAR(r.shadowAfterAltZero, 0.8, 1e-9) << "and changes nothing";
}

// The dial goes from custom to off on the first click and wraps round to soft on the second. The
// drag then also ends on soft, the first picture, so its part in the check is that a far move to
// the left is held there and does not wrap.
TEST_F(SkyFogPaletteTest, SkyModeDialStepsOnAClickAndFollowsADrag) {
  std::vector<FourCC> modes;
  std::vector<uint32_t> flags;
  RunSky(
      [&](CSkyFogPalette& p, CDocWindow& w) {
        CScriptDriver s = Script();
        // Starts from a known mode. The controls are refreshed after the write so that the dial
        // stands on custom before the first click steps it on.
        s.Then([&p](CConsole&) {
          p.Record().skyMode = kSkyModeCustom;
          p.WriteSky(true);
          p.RefreshControls();
        });
        // Called after each of the three gestures, so both vectors hold one entry per gesture in
        // script order. Only the low four flag bits are kept: the cloud and other option bits sit
        // higher and have no part in the mode.
        auto keep = [&]() {
          modes.push_back(p.Record().skyMode);
          flags.push_back(w.Sky()->Flags() & 0xF);
        };
        // Clicks above the strip: custom, off, then round to soft.
        Click(s, p, "sky mode", keep);
        Click(s, p, "sky mode", keep);
        // A drag to the far left picks the first picture.
        Drag(s, p, "sky mode", {{-120, 0}}, keep);
      },
      2000);
  EXPECT_EQ(modes, (std::vector<FourCC>{kSkyModeOff, kSkyModeSoft, kSkyModeSoft}));
  EXPECT_EQ(flags, (std::vector<uint32_t>{0x0, 0x3, 0x3}));
}

// Needs no pointer script: the palette and the controller are called directly, in the order the
// editor uses. The haze in the sky is a twentieth of the record's number, so 4 is 0.2 and 16 is
// 0.8.
TEST_F(SkyFogPaletteTest, EditorOkThenUndoGivesTheSkyBeforeTheEditor) {
  double before = -1.0, edited = -1.0, undone = -1.0;
  int32_t pushes = -1;
  RunSky([&](CSkyFogPalette& p, CDocWindow& w) {
    p.Record().hazeIntensity = 4;
    p.WriteSky(true);
    before = w.Sky()->Params().hazeAmount;
    // The editor: a copy edited and stored whole, written with undo, then its "ok".
    SkyFogSettings copy;
    copy.CopyFrom(p.Record());
    copy.hazeIntensity = 16;
    p.StoreSettings(copy);
    // Taken after the copy is stored but before the write, so an action pushed by either the write
    // or the \"ok\" is noticed. The pointers only tell that something was pushed; that it was a
    // single action follows from one Undo bringing the haze back to 0.2.
    const CUndoAction* last = Last(w);
    p.WriteSky(true);
    CElementMessage ok(CElementMessage::kUsed, "ok", nullptr, CSkyFogPalette::kEditorGroup,
                       CElementMessage::kBroadcast);
    appl.Controller().Function().Broadcast(ok);
    pushes = Last(w) != last ? 1 : 0;
    edited = w.Sky()->Params().hazeAmount;
    w.EditBuffer().Ring().Undo();
    undone = w.Sky()->Params().hazeAmount;
  });
  EXPECT_NEAR(before, 0.2, 1e-9);
  EXPECT_NEAR(edited, 0.8, 1e-9);
  EXPECT_EQ(pushes, 1);
  EXPECT_NEAR(undone, 0.2, 1e-9) << "the editor's one action takes the sky back";
}

}  // namespace

namespace {

// The table uses pointers to members, so one loop can set, choose and check different option
// bytes. A null off means the option has no counterpart to switch off, and its flagOff of 0 makes
// the matching flag check pass by itself.
TEST_F(SkyFogPaletteTest, OptionChoicesToggleTheirByteAndWrite) {
  const struct {
    FourCC code;
    uint8_t SkyFogSettings::*before;  // set on first
    uint8_t SkyFogSettings::*on;
    uint8_t SkyFogSettings::*off;
    uint32_t flagOn, flagOff;
  } cases[] = {
      {MakeFourCC("airf"), &SkyFogSettings::visibleAir500, &SkyFogSettings::visibleAir1000,
       &SkyFogSettings::visibleAir500, 0x1000000, 0x800000},
      {MakeFourCC("airr"), &SkyFogSettings::visibleAir1000, &SkyFogSettings::visibleAir500,
       &SkyFogSettings::visibleAir1000, 0x800000, 0x1000000},
      {MakeFourCC("rain"), &SkyFogSettings::comets, &SkyFogSettings::rainbow, nullptr, 0x4000, 0},
      {MakeFourCC("cuml"), &SkyFogSettings::comets, &SkyFogSettings::cumulus, nullptr, 0x50, 0},
  };
  struct Seen {
    // Both bytes start at the wrong answer, on at 0 and off at 1, so a case must really be read
    // from the record to pass.
    uint8_t on = 0, off = 1;
    uint32_t flags = 0;
    bool pushed = false;
  };
  std::vector<Seen> seen(std::size(cases));
  bool autoOn = false, autoPushed = true;
  int32_t stars = -1, unknown = -1;
  std::vector<std::string> unmapped;
  RunSky([&](CSkyFogPalette& p, CDocWindow& w) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      SkyFogSettings& r = p.Record();
      // Clears what earlier cases may have left on, since the choice toggles its byte: an option
      // already on would be switched off. The case's own starting byte is then set, for example
      // visibleAir500 before \"airf\", which must move the choice to visibleAir1000.
      r.visibleAir500 = r.visibleAir1000 = r.rainbow = r.cumulus = r.stratus = 0;
      r.*cases[i].before = 1;
      p.WriteSky(false);
      // The newest undo action is remembered by address after the set-up write, so a different
      // address later means that the choice itself pushed an action. The same comparison is used
      // throughout these tests.
      const CUndoAction* last = Last(w);
      EXPECT_EQ(p.ChooseOption(cases[i].code), 26);
      seen[i].on = r.*cases[i].on;
      if (cases[i].off) seen[i].off = r.*cases[i].off;
      seen[i].flags = w.Sky()->Flags();
      seen[i].pushed = Last(w) != last;
    }
    const CUndoAction* last = Last(w);
    p.ChooseOption(MakeFourCC("auto"));
    autoOn = p.AutoRender();
    autoPushed = Last(w) != last;
    // Chosen a second time to flip the flag back, so the star choice that follows runs without
    // auto-render.
    p.ChooseOption(MakeFourCC("auto"));
    p.Record().stars = 0;
    p.ChooseOption(MakeFourCC("star"));
    stars = w.Sky()->StarCount();
    unknown = p.ChooseOption(MakeFourCC("zzzz"));
    // Every checkable item of the menu is one the palette knows.
    std::unique_ptr<CMenuTable> menu;
    // An ASSERT inside this lambda leaves only the lambda, and the checks after RunSky still run.
    // If the menu can't be made, the failure is already recorded here, and the empty unmapped list
    // below says nothing about the menu.
    ASSERT_EQ(CMenuTable::Create(p.Environment(), CSkyFogPalette::kOptionsMenu, menu), 0);
    for (int32_t i = 0; i < menu->Count(); ++i) {
      const auto code = FourCC(menu->ItemCommand(i));
      // An item with command 0 has nothing to choose and is passed over. The three codes named
      // here are accepted by name because they need no option byte in the record; any other code
      // must have one.
      const bool known = code == 0 || p.OptionByte(code) || code == MakeFourCC("auto") ||
                         code == MakeFourCC("es&f") || code == MakeFourCC("rsky");
      if (!known) unmapped.push_back(menu->Item(i).text);
    }
  });
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].on, 1);
    if (cases[i].off) {
      EXPECT_EQ(seen[i].off, 0) << "the other visible-air step goes off";
    }
    EXPECT_EQ(seen[i].flags & cases[i].flagOn, cases[i].flagOn);
    EXPECT_EQ(seen[i].flags & cases[i].flagOff, 0u);
    EXPECT_TRUE(seen[i].pushed) << "written with undo";
  }
  EXPECT_TRUE(autoOn);
  EXPECT_FALSE(autoPushed) << "'auto' only flips the palette's flag";
  EXPECT_EQ(stars, 2000);
  EXPECT_EQ(unknown, 26);
  // The message is evaluated only when the check fails, and then the list has at least one entry,
  // so front() is not reached on an empty vector.
  EXPECT_TRUE(unmapped.empty()) << unmapped.front();
}

TEST_F(SkyFogPaletteTest, RandomizeButtonWritesANewSkyWithOneUndo) {
  SkyFogSettings before, after;
  bool pushed = false;
  double cover = -1.0;
  RunSky(
      [&](CSkyFogPalette& p, CDocWindow& w) {
        CScriptDriver s = Script();
        // Two queued steps share this pointer, and both run after the set-up lambda has returned,
        // so a local variable would be gone by then. It lives on the heap and the last step that
        // uses it deletes it.
        const CUndoAction** last = new const CUndoAction*(nullptr);
        s.Then([&, last](CConsole&) {
          // An unusual wind speed, written before the click, lets the test tell a wind left alone
          // from one drawn again or reset to a default.
          p.Record().windSpeed = 37;
          p.WriteSky(false);
          before = p.Record();
          *last = Last(w);
        });
        Click(s, p, "randomize button", [&, last]() {
          after = p.Record();
          pushed = Last(w) != *last;
          cover = w.Sky()->Params().cover;
          delete last;
        });
      },
      800);
  EXPECT_FALSE(SameSkyFogSettings(before, after));
  EXPECT_EQ(after.windSpeed, 37) << "the wind stays";
  EXPECT_TRUE(pushed);
  // The sky holds the cloud cover as a fortieth of the record's number. Comparing it with the new
  // record shows that the random values were written through and did not stay in the palette.
  EXPECT_NEAR(cover, after.cloudCover / 40.0, 1e-9) << "written into the sky";
  const C3dVector& d = after.sunDirection;
  EXPECT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z, 1.0, 1e-9);
}

// Follows the value in both directions. A sky shadow of 0.25 must read back as 100 x (1 - 0.25) =
// 75 and show picture 75 x 20 / 100 = 15; the reset then puts another sky in place, which the
// palette has to read again.
TEST_F(SkyFogPaletteTest, DocumentReadsAndTheResetReachThePalette) {
  int32_t shadowRead = -1, pictureRead = -1, shadowReset = -1;
  double defaultShadow = -1.0, shadowUndone = -1.0;
  bool moon = false;
  RunSky([&](CSkyFogPalette& p, CDocWindow& w) {
    moon = p.MoonPicture() && p.MoonPicture()->IsValid();
    // As after an open: the sky changed under the palette, the window's peers read it.
    w.Sky()->Params().shadowInt = 0.25;
    // The sky was changed behind the palette's back, so the record and picture are out of date
    // until this transfer. They are read only after both calls.
    peers.TransferSkyRecord(true, true, false);
    peers.SyncSkyFlags();
    shadowRead = p.Record().shadowIntensity;
    pictureRead = Image(p, "shadow intensity")->Index();
    // 'rese': the default sky, read back.
    peers.ResetPalettes();
    shadowReset = p.Record().shadowIntensity;
    defaultShadow = w.Sky()->Params().shadowInt;
    // The reset is one undo action, back to the sky as the document read it.
    w.EditBuffer().Ring().Undo();
    shadowUndone = w.Sky()->Params().shadowInt;
  });
  EXPECT_TRUE(moon) << "moonimage.dat read at start";
  EXPECT_EQ(shadowRead, 75);
  EXPECT_EQ(pictureRead, 15);
  // Guards the next checks: if the default shadow were also 0.25, neither the reset nor its Undo
  // would leave a visible trace.
  EXPECT_NE(defaultShadow, 0.25);
  // The record holds whole numbers, so the expected value is rounded to the nearest one by adding
  // 0.5 and taking the floor, the reverse of shadow = 1 - v / 100.
  EXPECT_EQ(shadowReset, int32_t(std::floor(0.5 + 100.0 * (1.0 - defaultShadow))));
  EXPECT_NEAR(shadowUndone, 0.25, 1e-9);
}

}  // namespace

namespace {

TEST_F(SkyFogPaletteTest, HoverHelpNamesTheControlAndTheStripPartUnderThePointer) {
  // On the custom strip the three x positions fall into the left, middle and right third, and the
  // bottom line names the colour found there. With the sky off the same middle position gives
  // another text, so the help depends on the mode as well as on the place.
  const struct {
    const char* element;
    QPoint at;  // inside the element; (-1, -1) its centre
    FourCC mode;
    const char* top;
    const char* bottom;
  } cases[] = {
      {"haze intensity", {-1, -1}, kSkyModeSoft, "12Haze Intensity", "10Drag sideways"},
      {"sky mode picker", {4, 5}, kSkyModeCustom, "12Custom Sky Colours", "10Left: the halo colour"},
      {"sky mode picker", {24, 5}, kSkyModeCustom, "12Custom Sky Colours", "10Middle: the zenith colour"},
      {"sky mode picker", {44, 5}, kSkyModeCustom, "12Custom Sky Colours", "10Right: the horizon colour"},
      {"sky mode picker", {24, 5}, kSkyModeOff, "12Sky Off Colour", "10Drag: pick on screen"},
  };
  std::vector<std::pair<std::string, std::string>> seen(std::size(cases));
  RunSky(
      [&](CSkyFogPalette& p, CDocWindow&) {
        CScriptDriver s = Script();
        for (size_t i = 0; i < std::size(cases); ++i) {
          s.Then([&p, &cases, i](CConsole&) {
            p.Record().skyMode = cases[i].mode;
            p.WriteSky(false);
          });
          // A help line message carries its top text in elementName and its bottom text in
          // className. The loop keeps the last one with a non-empty top, so empty lines sent
          // meanwhile don't wipe it out, and the list is cleared so that the next case can't pick
          // up this one's text.
          s.MoveTo(At(p, cases[i].element, cases[i].at)).WaitMs(150).Then([this, &seen, i](CConsole&) {
            for (const CElementMessage& m : recorder->messages)
              if (m.kind == CElementMessage::kHelpLine && m.elementName && m.elementName[0])
                seen[i] = {m.elementName, m.className ? m.className : ""};
            recorder->messages.clear();
          });
          // Away between cases, so each hover starts afresh.
          s.MoveTo({2, 760}).WaitMs(60);
        }
      },
      1500);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].first, cases[i].top);
    // rfind with position 0 can match only at the start, so this asks whether the bottom line
    // begins with the expected words; what follows them is left free.
    EXPECT_EQ(seen[i].second.rfind(cases[i].bottom, 0), 0u) << seen[i].second;
  }
}

}  // namespace

namespace {

TEST_F(SkyFogPaletteTest, FinalColourPicksSetTheirColourByTheSwatchAndTheSkyMode) {
  using C = SkyFogSettings::Colour;
  constexpr uint32_t kPicked = 0x123456;
  // A plain swatch has one colour of its own, but the strip's target depends on the mode: one
  // default colour when off, and halo, base or horizon by thirds in custom mode. The row with the
  // dark mode expects nothing to be stored even though the pointer is in the middle third.
  const struct {
    const char* swatch;
    FourCC mode;
    QPoint at;       // in the swatch
    int32_t colour;  // the record colour that takes the pick, -1 none
  } cases[] = {
      {"shadow intensity picker", kSkyModeSoft, {2, 2}, C::kAmbientColour},
      {"fog height & intensity picker", kSkyModeSoft, {2, 2}, C::kFogColour},
      {"haze intensity picker", kSkyModeSoft, {2, 2}, C::kHazeColour},
      {"cloud height picker", kSkyModeSoft, {2, 2}, C::kDomeColour},
      {"cloud cover picker", kSkyModeSoft, {2, 2}, C::kCumulusColour},
      {"sun picker", kSkyModeSoft, {2, 2}, C::kDiscColour},
      {"sky mode picker", kSkyModeOff, {24, 5}, C::kDefaultColour},
      {"sky mode picker", kSkyModeCustom, {4, 5}, C::kHaloColour},
      {"sky mode picker", kSkyModeCustom, {24, 5}, C::kBaseColour},
      {"sky mode picker", kSkyModeCustom, {44, 5}, C::kHorizonColour},
      // On the line between two thirds, or on the top row, nothing is stored.
      {"sky mode picker", kSkyModeCustom, {16, 5}, -1},
      {"sky mode picker", kSkyModeCustom, {24, 0}, -1},
      {"sky mode picker", kSkyModeDark, {24, 5}, -1},
  };
  struct Seen {
    SkyFogSettings record;
    int32_t answer = 0;
    uint32_t swatchValue = 0;
    bool pushed = false;
    CSunBall::Ramp ramp{};
  };
  std::vector<Seen> seen(std::size(cases));
  RunSky([&](CSkyFogPalette& p, CDocWindow& w) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      SkyFogSettings& r = p.Record();
      // With all colours at the same grey, a pick that lands in a wrong slot, or in two slots,
      // shows up when the whole array is compared.
      for (uint32_t& c : r.colours) c = 0x808080;
      r.skyMode = cases[i].mode;
      p.WriteSky(false);
      const CUndoAction* last = Last(w);
      CElement* swatch = nullptr;
      p.FindByName(cases[i].swatch, &swatch);
      ASSERT_NE(swatch, nullptr);
      const QRect box = swatch->PhLocation();
      // Stands in for the end of a screen pick: the position is in the palette's coordinates, so
      // the swatch's corner is added to the offset, and data[0] carries the picked colour. No
      // pointer moves are needed.
      CElementMessage m(CElementMessage::kDragEnd, swatch,
                        {box.left + cases[i].at.x, box.top + cases[i].at.y}, {}, 0);
      m.data[0] = kPicked;
      seen[i].answer = p.HandleElementMessage(m);
      seen[i].record = r;
      seen[i].swatchValue = uint32_t(swatch->Value(0));
      seen[i].pushed = Last(w) != last;
      seen[i].ramp = p.SunBall().SunRamp();
    }
  });
  CSunBall picked, grey;
  picked.BuildRamps(kPicked);
  grey.BuildRamps(0x808080);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::string(cases[i].swatch) + " " + std::to_string(i));
    // Looks at every colour of the record, not just the target: the target must hold the pick and
    // the others the grey. With -1 no index matches, so all of them must still be grey.
    for (int32_t c = 0; c < SkyFogSettings::kColourCount; ++c)
      EXPECT_EQ(seen[i].record.colours[c], c == cases[i].colour ? kPicked : 0x808080u) << "colour " << c;
    // A pick that stored a colour is written with undo; one that stored nothing is no edit.
    EXPECT_EQ(seen[i].pushed, cases[i].colour >= 0) << "written with undo";
    // The strip shows several colours, so its single value is not compared with the pick. It must
    // answer 26 instead, also in the rows where nothing was stored.
    const bool strip = std::string(cases[i].swatch) == "sky mode picker";
    if (!strip) {
      EXPECT_EQ(seen[i].swatchValue, kPicked) << "the swatch shows it";
    } else {
      EXPECT_EQ(seen[i].answer, 26);
    }
    // The ramps must match the pick exactly when the disc colour took it. In the rows after the
    // sun's this also demands that the ball has left the picked colour, since the record was set
    // back to grey.
    EXPECT_EQ(seen[i].ramp == picked.SunRamp(), cases[i].colour == C::kDiscColour) << "the ball's ramps";
  }
}

TEST_F(SkyFogPaletteTest, DoubleClickOnAPadAsksForTheEditor) {
  size_t asked = 0;
  RunSky(
      [&](CSkyFogPalette& p, CDocWindow&) {
        recorder->swallow.insert("edit sky&fog");
        CScriptDriver s = Script();
        const QPoint at = At(p, "cloud freq & amp");
        // The second press comes 90 ms after the first (30 held, 60 released), far inside the 800
        // ms that other tests wait to keep two presses apart.
        s.MoveTo(at).WaitMs(20).PressAt(at).WaitMs(30).Release().WaitMs(60);
        s.PressAt(at).WaitMs(30).Release().WaitMs(60).Then(
            [&](CConsole&) { asked = recorder->Named("edit sky&fog").size(); });
      },
      600);
  EXPECT_EQ(asked, 1u);
}

}  // namespace

namespace {

TEST_F(SkyFogPaletteTest, WritesAnnounceKeysAndAutoRenderSkipsQuietReads) {
  const struct {
    const char* what;
    bool autoKey, autoRender;
    int step;  // 0 a changed write, 1 a read, 2 a quiet read
    size_t keys, renders;
  } cases[] = {
      {"auto-key write announces the key", true, false, 0, 1, 0},
      {"a write without auto-key keys nothing", false, false, 0, 0, 0},
      {"auto-render write asks for a render", false, true, 0, 0, 1},
      {"auto-render read asks for a render", false, true, 1, 0, 1},
      {"a quiet read does not", false, true, 2, 0, 0},
  };
  // Holds the number of key announcements first and of render requests second, for each case.
  std::vector<std::pair<size_t, size_t>> seen(std::size(cases));
  bool autoKept = false;
  RunSky([&](CSkyFogPalette& p, CDocWindow& w) {
    recorder->swallow = {"clear & render button", "added key"};
    // Away from time 0, where the document's sky already has its keys.
    w.SetTime(2.0);
    for (size_t i = 0; i < std::size(cases); ++i) {
      w.Model().Clock().autoKey = cases[i].autoKey;
      // \"auto\" is a toggle, so it is chosen only when the flag differs from what the case wants;
      // choosing it every time would turn it off again in the next row.
      if (p.AutoRender() != cases[i].autoRender) p.ChooseOption(MakeFourCC("auto"));
      // Cleared after the set-up, so that only messages sent by the case's own write or read are
      // counted.
      recorder->messages.clear();
      if (cases[i].step == 0) {
        // Switches between 7 and 8, so the write differs from the record as it stood whatever an
        // earlier case left there. A write of an unchanged value would not test the announcement.
        p.Record().hazeIntensity = p.Record().hazeIntensity == 7 ? 8 : 7;
        p.WriteSky(true);
      } else {
        p.ReadSky(cases[i].step == 2);
      }
      seen[i] = {recorder->Named("added key").size(), recorder->Named("clear & render button").size()};
    }
    autoKept = p.AutoRender();
  });
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(seen[i].first, cases[i].keys);
    EXPECT_EQ(seen[i].second, cases[i].renders);
  }
  EXPECT_TRUE(autoKept) << "a quiet read leaves the flag as it was";
}

}  // namespace

namespace {

TEST(SkyFogSettingsCompare, AnyChangedFieldMakesTheRecordsDiffer) {
  // Each change sets one field to a value that a fresh record does not hold; if a default moved to
  // one of these values, that change would no longer make a difference. Two colours are tried, so
  // a comparison that stops early in the array is caught.
  const std::function<void(SkyFogSettings&)> changes[] = {
      [](SkyFogSettings& s) { s.shadowIntensity = 3; },
      [](SkyFogSettings& s) { s.sunDirection.z = 0.5; },
      [](SkyFogSettings& s) { s.colours[SkyFogSettings::kDiscColour] = 1; },
      [](SkyFogSettings& s) { s.colours[SkyFogSettings::kHaloColour] = 1; },
      [](SkyFogSettings& s) { s.skyMode = kSkyModeDark; },
      [](SkyFogSettings& s) { s.sunAboveHorizon = 1; },
      [](SkyFogSettings& s) { s.linkValueBlend = 9; },
  };
  const SkyFogSettings base;
  // The equal case comes first: without it a comparison that answers false every time would pass
  // the whole loop.
  EXPECT_TRUE(SameSkyFogSettings(base, SkyFogSettings(base)));
  for (size_t i = 0; i < std::size(changes); ++i) {
    SkyFogSettings changed(base);
    changes[i](changed);
    EXPECT_FALSE(SameSkyFogSettings(base, changed)) << "change " << i;
  }
}

}  // namespace

namespace {

// The first row of the cloud's body colour in each column of the cloud shape picture.
std::vector<int32_t> CloudProfile(const CImage& picture) {
  std::vector<int32_t> tops;
  for (int32_t x = 0; x < picture.Width(); ++x) {
    // A column with no body colour keeps the picture's height, one past the last row, so every
    // column still has an entry. The body is recognised by its red channel alone, which must
    // exceed 0x80.
    int32_t top = picture.Height();
    for (int32_t y = 0; y < picture.Height(); ++y)
      if (((picture.Pixel(x, y) >> 16) & 0xFF) > 0x80) {
        top = y;
        break;
      }
    tops.push_back(top);
  }
  return tops;
}

TEST_F(SkyFogPaletteTest, CloudShapeFollowsAmplitudeAndTheCloudTexture) {
  std::vector<int32_t> flat, shaped;
  RunSky([&](CSkyFogPalette& p, CDocWindow&) {
    // The picture is fetched once and read after both draws, so the test also relies on
    // DrawCloudShape drawing into the same image. The profile is copied out between the draws
    // because the second one overwrites the first.
    const CImage* picture = Image(p, "cloud freq & amp")->Pictures().Image(0);
    ASSERT_NE(picture, nullptr);
    p.Record().cloudFrequency = 100;
    p.Record().cloudAmplitude = 0;
    p.DrawCloudShape();
    flat = CloudProfile(*picture);
    p.Record().cloudAmplitude = 100;
    p.DrawCloudShape();
    shaped = CloudProfile(*picture);
  });
  // Stops the test here if the lambda left early. The lines below dereference min_element and
  // front(), which is undefined on an empty vector.
  ASSERT_FALSE(flat.empty());
  // No amplitude: a level top halfway down the 56-row picture.
  EXPECT_EQ(*std::min_element(flat.begin(), flat.end()), *std::max_element(flat.begin(), flat.end()));
  EXPECT_NEAR(flat.front(), 28, 1);
  // Full amplitude: the top follows the default cloud texture's values, away from the level
  // along the profile; a texture left out would leave it at the level.
  const int32_t away = int32_t(std::count_if(shaped.begin(), shaped.end(),
                                             [&](int32_t top) { return std::abs(top - flat.front()) > 4; }));
  // A column counts as moved when its top is more than 4 rows from the level one, and more than a
  // quarter of the columns must have moved, so a few stray pixels are not enough.
  EXPECT_GT(away, int32_t(shaped.size()) / 4);
}

}  // namespace

namespace {
// The stored shape of a cloud texture: what a blanked texture loses.
bool SameCloudShape(const CTxtData& a, const CTxtData& b) {
  // Compares a chosen part, not the whole texture: the component count, the first colour and kind
  // of the colour map, and the noise of the components in use. Components beyond the count are
  // left out, so leftovers there don't matter.
  if (a.componentCount != b.componentCount || a.colorMap.colorA != b.colorMap.colorA ||
      a.colorMap.kind != b.colorMap.kind)
    return false;
  for (int32_t i = 0; i < TxtComponentsInUse(a.componentCount); ++i) {
    const CTxtNoiseParams &x = a.components[i].noise, &y = b.components[i].noise;
    if (x.code != y.code || x.frequency[0] != y.frequency[0] || x.frequency[2] != y.frequency[2])
      return false;
  }
  return true;
}
}  // namespace

namespace {

// Dot 0 resets the sky to a new document's, cloud textures included: layers that lost their
// texture's shape (a blank texture draws a smooth veil) get the default ones back.
TEST_F(SkyFogPaletteTest, ResetGivesTheCloudLayersTheirDefaultTextures) {
  CTxtData defaults[2];
  bool hadShapes = false, blanked = false, restored[2] = {false, false};
  const C3dTexture* identity[2] = {nullptr, nullptr};
  bool sameIdentity[2] = {false, false};
  RunSky(
      [&](CSkyFogPalette& p, CDocWindow& w) {
        CScriptDriver s = Script();
        s.Then([&](CConsole&) {
          for (int32_t i = 0; i < 2; ++i) {
            C3dTexture* t = w.Sky()->CloudTexture(i);
            ASSERT_NE(t, nullptr);
            defaults[i] = t->TextureData();
            // Blanks the data inside the existing texture object and remembers the object's
            // address. The reset has to fill that same object again; putting a new one in its
            // place would restore the shape but fail the identity check.
            t->TextureData() = CTxtData{};
            identity[i] = t;
          }
          // If the defaults had no components, blanking would change nothing and the restored
          // check would pass without a reset. This flag and blanked prove that there was something
          // to lose and that it was lost.
          hadShapes = defaults[0].componentCount > 0 && defaults[1].componentCount > 0;
          blanked = !SameCloudShape(w.Sky()->CloudTexture(1)->TextureData(), defaults[1]);
        });
        Click(s, p, "sky 0 dot", [&]() {
          for (int32_t i = 0; i < 2; ++i) {
            const C3dTexture* t = w.Sky()->CloudTexture(i);
            restored[i] = t && SameCloudShape(t->TextureData(), defaults[i]);
            sameIdentity[i] = t == identity[i];
          }
        });
      },
      1500);
  ASSERT_TRUE(hadShapes) << "a new document's sky has shaped cloud textures";
  ASSERT_TRUE(blanked);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(restored[i]) << "layer " << i << " keeps its blank texture after the reset";
    EXPECT_TRUE(sameIdentity[i]) << "layer " << i << ": the sky's own texture takes the default shape";
  }
}

}  // namespace

namespace {

// The small swatches are made from one shared picture in the palette's layout: each must still
// show its own colour, not the colour of the swatch filled last.
TEST_F(SkyFogPaletteTest, EverySwatchShowsItsOwnColour) {
  using C = SkyFogSettings::Colour;
  // The values differ from one another, so a picture shared between two swatches would show the
  // wrong colour in at least one of them.
  const struct {
    const char* swatch;
    int32_t colour;
    uint32_t value;
  } cases[] = {
      {"shadow intensity picker", C::kAmbientColour, 0xFFFFFF},
      {"haze intensity picker", C::kHazeColour, 0x20C040},
      {"cloud height picker", C::kDomeColour, 0x000000},
      {"cloud cover picker", C::kCumulusColour, 0xCCCCCC},
      {"fog height & intensity picker", C::kFogColour, 0x4060A0},
      {"sun picker", C::kDiscColour, 0xF0E010},
  };
  // The filler has bits above the low 24, while the pixels read below are masked to 24 bits, so a
  // swatch that was not read can't match its expected colour.
  std::vector<uint32_t> shown(std::size(cases), 0xDEADBEEF);
  RunSky([&](CSkyFogPalette& p, CDocWindow&) {
    // All colours go into the record before the single write, so every swatch is refilled in one
    // pass. Reading starts only afterwards; checking after each colour would miss a swatch
    // overwritten by a later one.
    for (const auto& c : cases) p.Record().colours[c.colour] = c.value;
    p.WriteSky(false);
    for (size_t i = 0; i < std::size(cases); ++i) {
      const CImElement* swatch = Image(p, cases[i].swatch);
      ASSERT_NE(swatch, nullptr) << cases[i].swatch;
      const CImage* picture = swatch->Image();
      ASSERT_NE(picture, nullptr) << cases[i].swatch;
      shown[i] = picture->Pixel(picture->Width() / 2, picture->Height() / 2) & 0xFFFFFF;
    }
  });
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(shown[i], cases[i].value) << cases[i].swatch;
}

}  // namespace

namespace {

// The wind's gusts (turbulence) typed in the editor reach the next render: the turbulence the
// clouds are drawn with follows at once, as it does after the time moves or a save and open.
TEST_F(SkyFogPaletteTest, WrittenTurbulenceIsTheOneTheCloudsUse) {
  double before = -1.0, after = -1.0, afterTimeMove = -1.0;
  bool animated = false;
  RunSky([&](CSkyFogPalette& p, CDocWindow& w) {
    // The test means something only for a sky with animation tracks, where the value in use may
    // come from keys as well as from the parameters, so this is asserted before the numbers are
    // compared.
    animated = w.Sky()->HasTracks();
    before = w.Sky()->Params().turbulenceInUse;
    p.Record().windTurbulence = 20;
    p.WriteSky(true);
    after = w.Sky()->Params().turbulenceInUse;
    // Setting the time has the sky worked out anew for that moment. The written 20 must come back
    // as 0.2; a value that reached the parameters but not the animation would return to 0.8 here.
    w.SetTime(0.0);
    afterTimeMove = w.Sky()->Params().turbulenceInUse;
  });
  ASSERT_TRUE(animated) << "a new document's sky is keyed with auto-key on";
  EXPECT_NEAR(before, 0.8, 1e-9);
  EXPECT_NEAR(after, 0.2, 1e-9);
  EXPECT_NEAR(afterTimeMove, after, 1e-9);
}

}  // namespace

namespace {

// What a render of the sky depends on: its flags, every parameter, the star fields, both cloud
// textures and the sun's light.
struct WholeSky {
  uint32_t flags = 0;
  CSkyParams params{};
  int32_t stars = 0;
  CTxtData clouds[2];
  CRGBColor sunColour, disc, halo;
  double sunIntensity = 0.0;
  C3dVector sunVector;
  uint32_t sunRenderFlags = 0;
};

// Takes copies, so a capture stays as it was while the sky is edited further. A missing cloud
// texture or sun leaves the defaults in place, and two captures that both lack it compare as alike
// in that part.
WholeSky CaptureWholeSky(CDocWindow& w) {
  WholeSky s;
  const C3dBaseSky& sky = *w.Sky();
  s.flags = sky.Flags();
  s.params = sky.Params();
  s.stars = sky.StarCount();
  for (int32_t i = 0; i < 2; ++i)
    if (const C3dTexture* t = sky.CloudTexture(i)) s.clouds[i] = t->TextureData();
  if (const C3dSunLight* sun = FindSceneSun(w.LightTable())) {
    s.sunColour = sun->Color();
    s.disc = sun->DiscColor();
    s.halo = sun->HaloColor();
    s.sunIntensity = sun->Intensity();
    s.sunVector = sun->SunVector();
    s.sunRenderFlags = sun->RenderFlags();
  }
  return s;
}

bool SameSunColour(const CRGBColor& a, const CRGBColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The parts of two captures that differ, named; empty when they are alike.
std::string WholeSkyDifferences(const WholeSky& a, const WholeSky& b) {
  // Each difference adds a word with a leading space, so changed flags and stars give \" flags
  // stars\" and a failure names what moved. The numbers are compared exactly, without a tolerance:
  // Undo and Redo have to bring back the very same values.
  std::string out;
  if (a.flags != b.flags) out += " flags";
  for (int32_t id = 0; id < kSkyParamCount; ++id) {
    // A parameter is either a colour or a number, and the pointer from the other accessor must not
    // be followed, so IsColor decides first. The loop reaches every id below kSkyParamCount,
    // including parameters added later.
    const bool same = CSkyParams::IsColor(id) ? SameSunColour(*a.params.Color(id), *b.params.Color(id))
                                              : *a.params.Double(id) == *b.params.Double(id);
    if (!same) out += " parameter " + std::to_string(id);
  }
  if (a.stars != b.stars) out += " stars";
  for (int32_t i = 0; i < 2; ++i)
    if (!TxtDataEqual(a.clouds[i], b.clouds[i])) out += " cloud texture " + std::to_string(i);
  if (!SameSunColour(a.sunColour, b.sunColour) || !SameSunColour(a.disc, b.disc) ||
      !SameSunColour(a.halo, b.halo) || a.sunIntensity != b.sunIntensity || a.sunVector.x != b.sunVector.x ||
      a.sunVector.y != b.sunVector.y || a.sunVector.z != b.sunVector.z ||
      a.sunRenderFlags != b.sunRenderFlags)
    out += " sun";
  return out;
}

// A sky read from the document (as after a preset or an open) holds more than the palette's record
// can say: two mode bits, an ambient intensity, a fog depth between the pad's steps, its own cloud
// shapes, a dimmed sun. Undo of the next edit brings all of it back, Redo the edit's sky.
TEST_F(SkyFogPaletteTest, UndoAfterAReadBringsBackTheWholeSkyTheReadFound) {
  const struct {
    const char* what;
    std::function<void(CSkyFogPalette&)> edit;
  } cases[] = {
      {"a haze edit",
       [](CSkyFogPalette& p) {
         p.Record().hazeIntensity += 30;
         p.WriteSky(true);
       }},
      {"the default sky (dot 0)", [](CSkyFogPalette& p) { p.ResetSky(); }},
  };
  struct Seen {
    WholeSky before, edited, undone, redone;
  };
  std::vector<Seen> seen(std::size(cases));
  RunSky([&](CSkyFogPalette& p, CDocWindow& w) {
    for (size_t i = 0; i < std::size(cases); ++i) {
      C3dBaseSky& sky = *w.Sky();
      // Soft and dark are switched on together, which the record's single mode can't express. An
      // Undo that rebuilt the sky from the record would lose one of the two bits.
      sky.SetFlags(sky.Flags() | C3dBaseSky::kComputedSky | C3dBaseSky::kSoftMode | C3dBaseSky::kDarkMode |
                   C3dBaseSky::kAtmosphere);
      // 0.70 in the first case and 0.71 in the second, so the second one does not begin with the
      // value that the first one's Redo left in the sky.
      sky.Params().ambientInt = 0.7 + 0.01 * double(i);
      sky.Params().fogThick = 1.0;
      sky.CloudTexture(1)->TextureData() = sky.CloudTexture(0)->TextureData();
      C3dSunLight* sun = FindSceneSun(w.LightTable());
      ASSERT_NE(sun, nullptr);
      sun->SetIntensity(0.5);
      // The sky was changed directly, so the palette has to read it before the edit; this read
      // sets the state that Undo must return to. The capture comes after it, as the sky the user
      // would see before editing.
      p.ReadSky(false);
      seen[i].before = CaptureWholeSky(w);
      cases[i].edit(p);
      seen[i].edited = CaptureWholeSky(w);
      // The order is fixed: Undo is captured before Redo runs, because Redo puts the edited sky
      // back over it.
      w.EditBuffer().Ring().Undo();
      seen[i].undone = CaptureWholeSky(w);
      w.EditBuffer().Ring().Redo();
      seen[i].redone = CaptureWholeSky(w);
    }
  });
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    // Without a visible change the two comparisons below would pass even if Undo and Redo did
    // nothing. It also fails if the lambda left early, since the captures are then all defaults
    // and alike.
    ASSERT_NE(WholeSkyDifferences(seen[i].before, seen[i].edited), "") << "the edit changed the sky";
    EXPECT_EQ(WholeSkyDifferences(seen[i].before, seen[i].undone), "") << "after Undo";
    EXPECT_EQ(WholeSkyDifferences(seen[i].edited, seen[i].redone), "") << "after Redo";
  }
}

}  // namespace

namespace {

// A press and release that moves nothing changes nothing: the edit before stays the one Undo takes
// back, and with Render After Every Change no render starts (it would take a double click's second
// press). A real drag is an edit.
TEST_F(SkyFogPaletteTest, APlainClickOnASliderOrPadIsNoEdit) {
  // Empty steps mean a press and a release on the same spot. The last two rows move a few pixels
  // and guard the other side: a control that ignored every gesture would pass the plain clicks but
  // fail these.
  const struct {
    const char* element;
    std::vector<QPoint> steps;
    bool edit;
  } cases[] = {
      {"haze intensity", {}, false},         {"cloud cover", {}, false},
      {"fog height & intensity", {}, false}, {"cloud freq & amp", {}, false},
      {"haze intensity", {{6, 0}}, true},    {"fog height & intensity", {{4, -3}}, true},
  };
  struct Seen {
    bool pushed = true, skyChanged = true;
    size_t renders = 0;
  };
  std::vector<Seen> seen(std::size(cases));
  RunSky(
      [&](CSkyFogPalette& p, CDocWindow& w) {
        recorder->swallow.insert("clear & render button");
        if (!p.AutoRender()) p.ChooseOption(MakeFourCC("auto"));
        CScriptDriver s = Script();
        for (size_t i = 0; i < std::size(cases); ++i) {
          // Made anew for each case and held by the two queued steps together, so the values
          // survive the loop and are freed with the last step that holds them.
          auto last = std::make_shared<const CUndoAction*>(nullptr);
          auto sky = std::make_shared<WholeSky>();
          s.Then([&, i, last, sky](CConsole&) {
            // The edit Undo should take back, then a clear record of what the click may ask.
            p.Record().shadowIntensity = int32_t(10 + i);
            p.WriteSky(true);
            *last = Last(w);
            *sky = CaptureWholeSky(w);
            // Cleared after the write, because with auto-render on the write itself asks for a
            // render, and that request must not be counted against the click.
            recorder->messages.clear();
          });
          Drag(s, p, cases[i].element, cases[i].steps, [&, i, last, sky]() {
            seen[i].pushed = Last(w) != *last;
            seen[i].skyChanged = !WholeSkyDifferences(*sky, CaptureWholeSky(w)).empty();
            seen[i].renders = recorder->Named("clear & render button").size();
          });
          // Past the double-click time, so the next press is a press of its own.
          s.WaitMs(800);
        }
      },
      8000);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::string(cases[i].element) + (cases[i].edit ? ", dragged" : ", clicked"));
    EXPECT_EQ(seen[i].pushed, cases[i].edit);
    EXPECT_EQ(seen[i].skyChanged, cases[i].edit);
    EXPECT_EQ(seen[i].renders, cases[i].edit ? 1u : 0u);
  }
}

}  // namespace

namespace {

// The palette has no use for the right button: a stray right click or drag leaves the sky alone
// (no reset, no random sky, no slider or pad change, no mode step) and the undo as it was.
TEST_F(SkyFogPaletteTest, TheRightButtonWorksNoControl) {
  const struct {
    const char* element;
    std::vector<QPoint> steps;
  } cases[] = {
      {"sky 0 dot", {}},
      {"randomize button", {}},
      {"haze intensity", {{20, 0}}},
      {"cloud cover", {{15, 0}}},
      {"fog height & intensity", {{10, -10}}},
      {"sky mode", {}},
  };
  struct Seen {
    bool pushed = true, recordChanged = true;
    // Starts as a non-empty text, while the test expects an empty one, so a case whose final step
    // did not run is reported as a failure.
    std::string skyChanges = "not seen";
  };
  std::vector<Seen> seen(std::size(cases));
  RunSky(
      [&](CSkyFogPalette& p, CDocWindow& w) {
        CScriptDriver s = Script();
        for (size_t i = 0; i < std::size(cases); ++i) {
          auto last = std::make_shared<const CUndoAction*>(nullptr);
          auto sky = std::make_shared<WholeSky>();
          auto record = std::make_shared<SkyFogSettings>();
          s.Then([&, last, sky, record, i](CConsole&) {
            // The haze differs from case to case, so each write changes the sky and leaves a fresh
            // action for the comparison. The snapshots are taken after it and describe the sky
            // just before the right press.
            p.Record().hazeIntensity = int32_t(30 + i);
            p.Record().shadowIntensity = 61;
            p.WriteSky(true);
            *last = Last(w);
            *sky = CaptureWholeSky(w);
            *record = p.Record();
          });
          const QPoint at = At(p, cases[i].element);
          // The gesture is written out by hand because both the press and the release must name
          // button 2. The rows with steps also move while it is held, to cover a right drag.
          s.WaitMs(20).MoveTo(at).WaitMs(20).PressAt(at, 2).WaitMs(40);
          for (QPoint step : cases[i].steps) s.MoveBy(step.x, step.y).WaitMs(40);
          s.Release(2).WaitMs(60);
          s.Then([&, last, sky, record, i](CConsole&) {
            seen[i].pushed = Last(w) != *last;
            seen[i].recordChanged = !SameSkyFogSettings(*record, p.Record());
            seen[i].skyChanges = WholeSkyDifferences(*sky, CaptureWholeSky(w));
          });
          s.WaitMs(600);
        }
      },
      8000);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].element);
    EXPECT_FALSE(seen[i].pushed);
    EXPECT_FALSE(seen[i].recordChanged);
    EXPECT_EQ(seen[i].skyChanges, "");
  }
}

}  // namespace

namespace {

// While a slider or pad is dragged, the help line's number is what the control holds now: the
// screen shown during the hold is already the one that drawing everything pending would give.
TEST_F(SkyFogPaletteTest, TheDragHelpOnTheScreenIsTheValueHeldNow) {
  const struct {
    const char* element;
    QPoint step;
  } cases[] = {
      {"haze intensity", {10, 0}},
      {"fog height & intensity", {8, -4}},
      {"cloud freq & amp", {6, -3}},
  };
  constexpr int kSteps = 3;
  std::vector<int> staleShows(std::size(cases), -1);
  RunSky(
      [&](CSkyFogPalette& p, CDocWindow&) {
        CScriptDriver s = Script();
        for (size_t i = 0; i < std::size(cases); ++i) {
          const QPoint at = At(p, cases[i].element);
          s.WaitMs(20).MoveTo(at).WaitMs(20).PressAt(at).WaitMs(60);
          // The count goes from -1 to 0 only once the press has happened, so a case that did not
          // run ends at -1 and fails as clearly as one with a stale screen.
          s.Then([&staleShows, i](CConsole&) { staleShows[i] = 0; });
          for (int k = 0; k < kSteps; ++k) {
            s.MoveBy(cases[i].step.x, cases[i].step.y).WaitMs(80);
            s.Then([&staleShows, i](CConsole& console) {
              const CImage& screen = console.Image();
              const size_t n = size_t(screen.Width()) * size_t(screen.Height());
              // The pixels must be copied before Update, which draws into the image that the
              // console shows; comparing through the pointer afterwards would compare the new
              // picture with itself. If drawing what is pending changes nothing, the screen was up
              // to date.
              const std::vector<uint32_t> shown(screen.Pixels(), screen.Pixels() + n);
              console.Update();
              if (!std::equal(shown.begin(), shown.end(), console.Image().Pixels())) ++staleShows[i];
            });
          }
          s.Release().WaitMs(60);
          // Past the double-click time, so the next press is a press of its own.
          s.WaitMs(800);
        }
      },
      6000);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(staleShows[i], 0) << cases[i].element << ": of " << kSteps
                                << " holds, the screen lagged in this many";
}

}  // namespace

namespace {

// Dot 0 gives the sky a new document has: after an edit that changed everything the palette can
// change, the sky, its cloud textures and the sun come back as a new document made them.
TEST_F(SkyFogPaletteTest, TheDefaultSkyIsANewDocumentsSky) {
  std::string differences = "not seen";
  int32_t keysBefore = -1, keysAfter = -1;
  // Adds up the keys of all parameter tracks, skipping ids that have none. The total is compared
  // before and after the reset, so lost or added keys show up even when the sky's values are
  // right.
  auto skyKeys = [](const C3dBaseSky& sky) {
    int32_t keys = 0;
    for (int32_t id = 0; id < kSkyParamCount; ++id)
      if (const CAnimTrack* t = sky.Tracks().GetTrack(id)) keys += t->KeyCount();
    return keys;
  };
  RunSky([&](CSkyFogPalette& p, CDocWindow& w) {
    // Captured before anything is edited, so the new document itself supplies the expected sky and
    // no default values need to be repeated here.
    const WholeSky fresh = CaptureWholeSky(w);
    keysBefore = skyKeys(*w.Sky());
    p.RandomizeSky();
    p.Record().stratus = p.Record().cumulus = 1;
    p.WriteSky(true);
    // The blank textures are set after the write, so the reset finds both layers without shape and
    // must restore them along with the parameters and the sun.
    for (int32_t i = 0; i < 2; ++i) w.Sky()->CloudTexture(i)->TextureData() = CTxtData{};
    ASSERT_NE(WholeSkyDifferences(fresh, CaptureWholeSky(w)), "");
    p.ResetSky();
    differences = WholeSkyDifferences(fresh, CaptureWholeSky(w));
    keysAfter = skyKeys(*w.Sky());
  });
  EXPECT_EQ(differences, "");
  ASSERT_GT(keysBefore, 0) << "a new document's sky is keyed at its start";
  EXPECT_EQ(keysAfter, keysBefore) << "the sky's animation stays (at time 0 the keys take the defaults)";
}

}  // namespace

namespace {

// The commonest colour of a picture's columns [left, right).
uint32_t CommonestSliderColour(const CImage& picture, int32_t left, int32_t right) {
  // A plain list with a linear search is enough for the few colours of a slider picture. Alpha is
  // masked off first. With equal counts max_element takes the colour met first, row by row from
  // the top, and an empty range gives 0.
  std::vector<std::pair<uint32_t, int>> counts;
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = left; x < right && x < picture.Width(); ++x) {
      const uint32_t p = picture.Pixel(x, y) & 0xFFFFFF;
      auto it = std::find_if(counts.begin(), counts.end(), [p](const auto& c) { return c.first == p; });
      if (it == counts.end())
        counts.push_back({p, 1});
      else
        ++it->second;
    }
  if (counts.empty()) return 0;
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->first;
}

double SliderLuminance(uint32_t rgb) {
  // The weights add up to 1, so the result runs from 0 for black to 255 for white: 0x808080 gives
  // 128 and pure red 76.5. The shifts bind tighter than &, so each channel is moved down before it
  // is masked.
  return 0.3 * double(rgb >> 16 & 0xFF) + 0.59 * double(rgb >> 8 & 0xFF) + 0.11 * double(rgb & 0xFF);
}

// A slider's fill is how far it stands: each stands out from the face beside it as plainly as the
// others do, so none of the four reads as empty.
TEST_F(SkyFogPaletteTest, EverySliderFillStandsOutFromItsFace) {
  const char* sliders[] = {"shadow intensity", "haze intensity", "cloud height", "cloud cover"};
  std::vector<double> contrast(std::size(sliders), -1.0);
  RunSky([&](CSkyFogPalette& p, CDocWindow&) {
    for (size_t i = 0; i < std::size(sliders); ++i) {
      CImElement* slider = Image(p, sliders[i]);
      ASSERT_NE(slider, nullptr);
      // The picture of a half-way value: filled on the left, the face on the right.
      const CImage* half =
          slider->Pictures().Image(CSkyFogPalette::PictureForValue(slider->PictureCount(), 50));
      ASSERT_NE(half, nullptr);
      const int32_t w = half->Width();
      // Face minus fill, so the result is positive when the fill is the darker one. The left part
      // is columns 1 to 29 and the right part ends 4 columns before the edge, which keeps the
      // outermost columns out of the count.
      contrast[i] = SliderLuminance(CommonestSliderColour(*half, w - 30, w - 4)) -
                    SliderLuminance(CommonestSliderColour(*half, 1, 30));
    }
  });
  for (size_t i = 0; i < std::size(sliders); ++i)
    EXPECT_GE(contrast[i], 40.0) << sliders[i] << ": the fill is hardly darker than the face";
}

}  // namespace
