#include "files/pictures/ReadImageFile.h"

#include "files/pictures/CBmpReader.h"
#include "files/pictures/CImageFile.h"
#include "files/pictures/CImageFormatReader.h"
#include "files/pictures/ImageFormatEntry.h"

namespace {

constexpr int32_t kRowsPerRead = 32;

FourCC FormatOfType(int32_t type) { return type == kPicturePsd ? MakeFourCC("8BPS") : MakeFourCC("TIFF"); }

}  // namespace

int32_t ReadImageFile(const CFileSp& spec, int32_t type, std::unique_ptr<CImage>& picture) {
  if (type == kPictureBmp) {
    CImageFile file(spec);
    return file.ReadBMP(picture);
  }
  if (type != kPicturePsd && type != kPictureTiff) return kResultNotAPicture;
  CImageFile registration;  // makes sure the format table is filled
  CImageFormatReader reader(kRowsPerRead);
  int32_t err = reader.Open(spec);
  return err ? err : reader.Read(picture);
}

int32_t ReadImageMemory(const uint8_t* data, uint64_t size, int32_t type, std::unique_ptr<CImage>& picture) {
  if (type == kPictureBmp) {
    CBmpReader reader(data, size);
    return reader.Read(picture);
  }
  if (type != kPicturePsd && type != kPictureTiff) return kResultNotAPicture;
  CImageFile registration;
  CImageFormatReader reader(kRowsPerRead);
  int32_t err = reader.OpenMemory(FormatOfType(type), data, size);
  return err ? err : reader.Read(picture);
}
