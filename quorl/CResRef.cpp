/*
 * Keeps the key's text fields cut and terminated, and converts the key to and from its stored
 * form.
 */
#include "quorl/CResRef.h"

#include <cstring>

#include "quorl/ByteOrder.h"

namespace {
void CopyText(char* field, size_t size, const char* text) {
  // Zeroing the whole field leaves no bytes of an earlier, longer text behind.
  std::memset(field, 0, size);
  if (!text) return;
  size_t n = strnlen(text, size - 1);
  std::memcpy(field, text, n);
}
}  // namespace

CResRef::CResRef(const char* typeName, int32_t entryId, const char* entryName) : id(entryId) {
  SetType(typeName);
  SetName(entryName);
}

void CResRef::SetType(const char* text) { CopyText(type, kTypeBytes, text); }
void CResRef::SetName(const char* text) { CopyText(name, kNameBytes, text); }

bool CResRef::SameKey(const CResRef& other) const {
  // The type is compared up to its zero byte, as Read may leave other bytes after it.
  return id == other.id && std::strncmp(type, other.type, kTypeBytes) == 0;
}

void CResRef::Write(uint8_t* out) const {
  CByteWriter w(out, kStoredBytes, Endian::Little);
  // The fields are public and may hold leftovers, so zero-filled copies are written: whatever
  // follows the text is stored as zeros.
  char t[kTypeBytes] = {};
  std::memcpy(t, type, strnlen(type, kTypeBytes - 1));
  char n[kNameBytes] = {};
  std::memcpy(n, name, strnlen(name, kNameBytes - 1));
  w.Bytes(t, kTypeBytes);
  w.I32(id);
  w.Bytes(n, kNameBytes);
  w.U8(option[0]);
  w.U8(option[1]);
  w.Zeros(2);
}

void CResRef::Read(const uint8_t* in) {
  CByteReader r(in, kStoredBytes, Endian::Little);
  r.Bytes(type, kTypeBytes);
  id = r.I32();
  r.Bytes(name, kNameBytes);
  option[0] = r.U8();
  option[1] = r.U8();
  type[kTypeBytes - 1] = 0;
  name[kNameBytes - 1] = 0;
}
