// Construction, display options, destination and background of the wireframe view.
#include "docwindow/CWireframeView.h"

#include "quorl/CImage.h"

bool CWireframeView::previousDrawingInteractive_ = false;

CWireframeView::CWireframeView(CEditBuffer* editBuffer) : editBuffer_(editBuffer) {
  selectionFrame_.SetIdentity();
  currentWorldToCamera_.SetIdentity();
  cameraWorldToCamera_.SetIdentity();
  cameraToWorld_.SetIdentity();
  right_ = up_ = forward_ = position_ = eye_ = C3dVector(0.0);
  SetLinePen(&pen_);
  ResetDisplayOptions();
}

CWireframeView::~CWireframeView() = default;

void CWireframeView::ResetDisplayOptions() {}
void CWireframeView::SetDestination(CImage*) {}
void CWireframeView::SetPreviewDrawing(bool on) {
  SetNoOverlay(on);
  SetDrawsHandles(!on);
}
void CWireframeView::SetDetails(int32_t full, int32_t selected, int32_t interactive) {
  fullDetail_ = full;
  selectedDetail_ = selected;
  interactiveDetail_ = interactive;
}
void CWireframeView::SetLinkLine(int32_t startX, int32_t startY, int32_t endX, int32_t endY) {
  linkStart_[0] = startX;
  linkStart_[1] = startY;
  linkEnd_[0] = endX;
  linkEnd_[1] = endY;
}
int32_t CWireframeView::SetupCamera() { return 0; }
void CWireframeView::PixelToRay(int32_t, int32_t, C3dVector& origin, C3dVector& direction) {
  origin = direction = C3dVector(0.0);
}
void CWireframeView::ProjectPoint(const C3dVector&, int32_t& x, int32_t& y) { x = y = 0; }
bool CWireframeView::IsInFront(const C3dVector&) { return false; }
C3dObject* CWireframeView::PickObject(CRenderJob&, int32_t, int32_t, C3dVector&) { return nullptr; }
C3dObject* CWireframeView::PickAllObjects(CRenderJob&, int32_t, int32_t, C3dVector&, CDynArray<C3dObject*>&) {
  return nullptr;
}
void CWireframeView::DrawLine(const C3dVector&, const C3dVector&, bool) {}
int32_t CWireframeView::DrawScene(int32_t) { return 0; }
void CWireframeView::ClearBackground() {}
void CWireframeView::FillBackground() {}
void CWireframeView::SetBackgroundImage(const CImage*) {}
