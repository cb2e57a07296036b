#include "scene/C3dElement.h"

#include <cstring>
#include <vector>

#include "math/CMath.h"
#include "quorl/ByteOrder.h"
#include "quorl/CHolder.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSpoolMem.h"
#include "quorl/CSpoolSys.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/ElementIds.h"
#include "scene/animation/TrackEntries.h"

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
  if (!text) return kResultOK;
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

namespace {

// The attachment of an element buffer to its entry: the record is the entry's whole data.

}  // namespace

void C3dElement::BuildEntryKey(CResRef& key, int32_t id, const char* name) const {
  key = CResRef();
  key.SetType(GetClassName());
  key.id = id;
  key.SetName(name);  // cut to 31 characters: entries are found by type and id
}

int32_t C3dElement::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  const uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kRecordSize) return kResultBadFormat;
  CByteReader in(data + offset, kRecordSize, Endian::Little);
  const uint32_t byteOrder = in.U32();
  recordSwapped_ = byteOrder != 1;
  // The version word is the only number of this part; it is read in the writer's order and
  // has no other use here.
  in.SetEndian(recordSwapped_ ? Endian::Big : Endian::Little);
  (void)in.U32();
  char name[kNameSize];
  in.Bytes(name, kNameSize);
  name[kNameSize - 1] = 0;  // a stored name without its terminator is cut
  SetName(name);
  offset += kRecordSize;
  return kResultOK;
}

int32_t C3dElement::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kRecordSize) return kResultOutOfRange;
  CByteWriter out(data + offset, kRecordSize, Endian::Little);
  out.U32(1);                   // byte-order word
  out.U32(1);                   // version
  out.Bytes(name_, kNameSize);  // SetName keeps every byte after the terminator zero
  offset += kRecordSize;
  return kResultOK;
}

int32_t C3dElement::ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) {
  if (!system || !buffer) return kResultNotHandled;
  CResRef key;
  BuildEntryKey(key, id, nullptr);
  SetId(id);
  if (buffer->System() != system) buffer->MoveToSystem(system);
  if (!buffer->Subscribe(DocEntryParms(1, key))) return QuorlError_(system->Error());
  int32_t result;
  {
    CHolder hold(buffer, false, false, &CHolder::DefaultErrorP);
    if (!hold.IsHeld()) return QuorlError_(buffer->Error());
    uint32_t offset = 0;
    result = ReadRecord(buffer, offset);
  }
  if (result != kResultOK) return result;  // the buffer stays tied to the entry
  buffer->Unsubscribe(false);
  return kResultOK;
}

int32_t C3dElement::WriteElement(CResourceEnv* environment, CSubscriber* buffer) {
  if (!environment || !buffer) return kResultNotHandled;
  CResRef key;
  BuildEntryKey(key, id_, name_);
  bool added = environment->AddResEntry(key);
  while (!added && ElementIds::UniqueEntryIds() && environment->Error() == kResultExists) {
    // A taken id draws random ones; ids of live elements are passed over too.
    int32_t id;
    do {
      id = CMath::random_(CMath::gs());
    } while (id == 0 || ElementIds::IsLive(id));
    key.id = id;
    SetId(id);
    added = environment->AddResEntry(key);
  }
  // An entry that was there before is written over; its bytes are kept aside until the new
  // record is stored, so that a failure can put them back.
  std::vector<uint8_t> previous;
  bool hadEntry = false;
  if (!added) {
    uint32_t reference = 0;
    hadEntry = environment->FindEntry(key, reference) == kResultOK;
    if (hadEntry && !environment->GetEntryBytes(key, previous)) return QuorlError_(environment->Error());
  }

  auto undo = [&](int32_t result) {
    if (added) {
      environment->RemoveResEntry(key);
    } else if (hadEntry) {
      environment->PutEntryBytes(key, previous.data(), uint32_t(previous.size()));
    }
    buffer->Unsubscribe(false);
    return result;
  };

  if (!buffer->Resize(GetRecordSize(), false, false)) return undo(kResultOutOfMemory);
  if (buffer->System() != environment) buffer->MoveToSystem(environment);
  if (!buffer->Subscribe(DocEntryParms(0, key))) return undo(QuorlError_(buffer->Error()));
  if (!buffer->Hold()) return undo(QuorlError_(buffer->Error()));
  // The whole record is written field by field: start from zeros so that no byte is stale.
  std::memset(buffer->Data(), 0, buffer->Length());
  uint32_t offset = 0;
  int32_t result = WriteRecord(buffer, offset);
  if (result != kResultOK) {
    buffer->Release(false, false);
    return undo(result);
  }
  if (!buffer->Release(true, true)) {
    return undo(QuorlError_(buffer->Error() ? buffer->Error() : kResultIOError));
  }
  buffer->Unsubscribe(false);
  return kResultOK;
}

int32_t C3dElement::DeleteFromFile(CSubscriber* buffer, int32_t id) {
  CResRef key;
  BuildEntryKey(key, id, nullptr);
  if (auto* environment = buffer ? dynamic_cast<CResourceEnv*>(buffer->System()) : nullptr)
    environment->RemoveResEntry(key);
  return kResultOK;
}
