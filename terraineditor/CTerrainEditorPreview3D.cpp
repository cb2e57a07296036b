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

int32_t HeightLimit(double fraction) {
  const double f = fraction < 0.0 ? 0.0 : (fraction > 1.0 ? 1.0 : fraction);
  return int32_t(f * 65535.0);
}

}  // namespace

tp::PreviewView CTerrainEditor::PreviewViewValues() const {
  return tp::PreviewView{m_preview.light, m_preview.scale, m_preview.yaw, m_preview.pitch};
}

void CTerrainEditor::SetPreviewViewValues(const tp::PreviewView& view) {
  m_preview.light = view.heightScale;
  m_preview.scale = view.zoom;
  m_preview.yaw = view.yaw;
  m_preview.pitch = view.pitch;
}

CiRect CTerrainEditor::CropRectToGrid(const CiRect& crop, int32_t n) const {
  const TerrainRegion region = tp::CropRectToGrid(crop, n);
  return CiRect{region.top, region.left, region.bottom, region.right};
}

bool CTerrainEditor::CropShown() const { return m_cropItem && m_cropItem->IsShown(); }

CiRect CTerrainEditor::CropRect() const {
  if (!m_cropItem) return CiRect{};
  const QRect r = m_cropItem->Location();
  return CiRect{r.top, r.left, r.bottom, r.right};
}

int32_t CTerrainEditor::Redraw(bool render3d, bool fullQuality, bool overlay, const QPoint* point,
                               C3dHeightField* shown) {
  if (!m_spinTickTaken) {
    m_lastSpinTick = QuorlClock::Ticks();
    m_spinTickTaken = true;
  }
  if (overlay && m_grid2d) {
    const CiRect crop = CropRect();
    DrawOverlay(point, CropShown() ? &crop : nullptr, *m_grid2d, QPoint{m_rect2d.left, m_rect2d.top});
  }
  if (!render3d) return kResultOK;
  if (m_spin) {
    const uint32_t now = QuorlClock::Ticks();
    if (!tp::SpinStepDue(now, m_lastSpinTick)) return kResultOK;
    m_lastSpinTick = now;
    m_preview.yaw += tp::kSpinStepYaw;
    fullQuality = false;
  }
  return Render3D(shown, nullptr, nullptr, nullptr, fullQuality, false, false, nullptr, nullptr)
             ? kResultOK
             : kResultNotHandled;
}

bool CTerrainEditor::Render3D(C3dHeightField* shown, CImage* output, const QPoint* dragStart,
                              const QPoint* dragEnd, bool fullQuality, bool keepYaw, bool keepPitch,
                              CImage* target, const CiRect* area) {
  if (m_image3d && m_background3d && m_background3d->IsValid()) m_image3d->CopyIVs(*m_background3d);
  C3dHeightField* terrain = shown ? shown : m_liveCopy.get();
  if (!terrain) return true;
  CHeightGridHolder held(terrain);
  if (!held.Held() || !m_previewCopy) return false;
  const int32_t n = held.Side();
  CAppl* appl = CAppl::Appl();
  const bool control = appl && appl->ControlDown();
  const bool full = tp::RendersFullResolution(fullQuality, control, m_livePreview, n, m_colorMapLoaded);
  const int32_t drawnSide = full ? n : tp::kFastSide;
  if (m_previewCopy->Side() != drawnSide && m_previewCopy->SetResolution(drawnSide) != kResultOK)
    return false;

  // The samples drawn: a crop region or a fast copy resampled into the preview copy, else the
  // terrain itself.
  std::unique_ptr<CHeightGridHolder> copyHeld;
  const uint16_t* samples = held.Samples();
  int32_t side = n;
  if (CropShown() || !full) {
    const CiRect crop = CropRect();
    const TerrainRegion region = tp::CropRectToGrid(crop, n);
    if (!terrain->CopyRegionTo(*m_previewCopy, CropShown() ? &region : nullptr)) return false;
    copyHeld = std::make_unique<CHeightGridHolder>(m_previewCopy.get());
    if (!copyHeld->Held()) return false;
    samples = copyHeld->Samples();
    side = copyHeld->Side();
  }

  CImage* image = target ? target : m_image3d.get();
  if (!image || !image->IsValid()) return false;
  tp::PreviewView view = PreviewViewValues();
  if (dragStart && dragEnd) tp::TurnView(view, *dragStart, *dragEnd, keepYaw, keepPitch);
  SetPreviewViewValues(view);
  const CiRect whole{0, 0, image->Height(), image->Width()};
  const CiRect& r = area ? *area : whole;
  if (!m_preview.Draw(image->Pixels(), image->Width(), r.top, r.left, r.bottom, r.right, samples, side,
                      HeightLimit(m_clipLow), HeightLimit(m_clipHigh), fullQuality)) {
    return false;
  }
  // The preview's colours carry no alpha; the canvas shows only opaque pixels.
  image->SetIVsA(0xFF);
  if (output && output->IsValid()) return output->CopyIVs(*image) == kResultOK;
  // The element keeps showing the render when the canvas redraws it.
  if (auto* shownIn = dynamic_cast<CImElement*>(m_preview3d)) shownIn->SetImage(*image, false);
  CDeviceContext dc(this);
  dc.Blit(*image, image->Bounds(), QPoint{m_rect3d.left, m_rect3d.top});
  Drawn(QRect{m_rect3d.left, m_rect3d.top, m_rect3d.left + image->Width(), m_rect3d.top + image->Height()});
  return true;
}

bool CTerrainEditor::IntroSpin() {
  const tp::PreviewView before = PreviewViewValues();
  m_preview.light = 0.0;
  m_preview.pitch = tp::kIntroPitch;
  CAppl* appl = CAppl::Appl();
  for (const tp::SpinStep& step : tp::IntroSpinSteps(before.heightScale)) {
    m_preview.yaw = step.yaw;
    m_preview.light = step.heightScale;
    if (!Render3D(nullptr, nullptr, nullptr, nullptr, false, false, false, nullptr, nullptr)) return false;
    // A press stops the turning; the view then settles at once.
    if (appl && appl->ButtonDown()) break;
  }
  m_preview.light = before.heightScale;
  const bool rendered = Render3D(nullptr, nullptr, nullptr, nullptr, true, false, false, nullptr, nullptr);
  m_previewReady = true;
  return rendered;
}

int32_t CTerrainEditor::Drag3D(CElementMessage& message) {
  CAppl* appl = CAppl::Appl();
  if (!appl || !m_image3d || !m_image3d->IsValid()) return kResultOutOfMemory;
  const QPoint press = appl->PointerLoc();
  QPoint last = press;
  (void)message;
  do {
    const QPoint current = appl->PointerLoc();
    tp::PreviewView view = PreviewViewValues();
    const tp::DragPass pass =
        tp::Drag3DPass(view, appl->ControlDown(), appl->ShiftDown(), press, last, current);
    SetPreviewViewValues(view);
    if (pass.render)
      Render3D(nullptr, nullptr, &last, &current, false, pass.keepYaw, pass.keepPitch, nullptr, nullptr);
    last = current;
  } while (ButtonStillHeld(CConsole::Console()));
  Render3D(nullptr, nullptr, nullptr, nullptr, true, true, true, nullptr, nullptr);
  return kResultHandled;
}

int32_t CTerrainEditor::TerrainIdleProc(void* data, CCFEntryParms* parms) {
  auto* self = static_cast<CTerrainEditor*>(data);
  if (!self || self->IgnoresHeartbeat(parms)) return kResultOK;
  if (self->m_spin) self->Redraw(true, false, false, nullptr, nullptr);
  const uint32_t now = QuorlClock::Ticks();
  if (self->m_idleTickTaken && uint32_t(now - self->m_lastIdleTick) < tp::kIdleIntervalTicks)
    return kResultOK;
  self->m_idleTickTaken = true;
  self->m_lastIdleTick = now;
  CConsole* console = self->Console();
  CAppl* appl = CAppl::Appl();
  if (!console || !appl) return kResultOK;
  const QPoint pointer = console->PointerLoc();
  int32_t result = kResultOK;
  if (!self->m_previewReady && !self->IntroSpin()) result = kResultNotHandled;
  if (console->CanvasAt(pointer) != self) {
    if (self->m_hoverElement) self->m_hoverElement->Invalidated();
    self->m_hoverElement = nullptr;
    return kResultOK;
  }
  if (appl->ButtonDown()) return result;
  if (!self->Root()) return result;
  const QPoint local = self->QuorlDesktopToLocal(pointer);
  CElement* hit = self->Root()->HitTest(local, CElement::kWithPointer);
  if (!hit || !hit->PointerProc()) return kResultOK;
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
