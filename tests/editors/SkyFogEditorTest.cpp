// The sky and fog editor in the running program: opened by the sky & fog palette's "edit
// sky&fog", values typed into its fields, group switches pressed, closed by Return ("ok") or
// Escape ("cancel"), with the palette's settings, the sky's cloud textures and one undo checked.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SkyFogEditorFixture.h"
#include "app/TextEditFocus.h"
#include "app/widgets/CEditField.h"
#include "editors/skyfog/CSkyFogEditor.h"
#include "materials/C3dTexture.h"
#include "palettes/CSkyFogPalette.h"
#include "palettes/SkySettingsEqual.h"
#include "quorl/CCanvasResources.h"
#include "quorl/CFoStyle.h"
#include "quorl/CImElement.h"
#include "quorl/CMessageBox.h"
#include "render/sky/C3dBaseSky.h"

namespace {

// The unit vector of a direction's components truncated to hundredths.
C3dVector TruncatedUnit(const C3dVector& d) {
  // Dividing by the length first puts each component within -1 to 1, so the truncation works on
  // hundredths of a unit vector whatever the length of d. A zero d has no direction and must not
  // be passed.
  const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // std::trunc cuts towards zero, so negative components shrink in size as well. For (0, 1, 2) the
  // unit components 0.4472 and 0.8944 become 0.44 and 0.89.
  const double x = std::trunc(d.x / length * 100) * 0.01, y = std::trunc(d.y / length * 100) * 0.01,
               z = std::trunc(d.z / length * 100) * 0.01;
  // Truncation leaves the vector a little short, so it is made unit again: (0, 0.44, 0.89) has
  // length 0.9928 and becomes (0, 0.4432, 0.8964). The largest component of a unit vector is at
  // least 0.577, so l cannot be 0 for a nonzero d.
  const double l = std::sqrt(x * x + y * y + z * z);
  return C3dVector(x / l, y / l, z / l);
}

// Two null pointers count as the same texture and one null as different; IsSameAs is asked only
// when both exist.
bool SameTexture(const C3dTexture* a, const C3dTexture* b) { return a == b || (a && b && a->IsSameAs(*b)); }

// Opening and "ok" keep every value but the sun direction (its truncated hundredths, made unit);
// one undo gives back the sky before the editor; cancel after edits changes nothing at all.
TEST(SkyFogEditor, OkKeepsTheSkyUndoRestoresItCancelLeavesEverything) {
  SkyFogEditorProgram program;
  // The script steps fill these by reference, so they are declared ahead of RunEditors and
  // compared once it has returned.
  SkyFogSettings before, afterOk, afterUndo, afterCancel, applied;
  bool closedByOk = false, closedByCancel = false, texturesKept = false, haveClouds = false;
  std::unique_ptr<C3dTexture> cloud0, cloud1;
  program.RunEditors(
      [&](CDocWindow& w) {
        program.MakeBusySky();
        // Copied after the busy sky is made and before the editor opens, so this is the state that
        // the undo has to give back.
        before.CopyFrom(program.Palette()->Record());
        program.OpenFromPalette();
        // A failing ASSERT inside a lambda leaves just that lambda. No steps are then queued,
        // closedByOk stays false, and the checks after RunEditors fail too.
        ASSERT_TRUE(program.Editor() && program.Editor()->Visible());
        EXPECT_EQ(program.Level(), 1);
        CScriptDriver s = program.Script();
        s.Key(kVkReturn, '\r').WaitMs(100).Then([&](CConsole&) {
          // Closing must both hide the editor and bring Level back from 1 to 0; a hidden editor
          // that still held its level would fail here.
          closedByOk = !program.Editor()->Visible() && program.Level() == 0;
          afterOk.CopyFrom(program.Palette()->Record());
          // A single undo command is sent, so everything "ok" wrote has to be one undo step for
          // afterUndo to match the starting sky.
          program.appl.Controller().DoCommand(MakeFourCC("undo"));
          afterUndo.CopyFrom(program.Palette()->Record());
          // Cancel after edits of the record and of a cloud copy.
          C3dBaseSky* sky = w.Sky();
          haveClouds = sky && sky->CloudTexture(0) && sky->CloudTexture(1);
          if (haveClouds) {
            // The clouds are copied into textures the test owns. Keeping the sky's own pointers
            // would compare a texture with itself and so hide any edit made to it.
            cloud0.reset(C3dTexture::Create());
            cloud1.reset(C3dTexture::Create());
            sky->CloudTexture(0)->CopyTo(cloud0.get());
            sky->CloudTexture(1)->CopyTo(cloud1.get());
          }
          program.OpenFromPalette();
          // The presses run in order, and "tab 3" comes before the two atmosphere checks because
          // they are on that tab. It also leaves the tab up for the text typed in the next queued
          // step.
          for (const char* name :
               {"rings check", "stars check", "tab 3", "atmos check vol", "atmos check blend"})
            program.Press(name);
        });
        program.Type(s, "atmos text fog", "77");
        s.Key(kVkEscape, 27).WaitMs(100).Then([&](CConsole&) {
          closedByCancel = !program.Editor()->Visible() && program.Level() == 0;
          afterCancel.CopyFrom(program.Palette()->Record());
          // Cancel is checked against both the palette's record and its applied settings, since
          // putting back one of them would still leave the other changed.
          applied.CopyFrom(program.Palette()->Applied());
          C3dBaseSky* sky = w.Sky();
          // Without both clouds there is nothing to compare and this passes; the separate
          // expectation on haveClouds reports that case.
          texturesKept = !haveClouds || (SameTexture(sky->CloudTexture(0), cloud0.get()) &&
                                         SameTexture(sky->CloudTexture(1), cloud1.get()));
        });
      },
      1500);
  EXPECT_TRUE(closedByOk);
  // Everything but the sun direction must equal the starting settings, so the expected record is a
  // copy of them with that one member replaced.
  SkyFogSettings expected;
  expected.CopyFrom(before);
  expected.sunDirection = TruncatedUnit(before.sunDirection);
  EXPECT_TRUE(SameSkyFogSettings(afterOk, expected));
  // Literal numbers are checked beside the comparison with the starting sky: if that sky lost its
  // phase values, comparing zeros with zeros would pass and prove nothing.
  EXPECT_EQ(afterOk.moonPhaseAngle, 120);
  EXPECT_EQ(afterOk.moonPhaseTA, 25);
  EXPECT_NEAR(afterOk.sunDirection.x, expected.sunDirection.x, 1e-12);
  EXPECT_NEAR(afterOk.sunDirection.z, expected.sunDirection.z, 1e-12);
  EXPECT_TRUE(SameSkyFogSettings(afterUndo, before)) << "one undo takes the editor's write back";
  EXPECT_NEAR(afterUndo.sunDirection.y, before.sunDirection.y, 1e-12);
  EXPECT_TRUE(closedByCancel);
  // The second opening began from the undone sky, so that state, not the one "ok" left, is what
  // cancel has to keep.
  EXPECT_TRUE(SameSkyFogSettings(afterCancel, afterUndo));
  EXPECT_TRUE(SameSkyFogSettings(applied, afterUndo));
  EXPECT_TRUE(haveClouds) << "the document's sky has its two cloud textures";
  EXPECT_TRUE(texturesKept);
}

// Typed values are held to their field's range and truncated; the field shows the held value,
// with a beep, once it is left (Tab), and as typed while it keeps the keys. The arrows step by 1,
// by 10 with Shift and by 0.1 with Option.
TEST(SkyFogEditor, TypedValuesAreHeldToTheirRangeAndArrowsStep) {
  struct Row {
    const char* what;
    int32_t tab;
    const char* field;
    const char* typed;
    bool leave;              // Tab after typing
    int32_t arrowModifiers;  // -1: no arrow
    // The text in the field and the number in the working settings are separate expectations
    // because they differ during typing: after "150" without leaving, the field still reads 150
    // while 100 is stored.
    const char* shown;
    int32_t stored;
    bool beeps;
  };
  // Fractions survive in the text but not in the stored number: -3.7 is kept as -3, and Option+Up
  // turns 40 into "40.10" with 40 stored. An arrow is held at once, without leaving the field: 100
  // plus 1 goes back to 100 with a beep.
  const Row rows[] = {
      {"ring intensity over 100", 1, "ring a text", "150", true, -1, "100", 100, true},
      {"ring intensity over 100, still typed", 1, "ring a text", "150", false, -1, "150", 100, false},
      {"sun x truncated", 1, "position x text", "-3.7", true, -1, "-3.7", -3, false},
      {"cloud amplitude over 500", 2, "cloud text amp", "1000", true, -1, "500", 500, true},
      {"air density under 1", 3, "atmos text density", "0", true, -1, "1", 1, true},
      {"air density under 1, still typed", 3, "atmos text density", "0", false, -1, "0", 1, false},
      {"Up adds 1", 1, "shadow text", "40", false, 0, "41", 41, false},
      {"Shift+Up adds 10", 1, "shadow text", "40", false, kModShift, "50", 50, false},
      {"Option+Up adds 0.1", 1, "shadow text", "40", false, kModOption, "40.10", 40, false},
      {"Up past 100 is held at once", 1, "shadow text", "100", false, 0, "100", 100, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A new program for each row keeps typed values, the selected tab and the beep count of one
    // row out of the next.
    SkyFogEditorProgram program;
    std::string shown;
    // The starting values of stored and beeps are ones no row can produce, and shown starts empty,
    // so a script that never reached its last step fails the row.
    int32_t stored = -9999, beeps = -1, beepsBefore = 0;
    program.RunEditors(
        [&](CDocWindow&) {
          program.MakeBusySky();
          program.OpenFromPalette();
          ASSERT_TRUE(program.Editor() && program.Editor()->Visible());
          program.Editor()->SelectTab(row.tab);
          // The count is taken after the editor has opened and its tab is selected, so beeps from
          // getting there are not charged to the typing.
          beepsBefore = program.Beeps();
          CScriptDriver s = program.Script();
          program.Type(s, row.field, row.typed);
          if (row.leave) s.Key(kVkTab, 9).WaitMs(20);
          // The test for -1 has to come before the modifier bits are looked at: -1 has every bit
          // set and would read as Shift and Option together. 0 is a plain arrow.
          if (row.arrowModifiers >= 0) {
            // The modifier key goes down before the arrow and up after it, and the arrow event
            // carries the same modifier bits, as with a real keyboard.
            if (row.arrowModifiers & kModOption) s.KeyDown(kVkMenu, 0, kModOption);
            if (row.arrowModifiers & kModShift) s.KeyDown(kVkShift, 0, kModShift);
            s.Key(kVkUp, 0, uint32_t(row.arrowModifiers)).WaitMs(20);
            if (row.arrowModifiers & kModShift) s.KeyUp(kVkShift);
            if (row.arrowModifiers & kModOption) s.KeyUp(kVkMenu);
          }
          s.WaitMs(50).Then([&](CConsole&) {
            shown = program.Field(row.field)->GetText();
            beeps = program.Beeps() - beepsBefore;
            const SkyFogField* entry = FindSkyFogField(row.field);
            // Table entries with neither a field nor a byteField have no member of the settings to
            // read. The one such row is the sun's x, which the editor keeps as a position; index 0
            // is its x.
            stored = entry->field || entry->byteField ? SkyFogFieldValue(program.Editor()->Working(), *entry)
                                                      : program.Editor()->SunPosition(0);
          });
        },
        800);
    EXPECT_EQ(shown, row.shown);
    EXPECT_EQ(stored, row.stored);
    // Whether it beeped is compared, not how often, so a second beep for the same value does not
    // fail the row.
    EXPECT_EQ(beeps > 0, row.beeps);
  }
}

// The group switches: what "ok" keeps or clears of a group that is off, and the choice a group
// switched on makes for itself.
TEST(SkyFogEditor, GroupSwitchesDecideWhatOkStores) {
  struct Row {
    const char* what;
    // Changes the palette's record before the editor opens, so a row can begin with a group's
    // choices cleared. An empty function keeps the busy sky as it is.
    std::function<void(SkyFogSettings&)> start;
    // Pressed in order once the typing is done. A switch toggles, so the same press turns a group
    // on or off depending on what start left.
    std::vector<const char*> presses;
    const char* typedField;  // typed into before the presses, or null
    const char* typed;
    // before is taken after start has run, so "the old value" in a row means the one the editor
    // opened with.
    std::function<void(const SkyFogSettings& before, const SkyFogSettings& after)> check;
  };
  const Row rows[] = {
      {"rings off after an edit keep the old intensity and width, no secondary",
       [](SkyFogSettings&) {},
       {"rings check"},
       "ring a text",
       "90",
       [](const SkyFogSettings& b, const SkyFogSettings& a) {
         EXPECT_EQ(a.rings, 0);
         // The 90 typed into the intensity field must be dropped here, because its group was off
         // when "ok" stored the sky.
         EXPECT_EQ(a.ringIntensity, b.ringIntensity);
         EXPECT_EQ(a.ringWidth, b.ringWidth);
         // The secondary rings are cleared along with the rings, although their own check was not
         // pressed; intensity and width keep their old numbers instead.
         EXPECT_EQ(a.outerRings, 0);
       }},
      {"volumetric on with no choice selects rough",
       [](SkyFogSettings& r) { r.visibleAir500 = r.visibleAir1000 = 0; },
       {"tab 3", "atmos check vol"},
       nullptr,
       nullptr,
       [](const SkyFogSettings&, const SkyFogSettings& a) {
         // start cleared both choices, so the 1 can only come from switching the group on. The
         // next row makes the same press over a sky whose group is on, which turns it off.
         EXPECT_EQ(a.visibleAir500, 1);
         EXPECT_EQ(a.visibleAir1000, 0);
       }},
      {"volumetric off stores neither choice",
       [](SkyFogSettings&) {},
       {"tab 3", "atmos check vol"},
       nullptr,
       nullptr,
       [](const SkyFogSettings&, const SkyFogSettings& a) {
         EXPECT_EQ(a.visibleAir500, 0);
         EXPECT_EQ(a.visibleAir1000, 0);
       }},
      {"blend on selects fog, and haze may join it",
       [](SkyFogSettings& r) { r.fogTakesLight = r.hazeTakesLight = 0; },
       {"tab 3", "atmos check blend", "atmos check haze"},
       nullptr,
       nullptr,
       [](const SkyFogSettings&, const SkyFogSettings& a) {
         // The press on blend picks fog by itself and the press on haze then adds the second
         // choice, so both end at 1: choosing haze must not clear fog.
         EXPECT_EQ(a.fogTakesLight, 1);
         EXPECT_EQ(a.hazeTakesLight, 1);
       }},
      {"blend off stores neither choice",
       [](SkyFogSettings&) {},
       {"tab 3", "atmos check blend"},
       nullptr,
       nullptr,
       [](const SkyFogSettings&, const SkyFogSettings& a) {
         EXPECT_EQ(a.fogTakesLight, 0);
         EXPECT_EQ(a.hazeTakesLight, 0);
       }},
      {"illusion off keeps the old amount",
       [](SkyFogSettings&) {},
       {"illusion check"},
       "illusion a text",
       "77",
       [](const SkyFogSettings& b, const SkyFogSettings& a) {
         EXPECT_EQ(a.growAtHorizon, 0);
         // The typed 77 is discarded with the group, but the amount itself is not zeroed, so
         // switching the group on again later finds the earlier number.
         EXPECT_EQ(a.illuminationScale, b.illuminationScale);
       }},
      {"moon phase off keeps the old phase fields",
       [](SkyFogSettings&) {},
       {"phase check"},
       "phase e text",
       "5",
       [](const SkyFogSettings& b, const SkyFogSettings& a) {
         EXPECT_EQ(a.moonPhase, 0);
         // The 5 typed into the field must not reach the record, since the phase was off when the
         // editor closed.
         EXPECT_EQ(a.moonPhaseES, b.moonPhaseES);
         EXPECT_EQ(a.moonPhaseAngle, b.moonPhaseAngle);
       }},
      {"secondary rings follow their check while rings are on",
       [](SkyFogSettings&) {},
       {"secondary rings check"},
       "ring a text",
       "90",
       [](const SkyFogSettings&, const SkyFogSettings& a) {
         EXPECT_EQ(a.outerRings, 0);
         // The counterpart of the first row: the same 90 is stored this time, because the press
         // switched off the secondary rings and left the rings group on.
         EXPECT_EQ(a.ringIntensity, 90);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SkyFogEditorProgram program;
    SkyFogSettings before, after;
    bool ran = false;
    program.RunEditors(
        [&](CDocWindow&) {
          program.MakeBusySky();
          row.start(program.Palette()->Record());
          // The record was edited in place, so it is written to the sky before the editor opens;
          // the copy in before is taken afterwards and includes the row's changes.
          program.Palette()->WriteSky(false);
          before.CopyFrom(program.Palette()->Record());
          program.OpenFromPalette();
          ASSERT_TRUE(program.Editor() && program.Editor()->Visible());
          CScriptDriver s = program.Script();
          if (row.typedField) program.Type(s, row.typedField, row.typed);
          // The presses wait in a script step because the typing is queued as well. Pressed
          // directly, the switch would act before the text arrived, and there would be no edit for
          // "ok" to keep or drop.
          s.WaitMs(20).Then([&](CConsole&) {
            for (const char* name : row.presses) program.Press(name);
          });
          s.Key(kVkReturn, '\r').WaitMs(100).Then([&](CConsole&) {
            // True only if Return really closed the editor.
            ran = !program.Editor()->Visible();
            after.CopyFrom(program.Palette()->Record());
          });
        },
        800);
    // Stops before the row's check, which would otherwise compare two records that were never
    // filled.
    ASSERT_TRUE(ran);
    row.check(before, after);
  }
}

// The editor opens again on the tab it showed when it was closed, by "ok" or "cancel"; the tab
// shown is the one marked (its second picture), from the first opening on.
TEST(SkyFogEditor, ReopeningShowsTheTabLastShown) {
  SkyFogEditorProgram program;
  std::vector<int32_t> tabs;
  std::vector<bool> shown;
  std::vector<std::vector<int32_t>> marks;  // each opening: the three tabs' picture indexes
  // Collects the picture index of each tab button in tab order. A button that is not found or is
  // not an image gives -1, which no expected list contains.
  auto marked = [&](CSkyFogEditor* e) {
    std::vector<int32_t> indexes;
    for (const char* tab : {"tab 1", "tab 2", "tab 3"}) {
      CElement* button = nullptr;
      e->FindByName(tab, &button);
      auto* image = dynamic_cast<CImElement*>(button);
      indexes.push_back(image ? image->Index() : -1);
    }
    marks.push_back(indexes);
  };
  program.RunEditors([&](CDocWindow&) {
    program.OpenFromPalette();
    marked(program.Editor());
    program.Press("cancel");
    // Each round shows a tab, cancels, and opens again to see what comes up. The order 3, 2, 1
    // makes every round ask for a tab other than the one shown before, so a tab left over from the
    // last round cannot pass.
    for (const char* tab : {"tab 3", "tab 2", "tab 1"}) {
      program.OpenFromPalette();
      program.Press(tab);
      program.Press("cancel");
      program.OpenFromPalette();
      CSkyFogEditor* e = program.Editor();
      tabs.push_back(e->CurrentTab());
      const char* containers[] = {"tab 1 container", "tab 2 container", "tab 3 container"};
      // Only the current tab's container is shown.
      for (int32_t i = 0; i < 3; ++i) {
        CElement* other = nullptr;
        e->FindByName(containers[i], &other);
        // Tabs are numbered from 1 and the container names from 0, hence the - 1. An element that
        // was not found counts as a failure, not as hidden.
        if (i != e->CurrentTab() - 1) shown.push_back(other && !other->IsShown());
      }
      CElement* c = nullptr;
      e->FindByName(containers[e->CurrentTab() - 1], &c);
      shown.push_back(c && c->IsShown());
      marked(e);
      program.Press("cancel");
    }
  });
  EXPECT_EQ(tabs, (std::vector<int32_t>{3, 2, 1}));
  // The first list is the very first opening, on tab 1; the others follow the rounds for tabs 3, 2
  // and 1, with the 1 standing at the place of the current tab.
  EXPECT_EQ(marks, (std::vector<std::vector<int32_t>>{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}}));
  // Each round adds three entries, the two hidden containers and then the visible one. A failure
  // at index 5 is therefore the second round, tab 2, with its own container not shown.
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_TRUE(shown[i]) << i;
}

// Where the phase direction or the sun position give no answer, the old value stays.
TEST(SkyFogEditorAngles, PhaseDirectionAndAnglesRoundTrip) {
  constexpr int32_t kRadius = 32;  // the moon phase control's
  // At 0 and 180 degrees the direction lies along the line of sight, so the tilt cannot be read
  // back from it and oldTilt, 7, is expected. The other rows must return their own tilt.
  const struct {
    int32_t angle, tilt, oldTilt, wantAngle, wantTilt;
  } rows[] = {{120, 25, 7, 120, 25},   {30, -40, 7, 30, -40}, {200, 10, 7, 200, 10},
              {300, -60, 7, 300, -60}, {0, 45, 7, 0, 7},      {180, 45, 7, 180, 7}};
  for (const auto& r : rows) {
    int32_t angle = -1, tilt = -1;
    CSkyFogEditor::AnglesFromPhaseVector(CSkyFogEditor::PhaseVectorFromAngles(r.angle, r.tilt, kRadius),
                                         r.oldTilt, kRadius, angle, tilt);
    // Compared exactly: going through a vector of doubles and back must not lose a whole degree.
    EXPECT_EQ(angle, r.wantAngle) << r.angle << ", " << r.tilt;
    EXPECT_EQ(tilt, r.wantTilt) << r.angle << ", " << r.tilt;
  }
  // A direction a little off the unit sphere never makes the arcsine fail.
  int32_t angle = -1, tilt = -1;
  // The squares add up to about 1.0004, so the vector is about 1.0002 long, the sort of excess
  // that can push a ratio past 1 before the arcsine.
  CSkyFogEditor::AnglesFromPhaseVector(C3dVector(0.01, 0.0200001, 0.99995), 3, kRadius, angle, tilt);
  EXPECT_EQ(angle, 182);  // by the far pole: a new moon lit a sliver towards the upper right
  // The exact tilt does not matter this close to the pole; it has to be a real angle, which a
  // failed arcsine would not give.
  EXPECT_GE(tilt, -90);
  EXPECT_LE(tilt, 90);
}

// Opens the editor over a busy sky and types a sun position of 0, 0, 0; before is the sky's sun
// direction until then.
CScriptDriver TypeTheSunAtZero(SkyFogEditorProgram& program, C3dVector& before) {
  // Must run inside the RunEditors callback. The order matters: the direction is read once the
  // busy sky exists and before the editor can touch it.
  program.MakeBusySky();
  before = program.Palette()->Record().sunDirection;
  program.OpenFromPalette();
  CScriptDriver s = program.Script();
  for (const char* name : {"position x text", "position y text", "position z text"})
    program.Type(s, name, "0");
  // The typing is still only queued when this returns, so callers add their closing key or click
  // to the same driver and it comes after the three zeros.
  return s;
}

// A position of 0, 0, 0 has no direction to normalise. After Return the record must hold the
// earlier direction to the last digit, without even the truncation to hundredths that "ok" gives a
// usable one.
TEST(SkyFogEditor, SunPositionZeroKeepsTheOldDirection) {
  SkyFogEditorProgram program;
  C3dVector before, after;
  program.RunEditors(
      [&](CDocWindow&) {
        CScriptDriver s = TypeTheSunAtZero(program, before);
        s.Key(kVkReturn, '\r').WaitMs(100).Then([&](CConsole&) {
          after = program.Palette()->Record().sunDirection;
        });
      },
      800);
  EXPECT_DOUBLE_EQ(after.x, before.x);
  EXPECT_DOUBLE_EQ(after.y, before.y);
  EXPECT_DOUBLE_EQ(after.z, before.z);
}

// The script clicks "ok" with the sun at zero, notes the message, dismisses it with Return, then
// types a usable position and clicks "ok" again. Every stage depends on the one before, so the
// steps stay on one driver.
TEST(SkyFogEditor, OkWithTheSunAtZeroIsRefusedWithAWordAndTheEditorStaysUp) {
  SkyFogEditorProgram program;
  C3dVector before, after;
  std::vector<std::string> seen;
  bool upAfterMessage = false;
  program.RunEditors(
      [&](CDocWindow&) {
        CScriptDriver s = TypeTheSunAtZero(program, before);
        s.WaitMs(20).PressAt(*program.Editor(), "ok").Release().WaitMs(50).Then([&](CConsole& c) {
          // Walks the canvases on the console and keeps the text of the message boxes that are
          // visible; one that is present but hidden does not count as a word to the user.
          for (CCanvas* canvas : c.ZOrder())
            if (auto* box = dynamic_cast<CMessageBox*>(canvas); box && box->Visible())
              seen.push_back(box->Message());
        });
        // This Return is meant for the message box. The editor must still be visible afterwards,
        // so the key may not close it as well.
        s.WaitMs(5).Key(kVkReturn, '\r').WaitMs(50).Then([&](CConsole&) {
          upAfterMessage = program.Editor()->Visible();
        });
        // A direction again: OK takes it.
        program.Type(s, "position y text", "50");
        s.WaitMs(20).PressAt(*program.Editor(), "ok").Release().WaitMs(100).Then([&](CConsole&) {
          after = program.Palette()->Record().sunDirection;
        });
      },
      1500);
  // Exactly one message, and an ASSERT because the next line reads seen[0].
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("0, 0, 0"), std::string::npos) << seen[0];
  EXPECT_TRUE(upAfterMessage);
  EXPECT_NEAR(after.x, 0.0, 1e-9);
  EXPECT_NEAR(after.y, 1.0, 1e-9);
  EXPECT_NEAR(after.z, 0.0, 1e-9);
  // Shows that the second "ok" changed the sky: if the busy sky already pointed straight up, the
  // three checks above would pass without any write.
  EXPECT_NE(after.y, before.y);
}

// The value drags: one unit per pixel, up raising the vertical value, held to the field's range;
// a press on the moon's corner, off its disc, moves nothing.
TEST(SkyFogEditor, DragsStepTheirFieldsWithinTheirRange) {
  struct Row {
    const char* what;
    int32_t tab;
    const char* element;
    // Relative pointer moves made one after another while the button is held; the results add up.
    // Up is negative y.
    std::vector<QPoint> moves;
    std::function<int32_t(const SkyFogSettings&)> value;
    int32_t expected;
    const char* field;  // shows the value
    QPoint at = {-1, -1};
  };
  // At one unit per pixel, 4 and 6 pixels up end at a width of 30, so it began at 20, and 30
  // pixels down would give -10, held at 1. The blend starts at 30: 30 up gives 60, while 100 up
  // would give 130 and stops at 100.
  const Row rows[] = {
      {"ring item up 10 widens the rings",
       1,
       "ring item",
       {{0, -4}, {0, -6}},
       [](const SkyFogSettings& r) { return r.ringWidth; },
       30,
       "ring r text"},
      {"ring item sideways sets the intensity",
       1,
       "ring item",
       {{7, 0}},
       [](const SkyFogSettings& r) { return r.ringIntensity; },
       37,
       "ring a text"},
      {"ring width never below 1",
       1,
       "ring item",
       {{0, 15}, {0, 15}},
       [](const SkyFogSettings& r) { return r.ringWidth; },
       1,
       "ring r text"},
      {"blend up 30 raises the luminance blend",
       3,
       "atmos item blend",
       {{0, -10}, {0, -20}},
       [](const SkyFogSettings& r) { return int32_t(r.linkValueBlend); },
       60,
       "atmos text luminance"},
      {"blend at most 100",
       3,
       "atmos item blend",
       {{0, -50}, {0, -50}},
       [](const SkyFogSettings& r) { return int32_t(r.linkValueBlend); },
       100,
       "atmos text luminance"},
      {"air density stops at 1",
       3,
       "atmos item vol",
       {{-30}, {-30}},
       [](const SkyFogSettings& r) { return r.airDensity; },
       1,
       "atmos text density"},
      {"earthshine slider",
       1,
       "earthshine slider",
       {{12, 0}},
       [](const SkyFogSettings& r) { return r.moonPhaseES; },
       47,
       "phase e text"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SkyFogEditorProgram program;
    int32_t value = -1;
    std::string shown;
    program.RunEditors(
        [&](CDocWindow&) {
          program.MakeBusySky();
          program.OpenFromPalette();
          ASSERT_TRUE(program.Editor() && program.Editor()->Visible());
          program.Editor()->SelectTab(row.tab);
          CElement* e = program.Editor()->FindInTabs(row.element);
          ASSERT_NE(e, nullptr);
          const QRect r = e->PhLocation();
          // PhLocation is in the editor's own coordinates while the script moves the pointer on
          // the desktop, so the centre of the element is converted.
          const QPoint press =
              program.Editor()->LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
          CScriptDriver s = program.Script();
          s.MoveTo(press).WaitMs(20).PressAt(press).WaitMs(40);
          // The wait after each move lets the drag handle it as a step of its own, so holding to
          // the range is tried on a running drag and not just on one jump.
          for (QPoint m : row.moves) s.MoveBy(m.x, m.y).WaitMs(40);
          s.Release().WaitMs(60).Then([&](CConsole&) {
            // Read from the editor's working settings, because these drags are never confirmed
            // with "ok" and the palette's record is not expected to have them.
            value = row.value(program.Editor()->Working());
            shown = program.Field(row.field)->GetText();
          });
        },
        800);
    EXPECT_EQ(value, row.expected);
    // The text field must follow the drag: its text is compared with the same number as the
    // working value.
    EXPECT_EQ(shown, std::to_string(row.expected));
  }
}

// The moon phase control: a drag from the disc's centre turns the phase direction; a press in
// its corner starts no drag; with the phase off nothing turns.
TEST(SkyFogEditor, TheMoonPhaseControlTurnsOnlyFromItsDisc) {
  const struct {
    const char* what;
    bool corner, phaseOn;
    bool turns;
  } rows[] = {{"from the centre", false, true, true},
              {"from the corner", true, true, false},
              {"with the phase off", false, false, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    SkyFogEditorProgram program;
    C3dVector before, after;
    int32_t litBefore = -1, litAfter = -1;
    // Counts the bright pixels of the control's picture, those with bits 8 to 15 (green in
    // 0xRRGGBB) above 150. It returns 0 if there is no picture, and serves as a measure of how
    // much of the disc is lit.
    auto lit = [&program] {
      auto* control = dynamic_cast<CImElement*>(program.Editor()->FindInTabs("moon phase control"));
      const CImage* image = control ? control->Image() : nullptr;
      int32_t bright = 0;
      for (int32_t y = 0; image && y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x) bright += ((image->Pixel(x, y) >> 8) & 0xFF) > 150;
      return bright;
    };
    program.RunEditors(
        [&](CDocWindow&) {
          program.MakeBusySky();
          program.Palette()->Record().moonPhase = row.phaseOn ? 1 : 0;
          program.Palette()->Record().moonPhaseAngle = 0;  // lit from the viewer: full
          // With no earthshine the dark part is not brightened, so the count follows the lit part.
          program.Palette()->Record().moonPhaseES = 0;
          // The record has to reach the sky before the editor opens, since the direction and the
          // picture taken as the starting point come from it.
          program.Palette()->WriteSky(false);
          program.OpenFromPalette();
          ASSERT_TRUE(program.Editor() && program.Editor()->Visible());
          before = program.Editor()->PhaseDirection();
          litBefore = lit();
          CElement* e = program.Editor()->FindInTabs("moon phase control");
          ASSERT_NE(e, nullptr);
          const QRect r = e->PhLocation();
          // Two pixels in from the top left is still inside the control's rectangle but outside
          // the round disc, so it tells a test of the disc from a test of the rectangle.
          const QPoint local = row.corner ? QPoint{r.left + 2, r.top + 2}
                                          : QPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
          const QPoint press = program.Editor()->LocalToQuorlDesktop(local);
          CScriptDriver s = program.Script();
          s.MoveTo(press).WaitMs(20).PressAt(press).WaitMs(40);
          for (int i = 0; i < 6; ++i) s.MoveBy(10, 0).WaitMs(30);
          s.Release().WaitMs(60).Then([&](CConsole&) {
            after = program.Editor()->PhaseDirection();
            litAfter = lit();
          });
        },
        800);
    // Compared without tolerance: where nothing should turn, x has to be the very same number.
    EXPECT_EQ(after.x != before.x, row.turns) << after.x;
    if (row.turns) {
      // Six moves of 10 pixels make 60, and x goes from 0 to 0.6, a hundredth per pixel.
      EXPECT_NEAR(after.x, 0.6, 1e-6);
      EXPECT_LT(litAfter, litBefore) << "less of the disc is lit";
    }
  }
}

// The clouds tab's buttons change the selected copy only; "ok" writes an edited copy into the
// sky, and a copy reset after randomizing is not written.
TEST(SkyFogEditor, CloudButtonsEditTheSelectedCopyAndOkWritesOnlyEditedLayers) {
  SkyFogEditorProgram program;
  bool ran = false, resetClean = false, stratusWritten = false, cumulusKept = false, chipsHidden = false;
  float copyAmplitude = -1;
  int32_t copyCode = -1;
  std::unique_ptr<C3dTexture> cumulusBefore(C3dTexture::Create());
  program.RunEditors(
      [&](CDocWindow& w) {
        C3dBaseSky* sky = w.Sky();
        ASSERT_TRUE(sky && sky->CloudTexture(0) && sky->CloudTexture(1));
        // A reference to the sky's own data. It is changed before the editor opens, so the
        // editor's copy of this layer starts with a known phase and no colour map.
        CTxtData& stratus = sky->CloudTexture(0)->TextureData();
        // Packs to 1024 + 24 + 2 = 1050. The 6 in the bits from 2 up is the part that the
        // turbulence button is expected to clear.
        stratus.globalPhase.code = (4 << 8) | (6 << 2) | 2;
        stratus.globalPhase.amplitude = 20;
        stratus.colorMap.kind = 0;
        sky->CloudTexture(1)->CopyTo(cumulusBefore.get());
        program.OpenFromPalette();
        CSkyFogEditor* e = program.Editor();
        ASSERT_TRUE(e && e->Visible());
        // Selects the second layer, spoils its copy, then resets it. The selection comes first
        // because the buttons act on whichever layer is selected.
        for (const char* name : {"tab 2", "cloud arrow cumulus", "cloud randomize", "cloud reset"})
          program.Press(name);
        // Reset has to give back the contents and also clear the edited mark; with the mark left
        // set, "ok" would write a layer that had not changed.
        resetClean = !e->CloudEdited(1) && SameTexture(e->CloudCopy(1), cumulusBefore.get());
        for (const char* name : {"cloud arrow stratus", "cloud minus turbulence"}) program.Press(name);
        // Read while the editor is still open, which shows the copy changing before "ok" writes
        // anything to the sky.
        copyAmplitude = e->CloudCopy(0)->TextureData().globalPhase.amplitude;
        copyCode = e->CloudCopy(0)->TextureData().globalPhase.code;
        CImElement* chip = e->Check("cloud color 0 stratus");
        chipsHidden = chip && !chip->IsShown();
        CScriptDriver s = program.Script();
        // e and sky are locals of the callback, so the step takes copies of these pointers instead
        // of references to variables that end before it runs.
        s.Key(kVkReturn, '\r').WaitMs(100).Then([&, e, sky](CConsole&) {
          ran = !e->Visible();
          // The texture is asked from the sky again, so the check holds whether "ok" writes into
          // the existing texture or puts another in its place.
          stratusWritten = sky->CloudTexture(0)->TextureData().globalPhase.amplitude == 0;
          cumulusKept = SameTexture(sky->CloudTexture(1), cumulusBefore.get());
        });
      },
      800);
  ASSERT_TRUE(ran);
  EXPECT_TRUE(resetClean) << "reset gives back the sky's texture, not edited";
  EXPECT_EQ(copyAmplitude, 0);
  // 1050 less the 24 of the kind is 1026: the 4 in the upper byte and the 2 in the lowest bits
  // must survive the button.
  EXPECT_EQ(copyCode, (4 << 8) | 2) << "the global phase's kind is off";
  EXPECT_TRUE(chipsHidden) << "no colour map, no chips";
  EXPECT_TRUE(stratusWritten);
  EXPECT_TRUE(cumulusKept);
}

// The wind dial's button stops the wind: both values 0, shown, and both bars empty.
TEST(SkyFogEditor, TheWindDialStopsTheWind) {
  SkyFogEditorProgram program;
  std::vector<int32_t> seen;
  std::vector<std::string> shown;
  program.RunEditors([&](CDocWindow&) {
    program.MakeBusySky();
    program.OpenFromPalette();
    CSkyFogEditor* e = program.Editor();
    ASSERT_TRUE(e && e->Visible());
    program.Press("tab 2");
    // The widths are taken before the press as well, so the zeros afterwards are known to be a
    // change.
    seen = {e->WindBarWidth(false), e->WindBarWidth(true)};
    program.Press("cloud dir active");
    // Appended in the order of the expected list: the two stored values, then the two bars. A dial
    // that cleared the settings but left a bar drawn would show up in the last two places.
    seen.insert(seen.end(), {e->Working().windSpeed, e->Working().windTurbulence, e->WindBarWidth(false),
                             e->WindBarWidth(true)});
    shown = {program.Field("cloud text speed")->GetText(), program.Field("cloud text turbulence")->GetText()};
  });
  EXPECT_EQ(seen, (std::vector<int32_t>{15, 25, 0, 0, 0, 0})) << "bars of 100 pixels at 15 and 25";
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "0"}));
}

// A colour chip's answer sets colour i of its own layer's colour map, whichever layer is selected.
TEST(SkyFogEditor, AChipColourEditsItsLayersColourMap) {
  SkyFogEditorProgram program;
  uint32_t colour = 0;
  // Starts as true, the failing value, so a callback that ended early cannot pass as "the other
  // layer was not edited".
  bool edited = false, otherEdited = true;
  program.RunEditors([&](CDocWindow&) {
    program.OpenFromPalette();
    CSkyFogEditor* e = program.Editor();
    ASSERT_TRUE(e && e->Visible() && e->CloudCopy(1));
    // The first layer has to be the selected one, because the message below names a chip of the
    // second. With both the same, the test could not tell the chip's layer from the selection.
    ASSERT_EQ(e->SelectedCloud(), 0);
    // The answer of a chip is a drag end message carrying the chip's name and, in data[0], the
    // colour. It is handed straight to the editor, with no pointer involved.
    CElementMessage m(CElementMessage::kDragEnd, "cloud color 2 cumulus", nullptr, CSkyFogEditor::kCanvasName,
                      0);
    m.data[0] = 0x123456;
    e->HandleElementMessage(m);
    // Colours are counted from 0 in the element names, so "cloud color 2" is the third, colorC.
    colour = e->CloudCopy(1)->TextureData().colorMap.colorC;
    edited = e->CloudEdited(1);
    otherEdited = e->CloudEdited(0);
  });
  EXPECT_EQ(colour, 0x123456u);
  EXPECT_TRUE(edited);
  EXPECT_FALSE(otherEdited);
}

}  // namespace

// The editor's check that turns the sun with the camera is named as the palette's Options menu
// (and the README) name it, and its caption fits the box it is drawn in.
TEST(SkyFogEditorWords, TheSunCheckIsNamedAsThePalettesMenuItemAndFitsItsBox) {
  // Works from the two resource files alone, without a running program; Load returns 0 on success.
  CCanvasResources palette, editor;
  ASSERT_EQ(palette.Load(std::string(TARNVALE_DATA_DIR) + "/skyfogpalette.dat"), 0);
  ASSERT_EQ(editor.Load(std::string(TARNVALE_DATA_DIR) + "/editskyfog.dat"), 0);
  std::string menuName;
  for (const auto& [number, menu] : palette.Menus())
    for (const CMenuItemRes& item : menu.items)
      if (item.command == MakeFourCC("lsun")) menuName = item.caption;
  ASSERT_FALSE(menuName.empty()) << "the palette's menu has no item for the sun following the camera";
  const CCanvasRes* canvas = editor.Canvas(CSkyFogEditor::kCanvasName);
  ASSERT_NE(canvas, nullptr);
  const CElementRes* caption = nullptr;
  for (const CElementRes& e : canvas->elements)
    if (e.name == "link to view check caption") caption = &e;
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text, menuName);
  CFoStyle style;
  // The caption is measured in the style its own resource names, so a change of font or size there
  // is taken into account as well as a change of wording.
  ASSERT_EQ(style.SetupFromRes(editor, caption->style), 0);
  EXPECT_LE(style.Bounds(caption->text).Width(), caption->rect.Width()) << caption->text;
}

// A click on a check's caption does what a click on its box does (as the Attributes dialog's
// captions do): on every tab, every check with a caption, pressed in turn from the same sky, ends
// the same way by its caption as by its box (a check that another one switched off stays off
// either way).
TEST(SkyFogEditor, AClickOnACheckCaptionDoesWhatAClickOnItsBoxDoes) {
  CCanvasResources resources;
  ASSERT_EQ(resources.Load(std::string(TARNVALE_DATA_DIR) + "/editskyfog.dat"), 0);
  const CCanvasRes* canvas = resources.Canvas(CSkyFogEditor::kCanvasName);
  ASSERT_NE(canvas, nullptr);
  struct Caption {
    int32_t tab;
    std::string check;
  };
  std::vector<Caption> captions;
  const std::string suffix = " caption";
  for (const CElementRes& e : canvas->elements) {
    // Keeps names that contain " check", end in " caption" and have a parent. The length is tested
    // before the subtraction, which would wrap round for a shorter name. "rings check caption"
    // passes and is stored as "rings check".
    if (e.name.find(" check") == std::string::npos || e.name.size() <= suffix.size() ||
        e.name.compare(e.name.size() - suffix.size(), suffix.size(), suffix) != 0 || e.parent < 0)
      continue;
    // parent is an index into the same element list. A caption whose parent is not one of the
    // three tab containers is left out.
    const std::string& container = canvas->elements[size_t(e.parent)].name;
    for (int32_t tab = 1; tab <= 3; ++tab)
      if (container == "tab " + std::to_string(tab) + " container")
        captions.push_back({tab, e.name.substr(0, e.name.size() - suffix.size())});
  }
  // Guards the comparison itself: with an empty list the loops below would find nothing different
  // and pass.
  ASSERT_GE(captions.size(), 20u) << "the editor's check captions were found";
  // Each check's state before and after a click on `part` of it, every check in turn.
  const auto clickEach = [&](const std::string& part) {
    // Each call has its own program, so the run by boxes and the run by captions start from the
    // same sky.
    SkyFogEditorProgram program;
    std::vector<std::pair<bool, bool>> states(captions.size());
    bool ran = false;
    // The last argument grows with the number of checks, as every click adds 60 ms of waits to the
    // script; for 20 checks it is 2400.
    program.RunEditors(
        [&](CDocWindow&) {
          program.MakeBusySky();
          program.OpenFromPalette();
          ASSERT_TRUE(program.Editor() && program.Editor()->Visible());
          CScriptDriver s = program.Script();
          for (size_t i = 0; i < captions.size(); ++i) {
            const Caption& c = captions[i];
            // c and i are copied into the step, because the loop has moved on by the time it runs.
            s.Then([&program, &states, c, i](CConsole&) {
              program.Editor()->SelectTab(c.tab);
              states[i].first = program.Editor()->CheckOn(c.check.c_str());
            });
            // Worked out while the script is being built, before the step above has changed the
            // tab, so the position must not depend on which tab is showing.
            const QPoint at = program.CentreOf((c.check + part).c_str());
            s.MoveTo(at).WaitMs(20).PressAt(at).Release().WaitMs(40).Then(
                [&program, &states, c, i](CConsole&) {
                  states[i].second = program.Editor()->CheckOn(c.check.c_str());
                });
          }
          // Queued last, so it is reached only when the whole series of clicks has been played.
          s.Then([&](CConsole&) { ran = true; });
        },
        400 + 100 * uint32_t(captions.size()));
    EXPECT_TRUE(ran) << part;
    return states;
  };
  const auto byBox = clickEach(" box");
  const auto byCaption = clickEach(" caption");
  int32_t toggled = 0;
  for (size_t i = 0; i < captions.size(); ++i) {
    toggled += byBox[i].first != byBox[i].second;
    // The state before the click is compared too, since an earlier click may have switched this
    // check. The first difference reported is the one to look at; later ones can follow from it.
    EXPECT_EQ(byCaption[i], byBox[i]) << "\"" << captions[i].check << "\" (before, after the click)";
  }
  EXPECT_GE(toggled, 15) << "clicks on the boxes toggled too few checks to compare with";
}
