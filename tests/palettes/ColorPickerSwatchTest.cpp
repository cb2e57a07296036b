// Colour swatches in the program on the headless backend: the eyedropper of a plain press (the
// composed screen's pixel under the pointer, sent while held and at the release), the sampling of
// a swatch its canvas draws, the picker opened by Alt one modal level up, the colour box's pick,
// and the display palette's "Colour..." background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PaletteFixture.h"
#include "palettes/CColorPicker.h"
#include "palettes/CDisplayPalette.h"
#include "palettes/ColorSwatch.h"
#include "quorl/CConsole.h"

namespace {

// The three channels differ from each other and from the other patch, so swapped channels or a
// pixel of the wrong patch can't match by chance.
constexpr uint32_t kSwatchTestPaint = 0x12AB34;
constexpr uint32_t kSwatchTestUnderPaint = 0x5A3C1E;

// A stand on the recorder canvas: a swatch at its left, then two patches of known colours.
struct SwatchStand {
  CImElement* swatch = nullptr;
  QPoint swatchAt{}, paintAt{}, underPaintAt{};
};

// The rectangle is in the recorder canvas's own coordinates and the picture is made exactly that
// size, so a picture column is an offset from the patch's left edge. The element is handed to the
// root and not deleted here.
CImElement* AddSwatchTestPatch(CPaletteCanvas& canvas, const char* name, QRect r, uint32_t color) {
  auto* e = new CImElement(name, r);
  CImage picture(r.Width(), r.Height());
  // The top byte beside the 24-bit colour is set to 0xFF; the checks mask pixels with 0xFFFFFF, so
  // it does not enter the comparison.
  picture.SetIVs(0xFF000000 | color);
  e->SetImage(picture, false);
  canvas.Root()->AddDescendent(e);
  return e;
}

// The three points are the patches' centres on the desktop and must follow any change of layout:
// the paint spans 100 to 140 in a canvas placed at 600, so its centre is 600 + 120 = 720, in row
// 600 + 20 = 620. A null press procedure is passed by the colour box test, which never presses the
// swatch.
SwatchStand BuildSwatchStand(PaletteRecorder& recorder, CElEventProc press) {
  SwatchStand stand;
  recorder.SetLocation({600, 600, 800, 640});
  recorder.Root()->SetLocation({0, 0, 200, 40}, false);
  stand.swatch = AddSwatchTestPatch(recorder, "test swatch", {0, 0, 40, 40}, 0xFFFFFF);
  stand.swatch->SetButtonDownProc(press);
  AddSwatchTestPatch(recorder, "test paint", {100, 0, 140, 40}, kSwatchTestPaint);
  AddSwatchTestPatch(recorder, "test under paint", {150, 0, 190, 40}, kSwatchTestUnderPaint);
  // Sampling reads the composed screen, so the patches have to be visible, uncovered and painted
  // before a script presses or moves.
  recorder.Show();
  recorder.ToFront();
  recorder.Repaint();
  stand.swatchAt = {620, 620};
  stand.paintAt = {720, 620};
  stand.underPaintAt = {770, 620};
  return stand;
}

std::vector<CElementMessage> SwatchMessages(const PaletteRecorder& r) { return r.Named("test swatch"); }

TEST_F(PaletteTest, APlainSwatchPressSamplesTheScreenWhileHeld) {
  uint32_t leftWhileHeld = 0, rightWhileHeld = 0, afterLeft = 0, afterRight = 0;
  // These flags start at the value their checks reject, so a script step that never ran fails the
  // test.
  bool samplerShown = false, samplerInside = false, samplerAfter = true;
  RunPalette(
      [&](CControlPalette&, CDocWindow&) {
        const SwatchStand stand = BuildSwatchStand(*recorder, ColorSwatchPress);
        CScriptDriver s = Script();
        s.WaitMs(20).MoveTo(stand.swatchAt).PressAt(stand.swatchAt).WaitMs(20);
        // The waits keep the two moves apart, since one kNotify is expected for each. The paint
        // comes last because the release must carry the last colour sampled.
        s.MoveTo(stand.underPaintAt)
            .WaitMs(20)
            .MoveTo(stand.paintAt)
            .WaitMs(20)
            .Then([&, stand](CConsole& c) {
              // The picture is 40 pixels wide, so column 2 lies in the left half, which keeps the
              // old colour, and column 37 in the right half, which follows the pointer.
              const CImage* im = stand.swatch->Image();
              leftWhileHeld = im->Pixel(2, 20) & 0xFFFFFF;
              rightWhileHeld = im->Pixel(37, 20) & 0xFFFFFF;
              CHoCanvas* sampler = CColorPicker::Current()->Sampler();
              samplerShown = sampler->Visible();
              const QRect r = sampler->Location();
              samplerInside = r.left >= 0 && r.top >= 0 && r.right <= c.Width() && r.bottom <= c.Height();
            });
        s.Release().WaitMs(20).Then([&, stand](CConsole&) {
          const CImage* im = stand.swatch->Image();
          afterLeft = im->Pixel(2, 20) & 0xFFFFFF;
          afterRight = im->Pixel(37, 20) & 0xFFFFFF;
          samplerAfter = CColorPicker::Current()->Sampler()->Visible();
        });
      },
      400);
  const auto sent = SwatchMessages(*recorder);
  ASSERT_EQ(sent.size(), 3u) << "two moves, then the release";
  EXPECT_EQ(sent[0].kind, CElementMessage::kNotify);
  EXPECT_EQ(uint32_t(sent[0].data[0]), kSwatchTestUnderPaint);
  EXPECT_EQ(sent[1].kind, CElementMessage::kNotify);
  EXPECT_EQ(uint32_t(sent[1].data[0]), kSwatchTestPaint);
  EXPECT_EQ(sent[1].point1.x, 20) << "the press point, in the canvas";
  EXPECT_EQ(sent[2].kind, CElementMessage::kDragEnd);
  EXPECT_EQ(uint32_t(sent[2].data[0]), kSwatchTestPaint);
  EXPECT_EQ(sent[2].point1.x, 0) << "a picture swatch's release carries no point";
  EXPECT_EQ(leftWhileHeld, 0xFFFFFFu) << "the left half keeps its colour while sampling";
  EXPECT_EQ(rightWhileHeld, kSwatchTestPaint);
  EXPECT_EQ(afterLeft, kSwatchTestPaint) << "the whole swatch takes the last colour";
  EXPECT_EQ(afterRight, kSwatchTestPaint);
  EXPECT_TRUE(samplerShown);
  EXPECT_TRUE(samplerInside);
  EXPECT_FALSE(samplerAfter);
}

// The pressed element is a second one named "test swatch", laid over the paint. Filtering by name
// takes in both swatches, so the count of one also shows that the left one sent nothing.
TEST_F(PaletteTest, AStillPressKeepsTheStartColour) {
  RunPalette(
      [&](CControlPalette&, CDocWindow&) {
        const SwatchStand stand = BuildSwatchStand(*recorder, ColorSwatchPress);
        CScriptDriver s = Script();
        // Pressed on the paint itself: the start colour is the pixel under the press.
        AddSwatchTestPatch(*recorder, "test swatch", {100, 0, 140, 40}, kSwatchTestPaint)
            ->SetButtonDownProc(ColorSwatchPress);
        // The second swatch was added after the stand painted itself, so the canvas is painted
        // again before the press.
        recorder->Repaint();
        s.WaitMs(20).MoveTo(stand.paintAt).PressAt(stand.paintAt).WaitMs(40).Release().WaitMs(20);
      },
      300);
  const auto sent = SwatchMessages(*recorder);
  ASSERT_EQ(sent.size(), 1u) << "no move, only the release";
  EXPECT_EQ(sent[0].kind, CElementMessage::kDragEnd);
  EXPECT_EQ(uint32_t(sent[0].data[0]), kSwatchTestPaint);
}

// With ColorSwatchSample the canvas takes part: the opening kDragBegin lets its handler install a
// pass, which runs while the button is held. The counter lives outside the callback because the
// pass runs after the handler has returned.
TEST_F(PaletteTest, ASampledSwatchAnnouncesItselfAndRunsTheInstalledPass) {
  int32_t passes = 0;
  uint32_t swatchAfter = 0;
  RunPalette(
      [&](CControlPalette&, CDocWindow&) {
        const SwatchStand stand = BuildSwatchStand(*recorder, ColorSwatchSample);
        recorder->onMessage = [&](CElementMessage& m) {
          // In this message data[1] carries the address of a ColorSamplePass, and the callable is
          // written through it. Name and kind are tested first because the cast holds only for
          // that message.
          if (m.NameIs("test swatch") && m.kind == CElementMessage::kDragBegin)
            *reinterpret_cast<ColorSamplePass*>(m.data[1]) = [&passes] { ++passes; };
        };
        CScriptDriver s = Script();
        s.WaitMs(20).MoveTo(stand.swatchAt).PressAt(stand.swatchAt).WaitMs(20);
        s.MoveTo(stand.paintAt).WaitMs(40).Release().WaitMs(20).Then([&, stand](CConsole&) {
          swatchAfter = stand.swatch->Image()->Pixel(37, 20) & 0xFFFFFF;
        });
      },
      300);
  const auto sent = SwatchMessages(*recorder);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].kind, CElementMessage::kDragBegin);
  EXPECT_EQ(sent[1].kind, CElementMessage::kNotify);
  EXPECT_EQ(uint32_t(sent[1].data[0]), kSwatchTestPaint);
  EXPECT_EQ(sent[2].kind, CElementMessage::kDragEnd);
  EXPECT_EQ(uint32_t(sent[2].data[0]), kSwatchTestPaint);
  EXPECT_EQ(sent[2].point1.x, 20) << "the release carries the press point";
  EXPECT_GT(passes, 0) << "passes without a move";
  EXPECT_EQ(swatchAfter, 0xFFFFFFu) << "the canvas draws this swatch: its picture is left alone";
}

TEST_F(PaletteTest, AltOpensThePickerOneModalLevelUpForTheSwatch) {
  int32_t before = -1, up = -1, after = -1;
  bool shownUp = false, focused = false, secondIgnored = false;
  uint32_t start = 0;
  RunPalette(
      [&](CControlPalette&, CDocWindow&) {
        const SwatchStand stand = BuildSwatchStand(*recorder, ColorSwatchPress);
        // The swatch's picture is white while its value 0 is 0x445566, so the start colour read
        // later tells which of the two the picker took.
        stand.swatch->SetValue(0, double(0x445566));
        CColorPicker* p = CColorPicker::Current();
        before = appl.Controller().Function().ModalLevel();
        CScriptDriver s = Script();
        s.WaitMs(20).KeyDown(kVkMenu, 0, kModOption).WaitMs(5).PressAt(stand.swatchAt).WaitMs(20).Release();
        s.KeyUp(kVkMenu).WaitMs(20).Then([&, p, stand](CConsole&) {
          up = appl.Controller().Function().ModalLevel();
          shownUp = p->Visible();
          focused = p->Field(0)->Window()->HasFocus();
          start = p->StartColor();
          // Already up: another swatch's Alt press leaves it to the first.
          OpenPickerForSwatch(recorder->Root(), {});
          secondIgnored = p->Answering() == stand.swatch && p->StartColor() == 0x445566 &&
                          appl.Controller().Function().ModalLevel() == up;
        });
        // The typed 9 replaces the red field's 68 (0x44), which turns 0x445566 into 0x095566. The
        // long wait lets the pressed button send its message before the level is read.
        s.Key('9', '9').WaitMs(10).PressAt(*p, "ok").WaitMs(30).Release().WaitMs(150).Then(
            [&](CConsole&) { after = appl.Controller().Function().ModalLevel(); });
      },
      500);
  EXPECT_EQ(up, before + 1);
  EXPECT_TRUE(shownUp);
  EXPECT_TRUE(focused) << "the red field has the keyboard";
  EXPECT_EQ(start, 0x445566u) << "the swatch's value 0";
  EXPECT_TRUE(secondIgnored);
  EXPECT_EQ(after, before);
  const auto sent = SwatchMessages(*recorder);
  ASSERT_EQ(sent.size(), 1u) << "no sampling with Alt; only the picker's answer";
  EXPECT_EQ(sent[0].kind, CElementMessage::kDragEnd);
  EXPECT_EQ(uint32_t(sent[0].data[0]), 0x095566u);
  EXPECT_EQ(sent[0].point1.x, 20) << "the press point comes back";
  EXPECT_EQ(sent[0].AnswerFlag(), CColorPicker::kAccepted);
}

// The press starts in the picker's colour box and the pointer is then dragged to the paint on the
// recorder canvas, below the picker's modal level. The pick therefore works on what the screen
// shows, not on what the picker owns.
TEST_F(PaletteTest, AScreenPickInTheColourBoxKeepsTheStartColourOnTheLeft) {
  uint32_t left = 0, right = 0;
  ColorValues values{};
  RunPalette(
      [&](CControlPalette&, CDocWindow&) {
        const SwatchStand stand = BuildSwatchStand(*recorder, nullptr);
        CColorPicker* p = CColorPicker::Current();
        p->Open(0x336699, recorder->Root(), {});
        p->BringUpModal(false);
        CScriptDriver s = Script();
        const QPoint box = PaletteProgram::At(*p, "color box");
        s.WaitMs(20)
            .MoveTo(box)
            .PressAt(box)
            .WaitMs(20)
            .MoveTo(stand.paintAt)
            .WaitMs(20)
            .Release()
            .WaitMs(20);
        s.Then([&, p](CConsole&) {
          const CImage* im = p->ColorBox()->Image();
          // Column 1 and column width - 2 lie just inside the two edges, one in the start half and
          // one in the half that shows the picked colour.
          left = im->Pixel(1, im->Height() / 2) & 0xFFFFFF;
          right = im->Pixel(im->Width() - 2, im->Height() / 2) & 0xFFFFFF;
          values = p->Values();
          p->EndModal();
        });
      },
      400);
  EXPECT_EQ(left, 0x336699u);
  EXPECT_EQ(right, kSwatchTestPaint);
  EXPECT_EQ(values, (ColorValues{0x12, 0xAB, 0x34}));
}

TEST_F(PaletteTest, TheDisplayPalettesColourChoiceOpensThePickerAndTakesItsAnswer) {
  int32_t choiceWhileUp = -1, choiceAfter = -1;
  uint32_t startColor = 0, colorAfter = 0;
  std::string answering;
  RunPalette(
      [&](CControlPalette&, CDocWindow&) {
        auto* d = dynamic_cast<CDisplayPalette*>(appl.Controller().Canvas(kWordDisplayPalette));
        // A failed assertion leaves only this lambda; the checks after RunPalette still run,
        // against the start values.
        ASSERT_NE(d, nullptr);
        CColorPicker* p = CColorPicker::Current();
        ASSERT_EQ(d->ColorPicker(), p) << "handed over at start-up";
        EXPECT_EQ(d->ChooseBackground(MakeFourCC("bclr")), 0);
        choiceWhileUp = d->BackgroundChoice();
        startColor = p->StartColor();
        answering = p->Answering() ? p->Answering()->Name() : "";
        CScriptDriver s = Script();
        // Return answers as "ok" does. The 0 replaces the red 202 of the start colour 0xCACACA, so
        // the palette should receive 0x00CACA.
        s.WaitMs(20).Key('0', '0').WaitMs(10).Key(kVkReturn, '\r').WaitMs(150).Then([&, d](CConsole&) {
          choiceAfter = d->BackgroundChoice();
          colorAfter = d->BackgroundColor();
        });
      },
      400);
  EXPECT_EQ(choiceWhileUp, CDisplayPalette::kDefaultBackgroundPicture) << "nothing set while it is up";
  EXPECT_EQ(startColor, 0xCACACAu);
  EXPECT_EQ(answering, "background selector");
  EXPECT_EQ(choiceAfter, CDisplayPalette::kPlainBackground);
  EXPECT_EQ(colorAfter, 0x00CACAu) << "red typed as 0";
}

}  // namespace
