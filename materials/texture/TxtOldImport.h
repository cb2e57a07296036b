#pragma once
// The packed texture record of the older flat files: 198 bytes of authored fields, read in the
// machine's byte order (the file reader has already put the fields into it), with bytes and
// 16-bit numbers sign-extended. The import fills the record and prepares it for plain use.
#include <cstddef>
#include <cstdint>

#include "materials/texture/CTxtData.h"

inline constexpr size_t kOldTxtRecordSize = 198;

// Packed sub-records, also used by the older key records.
CTxtFilter ExpandOldTxtFilter(const uint8_t* packed);      // 10 bytes
CTxtPhaseParams ExpandOldTxtPhase(const uint8_t* packed);  // 14 bytes
CTxtColorMap ExpandOldTxtColorMap(const uint8_t* packed);  // 14 bytes

// Reads bytes 0-197 of record (any bytes after them belong to the caller). Returns 0, or 2
// when length is below 198 (the record is then untouched). Derived fields other than those
// preparation sets, and the reserved words, are kept.
int32_t ImportOldData(CTxtData& data, const uint8_t* record, size_t length);
