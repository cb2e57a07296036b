#pragma once
// The names of the object attributes dialog's controls and the record fields its checks edit.
#include <cstdint>

#include "scene/CObjAttrs.h"

namespace ObjAttrsControls {

// Characters the name field takes; a longer typed name is cut to the record's shorter limit.
constexpr int32_t kNameFieldLength = 32;
constexpr size_t kLongestName = 31;
// Typed values are held inside these bounds.
constexpr double kLengthBound = 99999;
constexpr double kRotationBound = 999;

struct Check {
  const char* name;
  int32_t CObjAttrs::*field;
};
// The tri-state checks that edit one record field each.
constexpr Check kChecks[] = {
    {"hidden check", &CObjAttrs::hidden},
    {"locked check", &CObjAttrs::locked},
    {"show as box check", &CObjAttrs::showAsBox},
    {"show origin check", &CObjAttrs::showOrigin},
    {"link check prop offset", &CObjAttrs::propagateOffset},
    {"link check prop rotation", &CObjAttrs::propagateRotation},
    {"link check prop size", &CObjAttrs::propagateSize},
    {"link check prop distance", &CObjAttrs::propagateDistance},
    {"anim check show handles", &CObjAttrs::showHandles},
    {"anim check show tangents", &CObjAttrs::showTangents},
    {"anim check show as ribbon", &CObjAttrs::showAsRibbon},
};

constexpr const char* kBooleanRadios[] = {"neutral check", "positive check", "negative check",
                                          "intersect check"};
constexpr const char* kTrajectoryRadios[] = {"anim check traj hide", "anim check traj show select",
                                             "anim check traj show always"};
constexpr const char* kAlignmentRadios[] = {"anim check align to none", "anim check align to traj",
                                            "anim check align with twist", "anim check auto bank"};
constexpr const char* kRepeatRadios[] = {"anim check one", "anim check repeat", "anim check pendulum",
                                         "anim check circular"};
// Positive x, y, z, then negative x, y, z.
constexpr const char* kAxisRadios[] = {"link orient pos x", "link orient pos y", "link orient pos z",
                                       "link orient neg x", "link orient neg y", "link orient neg z"};
constexpr const char* kTabs[] = {"tab 1", "tab 2", "tab 3"};
// The rows of the vector fields, each with an " x", " y" and " z" field.
constexpr const char* kVectorNames[] = {"origin", "offset", "rotate", "size"};

// Elements whose press goes out as a message carrying the press point.
constexpr const char* kPressedElements[] = {
    "tab 1",
    "tab 2",
    "tab 3",
    "anim check traj hide",
    "anim check traj show select",
    "anim check traj show always",
    "anim check align to none",
    "anim check align to traj",
    "anim check align with twist",
    "anim check auto bank",
    "anim check one",
    "anim check repeat",
    "anim check pendulum",
    "anim check circular",
    "link orient pos x",
    "link orient pos y",
    "link orient pos z",
    "link orient neg x",
    "link orient neg y",
    "link orient neg z",
    "link item pos on path",
    "hierarchy text",
    "link text parent",
    "link text track",
};

// What a quick edit works with on each tab, after the tabs themselves.
constexpr const char* kQuickTab1[] = {"neutral check",   "positive check",    "negative check",
                                      "intersect check", "transfer check",    "hidden check",
                                      "locked check",    "show as box check", "show origin check"};
constexpr const char* kQuickTab2[] = {"link text parent",         "link check prop offset",
                                      "link check prop rotation", "link check prop size",
                                      "link check prop distance", "link text track"};
constexpr const char* kQuickTab3[] = {"anim check traj hide",
                                      "anim check traj show select",
                                      "anim check traj show always",
                                      "anim check show handles",
                                      "anim check show tangents",
                                      "anim check show as ribbon",
                                      "anim check align to none",
                                      "anim check align to traj",
                                      "anim check align with twist",
                                      "anim check auto bank",
                                      "anim check one",
                                      "anim check repeat",
                                      "anim check pendulum",
                                      "anim check circular"};

}  // namespace ObjAttrsControls
