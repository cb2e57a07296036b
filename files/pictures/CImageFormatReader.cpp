/*
 * Opens a picture through a format-specific reader object and fills an image from it in bands of
 * rows. Open and OpenMemory both pass the factory's result to FinishOpen, which reads the header
 * and takes the size; Read refuses to work until that has succeeded.
 */
#include "files/pictures/CImageFormatReader.h"

#include "files/FileExtension.h"
#include "files/pictures/ImageFormatEntry.h"
#include "files/pictures/PictureLimits.h"
#include "quorl/CFile.h"
#include "quorl/CImNavigator.h"

FourCC CImageFormatReader::IdentifyFormat(const CFileSp& spec) const {
  return FindImageFormatByExtension(FileExtension(spec.PathString()));
}

int32_t CImageFormatReader::Open(const CFileSp& spec) {
  // Cleared first, so that after a failed open Read does not go on with an earlier file.
  opened_ = false;
  formatCode_ = IdentifyFormat(spec);
  // A name that is missing, or a pipe or device, is answered here with its own code (the format's
  // reader would only tell that it could not open it).
  {
    CFile probe(spec);
    const int32_t opened = probe.Open(CFile::kPermRead);
    if (opened != kResultOK) return opened;
  }
  return FinishOpen(CreateImageFormatFile(spec, *this));
}

int32_t CImageFormatReader::OpenMemory(FourCC code, const uint8_t* data, uint64_t size) {
  opened_ = false;
  formatCode_ = code;
  return FinishOpen(CreateImageFormatFile(data, size, *this));
}

int32_t CImageFormatReader::FinishOpen(int32_t err) {
  if (err) return err;
  // The factory must have set the reader object by the time it reports success.
  err = file_->ReadHeader();
  if (err) return err;
  opened_ = true;
  width_ = file_->Width();
  height_ = file_->Height();
  return kResultOK;
}

int32_t CImageFormatReader::Read(std::unique_ptr<CImage>& picture) {
  if (!opened_ || !file_) return kResultNotHandled;
  if (!pictures::PixelsWithinBudget(width_, height_)) return kResultTooLarge;
  bool made = !picture;
  if (made) {
    picture.reset(new (std::nothrow) CImage());
    if (!picture) return kResultOutOfMemory;
  }
  auto fail = [&](int32_t err) {
    if (made) picture.reset();
    return err;
  };
  if (picture->Create(width_, height_) != kResultOK) return fail(kResultOutOfMemory);
  CImNavigator rows(*picture);
  // A count of zero or less means one read for the whole picture. With 100 rows and a step of 32
  // the reads start at rows 0, 32, 64 and 96; the last has room for only 4 rows, and ReadRows is
  // not told so, so the reader object must stop at the picture's end itself.
  int32_t step = file_->RowsPerRead() > 0 ? file_->RowsPerRead() : height_;
  for (int32_t row = 0; row < height_; row += step) {
    int32_t err = file_->ReadRows(rows.PixelRow(row), rows.RowBytes());
    if (err) return fail(err);
  }
  return kResultOK;
}
