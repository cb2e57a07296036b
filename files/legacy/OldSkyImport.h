#pragma once
// The sky entries ("C3dBaseSky") of previous-version documents: the values from the sky level to
// the fog amount in their stored order and widths, the flags, and two cloud texture keys.
#include <cstddef>
#include <cstdint>
#include <vector>

class C3dBaseSky;
class COldEntrySource;

inline constexpr size_t kOldSkyEntryBytes = 376;

// Converts the entry into the sky (its defaults set before): 0; 2 for an entry too short; the
// texture reader's result for a cloud texture that cannot be read.
int32_t ConvertOldSky(COldEntrySource& source, const std::vector<uint8_t>& entry, C3dBaseSky& sky);
