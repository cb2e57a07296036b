#pragma once
// The tracer's per-object state that lives on the scene objects: the mailbox (the serial of the
// last ray known to miss the object or tested against it) and the inside count (odd while the
// point the current ray starts from lies inside the object). Every read and write of the renderer
// goes through these two calls, so that one table per tracing thread can take their place.
#include <cstdint>

#include "scene/C3dObject.h"

inline uint64_t& RayMailbox(C3dObject& object) { return object.LastTestedRay(); }

inline int32_t& InsideCount(C3dObject& object) { return object.TracerInsideCount(); }
