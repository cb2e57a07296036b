/*
 * Chooses a picture file, tells its type from the extension, and writes and reads BMP files. The
 * methods share one file specification: ChooseForOpen stores the chosen file in it, and WriteBMP
 * and ReadBMP work on whatever it names at that time. Both build or hold the needed file bytes in
 * memory, and decoding is left to CBmpReader.
 */
#include "files/pictures/CImageFile.h"

#include <algorithm>
#include <vector>

#include "files/FileExtension.h"
#include "files/pictures/CBmpReader.h"
#include "files/pictures/ImageFormatEntry.h"
#include "quorl/CAppl.h"
#include "quorl/CFile.h"
#include "quorl/CSafeSave.h"
#include "quorl/CWinAppl.h"

namespace {

constexpr uint32_t kPixelsPerMetre = 2808;
constexpr uint32_t kHeadersBytes = 54;

// Stores the lowest byte first, so 54 in four bytes is 36 00 00 00 in hex. The vector must already
// be long enough.
void PutLe(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = uint8_t(value >> (8 * i));
}

}  // namespace

CImageFile::CImageFile() {
  RegisterImageFormats();
  ready_ = true;
}

CImageFile::CImageFile(const CFileSp& spec) : CImageFile() { spec_ = spec; }

CImageFile::~CImageFile() { ready_ = false; }

int32_t CImageFile::TypeForPath(const std::string& path) {
  std::string ext = FileExtension(path);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  // Only these exact spellings match; .TIFF or .JPEG gives the unknown type.
  if (ext == ".PSD") return kPicturePsd;
  if (ext == ".BMP") return kPictureBmp;
  if (ext == ".TIF") return kPictureTiff;
  if (ext == ".PCD") return kPicturePcd;
  if (ext == ".JPG") return kPictureJpeg;
  return kPictureUnknown;
}

int32_t CImageFile::ChooseForOpen(CFileSp& out, int32_t& type, bool& cancelled) {
  cancelled = false;
  type = kPictureUnknown;
  // The cast gives null both when there is no application object and when it is of another kind.
  auto* appl = dynamic_cast<CWinAppl*>(CAppl::Appl());
  if (!appl) return kResultNotHandled;
  CFileSp chosen;
  int32_t err = appl->GetFile(chosen, ".bmp;.psd;.tif");
  if (err == kResultCancelled) cancelled = true;
  if (err) return err;
  // Reached only on success, so a cancelled or failed dialog leaves the caller's specification and
  // the stored one unchanged. The type may still be unknown here.
  out = chosen;
  spec_ = chosen;
  type = TypeForPath(chosen.PathString());
  return kResultOK;
}

int32_t CImageFile::WriteBMP(const CImage& picture, bool replace) {
  if (spec_.IsEmpty()) return kResultBadName;
  if (!replace && CFile::Exists(spec_) == kResultOK) return kResultFileExists;
  uint32_t width = uint32_t(picture.Width()), height = uint32_t(picture.Height());
  // Three pixels are 9 bytes, padded to a row of 12.
  uint64_t rowSize = ((uint64_t(width) * 24 + 31) / 32) * 4;
  std::vector<uint8_t> bytes;
  try {
    // Filling with zeros also sets the row padding and the header fields not written below, among
    // them the compression, where 0 means unpacked.
    bytes.assign(kHeadersBytes + size_t(rowSize) * height, 0);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutLe(bytes, 2, uint32_t(bytes.size()), 4);
  PutLe(bytes, 10, kHeadersBytes, 4);
  PutLe(bytes, 14, 40, 4);
  PutLe(bytes, 18, width, 4);
  PutLe(bytes, 22, height, 4);
  PutLe(bytes, 26, 1, 2);
  PutLe(bytes, 28, 24, 2);
  PutLe(bytes, 38, kPixelsPerMetre, 4);
  PutLe(bytes, 42, kPixelsPerMetre, 4);
  for (uint32_t row = 0; row < height; ++row) {
    // BMP rows run from the bottom up, so picture row 0 is written last in the file. The alpha
    // byte is dropped.
    uint8_t* out = bytes.data() + kHeadersBytes + (height - 1 - row) * rowSize;
    const uint32_t* in = picture.Pixels() + size_t(row) * width;
    for (uint32_t x = 0; x < width; ++x) {
      out[3 * x] = uint8_t(in[x]);
      out[3 * x + 1] = uint8_t(in[x] >> 8);
      out[3 * x + 2] = uint8_t(in[x] >> 16);
    }
  }
  return CSafeSave::WriteReplacing(spec_, bytes.data(), int64_t(bytes.size()), MakeFourCC("8BIM"),
                                   MakeFourCC("PICT"));
}

int32_t CImageFile::ReadBMP(std::unique_ptr<CImage>& picture) {
  CFile file(spec_);
  int32_t err = file.Open(CFile::kPermRead);
  if (err) return err;
  // The head first: it tells how much of the file the picture can use, and no more is read.
  int64_t size = 0;
  err = file.GetFSize(size);
  uint8_t head[CBmpReader::kHeadBytes] = {};
  // A file shorter than the head is read as far as it goes; UsableLength gets the real count and
  // refuses it.
  int64_t count = std::min<int64_t>(size, int64_t(sizeof head));
  if (!err) err = file.Read(head, count);
  uint64_t usable = 0;
  if (!err) err = CBmpReader::UsableLength(head, uint64_t(count), uint64_t(size), usable);
  std::vector<uint8_t> bytes;
  if (!err) {
    try {
      bytes.resize(size_t(usable));
    } catch (const std::bad_alloc&) {
      err = kResultOutOfMemory;
    }
  }
  count = int64_t(usable);
  // Back to the start, because the reader counts its positions from the first byte of the file.
  if (!err) err = file.SetFilePos(0);
  if (!err) err = file.Read(bytes.data(), count);
  // Closed even after an error, but a close error is reported only if nothing failed before it.
  int32_t closeErr = file.Close();
  if (!err) err = closeErr;
  if (err) return err;
  CBmpReader reader(bytes.data(), bytes.size());
  return reader.Read(picture);
}
