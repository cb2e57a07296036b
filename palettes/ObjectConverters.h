#pragma once
// The conversions of the edit palette's "convert object" list: each converter turns one object
// into a new object of its kind that takes the old one's place (placement and size, animation,
// material, flags and family, tracking, parent and children); the old object goes into the
// conversion's undo. A converter makes at most one object and keeps no state: what one
// conversion works in is handed to it.
#include <cstdint>

class C3dObject;
class CConvertUndo;
class CEditedDocument;
class CElementTable;

struct ConversionContext {
  // Names the new objects and holds the document's element table.
  CEditedDocument& window;
  // Where the new objects are made while it is valid; the document's element table otherwise.
  CElementTable* conversionTable = nullptr;
  // Takes each replaced object and its replacement; without one the old objects are deleted.
  CConvertUndo* pendingUndo = nullptr;
  // Alt held: the plane converter makes a slab.
  bool alt = false;
};

// (context, old object, out new object): 0 with the new object, or with nothing for an old object
// of the excluded kind or a group; 9 when the object cannot be made, 13 when it is not valid, or
// the error of a shared step (the new object is then gone and the old one as it was, unless the
// replacement itself had begun).
using ObjectConverter = int32_t (*)(const ConversionContext& context, C3dObject* old, C3dObject*& made);

int32_t ConvertToPlane(const ConversionContext& context, C3dObject* old, C3dObject*& made);
int32_t ConvertToTerrain(const ConversionContext& context, C3dObject* old, C3dObject*& made);
int32_t ConvertToStone(const ConversionContext& context, C3dObject* old, C3dObject*& made);
int32_t ConvertToSymLattice(const ConversionContext& context, C3dObject* old, C3dObject*& made);
int32_t ConvertToSphere(const ConversionContext& context, C3dObject* old, C3dObject*& made);
int32_t ConvertToTorus(const ConversionContext& context, C3dObject* old, C3dObject*& made);
int32_t ConvertToCylinder(const ConversionContext& context, C3dObject* old, C3dObject*& made);
int32_t ConvertToCube(const ConversionContext& context, C3dObject* old, C3dObject*& made);
int32_t ConvertToPyramid(const ConversionContext& context, C3dObject* old, C3dObject*& made);
int32_t ConvertToCone(const ConversionContext& context, C3dObject* old, C3dObject*& made);
int32_t ConvertToDisk(const ConversionContext& context, C3dObject* old, C3dObject*& made);
int32_t ConvertToSquare(const ConversionContext& context, C3dObject* old, C3dObject*& made);
int32_t ConvertToRadialLight(const ConversionContext& context, C3dObject* old, C3dObject*& made);
int32_t ConvertToSpotLight(const ConversionContext& context, C3dObject* old, C3dObject*& made);
int32_t ConvertToSquareSpotLight(const ConversionContext& context, C3dObject* old, C3dObject*& made);
int32_t ConvertToParallelLight(const ConversionContext& context, C3dObject* old, C3dObject*& made);

// The converter of a choice of the "convert object" list ("convert to cube" ...); null for
// another name.
ObjectConverter FindObjectConverter(const char* name);

// The new object tracks what the old one tracked and is tracked by its trackers, takes its
// tracks (only the placement's when the kinds differ), a default name of its own kind, the old
// material (shared), flags, render flags, family and wire colour. 0 or the error of a track or
// tracking copy.
int32_t CopyConversionAttributes(CEditedDocument& window, C3dObject* old, C3dObject* made);

// The new object takes the old one's parent link and children; the old one and its subtree go
// into the pending undo (or are deleted). 0; 1 when the old object is missing or not valid or
// the undo cannot record the new one; or the error of a link operation.
int32_t ReplaceConvertedObject(const ConversionContext& context, C3dObject* old, C3dObject* made);

// Converts the group's members that are neither cameras, paths nor links, nested groups first
// (a group itself stays a group). 0, 9 when the member list cannot grow, or the first converter
// error.
int32_t ConvertGroupMembers(const ConversionContext& context, ObjectConverter converter, C3dObject* group);
