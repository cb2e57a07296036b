// Presses in the document window: where they go (the rendered picture or the scene), the Space
// camera tools, the stages of a press in the scene and the rubber-band selection.
#include <cmath>

#include "app/CUICommandFunction.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/CDocWindowPeers.h"
#include "docwindow/CWireframeView.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/CElement.h"
#include "quorl/CEvent.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"

namespace {

bool InsideOpen(const QRect& r, QPoint p) {
  return r.left < p.x && p.x < r.right && r.top < p.y && p.y < r.bottom;
}

}  // namespace

bool CDocWindow::LiveChanges() { return (DocumentFlags() & kWirePreview) || IsKeyDown(kVkF10); }

void CDocWindow::SetDragging(bool on) {
  model_.SetInteractiveDrag(on);
  interactive_ = on;
}

void CDocWindow::PointerInView(QPoint& out) {
  CAppl* appl = CAppl::Appl();
  out = appl ? ViewPointer(appl->PointerLoc()) : QPoint{};
}

C3dObject* CDocWindow::ObjectUnderPointer(C3dVector& hit) {
  if (!wire_) return nullptr;
  QPoint p;
  PointerInView(p);
  const auto order = CRealtimeView::ShowsFilledSurfaces() ? CWireframeView::PickOrder::kFrontmost
                                                          : CWireframeView::PickOrder::kSelectedFirst;
  return wire_->PickObject(job_, p.x, p.y, hit, IsKeyDown(kVkControl), order);
}

int32_t CDocWindow::HandleButtonDown(const CEvent& event) {
  // A press closes the attributes editor, keeping what was edited there, and does nothing else.
  if (peers_ && peers_->ObjAttrsEditorShown()) {
    Function().LowerModalLevel();
    if (const int32_t err = peers_->HideObjAttrsEditor(); err != kResultOK && err != kResultHandled)
      if (CAppl* appl = CAppl::Appl()) appl->Tell(err);
    return kResultHandled;
  }
  if (Level() != Function().ModalLevel()) {
    QuorlBeep_();
    return kResultHandled;
  }
  // A press in the scene view starts a new resting spell for the hover lines.
  if (displayMode_ & kSceneView) hoverInfoShown_ = false;
  const QPoint point = QuorlDesktopToLocal(event.where);
  const bool image = (displayMode_ & kRenderDisplay) && !(displayMode_ & kSceneView);
  const int32_t result = image ? ImageButtonDown(event, point) : SceneButtonDown(event, point);
  if (result != kResultHandled && result != kResultOK)
    if (CAppl* appl = CAppl::Appl()) appl->Tell(result);
  return kResultHandled;
}

int32_t CDocWindow::SceneButtonDown(const CEvent& event, QPoint point) {
  CAppl* appl = CAppl::Appl();
  if (!docImage_ || !appl) return kResultHandled;
  const QRect at = docImage_->PhLocation();
  if (!InsideOpen(at, point)) return kResultHandled;
  // A shown chiclet over the picture takes its own press.
  for (CElement* chiclet : chiclets_)
    if (chiclet && chiclet->Visible() && QContains(chiclet->PhLocation(), point)) {
      CElement* out = chiclet;
      if (chiclet->ButtonDownProc()) chiclet->ButtonDownProc()(chiclet, &out, point, event);
      return kResultHandled;
    }
  docFlags_ |= kDocChanged;
  renderState_ &= ~uint32_t(kRenderRequested);
  // Where the press was: the pointer may have moved on before the press is handled.
  const QPoint p = ViewPointer(event.where);
  // The keys as they were at the press: a lagging program may find them let go by now.
  const uint32_t held = event.modifiers;
  const bool space = held & kModSpace;
  const bool alt = held & kModOption, ctrl = held & kModControl, shift = held & kModShift;
  if (space) {
    if (ctrl && alt) return ZoomView(false, false);
    if (ctrl) {
      QRect band;
      // Only the director's view zooms onto a rectangle; elsewhere the band does nothing.
      if (TrackSelectionRect(point, band))
        return ViewCamera() == Camera(kDirectorCamera) ? ZoomDirectorToRect(band, true) : kResultHandled;
      return ZoomView(true, false);
    }
    if (alt) {
      C3dBaseCamera* view = ViewCamera();
      if (view && (view == Camera(kMainCamera) || view == Camera(kDirectorCamera))) TrackballDrag();
      return kResultHandled;
    }
    return PanViewDrag(event.where);
  }

  // The main camera's aim line, where another camera shows it.
  C3dBaseCamera* main = Camera(kMainCamera);
  if (main && main != ViewCamera() && main != Camera(kDirectorCamera) && !main->TrackTarget() &&
      main->HitTestAimLine(p.x, p.y))
    return AimLineDrag(p);

  const int32_t tool = ToolButtonDown(p);
  if (tool != kResultNotHandled) return tool;

  QRect band;
  if (appl->ButtonStillDown() && TrackSelectionRect(point, band)) return BandSelect(band, shift);
  // A plain click on nothing: the selection goes, unless Shift keeps it.
  if (!shift && selection_.Count() > 0) {
    selection_.Clear();
    RedrawView(false);
  }
  return kResultHandled;
}

int32_t CDocWindow::BandSelect(const QRect& band, bool shift) {
  C3dBaseCamera* camera = ViewCamera();
  if (!camera || !wire_) return kResultHandled;
  // Where the camera sees from: its body, which its pivot need not be.
  const C3dMatrix& world = camera->Transform().WorldMatrix();
  const C3dVector eye(world.m[3][0], world.m[3][1], world.m[3][2]);
  const C3dVector axis(world.m[2][0], world.m[2][1], world.m[2][2]);
  CObjectTable& objects = ObjectTable();
  for (uint32_t i = 0; i < objects.Count(); ++i) {
    C3dObject* object = objects.At(i);
    if (!object || !object->IsShown()) continue;
    const C3dObject* parent = object->GetParent();
    if (parent && parent->IsGroup() && !(object->RenderFlags() & C3dObject::kRenderLinked)) continue;
    if (object->IsLocked(false)) continue;
    const C3dBox box = object->GetWorldBounds();
    const C3dVector centre = (box.min + box.max) * 0.5;
    // Behind the camera its projection means nothing.
    const C3dVector toCentre = centre - eye;
    const double length = std::sqrt(Dot(toCentre, toCentre));
    if (length > 0.0 && Dot(toCentre * (1.0 / length), axis) < 0.0) continue;
    int32_t x = 0, y = 0;
    wire_->ProjectPoint(centre, x, y);
    const bool inside = band.left < x && x < band.right && band.top < y && y < band.bottom;
    if (shift) {
      if (inside) selection_.Toggle(object, false);
    } else if (!inside) {
      if (object->IsSelected()) selection_.Remove(object);
    } else if (!object->IsSelected()) {
      selection_.Add(object, false);
    }
  }
  RedrawView(false);
  if (LiveChanges()) ObjInfoChanged(kChangeProperties);
  return kResultHandled;
}
