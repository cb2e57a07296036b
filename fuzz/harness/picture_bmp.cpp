#include <cstring>
#include <memory>

#include "files/pictures/CBmpReader.h"
#include "files/pictures/CImageFile.h"
#include "files/pictures/ReadImageFile.h"
#include "fuzz/harness/PictureFuzzChecks.h"

int FuzzHarness_picture_bmp(const uint8_t* data, size_t size) {
  CBmpReader reader(data, size);
  int32_t parsed = reader.ParseHeader();
  if (parsed == 0 && int64_t(reader.Width()) * reader.Height() > kFuzzMaxPixels) return 0;
  std::unique_ptr<CImage> made;
  int32_t err = ReadImageMemory(data, size, kPictureBmp, made);
  FuzzCheck((err == 0) == (made != nullptr));
  FuzzCheck(parsed == 0 || err == parsed);  // a header refused is refused the same way
  if (err) return 0;
  FuzzCheck(made->Width() == reader.Width() && made->Height() == reader.Height());
  // Read again into a given picture of another size: same size and pixels.
  auto given = std::make_unique<CImage>(1, 1);
  FuzzCheck(reader.Read(given) == 0);
  FuzzCheck(
      std::memcmp(given->Pixels(), made->Pixels(), size_t(made->Width()) * size_t(made->Height()) * 4) == 0);
  return 0;
}
