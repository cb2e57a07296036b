#include "docwindow/CFlagAttributesReader.h"

#include <cstdio>

#include "scene/C3dObject.h"
#include "scene/animation/CAnimTrack.h"
#include "quorl/QuorlResults.h"

int32_t CFlagAttributesReader::ReadAttributes(CObjAttrs& r, C3dObject* o) {
  std::snprintf(r.name, sizeof r.name, "%s", o->Name());
  // No parent: the path placement stays as it is, and no link is made again.
  r.parent = nullptr;
  const uint32_t f = o->Flags();
  const uint32_t rf = o->RenderFlags();
  r.hidden = rf & C3dObject::kRenderHidden;
  r.locked = f & C3dObject::kLocked;
  r.showAsBox = f & C3dObject::kShowAsBox;
  r.showOrigin = f & C3dObject::kShowOrigin;
  r.booleanMode = (rf & C3dObject::kRenderBoolPositive)    ? CObjAttrs::kPositive
                  : (rf & C3dObject::kRenderBoolNegative)  ? CObjAttrs::kNegative
                  : (rf & C3dObject::kRenderBoolIntersect) ? CObjAttrs::kIntersect
                                                           : CObjAttrs::kNeutral;
  r.inheritOffset = !(f & C3dObject::kNoInheritOffset);
  r.inheritRotation = !(f & C3dObject::kNoInheritRotation);
  r.inheritSize = !(f & C3dObject::kNoInheritSize);
  r.inheritDistance = !(f & C3dObject::kNoInheritDistance);
  r.trackingAxis = (f & C3dObject::kTrackAxisX) ? 0 : (f & C3dObject::kTrackAxisY) ? 1 : 2;
  r.negativeAxis = f & C3dObject::kTrackNegativeAxis;
  r.trajectory = (f & C3dObject::kTrajectoryAlways)         ? CObjAttrs::kTrajectoryAlways
                 : (f & C3dObject::kTrajectoryWhenSelected) ? CObjAttrs::kTrajectoryWhenSelected
                                                            : CObjAttrs::kTrajectoryHidden;
  r.ribbon = f & C3dObject::kTrajectoryRibbon;
  r.tangents = f & C3dObject::kTrajectoryTangents;
  r.align = (f & C3dObject::kAlignToTrajectory) ? 1 : 0;
  r.repeat = 0;
  if (const CAnimTrack* track = o->Tracks().GetTrack(C3dObject::kParamPosition)) {
    switch (track->RepeatMode()) {
      case CAnimTrack::kRepeatClosed:
        r.repeat = 3;
        break;
      case CAnimTrack::kRepeatPendulum:
        r.repeat = 2;
        break;
      case CAnimTrack::kRepeatOpen:
        r.repeat = 1;
        break;
      default:
        break;
    }
  }
  for (CObjAttrs::Axes* axes : {&r.origin, &r.offset, &r.rotation, &r.size})
    for (bool& on : axes->enabled) on = false;
  return kResultOK;
}
