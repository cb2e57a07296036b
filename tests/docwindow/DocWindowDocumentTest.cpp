// The document's sizes, its change announcement and auto-key at start-up.
#include <gtest/gtest.h>

#include "DocWindowFixture.h"
#include "app/CUICommandFunction.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "quorl/CImage.h"
#include "render/sky/C3dBaseSky.h"

namespace {

using DocDocument = DocWindowTest;

// Every value the call must reset is first set to something else, so a call that returned early on
// equal sizes would be caught.
TEST_F(DocDocument, SetDocumentSizeWithTheSameSizesStillClearsResumeWordsZoomAndRegion) {
  int32_t result = -1;
  CImage *viewBefore = nullptr, *viewAfter = nullptr;
  // The copies start at 1 and the record's words at 5, so a failing word tells which went wrong: 5
  // means the call left it, 1 that the copy was not made.
  int32_t resume[6] = {1, 1, 1, 1, 1, 1};
  QRect region{}, source{};
  int32_t zoom = 7, block = 0;
  RunWithWindow([&](CDocWindow& w) {
    DocSettingsRecord& r = w.Settings().Record();
    for (int32_t& word : r.resume) word = 5;
    // A region smaller than the picture, so the whole 480 x 360 expected below can only come from
    // the call.
    r.renderArea[0] = 10, r.renderArea[1] = 10, r.renderArea[2] = 20, r.renderArea[3] = 20;
    w.Job().resume.blockSize = 2;
    viewBefore = w.ViewImage();
    result = w.SetDocumentSize(w.DocumentSize(), w.RenderSize());
    viewAfter = w.ViewImage();
    for (int i = 0; i < 6; ++i) resume[i] = r.resume[i];
    region = w.RenderRegion();
    source = w.SourceRect();
    zoom = w.ZoomLevel();
    block = w.Job().resume.blockSize;
  });
  ASSERT_EQ(runResult, 0) << appl.StartUpFailure();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(viewBefore, viewAfter) << "the same sizes keep the pictures";
  for (int32_t word : resume) EXPECT_EQ(word, 0);
  EXPECT_EQ(region, (QRect{0, 0, 480, 360}));
  EXPECT_EQ(source, (QRect{0, 0, 480, 360}));
  EXPECT_EQ(zoom, 0);
  EXPECT_EQ(block, 16) << "the passes start over";
}

// A new size makes the render region the whole picture: the region's frame is put away, shown
// or not before, and does not come back at the new picture's corner.
TEST_F(DocDocument, ANewSizePutsTheRenderRegionFrameAway) {
  std::vector<bool> shown;
  RunWithWindow([&](CDocWindow& w) {
    ASSERT_NE(w.PatchFrame(), nullptr);
    for (bool before : {false, true}) {
      if (before)
        w.PatchFrame()->Show(false);
      else
        w.PatchFrame()->Hide(false);
      // The size alternates so that both passes bring a new one: 480 x 360 goes to 320 x 240 in
      // the first pass and back in the second.
      const QPoint size = w.DocumentSize().x == 320 ? QPoint{480, 360} : QPoint{320, 240};
      ASSERT_EQ(w.SetDocumentSize(size, size), 0);
      shown.push_back(w.PatchFrame()->IsShown());
    }
  });
  // An ASSERT that fails in the lambda leaves only the lambda; the list then holds fewer than two
  // entries and this comparison fails too.
  EXPECT_EQ(shown, (std::vector<bool>{false, false}));
}

TEST_F(DocDocument, AFailedRenderImageKeepsBothPicturesAndSizes) {
  int32_t result = 0;
  CImage *view = nullptr, *render = nullptr;
  QPoint document{}, renderSize{};
  bool same = false;
  int32_t viewWidth = 0;
  RunWithWindow([&](CDocWindow& w) {
    view = w.ViewImage();
    render = w.RenderImage();
    // The view image could be made; the render image of no pixels cannot.
    result = w.SetDocumentSize({320, 240}, {0, 0});
    same = view == w.ViewImage() && render == w.RenderImage();
    document = w.DocumentSize();
    renderSize = w.RenderSize();
    // The width is read through the picture itself, since equal pointers would not show a picture
    // resized in place.
    viewWidth = w.ViewImage()->Width();
  });
  EXPECT_EQ(result, 9);
  EXPECT_TRUE(same);
  EXPECT_EQ(document, (QPoint{480, 360}));
  EXPECT_EQ(renderSize, (QPoint{480, 360}));
  EXPECT_EQ(viewWidth, 480);
}

// The listener answers 24, which AnnounceChange must hand back, and still the changed flag is set
// and the block size goes from 2 back to 16.
TEST_F(DocDocument, ObjInfoChangedRestartsAndMarksChangedEvenWhenTheBusRefuses) {
  struct Heard {
    int32_t code = 0, kind = -1;
    std::string group;
  } heard;
  int32_t answer = 0;
  uint32_t flags = 0;
  int32_t block = 0;
  RunWithWindow([&](CDocWindow& w) {
    // The listener captures nothing, so `heard` reaches it as the data pointer; the same pointer
    // names the member again when it is removed.
    AddCommandMember(w.Function(), &heard, [](void* data, CCFEntryParms* parms) -> int32_t {
      auto& m = *static_cast<CElementMessage*>(parms);
      // Other messages get 0 and leave the record alone, so what is heard belongs to this
      // announcement.
      if (!m.NameIs("objinfochanged")) return 0;
      auto* h = static_cast<Heard*>(data);
      h->code = m.ChangeCode();
      h->kind = m.kind;
      // The name is copied, as the record is read after the message is gone, and a null one
      // becomes "", since a std::string cannot be assigned from null.
      h->group = m.groupName ? m.groupName : "";
      return 24;
    });
    // With the flags cleared first, kDocChanged below can only come from the announcement.
    w.SetDocumentFlags(0);
    w.Job().resume.blockSize = 2;
    answer = w.AnnounceChange(4);
    flags = w.DocumentFlags();
    block = w.Job().resume.blockSize;
    RemoveCommandMember(w.Function(), &heard);
  });
  EXPECT_EQ(answer, 24);
  EXPECT_EQ(heard.code, 4);
  EXPECT_EQ(heard.kind, CElementMessage::kNotify);
  EXPECT_EQ(heard.group, "control palette");
  EXPECT_TRUE(flags & kDocChanged);
  EXPECT_EQ(block, 16);
}

TEST_F(DocDocument, ThePalettesHiddenFlagIsTheLayoutsOwn) {
  // Each value starts as the opposite of what is expected, so a read that did not happen fails.
  uint32_t shown = 1, hidden = 0, afterSet = 0;
  RunWithWindow([&](CDocWindow& w) {
    shown = w.DocumentFlags() & CDocWindow::kPalettesHidden;
    appl.Controller().ShowPalettes(false, false, false);
    hidden = w.DocumentFlags() & CDocWindow::kPalettesHidden;
    // The palettes are shown again before the flag is set by hand; otherwise the bit left by
    // hiding them could be mistaken for the one SetDocumentFlags was given.
    appl.Controller().ShowPalettes(true, true, false);
    w.SetDocumentFlags(CDocWindow::kPalettesHidden);
    afterSet = w.DocumentFlags() & CDocWindow::kPalettesHidden;
  });
  EXPECT_EQ(shown, 0u);
  EXPECT_EQ(hidden, CDocWindow::kPalettesHidden);
  EXPECT_EQ(afterSet, 0u) << "only the layout hides the palettes";
}

TEST_F(DocDocument, AutoKeyKeysTheMainCameraGroundSunAndSkyAtZero) {
  // These too start opposite to the expected answers: if the autoKey assertion ends the lambda
  // early, the checks after the run fail.
  bool main = false, ground = false, sun = false, sky = false, top = true;
  RunWithWindow([&](CDocWindow& w) {
    ASSERT_TRUE(w.Model().Clock().autoKey) << "a new document's clock keys automatically";
    main = w.Camera(CDocWindow::kMainCamera)->HasTracks();
    top = w.Camera(CDocWindow::kTopCamera)->HasTracks();
    C3dElement* plane = nullptr;
    w.Model().Elements().FindNameFrom("Plane 0", plane, false);
    // A plane that was not found counts as not keyed. The cast is unchecked and relies on "Plane
    // 0" being an animated element.
    ground = plane && static_cast<C3dAnimElement*>(plane)->HasTracks();
    sun = w.Sun()->HasTracks();
    sky = w.Sky()->HasTracks();
    EXPECT_EQ(w.Camera(CDocWindow::kMainCamera)->GetTrackStart(-1), 0.0);
  });
  EXPECT_TRUE(main);
  EXPECT_TRUE(ground);
  EXPECT_TRUE(sun);
  EXPECT_TRUE(sky);
  EXPECT_FALSE(top) << "only the main camera among the views";
}

}  // namespace
