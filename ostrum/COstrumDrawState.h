#pragma once
// The settings a kernel context draws with. Kept as one record so that a context can tell what
// changed since it last drew, and so that a recording context can keep a copy with every drawing.
#include <cstdint>

#include "ostrum/COstrumMaterial.h"
#include "ostrum/CRGBAColor.h"

// OpenGL's quality hints for smoothed lines.
inline constexpr int32_t kLineHintDontCare = 0x1100;
inline constexpr int32_t kLineHintFastest = 0x1101;
inline constexpr int32_t kLineHintNicest = 0x1102;

struct COstrumDrawState {
  COstrumMaterial material;
  CRGBAColor color = whiteC;  // lines, points and unlit surfaces
  int32_t stippleFactor = 1;
  uint16_t stipplePattern = 0xFFFF;  // solid
  float lineWidth = 1;
  float pointSize = 1;
  uint32_t depthFunction = 515;  // less or equal
  bool depthTest = true;
  bool blending = false;
  bool lightsOn = true;
  bool smoothShading = true;
  int32_t polygonMode[2] = {2, 2};  // back faces, front faces: 1 outlines, 2 filled
  bool windingFlag = true;          // triangles are handed over counter-clockwise as seen
  bool lineSmooth = false;
  int32_t lineSmoothHint = kLineHintDontCare;
  bool roundPoints = false;
  bool dither = true;

  bool operator==(const COstrumDrawState&) const = default;
};
