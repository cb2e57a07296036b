/*
 * Fills an attributes record from an object's name, its two flag words and the repeat mode of its
 * position track. Parent, target and placement are marked as not applying, so the record carries
 * flags without moving anything. The vectors' values themselves are not filled in here.
 */
#include "docwindow/CFlagAttributesReader.h"

#include <cstdio>

#include "scene/C3dObject.h"
#include "scene/animation/CAnimTrack.h"
#include "quorl/QuorlResults.h"

int32_t CFlagAttributesReader::ReadAttributes(CObjAttrs& r, C3dObject* o) {
  // A name too long for the record's buffer is cut and still ends in a null.
  std::snprintf(r.name, sizeof r.name, "%s", o->Name());
  // No parent: the path placement stays as it is, and no link is made again.
  r.parent = nullptr;
  r.parentValid = 0;
  r.targetValid = 0;
  const uint32_t f = o->Flags();
  const uint32_t rf = o->RenderFlags();
  r.hidden = (rf & C3dObject::kRenderHidden) ? CObjAttrs::kOn : CObjAttrs::kOff;
  r.locked = (f & C3dObject::kLocked) ? CObjAttrs::kOn : CObjAttrs::kOff;
  r.showAsBox = (f & C3dObject::kShowAsBox) ? CObjAttrs::kOn : CObjAttrs::kOff;
  r.showOrigin = (f & C3dObject::kShowOrigin) ? CObjAttrs::kOn : CObjAttrs::kOff;
  // The record holds one mode, so with several bits set the first tested wins: positive, negative,
  // intersect, then neutral.
  r.booleanMode = (rf & C3dObject::kRenderBoolPositive)    ? CObjAttrs::kPositive
                  : (rf & C3dObject::kRenderBoolNegative)  ? CObjAttrs::kNegative
                  : (rf & C3dObject::kRenderBoolIntersect) ? CObjAttrs::kIntersect
                                                           : CObjAttrs::kNeutral;
  // These four bits mean "do not inherit", so the sense is turned round: a set bit gives kOff, a
  // clear one kOn.
  r.propagateOffset = (f & C3dObject::kNoInheritOffset) ? CObjAttrs::kOff : CObjAttrs::kOn;
  r.propagateRotation = (f & C3dObject::kNoInheritRotation) ? CObjAttrs::kOff : CObjAttrs::kOn;
  r.propagateSize = (f & C3dObject::kNoInheritSize) ? CObjAttrs::kOff : CObjAttrs::kOn;
  r.propagateDistance = (f & C3dObject::kNoInheritDistance) ? CObjAttrs::kOff : CObjAttrs::kOn;
  // Axis 0 is X, 1 is Y, and 2 stands for neither bit set; X wins if both are.
  r.trackingAxis = (f & C3dObject::kTrackAxisX) ? 0 : (f & C3dObject::kTrackAxisY) ? 1 : 2;
  r.negativeAxis = (f & C3dObject::kTrackNegativeAxis) ? 1 : 0;
  r.trajectory = (f & C3dObject::kTrajectoryAlways)         ? CObjAttrs::kTrajectoryAlways
                 : (f & C3dObject::kTrajectoryWhenSelected) ? CObjAttrs::kTrajectoryWhenSelected
                                                            : CObjAttrs::kTrajectoryHidden;
  r.showAsRibbon = (f & C3dObject::kTrajectoryRibbon) ? CObjAttrs::kOn : CObjAttrs::kOff;
  r.showTangents = (f & C3dObject::kTrajectoryTangents) ? CObjAttrs::kOn : CObjAttrs::kOff;
  r.alignment = (f & C3dObject::kAlignToTrajectory) ? CObjAttrs::kAlignToTrajectory : CObjAttrs::kAlignNone;
  // Stays in force when the object has no position track or the track's mode is none of those
  // below.
  r.repeatMode = CObjAttrs::kRepeatOne;
  if (const CAnimTrack* track = o->Tracks().GetTrack(C3dObject::kParamPosition)) {
    switch (track->RepeatMode()) {
      case CAnimTrack::kRepeatClosed:
        r.repeatMode = CObjAttrs::kRepeatCircular;
        break;
      case CAnimTrack::kRepeatPendulum:
        r.repeatMode = CObjAttrs::kRepeatPendulum;
        break;
      case CAnimTrack::kRepeatOpen:
        r.repeatMode = CObjAttrs::kRepeat;
        break;
      default:
        break;
    }
  }
  // With these cleared, the unfilled values of the four vectors are not meant to be applied.
  for (CAttrVector* vector : {&r.origin, &r.offset, &r.rotation, &r.size})
    for (uint8_t& applies : vector->uniform) applies = 0;
  return kResultOK;
}
