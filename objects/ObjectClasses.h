#pragma once
// The class-wide data of the object classes: their preview meshes, set up together with the 3D
// kernel at start-up, torn down at shut-down, and rebuilt whenever the editing views' detail
// levels change. Every class that keeps such data is listed here.
#include <cstdint>

// The classes' preview meshes (empty until the first rebuild), then the 3D kernel. Stops at the
// first failure and returns it, after freeing what it had made.
int32_t InitObjectClasses();
// Frees every class's meshes and ends the kernel; harmless after a failed or repeated start. 0.
int32_t TermObjectClasses();
// Refills every class's meshes with the segment counts of the three detail levels (selected,
// fast, standard); the first failure stops it and is returned, the classes after it keeping
// their previous meshes.
int32_t RebuildClassPreviewMeshes(uint32_t a, uint32_t b, uint32_t c);
