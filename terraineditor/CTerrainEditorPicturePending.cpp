// Stand-in until the picture load of the canvas lands: "elev picture" reports a failed load and
// changes nothing. Delete this file when LoadPictureIntoHeights is defined with the canvas.
#include "terraineditor/CTerrainEditor.h"

bool CTerrainEditor::LoadPictureIntoHeights(C3dHeightField*, bool) { return false; }
