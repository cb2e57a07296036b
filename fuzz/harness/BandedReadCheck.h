/*
 * Takes one read through ReadImageMemory as the reference, then repeats the read with a new reader
 * for each band size and compares error code, size and pixels in that order. Pictures over
 * kFuzzMaxPixels end after the header.
 */
#pragma once
// Reads bytes in one format through the format table in bands of several sizes and traps unless
// every band size gives the same result and pixels.
#include <cstring>
#include <memory>

#include "files/pictures/CImageFile.h"
#include "files/pictures/CImageFormatReader.h"
#include "files/pictures/ReadImageFile.h"
#include "fuzz/harness/PictureFuzzChecks.h"

inline int32_t ReadInBands(FourCC format, const uint8_t* data, size_t size, int32_t rowsPerRead,
                           std::unique_ptr<CImage>& picture) {
  CImageFormatReader reader(rowsPerRead);
  int32_t err = reader.OpenMemory(format, data, size);
  return err ? err : reader.Read(picture);
}

inline int CheckBandedReads(FourCC format, int32_t type, const uint8_t* data, size_t size) {
  CImageFile registration;
  {
    CImageFormatReader header;
    // The product is taken in 64 bits so that large sides cannot overflow; 2048 x 2048 equals the
    // limit and goes on. A header that fails to open goes on too, since the failure itself must
    // match.
    if (header.OpenMemory(format, data, size) == 0 &&
        int64_t(header.Width()) * header.Height() > kFuzzMaxPixels)
      return 0;
  }
  std::unique_ptr<CImage> first;
  int32_t err = ReadImageMemory(data, size, type, first);
  FuzzCheck((err == 0) == (first != nullptr));
  for (int32_t rows : {1, 7, 0}) {
    std::unique_ptr<CImage> again;
    FuzzCheck(ReadInBands(format, data, size, rows, again) == err);
    // After an error first is null, so there are no pixels to compare, but the remaining band
    // sizes must still return the same code.
    if (err) continue;
    FuzzCheck(again->Width() == first->Width() && again->Height() == first->Height());
    FuzzCheck(std::memcmp(again->Pixels(), first->Pixels(),
                          size_t(first->Width()) * size_t(first->Height()) * 4) == 0);
  }
  return 0;
}
