#pragma once
// The attributes of one object as the object attributes editor shows them, in interface units
// (offsets and sizes in scene units x 10.24, angles in degrees): the fields that undoing an
// attributes edit reads back and applies.
#include <cstdint>

#include "scene/C3dElement.h"

class C3dObject;

struct CObjAttrs {
  // A vector of the editor with the axes it applies.
  struct Axes {
    double value[3] = {0.0, 0.0, 0.0};
    bool enabled[3] = {true, true, true};
  };

  enum BooleanMode : int32_t { kNeutral = 0, kPositive = 1, kNegative = 2, kIntersect = 3 };
  enum Trajectory : int32_t { kTrajectoryHidden = 0, kTrajectoryWhenSelected = 1, kTrajectoryAlways = 2 };

  char name[C3dElement::kNameSize] = {};
  C3dObject* parent = nullptr;
  bool relink = false;
  bool onPath = false;
  double pathPosition = 0.0;
  C3dObject* target = nullptr;
  int32_t trackingSwitch = 0;  // 1: the target applies
  bool hidden = false;
  bool locked = false;
  bool showAsBox = false;
  bool showOrigin = false;
  int32_t booleanMode = kNeutral;
  // Propagation from the parent: on means inherited.
  bool inheritOffset = true;
  bool inheritRotation = true;
  bool inheritSize = true;
  bool inheritDistance = true;
  int32_t trackingAxis = 2;  // 0 x, 1 y, 2 z
  bool negativeAxis = false;
  int32_t trajectory = kTrajectoryWhenSelected;
  bool ribbon = false;
  bool tangents = false;
  int32_t align = 0;   // 1: align to the trajectory
  int32_t repeat = 0;  // 0 one, 1 repeat, 2 pendulum, 3 circular
  Axes origin;
  Axes offset;
  Axes rotation;
  Axes size;
};

// Reading an object's attributes into a record: the object attributes editor supplies it.
class CAttributesReader {
 public:
  virtual int32_t ReadAttributes(CObjAttrs& record, C3dObject* object) = 0;

 protected:
  ~CAttributesReader() = default;
};
