#pragma once
// The smoke tests' way into the terrain editor as a user takes it: a new 256-cell height field
// filled by `fill`, added to the document, selected and edited; the editor when it came up.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "../editors/EditorsSmokeStart.h"
#include "app/CUIController.h"
#include "quorl/CSpoolSys.h"
#include "terrain/C3dHeightField.h"
#include "terraineditor/CTerrainEditor.h"

// The smoke tests' heights: a round hill (the centre high, the corners low) and a ramp rising from
// left to right.
inline bool FillSmokeHeights(C3dHeightField& field, bool hill) {
  CSpoolMem* block = field.HeightMap().Block();
  if (!block || !block->Hold()) return false;
  auto* samples = reinterpret_cast<uint16_t*>(block->Data());
  const int32_t n = field.Side();
  for (int32_t z = 0; z < n; ++z)
    for (int32_t x = 0; x < n; ++x) {
      const double dx = (x - n / 2) / double(n), dz = (z - n / 2) / double(n);
      samples[z * n + x] = hill ? uint16_t(65535.0 * std::max(0.0, 1.0 - 2.0 * std::sqrt(dx * dx + dz * dz)))
                                : uint16_t(x * 65535 / (n - 1));
    }
  block->Release(true, false);
  return true;
}
inline bool FillSmokeHill(C3dHeightField& field) { return FillSmokeHeights(field, true); }
inline bool FillSmokeRamp(C3dHeightField& field) { return FillSmokeHeights(field, false); }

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
