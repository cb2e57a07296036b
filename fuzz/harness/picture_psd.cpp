/*
 * Runs the banded read comparison on the bytes as '8BPS'.
 */
#include "fuzz/harness/BandedReadCheck.h"

int FuzzHarness_picture_psd(const uint8_t* data, size_t size) {
  return CheckBandedReads(MakeFourCC("8BPS"), kPicturePsd, data, size);
}
