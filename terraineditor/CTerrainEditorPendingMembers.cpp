// Stand-ins for the elevation operations and the previews until their own files land: the
// program links and the canvas works; no operation changes the terrain and the 3D view stays
// as drawn.
#include "app/CElementMessage.h"
#include "quorl/QuorlResults.h"
#include "terrain/C3dHeightField.h"
#include "terraineditor/CIndexedImageGrid.h"
#include "terraineditor/CTerrainEditor.h"

// Answers the editor's elevation, preview and stroke calls, mostly with a fixed result and no
// change to the terrain. Elevation buttons pass through ElevationCommand and come back as not
// handled, as do the kernel and effect calls. CopyHeights, ResetOperationFlags and Redraw do act:
// they copy heights, restore the operation defaults and invalidate the 2D preview.
int32_t CTerrainEditor::HandleElevationButton(CElementMessage& message) { return ElevationCommand(message); }

int32_t CTerrainEditor::ElevationCommand(CElementMessage&) { return kResultNotHandled; }

int32_t CTerrainEditor::KernelToWork(int32_t, C3dHeightField*) { return kResultNotHandled; }

int32_t CTerrainEditor::EffectToWork(int32_t, int32_t) { return kResultNotHandled; }

int32_t CTerrainEditor::DragBlendStep(int32_t, QPoint, QPoint) { return kResultOK; }

int32_t CTerrainEditor::CopyHeights(C3dHeightField* source, C3dHeightField* destination) {
  if (!source || !destination) return kResultNotHandled;
  return destination->CopyFrom(*source, 0);
}

// Puts the flags back to one known state: unclamped weights from 0 to 256, with dragging, brush
// refresh and copy commit switched on.
void CTerrainEditor::ResetOperationFlags() {
  m_weightClamped = false;
  m_weightMin = 0;
  m_weightMax = 256;
  m_weightSign = 0;
  m_opEffect = false;
  m_opDragAdjusts = true;
  m_opShowWork = false;
  m_opImmediate = false;
  m_opRefreshBrush = true;
  m_opBlend = false;
  m_opDampen = false;
  m_opCommitCopy = true;
}

// Ignores its arguments. Returning OK lets ChangeResolution carry on to the height keys.
int32_t CTerrainEditor::Redraw(bool, bool, bool, const QPoint*, C3dHeightField*) {
  if (m_preview2d) m_preview2d->Invalidated();
  return kResultOK;
}

// Leaves the picture as the caller filled it; true lets ShowBigPreview go on to blit it.
bool CTerrainEditor::Render3D(C3dHeightField*, CImage*, const QPoint*, const QPoint*, bool, bool, bool,
                              CImage*, const CiRect*) {
  return true;
}

void CTerrainEditor::DrawOverlay(const QPoint*, const CiRect*, CIndexedImageGrid&, QPoint) {}

bool CTerrainEditor::IntroSpin() { return true; }

CiRect CTerrainEditor::CropRectToGrid(const CiRect& crop, int32_t) const { return crop; }

int32_t CTerrainEditor::PaintPreview(QPoint) { return kResultHandled; }

void CTerrainEditor::ConstrainStroke(QPoint, QPoint, QPoint&) const {}

int32_t CTerrainEditor::Drag3D(CElementMessage&) { return kResultHandled; }

int32_t CTerrainEditor::PreviewHover2D(CElement*, CElement**, QPoint, const CEvent&) { return kResultOK; }

int32_t CTerrainEditor::TerrainIdleProc(void*, CCFEntryParms*) { return kResultOK; }
