// Asking an element for a parameter's track when it has one already keeps that track and its
// keys: key undo and record readers ask again, and a fresh track would drop the keys.
#include <gtest/gtest.h>

#include <memory>

#include "objects/C3dBaseCamera.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSunLight.h"
#include "objects/C3dTorusType.h"
#include "quorl/CAppl.h"
#include "render/sky/C3dBaseSky.h"
#include "render/sky/CSkyParams.h"
#include "scene/C3dPath.h"
#include "scene/C3dLight.h"
#include "scene/animation/CAnimTrack.h"
#include "terrain/C3dHeightField.h"

namespace {

// Checks over a table of element types that asking for a track again leaves the existing one in
// place. Each row names a case, a function that makes a fresh element and the parameter to key.
// The test keys the parameter twice, asks for its track again and compares both the track's
// address and its key count.
struct TrackCase {
  const char* name;
  C3dAnimElement* (*make)();
  int32_t parameter;
};

// Gives the path default knots before its shape is keyed. EXPECT is used because ASSERT cannot
// stand in a function that returns a value.
C3dAnimElement* Path() {
  auto* path = static_cast<C3dPath*>(C3dPath::Create());
  EXPECT_EQ(path->BuildDefaultKnots(4), 0);
  return path;
}

const TrackCase kCases[] = {
    {"light colour", [] { return static_cast<C3dAnimElement*>(C3dSphereLight::Create()); },
     C3dLight::kParamColor},
    {"light intensity", [] { return static_cast<C3dAnimElement*>(C3dSphereLight::Create()); },
     C3dLight::kParamIntensity},
    {"sun disc colour", [] { return static_cast<C3dAnimElement*>(C3dSunLight::Create()); },
     C3dSunLight::kParamDiscColor},
    {"torus minor radius", [] { return static_cast<C3dAnimElement*>(C3dTorusType::Create()); },
     C3dTorusType::kParamMinorRadius},
    {"camera angles", [] { return static_cast<C3dAnimElement*>(C3dBaseCamera::Create()); },
     C3dBaseCamera::kParamCraOrient},
    {"path shape", &Path, C3dPath::kShapeParam},
    {"terrain clip", [] { return static_cast<C3dAnimElement*>(C3dHeightField::CreatePlain()); },
     C3dHeightField::kParamClipMin},
    {"sky cumulus colour", [] { return static_cast<C3dAnimElement*>(C3dBaseSky::Create()); }, Sky_eCumulusC},
};

TEST(TrackCreation, AnExistingTrackAndItsKeysStay) {
  CAppl appl;  // the spool system of path knots and height maps
  for (const TrackCase& c : kCases) {
    // The rows share the same assertions, so the name is what tells which one failed.
    SCOPED_TRACE(c.name);
    // Owned inside the loop body, so each element is gone before appl is destroyed.
    std::unique_ptr<C3dAnimElement> element(c.make());
    ASSERT_NE(element, nullptr);
    bool changed = false;
    ASSERT_EQ(element->SetKey(0.0, changed, c.parameter), 0);
    ASSERT_EQ(element->SetKey(1.0, changed, c.parameter), 0);
    CAnimTrack* track = element->Tracks().GetTrack(c.parameter);
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->KeyCount(), 2);
    ASSERT_EQ(element->CreateTrack(c.parameter), 0);
    // The same address shows that the track was not replaced, and the count below that it was not
    // emptied.
    EXPECT_EQ(element->Tracks().GetTrack(c.parameter), track);
    EXPECT_EQ(track->KeyCount(), 2);
  }
}

}  // namespace
