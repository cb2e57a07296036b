/*
 * Hands the input to the shared banded-read check as PSD, returning its result unchanged.
 */
#include "tools/picturefuzz/BandedReadCheck.h"

int FuzzOnePsd(const uint8_t* data, size_t size) {
  return CheckBandedReads(MakeFourCC("8BPS"), kPicturePsd, data, size);
}
