/*
 * Parses the size, reads the bytes into a picture the reader supplies, then reads them again into
 * a given one and compares the two.
 */
#include <cstring>
#include <memory>

#include "files/pictures/CPictReader.h"
#include "fuzz/harness/PictureFuzzChecks.h"

int FuzzHarness_picture_pict(const uint8_t* data, size_t size) {
  CPictReader reader(data, size);
  int32_t width = 0, height = 0;
  if (reader.Parse(width, height) != 0) return 0;
  if (int64_t(width) * height > kFuzzMaxPixels) return 0;
  int32_t err = reader.Read(false);
  // The picture is taken even when Read failed, so the next check also traps on a picture left
  // behind by a failure.
  std::unique_ptr<CImage> made = reader.TakePicture();
  FuzzCheck((err == 0) == (made != nullptr));
  if (err) return 0;
  FuzzCheck(made->Width() == width && made->Height() == height);
  // Read again into the caller's picture of the same size: the same pixels.
  CPictReader again(data, size);
  CImage given(width, height);
  again.SetPicture(&given);
  int32_t w2 = 0, h2 = 0;
  FuzzCheck(again.Parse(w2, h2) == 0 && again.Read(false) == 0);
  FuzzCheck(std::memcmp(given.Pixels(), made->Pixels(), size_t(width) * size_t(height) * 4) == 0);
  return 0;
}
