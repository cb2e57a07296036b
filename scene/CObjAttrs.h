#pragma once
// The attributes of every selected object as the object attributes editor edits them at once, in
// interface units (offsets, origins and sizes in scene units x 10.24, angles in degrees). Fields
// on which several objects disagree are mixed and left alone when the record is applied: a
// tri-state holds 2, a choice -1, a vector component a uniform byte of 0.
#include <cstdint>

#include "scene/C3dElement.h"

class C3dObject;

// One transform vector of the record with, per component, whether it applies.
struct CAttrVector {
  double value[3] = {0.0, 0.0, 0.0};
  // 1: the component applies to every object (uniform or typed); 0: leave it alone.
  uint8_t uniform[3] = {1, 1, 1};
};

struct CObjAttrs {
  enum TriState : int32_t { kOff = 0, kOn = 1, kMixed = 2 };
  static constexpr int32_t kMixedChoice = -1;

  enum CoordinateMode : uint8_t { kWorldCoordinates = 1, kOriginCoordinates = 2 };
  enum BooleanMode : int32_t { kNeutral = 0, kPositive = 1, kNegative = 2, kIntersect = 3 };
  enum Trajectory : int32_t { kTrajectoryHidden = 0, kTrajectoryWhenSelected = 1, kTrajectoryAlways = 2 };
  enum Alignment : int32_t { kAlignNone = 0, kAlignToTrajectory = 1, kAlignWithTwist = 2, kAutoBank = 3 };
  enum RepeatMode : int32_t { kRepeatOne = 0, kRepeat = 1, kRepeatPendulum = 2, kRepeatCircular = 3 };

  // Element names are longer than the editor's field, and an undo must give a long name back whole.
  char name[C3dElement::kNameSize] = {};
  uint8_t nameValid = 1;  // 0: several names, each object keeps its own
  uint8_t coordinateMode = kWorldCoordinates;
  CAttrVector origin;
  CAttrVector offset;
  CAttrVector rotation;
  CAttrVector size;
  int32_t booleanMode = kNeutral;  // choice
  int32_t hidden = kOff;           // tri-states
  int32_t locked = kOff;
  int32_t showAsBox = kOff;
  int32_t showOrigin = kOff;
  uint8_t neverRendered = 0;  // 0 when mixed
  uint8_t isGroup = 0;        // 0 when mixed
  uint8_t transfer = kOn;     // tri-state values
  C3dObject* parent = nullptr;
  uint8_t parentValid = 0;  // 1: the parent applies (link again); 0: mixed
  int32_t propagateOffset = kOn;
  int32_t propagateRotation = kOn;
  int32_t propagateSize = kOn;
  int32_t propagateDistance = kOn;
  int32_t constrainToPath = kOff;
  double pathPosition = 0.0;  // segment index + fraction
  C3dObject* target = nullptr;
  uint8_t targetValid = 0;   // 1: the tracking target applies; 0: mixed
  int32_t trackingAxis = 2;  // choice: 0 x, 1 y, 2 z
  uint8_t negativeAxis = 0;
  int32_t trajectory = kTrajectoryWhenSelected;  // choice
  int32_t alignment = kAlignNone;                // choice
  int32_t repeatMode = kRepeatOne;               // choice
  int32_t showHandles = kOn;                     // tri-states
  int32_t showTangents = kOff;
  int32_t showAsRibbon = kOff;
};

// Reading an object's attributes into a record: the object attributes editor supplies it.
class CAttributesReader {
 public:
  virtual int32_t ReadAttributes(CObjAttrs& record, C3dObject* object) = 0;

 protected:
  ~CAttributesReader() = default;
};
