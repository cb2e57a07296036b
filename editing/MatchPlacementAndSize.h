#pragma once
// Puts an object where another one sits, at the same size: the object that replaces a converted
// one, and either object of a conversion's undo and redo.
#include <cstdint>

class C3dObject;

// `made` takes the placement of `old` and an origin scale that gives it old's extent on each
// axis; a flat axis takes the size of the others. 0.
int32_t MatchPlacementAndSize(C3dObject* old, C3dObject* made);
