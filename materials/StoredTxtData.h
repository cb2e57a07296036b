#pragma once
// The stored form of a texture record (1080 bytes), used by the texture's element entry and by
// every key of its record track. It keeps the record's fields in order, but stores the angles,
// frequencies and amplitudes of the noises and phases as whole numbers and leaves out the
// routine indices of the prepared states (zeros are written there; preparation sets them again).
#include <cstdint>

#include "materials/texture/CTxtData.h"

class CByteReader;
class CByteWriter;

inline constexpr uint32_t kStoredTxtDataSize = 1080;

// Writes the record at the writer's position; the writer fails when fewer bytes are left.
void WriteStoredTxtData(CByteWriter& out, const CTxtData& data);
// Reads a record written by WriteStoredTxtData (in the reader's byte order) into `data`; every
// field not in the stored form is zero. False when fewer bytes are left (data is then cleared).
bool ReadStoredTxtData(CByteReader& in, CTxtData& data);
// A float as the stored whole number: truncated toward zero, and held inside the 32-bit range
// (a value beyond it, or not a number, cannot come from an editor and is not left to chance).
int32_t StoredWholeNumber(float value);
