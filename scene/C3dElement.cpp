#include "scene/C3dElement.h"

#include <cstring>

#include "scene/ElementIds.h"

C3dElement::C3dElement() : valid_(1) {}

C3dElement::~C3dElement() {
  valid_ = 0;
  ElementIds::Release(id_);
}

bool C3dElement::IsValid() const { return valid_ == 1; }

bool C3dElement::IsFamily(FourCC) const { return false; }

int32_t C3dElement::CopyTo(C3dElement* destination) const {
  if (destination) destination->SetName(name_);
  return kResultOK;
}

void C3dElement::SetDefaults() {}

void C3dElement::DiscardReadState() {}

uint32_t C3dElement::GetRecordSize() const { return kRecordSize; }

void C3dElement::SetId(int32_t id) {
  if (id == id_) return;
  ElementIds::Release(id_);
  id_ = id;
  ElementIds::Claim(id_);
}

int32_t C3dElement::SetName(const char* text) {
  std::memset(name_, 0, sizeof(name_));
  if (!text) return 0;
  const size_t length = strnlen(text, kNameSize - 1);
  std::memcpy(name_, text, length);
  return static_cast<int32_t>(length) + 1;
}

int32_t C3dElement::AttachToTable(CElementOwner* table) {
  ++useCount_;
  if (id_ == 0) id_ = ElementIds::Allocate();
  table_ = table;
  return kResultOK;
}

int32_t C3dElement::DetachFromTable() {
  --useCount_;
  table_ = nullptr;
  return kResultOK;
}

int32_t DeleteElement(C3dElement* element) {
  if (!element) return kResultOK;
  if (CElementOwner* table = element->OwningTable()) return table->RemoveElement(element, true);
  delete element;
  return kResultOK;
}
