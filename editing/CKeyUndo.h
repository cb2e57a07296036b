#pragma once
// Undo of a key edit in the time room: keys deleted, moved in time or added. Each record names the
// element, the parameter and the key (a copy of it for deletions and additions, its time and its
// index before and after the edit). Undo and Redo are one operation that flips bit 0x1 of the
// flags; a track that lost its last key is created again when its keys come back.
#include <cstdint>

#include "math/CDynArray.h"
#include "editing/CUndoAction.h"

class C3dAnimElement;
struct CAnimKey;

class CEditServices;

class CKeyUndo : public CUndoAction {
 public:
  enum Flags : int32_t {
    kUndone = 0x1,
    kDeletedKeys = 0x2,
    kMovedKeys = 0x4,
    kAddedKeys = 0x8,
  };

  struct Record {
    C3dAnimElement* element;
    int32_t parameter;
    CAnimKey* copy;  // owned, released through the parameter's track
    double time;
    int32_t newIndex;
    int32_t oldIndex;
  };

  static constexpr uint32_t kGrowth = 32;

  // The services are the edit services of the keys' document, which hear of changed tracks (null:
  // none).
  explicit CKeyUndo(CEditServices* services, int32_t tag = 0);
  // Releases every key copy through its track; a track made only for that, or left without keys,
  // is deleted.
  ~CKeyUndo() override;

  // Records key `index` of the parameter's track, with a copy (selection cleared) when asked.
  // 9 when the track has no such key or the record cannot be stored.
  int32_t AddKey(C3dAnimElement* element, int32_t parameter, int32_t index, bool keepCopy);
  // 1 for a record number that does not exist.
  int32_t SetNewIndex(uint32_t record, int32_t index);

  int32_t Undo() override;
  int32_t Redo() override { return Undo(); }

  int32_t KeyFlags() const { return flags_; }
  void SetKeyFlags(int32_t flags) { flags_ = flags; }
  uint32_t Count() const { return records_.Count(); }
  const Record& At(uint32_t i) const { return records_[i]; }

 private:
  int32_t Reinsert(const Record& record);
  int32_t Remove(const Record& record);
  int32_t ExchangeTime(Record& record);

  CEditServices* services_;
  CDynArray<Record> records_;
  int32_t flags_ = 0;
};
