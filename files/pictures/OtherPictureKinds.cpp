/*
 * Names the kind of a picture by the signature in its first bytes. The file overload reads a short
 * head and passes it to the overload for bytes in memory.
 */
#include "files/pictures/OtherPictureKinds.h"

#include <cstring>

#include "quorl/CFile.h"
#include "quorl/QuorlResults.h"

namespace {

// Enough bytes for every signature below.
constexpr size_t kHeadBytes = 12;

// The size is tested first, so memcmp stays within the bytes present.
bool BeginsWith(const uint8_t* head, size_t size, size_t at, const char* signature, size_t length) {
  return size >= at + length && std::memcmp(head + at, signature, length) == 0;
}

}  // namespace

int32_t PictureKindNotRead(const uint8_t* head, size_t size) {
  if (!head) return kResultNotAPicture;
  if (BeginsWith(head, size, 0, "\x89PNG\r\n\x1a\n", 8)) return kResultPng;
  if (BeginsWith(head, size, 0, "\xff\xd8\xff", 3)) return kResultJpeg;
  if (BeginsWith(head, size, 0, "GIF87a", 6) || BeginsWith(head, size, 0, "GIF89a", 6)) return kResultGif;
  // Bytes 4 to 7 hold the RIFF size, which varies, so they are skipped.
  if (BeginsWith(head, size, 0, "RIFF", 4) && BeginsWith(head, size, 8, "WEBP", 4)) return kResultWebp;
  return kResultNotAPicture;
}

int32_t PictureKindNotRead(const CFileSp& spec) {
  CFile file(spec);
  if (file.Open(CFile::kPermRead) != kResultOK) return kResultNotAPicture;
  uint8_t head[kHeadBytes] = {};
  int64_t count = sizeof head;
  // A file shorter than the head reads what it has.
  const int32_t err = file.Read(head, count);
  // End of file is accepted because count then tells how much arrived; it must be positive before
  // the cast to size_t.
  if ((err != kResultOK && err != kResultEndOfFile) || count <= 0) return kResultNotAPicture;
  return PictureKindNotRead(head, size_t(count));
}
