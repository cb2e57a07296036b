/*
 * Steps the selection through the scene by kind, by object within a kind, or by family.
 * BuildKindList collects the shown objects of one kind from the object table, while kind_, index_
 * and family_ remember where the stepping stands. A step hands what it finds to the selection;
 * SetCurrent works the other way and moves the remembered position to a given object.
 * SetObjectTable has to bind a table before anything can be listed.
 */
#include "docwindow/CKindCycler.h"

#include "editing/CSelection.h"
#include "quorl/QuorlResults.h"
#include "scene/C3dLight.h"
#include "scene/C3dObject.h"
#include "scene/CObjectTable.h"

namespace {

constexpr FourCC kMeshKind = MakeFourCC("tmsh");

struct KindRow {
  FourCC family;
  FourCC kind;
};

// Indexed by kind; the order of the time palette's buttons.
constexpr KindRow kKinds[CKindCycler::kKindCount] = {
    {C3dObject::kFamily, MakeFourCC("slab")},     {C3dObject::kFamily, MakeFourCC("plne")},
    {C3dObject::kFamily, MakeFourCC("hfld")},     {C3dObject::kFamily, kMeshKind},
    {C3dObject::kFamily, MakeFourCC("symh")},     {C3dObject::kFamily, MakeFourCC("sphr")},
    {C3dObject::kFamily, MakeFourCC("toru")},     {C3dObject::kFamily, MakeFourCC("cylr")},
    {C3dObject::kFamily, MakeFourCC("cube")},     {C3dObject::kFamily, MakeFourCC("pyra")},
    {C3dObject::kFamily, MakeFourCC("cone")},     {C3dObject::kFamily, MakeFourCC("circ")},
    {C3dObject::kFamily, MakeFourCC("sqre")},     {C3dLight::kLightFamily, MakeFourCC("sphr")},
    {C3dLight::kLightFamily, MakeFourCC("cone")}, {C3dLight::kLightFamily, MakeFourCC("pyrm")},
    {C3dLight::kLightFamily, MakeFourCC("cube")},
};

// The kind must be 0 to 16, as it indexes the table unchecked. The family is compared too because
// some kind codes occur in both: 'sphr' is 5 for an object and 13 for a light. A mesh also needs
// the stone flag, otherwise it matches no row.
bool IsOfKind(const C3dObject& object, int32_t kind) {
  const KindRow& row = kKinds[kind];
  if (object.GetFamily() != row.family || object.GetKind() != row.kind) return false;
  return row.kind != kMeshKind || (object.RenderFlags() & C3dObject::kRenderStone) != 0;
}

}  // namespace

int32_t KindIndex(const C3dObject& object) {
  for (int32_t k = 0; k < CKindCycler::kKindCount; ++k)
    if (IsOfKind(object, k)) return k;
  return CKindCycler::kNoKind;
}

CKindCycler::CKindCycler(CSelection& selection) : selection_(selection), list_(CDynParms(0, kListGrowth)) {}

int32_t CKindCycler::SetObjectTable(CObjectTable* table) {
  table_ = table;
  index_ = 0;
  return kResultOK;
}

int32_t CKindCycler::Refresh() {
  index_ = 0;
  return BuildKindList(kind_);
}

int32_t CKindCycler::BuildKindList(int32_t kind) {
  // Emptied before the checks, so an out-of-range kind such as kNoKind ends with an empty list and
  // no error.
  list_.Remove(0, list_.Count());
  if (!table_ || !table_->IsValid() || !list_.IsValid()) return kResultOutOfMemory;
  if (kind < 0 || kind >= kKindCount) return kResultOK;
  for (uint32_t i = 0; i < table_->Count(); ++i) {
    C3dObject* object = table_->At(i);
    if (!object || !object->IsShown() || !IsOfKind(*object, kind)) continue;
    if (!list_.Append(&object, 1)) return kResultOutOfMemory;
  }
  return kResultOK;
}

int32_t CKindCycler::SetCurrent(C3dObject* object) {
  if (!object) return kResultOK;
  // The family is taken before the kind test, so a camera or group still moves the family stepping
  // but leaves kind, list and index as they were.
  family_ = object->NamingKind();
  const int32_t k = KindIndex(*object);
  if (k == kNoKind) return kResultOK;
  kind_ = k;
  index_ = 0;
  if (const int32_t err = BuildKindList(k)) return err;
  for (uint32_t i = 0; i < list_.Count(); ++i)
    if (list_[i] == object) index_ = int32_t(i);
  return kResultOK;
}

int32_t CKindCycler::SelectAlone(C3dObject* object) {
  return object->IsSelected() ? kResultOK : selection_.Add(object, true);
}

int32_t CKindCycler::StepKind(bool forward) {
  index_ = 0;
  const int32_t start = kind_;
  int32_t result = kResultOK;
  int32_t kind = start;
  // Each kind is tried once, the starting one last.
  for (int32_t tries = 0; tries < kKindCount; ++tries) {
    kind = forward ? (kind >= kKindCount - 1 ? 0 : kind + 1) : (kind <= 0 ? kKindCount - 1 : kind - 1);
    result = BuildKindList(kind);
    if (result == kResultOK && list_.Count() > 0) {
      kind_ = kind;
      return SelectAlone(list_[0]);
    }
  }
  // The starting kind was tried last, so list_ and result belong to it again.
  kind_ = start;
  return result;
}

int32_t CKindCycler::StepObject(bool forward) {
  const int32_t count = int32_t(list_.Count());
  if (count == 0) return kResultOK;
  if (forward)
    index_ = index_ + 1 >= count ? 0 : index_ + 1;
  else
    index_ = index_ - 1 < 0 ? count - 1 : index_ - 1;
  // Needed when the list was rebuilt shorter under an old index: stepping back from 9 in a list of
  // 4 gives 8, which becomes 0.
  if (index_ >= count) index_ = 0;
  return SelectAlone(list_[uint32_t(index_)]);
}

int32_t CKindCycler::SelectFamily(int32_t family, int32_t& count) {
  count = 0;
  if (!table_ || !table_->IsValid()) return kResultOutOfMemory;
  C3dObject* last = nullptr;
  for (uint32_t i = 0; i < table_->Count(); ++i) {
    C3dObject* object = table_->At(i);
    // A missing entry ends the walk here, whereas BuildKindList skips it; members added before it
    // stay selected.
    if (!object || !object->IsValid()) return kResultOutOfMemory;
    if (!object->IsShown() || object->NamingKind() != family) continue;
    if (!object->IsSelected())
      if (const int32_t err = selection_.Add(object, count == 0)) return err;
    ++count;
    last = object;
  }
  if (last) SetCurrent(last);
  return kResultOK;
}

int32_t CKindCycler::StepFamily(bool forward) {
  int32_t f = family_;
  for (int32_t tries = 0; tries < kFamilyCount; ++tries) {
    if (forward)
      f = f >= kFamilyCount - 1 || f < 0 ? 0 : f + 1;
    else
      f = f <= 0 || f > kFamilyCount - 1 ? kFamilyCount - 1 : f - 1;
    int32_t count = 0;
    if (const int32_t err = SelectFamily(f, count)) return err;
    if (count > 0) {
      family_ = f;
      return kResultOK;
    }
  }
  return kResultOK;
}
