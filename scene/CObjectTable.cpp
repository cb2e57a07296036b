#include "scene/CObjectTable.h"

#include <limits>

#include "quorl/QuorlTypes.h"
#include "scene/C3dObject.h"

int32_t CObjectTable::FindSelectedTop(C3dObject*& out) const {
  for (uint32_t i = 0; i < Count(); ++i) {
    C3dObject* top = At(i);
    while (C3dObject* parent = top->Parent()) top = parent;
    if (top->Flags() & C3dObject::kSelected) {
      out = top;
      return kResultOK;
    }
  }
  out = nullptr;
  return kResultNotFound;
}

int32_t CObjectTable::NextSelected(C3dObject*& out, uint32_t& cursor) const {
  for (uint32_t i = cursor; i < Count(); ++i)
    if (At(i)->Flags() & C3dObject::kSelected) {
      out = At(i);
      cursor = i + 1;
      return kResultOK;
    }
  out = nullptr;
  return kResultNotFound;
}

int32_t CObjectTable::AppendTree(C3dObject* object, bool withMembers) {
  if (withMembers && object->IsGroup())
    for (uint32_t i = 0; i < object->ChildCount(); ++i) {
      const int32_t result = AppendTree(object->Child(i), true);
      if (result != kResultOK) return result;
    }
  return Append(object, 1) ? kResultOK : kResultOutOfMemory;
}

void CObjectTable::UpdateInverseMatrices() {
  for (uint32_t i = 0; i < Count(); ++i) At(i)->Transform().InverseWorldMatrix();
}

void CObjectTable::GetBounds(C3dBox& out) const {
  const double inf = std::numeric_limits<double>::infinity();
  out = C3dBox(C3dVector(inf), C3dVector(-inf));
  for (uint32_t i = 0; i < Count(); ++i) {
    C3dObject* object = At(i);
    C3dBox box;
    C3dBox::Transform(box, object->GetLocalBounds(), object->Transform().WorldMatrix());
    out.Union(box);
  }
}
