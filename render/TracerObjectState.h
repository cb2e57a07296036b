#pragma once
// The tracer's per-object state: the mailbox (the serial of the last ray known to miss the object
// or tested against it) and the inside count (odd while the point the current ray starts from
// lies inside the object), both in the scratch of the worker that traces the ray. Every read and
// write of the renderer goes through these calls.
#include <cstdint>

#include "math/CRay.h"
#include "scene/C3dObject.h"

inline uint64_t& RayMailbox(C3dObject& object, const CRay& ray) { return object.Scratch(ray).mailbox; }

inline int32_t& InsideCount(C3dObject& object, const CRay& ray) { return object.Scratch(ray).insideCount; }
