// The sky presets dialog in the program: opening from the palettes' sky preset button (a quick
// click stays modal, a held press applies the well under the release), re-capturing a preset, and
// "ok" and "cancel". The grid's own rules are tested for every kind of preset dialog in
// PresetGridDialogTest.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PresetDialogFixture.h"
#include "palettes/CSkyFogPalette.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlClock.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"
#include "support/QuorlTempDir.h"

namespace {

namespace sp = skypresets_test;

// Keys of every parameter track of an element.
int32_t KeyTotal(const C3dAnimElement& element) {
  int32_t total = 0;
  // A parameter without a track adds nothing to the total, so callers compare two totals taken
  // before and after an action instead of relying on one figure.
  for (int32_t p = 0; p < element.GetParamCount(); ++p)
    if (const CAnimTrack* track = element.Tracks().GetTrack(p)) total += track->KeyCount();
  return total;
}

// The parameter tracks of an element without a key at the time.
int32_t TracksUnkeyedAt(const C3dAnimElement& element, double time) {
  int32_t unkeyed = 0;
  for (int32_t p = 0; p < element.GetParamCount(); ++p) {
    const CAnimTrack* track = element.Tracks().GetTrack(p);
    // Parameters that have no track are passed over, while a track with no keys at all counts as
    // unkeyed. A result of 0 therefore speaks only for the tracks that exist.
    if (!track) continue;
    bool keyed = false;
    // The times are compared exactly, without a tolerance. This suits a time such as 2.0, which a
    // double holds exactly and which the test sets and asks for with the same literal.
    for (int32_t i = 0; i < track->KeyCount(); ++i) keyed |= track->Key(i)->time == time;
    unkeyed += !keyed;
  }
  return unkeyed;
}

// The fixture is itself a headless program, which the tests with a single scenario run directly.
// Tests with a case table make a separate SkyPresetsProgram for each case, so that the sky, the
// clock and the modal level start afresh.
class SkyPresetsDialogTest : public ::testing::Test, public sp::SkyPresetsProgram {
 protected:
  // Presets tagged 1..n in the user's file, the dialog set up and the file closed again.
  CSkyPresetsDialog* Seeded(int32_t n) {
    CSkyPresetsDialog* d = Dialog();
    // ASSERT_NE would not compile here, since gtest's ASSERT macros need a function returning
    // void. The failure is recorded by EXPECT and null is returned by hand, for the caller to
    // assert on.
    EXPECT_NE(d, nullptr);
    if (!d) return nullptr;
    // AddTagged adds to the open file, so the opening has to come before it.
    EXPECT_EQ(d->OpenPresetsFile(), 0);
    std::vector<int32_t> tags;
    for (int32_t i = 1; i <= n; ++i) tags.push_back(i);
    AddTagged(*d, tags);
    d->ClosePresetsFile();
    return d;
  }
  // Opened as "ok" leaves it: the document's sky copied, the file open, up as a modal dialog.
  void OpenModal(CSkyPresetsDialog& d) {
    // A failed ASSERT leaves this helper only, not the test that called it.
    ASSERT_EQ(d.PrepareFromDocument(), 0);
    d.BringUpModal(false);
    ASSERT_EQ(d.PlaceAndShow(true), 0);
  }
};

// With holdMs at 0 the fields well and escape play no part, because the button comes up where it
// went down.
struct SkyPopupCase {
  const char* what;
  uint32_t holdMs;      // 0: released at once
  int32_t well;         // released over; -1 beside the grid
  // The document is tagged 0 and the presets 1 to 3, so 0 means that nothing was applied.
  int32_t expected;     // the document sky's tag afterwards
  bool escape = false;  // Esc pressed while held, before the release
};

TEST_F(SkyPresetsDialogTest, AQuickClickStaysModalAndAHeldReleaseAppliesTheWellUnderIt) {
  const SkyPopupCase cases[] = {
      {"quick click", 0, -1, 0},
      {"held, released over the third well", 400, 2, 3},
      {"held, released beside the grid", 400, -1, 0},
      // Esc ends the held dialog as it ends a menu: nothing is applied at the release.
      {"held, Esc, released over the third well", 400, 2, 0, true},
  };
  for (const SkyPopupCase& c : cases) {
    SCOPED_TRACE(c.what);
    sp::SkyPresetsProgram program;
    bool upAfter = false, fileOpenAfter = true;
    // The value -1 matches no expected tag, so a script that never reaches its last step fails
    // instead of passing on leftover values.
    int32_t levelBefore = -1, levelAfter = -1, docSky = -1, docSun = -1, docCloud = -1;
    int32_t paletteDiscRed = -1;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          CSkyPresetsDialog* d = program.Dialog();
          ASSERT_NE(d, nullptr);
          ASSERT_EQ(d->OpenPresetsFile(), 0);
          // Well indexes start at 0 and tags at 1: releasing over well 2 must give the document
          // tag 3.
          program.AddTagged(*d, {1, 2, 3});
          d->ClosePresetsFile();
          // AddTagged changes the dialog's own sky and preview sun. The document's sky and sun get
          // their tag here: sky level 0, cloud colours 1 and 2, and no red in the sun's disc.
          sp::TagSky(*w.Sky(), w.Sun(), 0);
          // The centres of the wells and buttons are worked out while the script is being put
          // together, before the press on the palette opens the dialog, so the dialog is placed
          // first.
          ASSERT_EQ(d->PlaceAndShow(false), 0);
          auto* create = dynamic_cast<CHoCanvas*>(program.appl.Controller().Canvas(kWordCreatePalette));
          ASSERT_NE(create, nullptr);
          levelBefore = program.Level();
          CScriptDriver s = program.Script();
          // The element is looked up by exactly this spelling. CanvasCentre answers {-1, -1} for a
          // name it does not find, and the press would then miss the button.
          const QPoint button = sp::SkyPresetsProgram::CanvasCentre(*create, "sky&fog plopup");
          s.MoveTo(button).WaitMs(20).PressAt(button);
          if (c.holdMs == 0) {
            s.Wait(1).Release();
          } else {
            s.WaitMs(100);
            const QPoint target =
                c.well >= 0 ? program.WellCentre(*d, c.well) : program.ElementCentre(*d, "add");
            // The button stays down for 100 ms before the move and 400 ms over the target, 500 ms
            // together, and 100 ms longer in the case with Esc.
            s.MoveTo(target).WaitMs(c.holdMs);
            if (c.escape) s.Key(kVkEscape, 27).WaitMs(100);
            s.Release();
          }
          // The pointer d is captured by value because it is a local of the enclosing lambda,
          // whereas the results are captured by reference and live in the test body.
          s.WaitMs(100).Then([&, d](CConsole&) {
            upAfter = d->Visible();
            fileOpenAfter = d->Category()->IsOpen();
            levelAfter = program.Level();
            CDocWindow* doc = program.peers.Window();
            docSky = sp::SkyTag(*doc->Sky());
            // CloudTag gives 0 for a missing texture and tag + 1 for the first layer, so an
            // untouched document reads 1 and cannot be confused with a sky that has no cloud
            // texture.
            docCloud = int32_t(sp::CloudTag(*doc->Sky(), 0));
            docSun = sp::SunTag(*doc->Sun());
            // Without the palette the value stays at -1, which the check on the disc's red
            // rejects. The red is the byte in bits 16 to 23 of the packed colour, the shift being
            // done before the mask.
            if (auto* palette =
                    dynamic_cast<CSkyFogPalette*>(program.appl.Controller().Canvas(kWordSkyFogPalette)))
              paletteDiscRed = int32_t(palette->Record().colours[SkyFogSettings::kDiscColour] >> 16 & 0xFF);
            // The quick click leaves the dialog up, so it is ended here, after the state has been
            // read; ending it sooner would change the visibility and level under test.
            if (d->Visible()) d->EndModal();
          });
        },
        1500);
    ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
    if (c.holdMs == 0) {
      EXPECT_TRUE(upAfter) << "a quick click leaves the dialog up";
      EXPECT_EQ(levelAfter, levelBefore + 1) << "as a modal dialog";
      EXPECT_TRUE(fileOpenAfter);
      EXPECT_EQ(docSky, 0);
      continue;
    }
    EXPECT_FALSE(upAfter);
    EXPECT_EQ(levelAfter, levelBefore);
    EXPECT_FALSE(fileOpenAfter) << "the end of the drag closes the file";
    EXPECT_EQ(docSky, c.expected);
    EXPECT_EQ(docSun, c.expected) << "the sun comes with the sky";
    // The first cloud layer carries tag + 1: 4 when the third preset was applied, 1 when the
    // document kept its own sky.
    EXPECT_EQ(docCloud, c.expected + 1) << "and the clouds";
    // The sun's disc red of the preset, 0.03, as the palette packs it.
    if (c.expected > 0) {
      // 0.03 * 255 is 7.65, so a byte of 7 or 8 passes, whether the palette rounds or cuts off.
      EXPECT_NEAR(paletteDiscRed, 0.03 * 255, 1.0) << "the sky & fog palette read the new sky";
    }
  }
}

TEST_F(SkyPresetsDialogTest, CommandShiftClickWritesThePictureAndTextsShownNowOverThePreset) {
  std::vector<std::string> names;
  uint32_t pixel = 0;
  int32_t count = -1;
  RunWithWindow(
      [&](CDocWindow&) {
        CSkyPresetsDialog* d = Seeded(3);
        ASSERT_NE(d, nullptr);
        OpenModal(*d);
        // Well 1 holds the second preset, "sky 2", so a neighbour on each side shows whether the
        // write went to the wrong entry.
        const QPoint well = WellCentre(*d, 1);
        CScriptDriver s = Script();
        s.Then([&, d](CConsole&) {
          // A picture of its own in the preview, not rendered over before the click.
          d->Preview().Renderer().Restart(false);
          // This colour differs from the PreviewColour of tags 1 to 3, so finding it in the file
          // proves that the stored picture was replaced.
          d->Preview().Picture()->SetIVs(0xFF123456u);
          AddDialog()->SetTexts("Recaptured", "Taken again.");
        });
        // The shift key's event carries the command modifier too, and the click is finished before
        // the key is let go, so both modifiers hold at the press.
        s.KeyDown(kVkShift, 0, kModShift | kModCommand).MoveTo(well).PressAt(well).WaitMs(20).Release();
        s.KeyUp(kVkShift, 0).WaitMs(40).Then([&, d](CConsole&) {
          CPresetCategory& c = *d->Category();
          count = c.Count();
          CImage stored;
          // The picture is read back from the presets file by the preset's id, not from the grid,
          // and this has to happen before the file is closed below.
          ReadPresetPreview(*c.File(), "skyprevcimage", c.IdAt(1), stored);
          // An unreadable picture gives 0, which fails the comparison. The preview was filled with
          // one colour, so a single pixel stands for the whole.
          pixel = stored.IsValid() ? stored.Pixel(1, 1) : 0u;
          names = Names(*d);
          d->EndModal();
          d->ClosePresetsFile();
        });
      },
      800);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(count, 3) << "no preset added or lost";
  EXPECT_EQ(pixel, 0xFF123456u);
  EXPECT_EQ(names, (std::vector<std::string>{"sky 1", "Recaptured", "sky 3"}));
}

struct CloseCase {
  const char* what;
  const char* button;
  bool autoKey;
  // 2 is the tag of the preset clicked in well 1; 0 is the document's own tag, kept on cancel.
  int32_t expectedSky;
};

TEST_F(SkyPresetsDialogTest, OkAppliesTheShownPresetWithKeysUnderAutoKeyAndCancelLeavesTheDocument) {
  const CloseCase cases[] = {
      {"ok", "ok", false, 2},
      {"ok with auto-key", "ok", true, 2},
      {"cancel", "cancel", false, 0},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.what);
    sp::SkyPresetsProgram program;
    int32_t docSky = -1, docSun = -1, levelBefore = -1, levelAfter = -1, skyKeyed = -1, sunKeyed = -1;
    double durationBefore = -1, durationAfter = -1;
    bool fileOpen = true;
    int32_t recorded = -1, skyKeysBefore = 0, sunKeysBefore = 0, skyUnkeyed = -1, sunUnkeyed = -1;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          CSkyPresetsDialog* d = program.Dialog();
          ASSERT_NE(d, nullptr);
          ASSERT_EQ(d->OpenPresetsFile(), 0);
          program.AddTagged(*d, {1, 2});
          d->ClosePresetsFile();
          sp::TagSky(*w.Sky(), w.Sun(), 0);
          CTimeContext& clock = w.Model().Clock();
          clock.autoKey = c.autoKey;
          // TracksUnkeyedAt looks for keys at this same time after the dialog has closed.
          clock.documentTime = 2.0;
          durationBefore = clock.documentDuration;
          // Taken before BringUpModal raises the level, so that an equal level afterwards shows
          // the modal state has ended.
          levelBefore = program.Level();
          ASSERT_EQ(d->PrepareFromDocument(), 0);
          d->BringUpModal(false);
          ASSERT_EQ(d->PlaceAndShow(true), 0);
          // Counted after the dialog is up, so that messages sent during its opening stay out of
          // the difference.
          const size_t before = program.recorder->Named("added key").size();
          skyKeysBefore = KeyTotal(*w.Sky());
          sunKeysBefore = KeyTotal(*w.Sun());
          CScriptDriver s = program.Script();
          const QPoint well = program.WellCentre(*d, 1);
          // The first click loads the second preset into the dialog; the document is to change
          // only through the button pressed next.
          s.MoveTo(well).PressAt(well).WaitMs(20).Release().WaitMs(40);
          const QPoint button = program.ElementCentre(*d, c.button);
          s.MoveTo(button).PressAt(button).WaitMs(20).Release().WaitMs(60).Then([&, d, before](CConsole&) {
            CDocWindow* doc = program.peers.Window();
            docSky = sp::SkyTag(*doc->Sky());
            docSun = sp::SunTag(*doc->Sun());
            levelAfter = program.Level();
            fileOpen = d->Category()->IsOpen();
            durationAfter = doc->Model().Clock().documentDuration;
            // The sky may have keys of its own beforehand, so only the increase tells what "ok"
            // added.
            skyKeyed = KeyTotal(*doc->Sky()) - skyKeysBefore;
            skyUnkeyed = TracksUnkeyedAt(*doc->Sky(), 2.0);
            sunUnkeyed = TracksUnkeyedAt(*doc->Sun(), 2.0);
            sunKeyed = KeyTotal(*doc->Sun()) - sunKeysBefore;
            recorded = int32_t(program.recorder->Named("added key").size() - before);
          });
        },
        1200);
    ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
    EXPECT_EQ(docSky, c.expectedSky);
    EXPECT_EQ(docSun, c.expectedSky);
    EXPECT_EQ(levelAfter, levelBefore);
    EXPECT_FALSE(fileOpen);
    if (c.autoKey) {
      EXPECT_GE(durationAfter, 2.0) << "the duration reaches the current time";
      EXPECT_GT(skyKeyed, 0);
      EXPECT_EQ(skyUnkeyed, 0) << "every sky parameter keyed at the current time";
      EXPECT_GT(sunKeyed, 0);
      EXPECT_EQ(sunUnkeyed, 0) << "every sun parameter keyed at the current time";
      // One message covers the keys of sky and sun together, however many tracks received one.
      EXPECT_EQ(recorded, 1) << "the time palette hears of the keys";
    } else {
      EXPECT_EQ(skyKeyed, 0);
      EXPECT_EQ(sunKeyed, 0);
      EXPECT_EQ(recorded, 0);
      EXPECT_EQ(durationAfter, durationBefore);
    }
  }
}

// "export" and "import" through the dialog's buttons and the file pickers: with nothing marked
// every preset goes out; importing the file brings them in again after those there.
TEST_F(SkyPresetsDialogTest, ExportAndImportGoThroughTheirButtonsAndThePickers) {
  QuorlTempDir folder;
  const std::string path = folder.Path() + "/out.sky";
  std::vector<std::string> before, after;
  bool written = false, stillUp = false;
  RunWithWindow(
      [&](CDocWindow&) {
        CSkyPresetsDialog* d = Seeded(2);
        ASSERT_NE(d, nullptr);
        OpenModal(*d);
        d->Category()->ClearMarks();
        before = Names(*d);
        CScriptDriver s = Script();
        // The path is queued as a script step just before the button that opens the picker, one
        // path for each picker. The second is queued only after the export has been checked.
        s.Then([&](CConsole&) { headless->QueuePath(path); });
        s.PressAt(*d, "export").WaitMs(20).Release().WaitMs(80).Then([&](CConsole&) {
          std::error_code ec;
          // With an error code, exists() reports a failure as false instead of throwing out of the
          // script step.
          written = std::filesystem::exists(path, ec);
          headless->QueuePath(path);
        });
        s.PressAt(*d, "import").WaitMs(20).Release().WaitMs(80).Then([&, d](CConsole&) {
          after = Names(*d);
          stillUp = d->Visible();
        });
      },
      1200);
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  ASSERT_EQ(before.size(), 2u);
  EXPECT_TRUE(written);
  std::vector<std::string> expected = before;
  // The names must read "sky 1", "sky 2", "sky 1", "sky 2": importing neither merges nor renames
  // presets with equal names. The range comes from before, as a vector must not insert a range of
  // itself.
  expected.insert(expected.end(), before.begin(), before.end());
  EXPECT_EQ(after, expected);
  EXPECT_TRUE(stillUp);
}

// A preset brings the textures of the cloud layers it draws; a layer it does not draw keeps the
// document's texture, so that a preset without clouds leaves the user's clouds as they were.
TEST_F(SkyPresetsDialogTest, APresetBringsOnlyTheCloudTexturesOfTheLayersItDraws) {
  constexpr uint32_t kLayers = C3dBaseSky::kClouds | C3dBaseSky::kHighClouds | C3dBaseSky::kLowClouds;
  const struct {
    const char* what;
    uint32_t clouds;  // the preset's cloud bits
    bool high, low;   // whether the document takes the preset's texture of that layer
  } cases[] = {
      {"no clouds", 0, false, false},
      {"layers ticked but clouds off", C3dBaseSky::kHighClouds | C3dBaseSky::kLowClouds, false, false},
      {"the low layer", C3dBaseSky::kClouds | C3dBaseSky::kLowClouds, false, true},
      {"both layers", kLayers, true, true},
  };
  // The tags are far enough apart for the cloud colours to tell the source: 6 and 7 come from the
  // preset, 21 and 22 from the document.
  constexpr int32_t kPresetTag = 5, kDocumentTag = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sp::SkyPresetsProgram program;
    uint32_t cloud[2] = {0, 0};
    int32_t level = -1;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          CSkyPresetsDialog* d = program.Dialog();
          ASSERT_NE(d, nullptr);
          ASSERT_EQ(d->OpenPresetsFile(), 0);
          program.AddTagged(*d, {kPresetTag});
          C3dBaseSky& own = *d->OwnSky();
          // Only the three cloud bits are replaced; the own sky's other flags stay as they were.
          own.SetFlags((own.Flags() & ~kLayers) | c.clouds);
          // Written again under the cloud bits of the case.
          ASSERT_NE(program.AddDialog(), nullptr);
          // AddTagged has already stored one preset with the cloud bits the sky had then. This
          // second one, at index 1, carries the bits of the case and is the one loaded below.
          ASSERT_EQ(d->AddPreset(), kResultHandled);
          sp::TagSky(*w.Sky(), w.Sun(), kDocumentTag);
          // The document's sky is copied into the dialog before the preset is loaded; in the
          // opposite order the copy would replace the loaded preset.
          ASSERT_EQ(d->PrepareFromDocument(), 0);
          int32_t id = 0;
          ASSERT_EQ(d->LoadPreset(*d->OwnSky(), 1, id), 0);
          ASSERT_NE(id, 0);
          ASSERT_EQ(d->ApplyToDocument(), 0);
          level = sp::SkyTag(*w.Sky());
          for (int32_t i = 0; i < 2; ++i) cloud[i] = sp::CloudTag(*w.Sky(), i);
          d->ClosePresetsFile();
        },
        600);
    ASSERT_EQ(program.runResult, 0) << program.appl.StartUpFailure();
    EXPECT_EQ(level, kPresetTag) << "the preset was applied";
    // For "the low layer" the high texture must read 20 + 1 = 21, the document's, and the low one
    // 5 + 2 = 7, the preset's.
    EXPECT_EQ(cloud[0], uint32_t((c.high ? kPresetTag : kDocumentTag) + 1)) << "high layer";
    EXPECT_EQ(cloud[1], uint32_t((c.low ? kPresetTag : kDocumentTag) + 2)) << "low layer";
  }
}

}  // namespace
