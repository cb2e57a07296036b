/*
 * Runs the same banded-read check on TIFF input; only type and format differ.
 */
#include "tools/picturefuzz/BandedReadCheck.h"

int FuzzOneTiff(const uint8_t* data, size_t size) {
  return CheckBandedReads(MakeFourCC("TIFF"), kPictureTiff, data, size);
}
