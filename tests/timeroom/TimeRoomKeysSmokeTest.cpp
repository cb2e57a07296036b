// The time room in the real program's window with a keyed sphere's rows open, two of its three
// keys selected and its track's velocity curve bent up in the curve area (screenshot
// "timeroom_keys"): selected markers show the selected picture, the curve runs through its new
// point and no longer along the diagonal. With more rows the list scrolls half way, its knob in
// the middle of its track ("timeroom_scrolled").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../quorl/PngWriter.h"
#include "TimeRoomSmokeStart.h"
#include "docwindow/CDocWindow.h"
#include "editing/CSelection.h"
#include "objects/C3dSphere.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CEaseCurve.h"
#include "scene/animation/CTimeContext.h"
#include "support/ShotPixels.h"
#include "timeroom/CCurvePointEdits.h"
#include "timeroom/CTimeRoom.h"

namespace {

// A square of pixels around a desktop point.
QRect AroundPoint(QPoint p, int32_t half) { return {p.x - half, p.y - half, p.x + half + 1, p.y + half + 1}; }

// The drive step runs inside the program and just collects rectangles, points and inks in the
// locals it captures by reference. The pixels are compared after RunTimeRoomSmoke has returned,
// when both pictures are in run.shots. A failed ASSERT in the lambda leaves the lambda and not the
// test, so the counts of shots and markers are asserted again further down.
TEST(TimeRoomSmoke, SelectedKeysAndABentCurveShow) {
  const std::string dir = TimeRoomSmokeShotFolder();
  if (dir.empty()) GTEST_SKIP() << "needs a display and TARNVALE_SCREENSHOT_DIR";
  TimeRoomSmokeRun run;
  std::vector<QRect> selected, unselected;
  uint32_t selectedInk = 0, unselectedInk = 0, background = 0;
  QPoint bentPoint{}, diagonalMiddle{};
  QRect label{};
  uint32_t knobInk = 0;
  QPoint knobAt{}, trackTop{};
  run.drive = [&](TimeRoomSmokeRun& r) {
    CDocWindow* w = r.peers->Window();
    w->Model().Clock().SetDuration(4.0, false);
    C3dObject* sphere = nullptr;
    ASSERT_EQ(w->CreateObject(sphere, &C3dSphere::Create, true), 0);
    // Named as the create palette names it, so that its row reads as in the program.
    ASSERT_EQ(w->AssignDefaultName(sphere), 0);
    bool changed = false;
    // The markers are later addressed by their order: 0.5 s and 3.0 s get selected and 1.5 s stays
    // as it is. All three times lie within the 4 s set above.
    for (double t : {0.5, 1.5, 3.0}) ASSERT_EQ(sphere->SetKey(t, changed, C3dObject::kParamPosition), 0);
    // The flag is set before the room is opened, because the search for the track's row below
    // accepts shown rows only.
    sphere->SetTimelineFlags(TrackRow::kParameterRowsShown, true);
    ASSERT_EQ(w->RebuildObjectLists(true), 0);
    w->Selection().Clear();
    ASSERT_EQ(r.appl->Controller().DoCommand(MakeFourCC("time")), 26);
    CTimeRoom* t = r.peers->TimeRoom();
    ASSERT_NE(t, nullptr);
    CAnimTrack* track = sphere->Tracks().GetTrack(C3dObject::kParamPosition);
    ASSERT_NE(track, nullptr);

    CElement* trackRow = nullptr;
    // A row element carries the address of its TrackRow as a number in UserData(0), which may be
    // 0, so it is tested before it is read.
    for (CElement* row : t->RowElements()) {
      const auto* shown = reinterpret_cast<const TrackRow*>(row->UserData(0));
      if (row->IsShown() && shown && shown->track == track) trackRow = row;
    }
    ASSERT_NE(trackRow, nullptr) << "the sphere's rows are open";
    // The track's curve gets a point high in the middle; the row's text makes it the curve track.
    ASSERT_EQ(CCurvePointEdits::EnsureCurve(*track), 0);
    // A straight curve has the value 0.5 at 0.5. The new point lifts it by 0.35 there, which puts
    // the two places probed in the shot well apart.
    ASSERT_EQ(track->EaseCurve()->SetPoint(0.5, 0.85), 0);
    auto* text = dynamic_cast<CTxElement*>(CTimeRoom::RowPart(trackRow, CTimeRoom::kRowText));
    ASSERT_NE(text, nullptr);
    t->SelectCurveRow(text);
    ASSERT_NE(t->CurveRow(), nullptr);
    ASSERT_EQ(t->CurveOfRow(), track->EaseCurve());
    ASSERT_EQ(t->DrawCurveArea(), 0);
    t->CurveArea()->Invalidated();

    CElement* strip = CTimeRoom::KeyStripOf(trackRow);
    ASSERT_NE(strip, nullptr);
    // Hidden descendants of the strip are left out, so that the number of markers is the number of
    // keys.
    std::vector<CElement*> markers;
    for (CElement* m : strip->Descendency())
      if (m->IsShown()) markers.push_back(m);
    ASSERT_EQ(markers.size(), 3u);
    // The second call must leave the first marker selected, since two selected markers are
    // expected at the end.
    ASSERT_EQ(t->SelectMarker(markers[0], true), 0);
    ASSERT_EQ(t->SelectMarker(markers[2], true), 0);
    t->TimelineArea()->Invalidated();
    for (size_t i = 0; i < markers.size(); ++i) {
      // The markers are sorted by their own selected state in UserData(0) and not by their index,
      // so a selection that went wrong shows up in the counts of two and one.
      const QRect m = t->LocalToQuorlDesktopRect(markers[i]->PhLocation());
      (markers[i]->UserData(0) ? selected : unselected).push_back(m);
    }
    // The pictures lie in pairs, the unselected one first: pattern 3 would use picture 6 for an
    // unselected key and picture 7 for a selected one.
    const int32_t pattern = int32_t(strip->UserData(2));
    const CImage* on = t->MarkerPictures().Image(2 * pattern + 1);
    const CImage* off = t->MarkerPictures().Image(2 * pattern);
    ASSERT_TRUE(on && off);
    selectedInk = on->Pixel(on->Width() / 2, on->Height() / 2) & 0xFFFFFF;
    unselectedInk = off->Pixel(off->Width() / 2, off->Height() / 2) & 0xFFFFFF;

    const QRect area = t->LocalToQuorlDesktopRect(t->CurveArea()->PhLocation());
    const CCurveView& view = t->CurveView();
    // ToPixel answers relative to the curve area, so the area's corner is added below to get a
    // place in the shot.
    const CEaseVec bent = view.ToPixel(0.5, 0.85, area.Width(), area.Height());
    const CEaseVec middle = view.ToPixel(0.5, 0.5, area.Width(), area.Height());
    bentPoint = {area.left + int32_t(bent.x), area.top + int32_t(bent.y)};
    diagonalMiddle = {area.left + int32_t(middle.x), area.top + int32_t(middle.y)};
    // This spot near the right edge at half height is away from both probed points and gives the
    // colour that counts as not inked.
    background = t->CurvePicture().Pixel(area.Width() - 3, area.Height() / 2) & 0xFFFFFF;
    CElement* labelElement = nullptr;
    t->FindByName("curtimelinetext", &labelElement);
    ASSERT_NE(labelElement, nullptr);
    EXPECT_TRUE(labelElement->IsShown());
    label = t->LocalToQuorlDesktopRect(labelElement->PhLocation());
    // The shot has to come before more rows are added, as the rectangles taken so far describe
    // this layout.
    r.Shoot("timeroom_keys");

    // Enough rows for the scroll bar, scrolled half way: the knob stands inside its track.
    for (int i = 0; i < 8; ++i) {
      C3dObject* more = nullptr;
      ASSERT_EQ(w->CreateObject(more, &C3dSphere::Create, true), 0);
      ASSERT_EQ(w->AssignDefaultName(more), 0);
      ASSERT_EQ(more->SetKey(1.0 + 0.2 * i, changed, C3dObject::kParamPosition), 0);
      more->SetTimelineFlags(TrackRow::kParameterRowsShown, true);
    }
    ASSERT_EQ(w->RebuildObjectLists(true), 0);
    w->Selection().Clear();
    // The rows are rebuilt first, because the scroll maximum asked for next depends on them.
    ASSERT_EQ(t->RebuildTrackList(true), 0);
    ASSERT_GT(t->ScrollRowMax(), 0);
    t->SetScrollRow(t->ScrollRowMax() / 2);
    ASSERT_EQ(t->LayoutRows(true, false, true), 0);
    CImElement* knob = t->ScrollKnob();
    const CImage* knobPicture = knob->Pictures().Image();
    ASSERT_NE(knobPicture, nullptr);
    knobInk = knobPicture->Pixel(knobPicture->Width() / 2, 6) & 0xFFFFFF;
    const QRect k = t->LocalToQuorlDesktopRect(knob->PhLocation());
    // The knob element spans the track and its picture is shifted inside it by the logical origin.
    // With an origin of -40 the picture's row 6, whose ink was just read, stands at k.top + 46,
    // while the probe at k.top + 2 meets bare track.
    knobAt = {(k.left + k.right) / 2, k.top - knob->ImLogicalOrigin().y + 6};
    trackTop = {knobAt.x, k.top + 2};
    r.Shoot("timeroom_scrolled");
  };
  ASSERT_EQ(RunTimeRoomSmoke(run), 0);
  ASSERT_TRUE(run.done);
  ASSERT_EQ(run.shots.size(), 2u);
  // The pictures are written before their pixels are checked, so a failing look still leaves its
  // shot in the folder.
  for (const auto& [name, picture] : run.shots) ASSERT_TRUE(WritePng(picture, dir + "/" + name + ".png"));
  const CImage& shot = run.shots[0].second;

  // With equal inks the marker checks below would pass whatever is selected.
  ASSERT_NE(selectedInk, unselectedInk) << "the two marker looks differ";
  ASSERT_EQ(selected.size(), 2u);
  ASSERT_EQ(unselected.size(), 1u);
  auto markerInk = [&](const QRect& m) {
    return shot.Pixel((m.left + m.right) / 2, (m.top + m.bottom) / 2) & 0xFFFFFF;
  };
  for (const QRect& m : selected) EXPECT_EQ(markerInk(m), selectedInk) << "a selected key";
  EXPECT_EQ(markerInk(unselected[0]), unselectedInk) << "the key left unselected";

  const auto inked = [background](uint32_t p) { return p != background; };
  // The square is 7 by 7 pixels. A line crossing it inks several of the 49, and around the
  // diagonal's middle not one may differ from the background.
  EXPECT_GT(CountShotPixels(shot, AroundPoint(bentPoint, 3), inked), 4u) << "the curve passes its new point";
  EXPECT_EQ(CountShotPixels(shot, AroundPoint(diagonalMiddle, 3), inked), 0u) << "and leaves the diagonal";
  EXPECT_GT(CountShotPixels(shot, label, [](uint32_t p) { return ((p >> 8) & 0xFF) > 0x90; }), 10u)
      << "the curve track's name above the curve";

  const CImage& scrolled = run.shots[1].second;
  EXPECT_EQ(scrolled.Pixel(knobAt.x, knobAt.y) & 0xFFFFFF, knobInk) << "the knob half way down its track";
  EXPECT_NE(scrolled.Pixel(trackTop.x, trackTop.y) & 0xFFFFFF, knobInk) << "the track above it is clear";
}

}  // namespace
