#pragma once
// Reading the selection into one attributes record (fields on which the objects disagree become
// mixed) and writing the record back into every selected object with one undo action and, with
// auto-key on, animation keys. The object attributes editor keeps an ObjAttrsState and calls these.
#include <cstdint>

#include "scene/CObjAttrs.h"

class C3dObject;
class CEditedDocument;

// What the record's life keeps between reading the selection and applying it.
struct ObjAttrsState {
  CObjAttrs record;
  // The record as read, the reference for every "changed" test of the next apply.
  CObjAttrs baseline;
  // Scratch: the merged vectors while reading, one object's before values while applying.
  CAttrVector origin;
  CAttrVector offset;
  CAttrVector rotation;
  CAttrVector size;
  double pathKnotsMinusOne = 0.0;
  // Origin and offset move together; a group forces it on.
  bool originOffsetLock = false;
};

namespace ObjAttrsRecord {

// Interface units per scene unit and back.
constexpr double kInterfaceUnitsPerSceneUnit = 10.24;
constexpr double kSceneUnitsPerInterfaceUnit = 0.09765625;
// Components closer than this count as unchanged.
constexpr double kUnchangedBelow = 1e-10;

// Fills every field from one object (an unnamed object gets its default name through the window,
// when there is one); a group switches the lock on when one is given. Returns 0.
int32_t ReadAttributes(CObjAttrs& record, C3dObject* object, CEditedDocument* window, bool* originOffsetLock);

// The four vectors of one object in world coordinates (the origin is the pivot, the offset where
// the geometry's own origin lies), every uniform byte 1.
void ReadWorldTransform(C3dObject* object, CAttrVector& origin, CAttrVector& offset, CAttrVector& rotation,
                        CAttrVector& size);
// Offset, rotation and size in the object's origin transform; the origin is left as it is.
void ReadOriginTransform(C3dObject* object, CAttrVector& origin, CAttrVector& offset, CAttrVector& rotation,
                         CAttrVector& size);

// Folds one more object into the state's record and working vectors.
void MergeAttributes(ObjAttrsState& state, C3dObject* object);

// Re-reads offset, rotation and size of the selection in the record's coordinate mode.
void RereadTransform(ObjAttrsState& state, CEditedDocument& window);

// True when the selection holds an object that is not a camera.
bool HasEditableSelection(CEditedDocument& window);

// The selection into the record, its working vectors and the baseline; nothing when the selection
// holds no object but cameras.
int32_t ReadSelection(ObjAttrsState& state, CEditedDocument& window);

// read: the selection into the record and the baseline (nothing for no editable object). Otherwise
// the record into every selected object with one undo action read through the reader; the first
// object's error is returned and told after the others were applied and the undo pushed.
int32_t SyncWithSelection(ObjAttrsState& state, CEditedDocument& window, CAttributesReader& reader,
                          bool read);

// Writes the record into one object; keyMade is set when an auto-key was recorded. Returns the
// error of the path frame or of joining the new parent.
int32_t ApplyToObject(ObjAttrsState& state, CEditedDocument& window, C3dObject* object, bool& keyMade);

// Every member of the group, member groups included, takes the record's show-as-box value
// (nothing when it is mixed).
void SetShowAsBoxInGroup(const CObjAttrs& record, C3dObject* group);

// Leaves the current parent and joins the new one when it is valid: the error of joining. A new
// parent that is the object or hangs below it is refused (23) and the object keeps its parent.
int32_t Relink(C3dObject* object, C3dObject* newParent);

}  // namespace ObjAttrsRecord
