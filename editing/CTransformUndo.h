#pragma once
// Undo of a placement edit: each recorded object's origin and local matrices as they were before
// the edit. Undo exchanges them with the live ones, so Redo is the same exchange; with the
// document clock's auto-key on, every exchanged object is keyed (position, orientation, scale,
// shear, origin) at the clock's time.
#include <cstdint>

#include "math/C3dMatrix.h"
#include "math/CDynArray.h"
#include "editing/CUndoAction.h"

class C3dObject;
class CTimeContext;

class CTransformUndo : public CUndoAction {
 public:
  struct Record {
    C3dMatrix origin;
    C3dMatrix local;
    C3dObject* object;
    bool reserved;
  };

  static constexpr uint32_t kGrowth = 32;

  // The clock of the objects' document (null: nothing is keyed).
  explicit CTransformUndo(CTimeContext* clock, int32_t tag = 0);

  // 1 and nothing recorded for a null or invalid object; 9 when the list cannot grow.
  virtual int32_t AddObject(C3dObject* object);
  int32_t Undo() override;
  int32_t Redo() override { return Exchange(); }

  uint32_t Count() const { return records_.Count(); }
  const Record& At(uint32_t i) const { return records_[i]; }

 protected:
  // The exchange of every record with its object, keyed under auto-key.
  int32_t Exchange();

 private:
  CTimeContext* clock_;
  CDynArray<Record> records_;
};
