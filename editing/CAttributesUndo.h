#pragma once
// Undo of an object attributes edit: each object's attributes before the edit and, read at the
// first Undo, after it; Undo and Redo apply them back (name, path binding, link, tracking,
// placement, flags and the position track's repeat mode).
#include <cstdint>
#include <memory>
#include <vector>

#include "math/CDynArray.h"
#include "editing/CUndoAction.h"

class C3dObject;
class CAttributesReader;
class CTimeContext;
struct CObjAttrs;

class CAttributesUndo : public CUndoAction {
 public:
  static constexpr uint32_t kGrowth = 32;

  // Not valid without a reader. The clock is the objects' document's (null: none).
  CAttributesUndo(CAttributesReader* reader, const CTimeContext* clock, int32_t tag = 0);
  ~CAttributesUndo() override;

  // Reads the object's attributes (every axis enabled); 9 when the record cannot be made or
  // stored, or the reader's error.
  int32_t AddObject(C3dObject* object);
  int32_t Undo() override;
  int32_t Redo() override;

  // Writes a record into an object (nothing for a null or invalid object): the error of the path
  // frame or of the new link. A closing key of the position track comes one frame of the clock
  // after its last key (one second without a clock).
  static int32_t ApplyAttributes(const CObjAttrs& record, C3dObject* object, const CTimeContext* clock);

  uint32_t Count() const { return objects_.Count(); }

 private:
  CAttributesReader* reader_;
  const CTimeContext* clock_;
  std::vector<std::unique_ptr<CObjAttrs>> saved_;
  std::vector<std::unique_ptr<CObjAttrs>> after_;
  CDynArray<C3dObject*> objects_;
  bool afterCaptured_ = false;
};
