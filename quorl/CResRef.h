#pragma once
// The key of a resource-file entry: a type name (at most 15 characters), a 32-bit id, a name (at
// most 31 characters) and two option bytes. Stored form: 56 bytes (type 16, id 4 little-endian,
// name 32, the two option bytes, 2 zero bytes).
#include <cstddef>
#include <cstdint>

struct CResRef {
  static constexpr size_t kTypeBytes = 16;
  static constexpr size_t kNameBytes = 32;
  static constexpr size_t kStoredBytes = 56;

  char type[kTypeBytes] = {};
  int32_t id = 0;
  char name[kNameBytes] = {};
  uint8_t option[2] = {};

  CResRef() = default;
  CResRef(const char* typeName, int32_t entryId, const char* entryName = nullptr);

  // Copy a text in, cut to the field (always NUL-terminated); null clears it.
  void SetType(const char* text);
  void SetName(const char* text);
  bool HasType() const { return type[0] != 0; }
  // Same type name and id (the name is informative).
  bool SameKey(const CResRef& other) const;

  void Write(uint8_t* out) const;  // kStoredBytes bytes
  // Reads the stored form; texts are cut at their last byte so that a damaged key still ends.
  void Read(const uint8_t* in);
};
