/*
 * Loads and stores a colour table as one resource entry: a big-endian 32-bit count, then that many
 * big-endian colour words. A table name is first resolved to a number and then loads the same way.
 * A load that fails sets error_ and adds no colours.
 */
#include "quorl/CIxColor.h"

#include "quorl/ByteOrder.h"
#include "quorl/CResourceEnv.h"

CIxColor::CIxColor(CResourceEnv* env, int32_t tableNumber) { Load(env, tableNumber); }

CIxColor::CIxColor(CResourceEnv* env, const char* tableName) {
  int32_t id = 0;
  if (!env || !tableName || !env->NameToIdentity(kEntryType, tableName, id)) {
    error_ = kResultNotFound;
    return;
  }
  Load(env, id);
}

void CIxColor::Load(CResourceEnv* env, int32_t id) {
  std::vector<uint8_t> bytes;
  if (!env || !env->GetEntryBytes(CResRef(kEntryType, id), bytes)) {
    error_ = env && env->Error() ? env->Error() : kResultNotFound;
    return;
  }
  CByteReader r(bytes.data(), bytes.size(), Endian::Big);
  uint32_t n = r.U32();
  // The count must match the remaining bytes exactly: 3 colours need 12. Checking this before the
  // reserve stops a damaged count from causing a huge allocation.
  if (r.Failed() || n != r.Remaining() / 4 || r.Remaining() % 4 != 0) {
    error_ = kResultBadFormat;
    return;
  }
  colors_.reserve(n);
  for (uint32_t i = 0; i < n; ++i) colors_.push_back(CImVector(r.U32()));
}

CImVector CIxColor::Color(int32_t index) const {
  if (index < 0 || index >= int32_t(colors_.size())) return CImVector(0u);
  return colors_[size_t(index)];
}

int32_t CIxColor::Store(CResourceEnv* env, int32_t tableNumber, const char* tableName,
                        const std::vector<CImVector>& colors) {
  if (!env) return kResultNotHandled;
  // At this limit the entry takes 0x80000000 bytes, which still fits the 32-bit length passed
  // below.
  if (colors.size() > 0x1fffffff) return kResultOutOfRange;
  std::vector<uint8_t> bytes(4 + 4 * colors.size(), 0);
  CByteWriter w(bytes.data(), bytes.size(), Endian::Big);
  w.U32(uint32_t(colors.size()));
  for (const CImVector& c : colors) w.U32(c.v);
  CResRef key(kEntryType, tableNumber, tableName);
  return env->PutEntryBytes(key, bytes.data(), uint32_t(bytes.size())) ? kResultOK : env->Error();
}
