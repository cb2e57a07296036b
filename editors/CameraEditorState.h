#pragma once
// The camera dialog's copy of one camera's values, in the units the dialog shows them: lengths
// as typed (10.24 per model unit), angles in degrees, pan in document pixels, scale in percent.
// The apply compares it with the copy taken at load to write and key only what changed.
#include <cstdint>

class C3dObject;

struct CameraEditorState {
  // Values that mean "leave the camera's setting as it is".
  static constexpr int32_t kNoChangeFlag = 2;
  static constexpr int32_t kNoChangeChoice = -1;

  uint8_t mainCamera = 0;
  uint8_t directorCamera = 0;
  char name[64] = {};
  int32_t navigationMode = 3;  // 0 trackball, 1 center, 2 tripod, 3 free
  int32_t hidden = 0, locked = 0, showAsBox = 0, showOrigin = 0;
  double origin[3] = {};
  double offset[3] = {};
  double rotate[3] = {};
  int32_t panV = 0, panH = 0;
  double fieldOfView = 0;
  double scale = 100;

  // The main camera's links and animation display.
  C3dObject* parent = nullptr;
  uint8_t parentChosen = 0;
  C3dObject* target = nullptr;
  uint8_t targetChosen = 0;
  int32_t propagateOffset = kNoChangeFlag, propagateRotation = kNoChangeFlag,
          propagateDistance = kNoChangeFlag;
  int32_t constrainToPath = kNoChangeFlag;
  double pathPosition = 0;  // in segments
  double pathSegments = 0;  // knots - 1
  int32_t trajectory = kNoChangeChoice;
  int32_t align = kNoChangeChoice;
  int32_t repeat = kNoChangeChoice;
  int32_t showHandles = kNoChangeFlag, showTangents = kNoChangeFlag, showAsRibbon = kNoChangeFlag;
};
