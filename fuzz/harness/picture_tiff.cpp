/*
 * Runs the banded read comparison on the bytes as 'TIFF'.
 */
#include "fuzz/harness/BandedReadCheck.h"

int FuzzHarness_picture_tiff(const uint8_t* data, size_t size) {
  return CheckBandedReads(MakeFourCC("TIFF"), kPictureTiff, data, size);
}
