/*
 * Reads and writes a text list as one big-endian resource entry: a 32-bit count, then for each
 * text a 16-bit length and its bytes. Both constructors end in Load, the named one after turning
 * the name into an entry id. Load fills the list only once the entry has parsed, and Store writes
 * the same layout.
 */
#include "quorl/CIxText.h"

#include "quorl/ByteOrder.h"
#include "quorl/CResourceEnv.h"

namespace {
constexpr uint32_t kMaxTextBytes = 0xFFFF;
}

CIxText::CIxText(CResourceEnv* env, int32_t listNumber, int32_t count) { Load(env, listNumber, count); }

CIxText::CIxText(CResourceEnv* env, const char* listName, int32_t count) {
  int32_t id = 0;
  if (!env || !listName || !env->NameToIdentity(kEntryType, listName, id)) {
    error_ = kResultNotFound;
    return;
  }
  Load(env, id, count);
}

void CIxText::Load(CResourceEnv* env, int32_t id, int32_t count) {
  std::vector<uint8_t> bytes;
  if (!env || !env->GetEntryBytes(CResRef(kEntryType, id), bytes)) {
    // The environment's own error comes first; without one, the entry counts as not found.
    error_ = env && env->Error() ? env->Error() : kResultNotFound;
    return;
  }
  CByteReader r(bytes.data(), bytes.size(), Endian::Big);
  uint32_t n = r.U32();
  // Each text takes at least its 2-byte length, which bounds the count by the bytes present.
  if (r.Failed() || n > r.Remaining() / 2) {
    error_ = kResultBadFormat;
    return;
  }
  // With 5 texts stored, a count of 3 takes 3, while 8 or -1 takes all 5.
  uint32_t take = count < 0 ? n : (uint32_t(count) < n ? uint32_t(count) : n);
  std::vector<std::string> texts;
  texts.reserve(take);
  // Reads all n texts, even those past take, so a cut-off text anywhere makes the list invalid.
  for (uint32_t i = 0; i < n; ++i) {
    uint16_t length = r.U16();
    std::string text(length, '\0');
    if (!r.Bytes(text.data(), length)) break;
    if (i < take) texts.push_back(std::move(text));
  }
  if (r.Failed()) {
    error_ = kResultBadFormat;
    return;
  }
  texts_ = std::move(texts);
  entries_ = int32_t(texts_.size());
}

const char* CIxText::Text(int32_t index) const {
  if (index < 0 || index >= int32_t(texts_.size())) return "";
  return texts_[size_t(index)].c_str();
}

bool CIxText::Hold() {
  if (error_) return false;
  ++holds_;
  return true;
}

bool CIxText::Release() {
  if (holds_ <= 0) return false;
  --holds_;
  return true;
}

int32_t CIxText::Store(CResourceEnv* env, int32_t listNumber, const char* listName,
                       const std::vector<std::string>& texts) {
  if (!env) return kResultNotHandled;
  // 4 bytes for the count; "ab" and "c" then add 4 and 3, 11 in all.
  uint64_t total = 4;
  for (const std::string& t : texts) {
    if (t.size() > kMaxTextBytes) return kResultOutOfRange;
    total += 2 + t.size();
  }
  if (total > 0x7fffffff) return kResultOutOfRange;
  std::vector<uint8_t> bytes(size_t(total), 0);
  CByteWriter w(bytes.data(), bytes.size(), Endian::Big);
  w.U32(uint32_t(texts.size()));
  for (const std::string& t : texts) {
    w.U16(uint16_t(t.size()));
    w.Bytes(t.data(), t.size());
  }
  CResRef key(kEntryType, listNumber, listName);
  return env->PutEntryBytes(key, bytes.data(), uint32_t(bytes.size())) ? kResultOK : env->Error();
}
