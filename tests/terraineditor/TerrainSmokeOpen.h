#pragma once
// The smoke tests' way into the terrain editor as a user takes it: a new 256-cell height field
// filled by `fill`, added to the document, selected and edited; the editor when it came up.
#include "../editors/EditorsSmokeStart.h"
#include "app/CUIController.h"
#include "terrain/C3dHeightField.h"
#include "terraineditor/CTerrainEditor.h"

inline CTerrainEditor* OpenTerrainEditorOnNewField(EditorsSmokeRun& r, bool (*fill)(C3dHeightField&)) {
  CDocWindow* w = r.peers->Window();
  if (!w) return nullptr;
  C3dHeightField* field = nullptr;
  if (C3dHeightField::Create(field, 256) != 0 || !fill(*field) || w->Model().Elements().Add(field) != 0) {
    delete field;
    return nullptr;
  }
  w->RebuildObjectLists(true);
  w->Selection().Clear();
  w->Selection().Add(field, false);
  w->EditSelection();
  auto* editor = dynamic_cast<CTerrainEditor*>(r.appl->Controller().Canvas(kWordTerrainEditor));
  return editor && editor->Visible() ? editor : nullptr;
}
