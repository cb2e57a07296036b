/*
 * Lets the user draw freehand over the whole console until a key, the end spot or a quit stops it.
 * The constructor does all the work: it copies the console's picture into an overlay canvas and
 * stays in a nested event loop, so the session is over when construction returns. A left press
 * goes to DrawStroke and a right press to PickFromStrip. Both keep polling while their button is
 * held, and they share the colour and the width factor.
 */
#include "app/widgets/CMarkerPen.h"

#include <algorithm>

#include "app/Cursors.h"
#include "quorl/CConsole.h"
#include "quorl/CDeviceContext.h"

namespace {
// The row order is both the order on the strip and the index that MarkerPenSwatchColour takes.
constexpr uint8_t kSwatches[8][3] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                                     {0, 0, 255}, {255, 255, 0},   {0, 255, 255}, {255, 0, 255}};
// Swatch i covers x from 45 * i to 45 * i + 29, so swatch 2 is 90 to 119. The last one ends at
// 344, clear of the slider that starts at 360.
constexpr int32_t kSwatchStep = 45, kSwatchWidth = 30, kSwatchHeight = 15;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kGrey = 0xFF808080u;

uint32_t Pixel(const uint8_t rgb[3]) {
  return 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}
}  // namespace

void MarkerPenSwatchColour(int32_t index, uint8_t rgb[3]) {
  if (index < 0 || index > 7 || !rgb) return;
  std::copy(kSwatches[index], kSwatches[index] + 3, rgb);
}

CMarkerPen::CMarkerPen(int32_t penCursor, CCanvas* parent, int32_t endSpotX, int32_t endSpotY)
    : console_(parent && parent->Console() ? parent->Console() : CConsole::Console()),
      cursor_(penCursor),
      endSpot_{endSpotX, endSpotY} {
  // Both early returns leave ran_ false, which is how Ran() tells that no overlay was shown.
  if (!console_) return;
  // The overlay's picture is what the console shows now, so the screen stays visible under it.
  overlay_ = std::make_unique<CCanvas>("marker pen", console_->Image().Bounds(), console_);
  if (!overlay_->IsValid()) return;
  overlay_->Destination().Blit(console_->Image(), console_->Image().Bounds(), 0, 0);
  overlay_->Validate();
  SetCursorKind(cursor_, true);
  ran_ = true;
  Run();
}

CMarkerPen::~CMarkerPen() { ran_ = false; }

// Polls without taking events, so a loop on it sees the pointer move. A release still waiting in
// the queue counts as let go, and so does a script with no input left, which could otherwise hold
// the button for ever.
bool CMarkerPen::Held(int32_t button) {
  console_->Poll();
  return console_->ButtonDown(button) && !console_->ButtonUpPending(button) &&
         !console_->Backend().InputExhausted();
}

void CMarkerPen::Run() {
  overlay_->Show();
  overlay_->ToFront();
  console_->Update();
  while (!ended_) {
    console_->Poll();
    CEvent e;
    if (!console_->TakeEvent(CEvent::kAllMask, e)) {
      if (console_->Backend().InputExhausted()) break;  // nothing more can come (a finished script)
      console_->Backend().Idle(1);
      continue;
    }
    switch (e.kind) {
      case CEvent::kButtonDown:
        if (e.button == 1) DrawStroke(e.where);
        if (e.button == 2) PickFromStrip();
        break;
      case CEvent::kKeyDown:
        ended_ = true;
        break;
      case CEvent::kQuit:
      case CEvent::kTerminate:
        ended_ = true;
        console_->Post(e);  // the application still has to see it
        break;
      default:
        break;
    }
  }
  // Hiding recomposes the console from the canvases under the overlay: nothing drawn stays.
  overlay_->Hide();
  console_->RemoveCanvas(overlay_.get());
  console_->Update();
  SetCursorKind(kCursorArrow, true);
}

void CMarkerPen::DrawStroke(QPoint at) {
  if (at.x >= endSpot_.x && at.x <= endSpot_.x + kSpotSize && at.y >= endSpot_.y &&
      at.y <= endSpot_.y + kSpotSize) {
    ended_ = true;
    SetCursorKind(kCursorArrow, true);
    return;
  }
  CDeviceContext& dc = overlay_->DrawingDest();
  // Set anew for each stroke, because PickFromStrip draws with a white pen and may have changed
  // the colour and width.
  dc.SetPen(colour_, CDeviceContext::kSolidPen, PenWidth());
  dc.MoveTo(at.x, at.y);
  while (Held(1)) {
    const QPoint now = console_->PointerLoc();
    dc.LineTo(now.x, now.y);
    console_->Update();
  }
}

// Shows the strip for as long as the right button is held, with the drawing under it saved first
// and put back at the end. If it can't be saved, the strip is not shown.
void CMarkerPen::PickFromStrip() {
  CDeviceContext& dc = overlay_->DrawingDest();
  const int32_t width = overlay_->Location().Width();
  CImage saved;
  if (dc.CopyToImage({0, 0, width, kStripRows}, saved) != 0) return;
  dc.FillRect({0, 0, width, kStripRows}, CDeviceContext::Brush::Black());
  const CDeviceContext::Brush old = dc.SelectBrush(CDeviceContext::Brush::Black());
  dc.SetPen(kWhite);
  for (int32_t i = 0; i < 8; ++i) {
    dc.SelectBrush(CDeviceContext::Brush::Solid(Pixel(kSwatches[i])));
    dc.RoundRect({kSwatchStep * i, 0, kSwatchStep * i + kSwatchWidth, kSwatchHeight}, 15, 15);
  }
  dc.SelectBrush(old);
  console_->Update();
  while (Held(2)) TrackWidthSlider();
  // The colour is taken where the button is let go. A release in a gap or on the slider keeps the
  // old colour.
  const QPoint at = console_->PointerLoc();
  for (int32_t i = 0; i < 8; ++i)
    if (at.x >= kSwatchStep * i && at.x < kSwatchStep * i + kSwatchWidth && at.y >= 0 && at.y < kSwatchHeight)
      colour_ = Pixel(kSwatches[i]);
  dc.Blit(saved, saved.Bounds(), {0, 0});
  console_->Update();
}

void CMarkerPen::TrackWidthSlider() {
  CDeviceContext& dc = overlay_->DrawingDest();
  dc.FrameRect({kSlider.left, kSlider.top, kSlider.right + 2, kSlider.bottom + 1},
               CDeviceContext::Brush::White());
  const QPoint at = console_->PointerLoc();
  int32_t filled = 0;
  // Both ends count as inside, so that the slider reaches widths 0 and 40.
  if (at.x >= kSlider.left && at.x <= kSlider.right && at.y >= kSlider.top && at.y <= kSlider.bottom) {
    // At x 480 the fill is 120 of 240 pixels, so the factor is 0.5 and the pen 20 wide. At the
    // left end the fill is held to 1 pixel, and PenWidth() truncates 40 / 240 to 0.
    filled = std::clamp(at.x - kSlider.left, 1, kSlider.Width());
    factor_ = float(filled) / float(kSlider.Width());
  } else {
    filled = int32_t(float(kSlider.Width()) * factor_);
  }
  const QRect inner{kSlider.left + 1, kSlider.top + 1, kSlider.right + 1, kSlider.bottom};
  dc.FillRect({inner.left, inner.top, inner.left + filled, inner.bottom},
              CDeviceContext::Brush::Solid(kGrey));
  dc.FillRect({inner.left + filled, inner.top, inner.right, inner.bottom}, CDeviceContext::Brush::Black());
  console_->Update();
}
