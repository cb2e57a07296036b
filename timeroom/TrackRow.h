#pragma once
// One node of the time room's track tree: an element of the document (object, light, camera,
// material, texture, sky, sun) or one of its tracks, with the rows built under it.
#include <cstdint>
#include <vector>

class C3dAnimElement;
class CAnimTrack;

struct TrackRow {
  enum : uint32_t {
    kHasParameterRows = 0x1,
    kParameterRowsShown = 0x2,
    kHasChildRows = 0x4,
    kChildRowsShown = 0x8,
  };
  uint32_t flags = 0;
  // The row's element (for a parameter row, the element that owns the track).
  C3dAnimElement* element = nullptr;
  // The track of a parameter row; null for an element row.
  CAnimTrack* track = nullptr;
  // Pixels: 0 for a root, 5 more per level.
  int32_t indent = 0;
  // For parameter rows: the object under which they were built.
  C3dAnimElement* owner = nullptr;
  // The row's strip picture; -1 until computed.
  int32_t pattern = -1;
  std::vector<TrackRow> parameterRows;
  std::vector<TrackRow> childRows;
};
