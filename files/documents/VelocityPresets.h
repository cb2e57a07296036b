#pragma once
// The velocity presets of the time room: ease curves kept as "aeppreset" entries (id = the
// preset's slot) in resource files of type 'Taep', one for the built-in presets and one for the
// user's. A record is little-endian with a version and a byte-order word and read in either order:
//
//   0 version 1 | 4 byte order 1 | 8 n points | 12 flags | 16 slot index | 20 24 reserved bytes
//   44 + 28 i: x (float), y (float), flags word, 16 reserved bytes
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quorl/QuorlTypes.h"
#include "scene/animation/CEaseCurve.h"

class CResourceEnv;

struct CVelocityPreset {
  enum Flags : uint32_t { kUser = 1, kBuiltIn = 2 };
  std::unique_ptr<CEaseCurve> curve;
  uint32_t flags = 0;
};

class VelocityPresets {
 public:
  static constexpr const char* kEntryType = "aeppreset";
  static constexpr FourCC kFileType = MakeFourCC("Taep");
  static constexpr uint32_t kHeadBytes = 44;
  static constexpr uint32_t kPointBytes = 28;
  // Slots beyond this index are not made for a stored preset: the table of the time room is
  // small, and a damaged index must not make it huge.
  static constexpr int32_t kMaxSlots = 4096;

  // Adds or replaces the slot's entry; 0 or the file's error.
  static int32_t WriteSlot(CResourceEnv& file, const CEaseCurve& curve, uint32_t flags, int32_t slot);
  // Reads the entry into the curve (emptied first, its segment forgotten): 0, the file's error
  // (6 when missing), 2 for a version other than 1, an entry shorter than its points or a point
  // that is not a number (nothing changes then), 9 when a point cannot be added (the curve is
  // left empty).
  static int32_t ReadSlot(CResourceEnv& file, int32_t id, CEaseCurve& curve, uint32_t& flags, int32_t& slot);

  // Writes every slot with a curve that is a user preset and not a built-in one into a new file
  // at the path, through a temporary file: a failure leaves the previous file. The folder is
  // made when missing.
  static int32_t SaveUserPresets(const std::vector<CVelocityPreset>& slots, const std::string& path);
  // Reads every preset of the file at the path into its stored slot, growing the table as
  // needed; built-in presets get flag 2 set, user presets have it cleared. The first failure
  // ends the reading (slots read so far stay).
  static int32_t LoadPresets(const std::string& path, bool builtIn, std::vector<CVelocityPreset>& slots);

  // The built-in presets as the program ships them, each in its slot as LoadPresets reads them
  // from the shipped file: ease in, ease out and both in slots 1 to 3 (slot 0 is the straight
  // line the time room makes itself). The shipped file is written from these, and the room
  // shows these when that file cannot be read. `slots` is replaced; 0 or 9.
  static int32_t BuiltInPresets(std::vector<CVelocityPreset>& slots);
};
