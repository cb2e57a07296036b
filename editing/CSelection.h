#pragma once
// The set of selected objects of the open document, in two forms: the selection list (pointers in
// selection order, which the edit commands walk) and each object's selected flag (which the views
// draw and which survives any list edit). Rebuild makes the list agree with the flags again after
// objects enter or leave the document.
//
// The document window owns the object table and the list; the selection points at them.
#include <cstdint>

#include "math/CDynArray.h"
#include "quorl/QuorlTypes.h"

class C3dObject;
class CKindCyclerBase;
class CObjectTable;

class CSelection {
 public:
  CSelection() = default;
  CSelection(const CSelection&) = delete;
  CSelection& operator=(const CSelection&) = delete;

  void SetTables(CObjectTable* objects, CDynArray<C3dObject*>* selected) {
    objects_ = objects;
    selected_ = selected;
  }
  void SetKindCycler(CKindCyclerBase* cycler) { cycler_ = cycler; }
  // The object table the selection walks (the document's).
  CObjectTable* Objects() const { return objects_; }
  // Set for good once the document's selection has been isolated or the isolation lifted: from
  // then on SelectNext also takes group members.
  void SetIsolationMark(bool on) { isolationMark_ = on; }

  uint32_t Count() const { return selected_ ? selected_->Count() : 0; }
  // The list item at the cursor, advancing it; null at the end.
  C3dObject* Next(uint32_t& cursor) const;
  bool Contains(const C3dObject* object) const;

  // Selects one object (after deselecting the others with exclusive); an object that cannot be
  // targeted is left alone. The kind cycler's answer.
  int32_t Add(C3dObject* object, bool exclusive);
  // 0 when the object was in the list, 1 when not.
  int32_t Remove(C3dObject* object);
  int32_t Toggle(C3dObject* object, bool exclusive);
  int32_t SelectAll();
  int32_t Clear();
  int32_t Invert();
  int32_t SelectKind(FourCC family, FourCC kind, bool exclusive);
  int32_t SelectFamily(int32_t familyIndex, bool exclusive);
  int32_t SelectStones(bool exclusive);
  // Selects the next (or previous) object of the table after the cursor that qualifies, wrapping.
  int32_t SelectNext(bool exclusive, bool backward);
  // The list again from the flags of the shown, targetable objects, in table order.
  int32_t Rebuild();
  // Restarts the select-by-kind cycler on its current kind.
  int32_t RefreshCycler();

  int32_t Cursor() const { return cursor_; }

 private:
  bool Usable() const { return objects_ && selected_ && selected_->IsValid(); }
  int32_t TellCycler(C3dObject* object);
  // Appends and selects; false when the list cannot grow (the object stays unselected).
  bool Append(C3dObject* object);
  // Deselects the object and takes it out of the list; false when it was not in it.
  bool Drop(C3dObject* object);
  void DeselectAllInList();
  template <class Match>
  int32_t ToggleMatching(bool exclusive, Match match);

  CObjectTable* objects_ = nullptr;
  CDynArray<C3dObject*>* selected_ = nullptr;
  int32_t cursor_ = 0;
  CKindCyclerBase* cycler_ = nullptr;
  bool isolationMark_ = false;
};
