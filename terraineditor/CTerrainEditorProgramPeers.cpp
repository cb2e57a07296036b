/*
 * Registers a factory for the terrain editor's canvas with the controller, and later finds that
 * canvas by the same word to open a height field in it.
 */
#include "terraineditor/CTerrainEditorProgramPeers.h"

#include <new>

#include "quorl/QuorlResults.h"
#include "terrain/C3dHeightField.h"
#include "terraineditor/CTerrainEditor.h"

void CTerrainEditorProgramPeers::Wire() {
  CMatEditorProgramPeers::Wire();
  // The factory keeps these two pointers, so both objects must outlive it.
  CUIController* ui = &controller_;
  CEditorPeers* peers = this;
  if (!controller_.HasCanvasFactory(kWordTerrainEditor))
    controller_.SetCanvasFactory(
        kWordTerrainEditor,
        [ui, peers](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          return NewCanvas<CTerrainEditor>(f, env, *ui, *peers);
        });
}

CTerrainEditor* CTerrainEditorProgramPeers::TerrainEditor() const {
  return dynamic_cast<CTerrainEditor*>(controller_.Canvas(kWordTerrainEditor));
}

// OK means the object wasn't taken: it is no height field, or there is no editor. An error in
// setup or opening keeps the editor from coming up.
int32_t CTerrainEditorProgramPeers::EditTerrain(C3dObject* object) {
  auto* field = dynamic_cast<C3dHeightField*>(object);
  CTerrainEditor* editor = TerrainEditor();
  if (!field || !editor) return kResultOK;
  if (int32_t err = editor->EnsureSetUp()) return err;
  if (int32_t err = editor->Open(field)) return err;
  editor->BringUp();
  return kResultHandled;
}
