// The 3D preview of the terrain editor: the redraw entry every operation calls, the render with
// its quality choice, the opening spin, the self-turning heartbeat and the drag that turns,
// raises and zooms the view.
#include <cmath>
#include <cstdint>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "quorl/CAppl.h"
#include "quorl/CBackend.h"
#include "quorl/CConsole.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "terrain/C3dHeightField.h"
#include "terraineditor/CHeightGridHolder.h"
#include "terraineditor/CIndexedImageGrid.h"
#include "terraineditor/CTerrainEditor.h"
#include "terraineditor/TerrainPreviewGeometry.h"

namespace tp = terrainpreview;

namespace {

// Clamps before scaling, so the result stays within 16 bits: 0.5 gives 32767, as the half is cut
// off, and 1.2 gives 65535.
int32_t HeightLimit(double fraction) {
  const double f = fraction < 0.0 ? 0.0 : (fraction > 1.0 ? 1.0 : fraction);
  return int32_t(f * 65535.0);
}

}  // namespace

tp::PreviewView CTerrainEditor::PreviewViewValues() const {
  return tp::PreviewView{preview_.light, preview_.scale, preview_.yaw, preview_.pitch};
}

// The height scale is kept in the light field and the zoom in scale; this and the getter above
// have to agree on that pairing.
void CTerrainEditor::SetPreviewViewValues(const tp::PreviewView& view) {
  preview_.light = view.heightScale;
  preview_.scale = view.zoom;
  preview_.yaw = view.yaw;
  preview_.pitch = view.pitch;
}

// CiRect lists top before left, unlike QRect, so the order of these four values matters.
CiRect CTerrainEditor::CropRectToGrid(const CiRect& crop, int32_t n) const {
  const TerrainRegion region = tp::CropRectToGrid(crop, n);
  return CiRect{region.top, region.left, region.bottom, region.right};
}

bool CTerrainEditor::CropShown() const { return cropItem_ && cropItem_->IsShown(); }

// Gives the frame's place even while it is hidden, so callers ask CropShown before using it.
// Without a crop item the rectangle is empty.
CiRect CTerrainEditor::CropRect() const {
  if (!cropItem_) return CiRect{};
  const QRect r = cropItem_->Location();
  return CiRect{r.top, r.left, r.bottom, r.right};
}

int32_t CTerrainEditor::Redraw(bool render3d, bool fullQuality, bool overlay, const QPoint* point,
                               C3dHeightField* shown) {
  const int32_t result = DrawPreviews(render3d, fullQuality, overlay, point, shown);
  // The drags and held presses redraw from their own loops, where nothing else puts the drawing
  // on the screen.
  UpdateIfVisible();
  return result;
}

// Draws the 2D overlay first, then the 3D view if asked. A spinning view may skip the render and
// still return OK.
int32_t CTerrainEditor::DrawPreviews(bool render3d, bool fullQuality, bool overlay, const QPoint* point,
                                     C3dHeightField* shown) {
  // The first call starts the spin clock, so the first step is measured from here and not from an
  // unset tick.
  if (!spinTickTaken_) {
    lastSpinTick_ = QuorlClock::Ticks();
    spinTickTaken_ = true;
  }
  if (overlay && grid2d_) {
    const CiRect crop = CropRect();
    DrawOverlay(point, CropShown() ? &crop : nullptr, *grid2d_, QPoint{rect2d_.left, rect2d_.top});
  }
  if (!render3d) return kResultOK;
  // While spinning, requests that come before the next step is due render nothing. A due step
  // turns the view and always draws in fast quality, whatever the caller asked for.
  if (spin_) {
    const uint32_t now = QuorlClock::Ticks();
    if (!tp::SpinStepDue(now, lastSpinTick_)) return kResultOK;
    lastSpinTick_ = now;
    preview_.yaw += tp::kSpinStepYaw;
    fullQuality = false;
  }
  return Render3D(shown, nullptr, nullptr, nullptr, fullQuality, false, false, nullptr, nullptr)
             ? kResultOK
             : kResultNotHandled;
}

// Renders the given terrain, or the live copy when null, into the target or the editor's own
// image. Two drag points turn the stored view first. With no terrain at all it reports success
// without drawing.
bool CTerrainEditor::Render3D(C3dHeightField* shown, CImage* output, const QPoint* dragStart,
                              const QPoint* dragEnd, bool fullQuality, bool keepYaw, bool keepPitch,
                              CImage* target, const CiRect* area) {
  // The background is laid down first because the terrain is drawn over it; only the editor's own
  // image gets it, not a caller's target.
  if (image3d_ && background3d_ && background3d_->IsValid()) image3d_->CopyIVs(*background3d_);
  C3dHeightField* terrain = shown ? shown : liveCopy_.get();
  if (!terrain) return true;
  CHeightGridHolder held(terrain);
  if (!held.Held() || !previewCopy_) return false;
  const int32_t n = held.Side();
  CAppl* appl = CAppl::Appl();
  const bool control = appl && appl->ControlDown();
  const bool full = tp::RendersFullResolution(fullQuality, control, livePreview_, n, colorMapLoaded_);
  const int32_t drawnSide = full ? n : tp::kFastSide;
  // The preview copy is resized only when its side differs from the one to be drawn, so repeated
  // renders at one quality keep it.
  if (previewCopy_->Side() != drawnSide && previewCopy_->SetResolution(drawnSide) != kResultOK) return false;

  // The samples drawn: a crop region or a fast copy resampled into the preview copy, else the
  // terrain itself.
  std::unique_ptr<CHeightGridHolder> copyHeld;
  // The copy's holder is declared outside the branch below so that its samples stay held until the
  // drawing is done.
  const uint16_t* samples = held.Samples();
  int32_t side = n;
  if (CropShown() || !full) {
    const CiRect crop = CropRect();
    const TerrainRegion region = tp::CropRectToGrid(crop, n);
    // A null region takes the whole terrain. With a crop at full resolution the region is
    // stretched to the terrain's own side.
    if (!terrain->CopyRegionTo(*previewCopy_, CropShown() ? &region : nullptr)) return false;
    copyHeld = std::make_unique<CHeightGridHolder>(previewCopy_.get());
    if (!copyHeld->Held()) return false;
    samples = copyHeld->Samples();
    side = copyHeld->Side();
  }

  CImage* image = target ? target : image3d_.get();
  if (!image || !image->IsValid()) return false;
  tp::PreviewView view = PreviewViewValues();
  if (dragStart && dragEnd) tp::TurnView(view, *dragStart, *dragEnd, keepYaw, keepPitch);
  // The turned view is stored before drawing, so each pass of a drag adds to the one before.
  SetPreviewViewValues(view);
  const CiRect whole{0, 0, image->Height(), image->Width()};
  const CiRect& r = area ? *area : whole;
  // The side must belong to the samples passed: the terrain's own, or the preview copy's after
  // resampling.
  if (!preview_.Draw(image->Pixels(), image->Width(), r.top, r.left, r.bottom, r.right, samples, side,
                     HeightLimit(clipLow_), HeightLimit(clipHigh_), fullQuality)) {
    return false;
  }
  // The preview's colours carry no alpha; the canvas shows only opaque pixels.
  image->SetIVsA(0xFF);
  // A caller that wants the picture gets a copy, and neither the element nor the screen is
  // touched.
  if (output && output->IsValid()) return output->CopyIVs(*image) == kResultOK;
  // The element keeps showing the render when the canvas redraws it.
  if (auto* shownIn = dynamic_cast<CImElement*>(preview3d_)) shownIn->SetImage(*image, false);
  CDeviceContext dc(this);
  dc.Blit(*image, image->Bounds(), QPoint{rect3d_.left, rect3d_.top});
  Drawn(QRect{rect3d_.left, rect3d_.top, rect3d_.left + image->Width(), rect3d_.top + image->Height()});
  return true;
}

// Raises the terrain from flat while it turns, rendering each step in fast quality. The height
// scale is saved first and restored at the end; yaw and pitch stay where the spin left them.
bool CTerrainEditor::IntroSpin() {
  const tp::PreviewView before = PreviewViewValues();
  preview_.light = 0.0;
  preview_.pitch = tp::kIntroPitch;
  CAppl* appl = CAppl::Appl();
  for (const tp::SpinStep& step : tp::IntroSpinSteps(before.heightScale)) {
    preview_.yaw = step.yaw;
    preview_.light = step.heightScale;
    if (!Render3D(nullptr, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr)) return false;
    UpdateIfVisible();
    // A press stops the turning; the view then settles at once.
    if (appl && appl->ButtonDown()) break;
  }
  // Needed after an early stop too, when the height scale is still that of the step reached. The
  // closing render marks the preview ready whatever its result, so the heartbeat doesn't start the
  // spin again.
  preview_.light = before.heightScale;
  const bool rendered = Render3D(nullptr, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr);
  previewReady_ = true;
  return rendered;
}

// Runs at least one pass, then continues until the button is released. Each pass works on the
// motion since the last one, with Control and Shift read afresh, so the keys can change during a
// drag.
int32_t CTerrainEditor::Drag3D(CElementMessage& message) {
  CAppl* appl = CAppl::Appl();
  if (!appl || !image3d_ || !image3d_->IsValid()) return kResultOutOfMemory;
  const QPoint press = appl->PointerLoc();
  QPoint last = press;
  (void)message;
  do {
    const QPoint current = appl->PointerLoc();
    tp::PreviewView view = PreviewViewValues();
    const tp::DragPass pass =
        tp::Drag3DPass(view, appl->ControlDown(), appl->ShiftDown(), press, last, current);
    // Has to precede the render, which reads the view back from these fields and turns it further.
    SetPreviewViewValues(view);
    if (pass.render) {
      Render3D(nullptr, nullptr, &last, &current, false, pass.keepYaw, pass.keepPitch, nullptr, nullptr);
      UpdateIfVisible();
    }
    last = current;
  } while (ButtonStillHeld(CConsole::Console()));
  // The closing render is in full quality and gets no drag points, so the view stays as the last
  // pass left it.
  Render3D(nullptr, nullptr, nullptr, nullptr, true, true, true, nullptr, nullptr);
  return kResultHandled;
}

// The heartbeat steps the spin on each call, and at a slower interval plays the opening spin if
// still due and passes the pointer's place to the element under it.
int32_t CTerrainEditor::TerrainIdleProc(void* data, CCFEntryParms* parms) {
  auto* self = static_cast<CTerrainEditor*>(data);
  if (!self || self->IgnoresHeartbeat(parms)) return kResultOK;
  // Placed before the interval check because the spin keeps its own clock in DrawPreviews.
  if (self->spin_) self->Redraw(true, false, false, nullptr, nullptr);
  const uint32_t now = QuorlClock::Ticks();
  // The unsigned difference holds across a wrap of the tick counter: from 0xFFFFFFF0 to 5 is 21
  // ticks.
  if (self->idleTickTaken_ && uint32_t(now - self->lastIdleTick_) < tp::kIdleIntervalTicks) return kResultOK;
  self->idleTickTaken_ = true;
  self->lastIdleTick_ = now;
  CConsole* console = self->Console();
  CAppl* appl = CAppl::Appl();
  if (!console || !appl) return kResultOK;
  const QPoint pointer = console->PointerLoc();
  self->timeControls_.FollowPointerAway(self->QuorlDesktopToLocal(pointer));
  int32_t result = kResultOK;
  if (!self->previewReady_ && !self->IntroSpin()) result = kResultNotHandled;
  if (console->CanvasAt(pointer) != self) {
    if (self->hoverElement_) {
      self->hoverElement_->Invalidated();
      // What the help line said was about the element the pointer left with the editor.
      self->ShowElevationHelp(nullptr);
    }
    self->hoverElement_ = nullptr;
    return kResultOK;
  }
  // No move is sent while a button is down, so hovering doesn't interfere with a press.
  if (appl->ButtonDown()) return result;
  if (!self->Root()) return result;
  const QPoint local = self->QuorlDesktopToLocal(pointer);
  CElement* hit = self->Root()->HitTest(local, CElement::kWithPointer);
  if (!hit || !hit->PointerProc()) return kResultOK;
  // A move is made up even for a resting pointer, which lets a hover notice Space or Alt changing.
  // The event carries the desktop point, the call the local one.
  CEvent event;
  event.kind = CEvent::kPointerMove;
  event.where = pointer;
  CElement* out = hit;
  const int32_t err = hit->PointerProc()(hit, &out, local, event);
  if (err != kResultOK && err != kResultHandled) {
    appl->Tell(err);
    return err;
  }
  return kResultOK;
}
