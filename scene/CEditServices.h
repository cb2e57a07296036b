#pragma once
// What the undo actions, the selection and the edit buffer ask of the window that shows the open
// document and of its time room. The document window implements it; the model reaches it through
// the document model (CDocumentModel::EditServices) and never includes the window.
#include <cstdint>

#include "scene/CKeyState.h"

class C3dAnimElement;
class C3dObject;
class CSplinePoint;
class CSelection;

class CEditServices : public CKeyState {
 public:
  // The system's plain beep: nothing to undo or redo.
  virtual void Beep() = 0;
  // Refills the object, camera and light tables from the element table.
  virtual int32_t RebuildObjectLists() = 0;
  // Sets the document time and evaluates the scene there.
  virtual int32_t SetTime(double documentTime) = 0;
  virtual CSelection& Selection() = 0;
  // The element's list of tracks is about to change (a track is created).
  virtual void TrackListChanged(C3dAnimElement* element) = 0;
  // The keys of the element's track changed: the time room shows them again.
  virtual void RedisplayTrack(C3dAnimElement* element) = 0;
  // Locks one editable item of an object (reference: part kind and part index, as the handles
  // give them) through the object's part edit: the item's kind and the address of its point, or
  // null when it cannot be locked. Every lock is released with UnlockItem.
  virtual CSplinePoint* LockItem(C3dObject* element, const uint32_t reference[2], int32_t& kind) = 0;
  virtual void UnlockItem(C3dObject* element, const uint32_t reference[2]) = 0;
  // Copies the attributes that every kind of object shares (name, flags, material, placement)
  // from an object to the object that replaces it.
  virtual int32_t CopyCommonAttributes(C3dObject* from, C3dObject* to) = 0;
  // A text of the application's text resources by name; null when there is none.
  virtual const char* ResourceText(const char* name) = 0;

 protected:
  ~CEditServices() = default;
};
