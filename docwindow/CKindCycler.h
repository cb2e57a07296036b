#pragma once
// Stepping through the scene's objects without clicking them: kind by kind (the seventeen object
// kinds, in the order of the time palette's select-by-kind buttons), object by object within the
// current kind, or colour family by colour family. The selection keeps it current (SetCurrent for
// every object it selects); every step selects through the selection, so the two never disagree.
#include <cstdint>

#include "math/CDynArray.h"
#include "scene/CKindCyclerBase.h"

class C3dObject;
class CObjectTable;
class CSelection;

// The kind of an object (0 to 16), or kNoKind for cameras, groups, meshes that are not stones and
// every other class.
int32_t KindIndex(const C3dObject& object);

class CKindCycler final : public CKindCyclerBase {
 public:
  static constexpr int32_t kKindCount = 17;
  static constexpr int32_t kNoKind = 18;
  static constexpr int32_t kFamilyCount = 26;
  static constexpr uint32_t kListGrowth = 32;

  explicit CKindCycler(CSelection& selection);
  CKindCycler(const CKindCycler&) = delete;
  CKindCycler& operator=(const CKindCycler&) = delete;

  // Binds the document's object table; 0.
  int32_t SetObjectTable(CObjectTable* table);
  int32_t Refresh() override;
  int32_t SetCurrent(C3dObject* object) override;
  int32_t NextKind() { return StepKind(true); }
  int32_t PrevKind() { return StepKind(false); }
  int32_t NextObject() { return StepObject(true); }
  int32_t PrevObject() { return StepObject(false); }
  int32_t NextFamily() { return StepFamily(true); }
  int32_t PrevFamily() { return StepFamily(false); }
  // Selects the shown members of the family (the first replacing the selection only when no member
  // was counted before it); 9 when the table cannot be walked whole.
  int32_t SelectFamily(int32_t family, int32_t& count);
  // The shown objects of the kind, in table order; 9 (with what was appended) when it fails.
  int32_t BuildKindList(int32_t kind);

  int32_t Kind() const { return kind_; }
  int32_t Family() const { return family_; }
  int32_t ListIndex() const { return index_; }
  const CDynArray<C3dObject*>& KindList() const { return list_; }

 private:
  int32_t StepKind(bool forward);
  int32_t StepObject(bool forward);
  int32_t StepFamily(bool forward);
  // Makes the object the only selected one unless it is selected already.
  int32_t SelectAlone(C3dObject* object);

  CSelection& selection_;
  CObjectTable* table_ = nullptr;
  CDynArray<C3dObject*> list_;
  int32_t kind_ = 0;
  int32_t index_ = 0;
  int32_t family_ = 0;
};
