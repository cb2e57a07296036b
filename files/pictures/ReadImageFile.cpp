/*
 * Picks a reader by picture type, for a file or for bytes in memory, and replaces a plain 102 with
 * the kind the first bytes show. The PSD and TIFF reader is opened before it reads, and an error
 * from opening skips the read.
 */
#include "files/pictures/ReadImageFile.h"

#include "files/pictures/CBmpReader.h"
#include "files/pictures/CImageFile.h"
#include "files/pictures/CImageFormatReader.h"
#include "files/pictures/ImageFormatEntry.h"
#include "files/pictures/OtherPictureKinds.h"
#include "quorl/QuorlResults.h"

namespace {

constexpr int32_t kRowsPerRead = 32;

// Whatever is not PSD becomes TIFF, so the caller rules out other types first.
FourCC FormatOfType(int32_t type) { return type == kPicturePsd ? MakeFourCC("8BPS") : MakeFourCC("TIFF"); }

}  // namespace

int32_t ReadImageFile(const CFileSp& spec, int32_t type, std::unique_ptr<CImage>& picture) {
  // Stays 102 for a type without a reader, so those bytes still reach the naming step at the end.
  int32_t err = kResultNotAPicture;
  if (type == kPictureBmp) {
    CImageFile file(spec);
    err = file.ReadBMP(picture);
  } else if (type == kPicturePsd || type == kPictureTiff) {
    CImageFile registration;  // makes sure the format table is filled
    CImageFormatReader reader(kRowsPerRead);
    err = reader.Open(spec);
    if (!err) err = reader.Read(picture);
  }
  // A picture no reader takes is named by what it is (a PNG called ".bmp", a JPEG).
  return err == kResultNotAPicture ? PictureKindNotRead(spec) : err;
}

int32_t ReadImageMemory(const uint8_t* data, uint64_t size, int32_t type, std::unique_ptr<CImage>& picture) {
  int32_t err = kResultNotAPicture;
  if (type == kPictureBmp) {
    CBmpReader reader(data, size);
    err = reader.Read(picture);
  } else if (type == kPicturePsd || type == kPictureTiff) {
    CImageFile registration;
    CImageFormatReader reader(kRowsPerRead);
    err = reader.OpenMemory(FormatOfType(type), data, size);
    if (!err) err = reader.Read(picture);
  }
  return err == kResultNotAPicture ? PictureKindNotRead(data, size_t(size)) : err;
}
