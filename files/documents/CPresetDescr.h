#pragma once
// The description of a preset in a preset library: its name (at most 63 characters) and a
// description text (at most 256), each NUL-terminated, 321 bytes of characters with no byte
// order. Materials and skies keep it as "CPresetDescr" entries, objects as "objpresetdesc" and
// textures as "txtpresetdesc", each under the id of its preset.
#include <array>
#include <cstdint>
#include <string>

class CResourceEnv;

class CPresetDescr {
 public:
  static constexpr size_t kBytes = 321;
  static constexpr size_t kNameBytes = 64;
  static constexpr size_t kTextOffset = 64;
  static constexpr size_t kTextBytes = 257;
  static constexpr const char* kMaterialType = "CPresetDescr";
  static constexpr const char* kObjectType = "objpresetdesc";
  static constexpr const char* kTextureType = "txtpresetdesc";

  CPresetDescr() = default;
  virtual ~CPresetDescr() = default;

  // The first 63 characters (null: an empty name).
  void SetName(const char* text);
  // The first 256 characters (null: an empty text).
  void SetDescription(const char* text);
  std::string Name() const;
  std::string Description() const;
  const std::array<uint8_t, kBytes>& Bytes() const { return bytes_; }

  // Adds or replaces the entry (type, id); 0 or the file's error, the file as it was.
  int32_t Write(CResourceEnv& file, const char* type, int32_t id) const;
  // 0, the file's error (6 when missing) or 2 for an entry that is not 321 bytes; the texts are
  // cut at their last byte so that a damaged entry still ends. Nothing changes on failure.
  int32_t Read(CResourceEnv& file, const char* type, int32_t id);

 private:
  std::array<uint8_t, kBytes> bytes_{};
};
