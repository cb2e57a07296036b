/*
 * Maps a format code or a file extension to the factories that make a picture reader.
 * RegisterImageFormats fills one shared table, and until it has run the lookups find nothing.
 * CreateImageFormatFile takes the code from the CImageFormatReader, finds its entry, calls the
 * factory for a file or for bytes in memory, and hands the result back to the reader through
 * Adopt.
 */
#include "files/pictures/ImageFormatEntry.h"

#include "files/pictures/CImageFormatReader.h"
#include "files/pictures/CPsdFile.h"
#include "files/pictures/CRasterFile.h"
#include "files/pictures/CTiffFile.h"

namespace {

ImageFormatEntry gTable[kImageFormatCount];

// The text must be exactly four characters with its dot: ".tif" matches the code for ".TIF", "tif"
// does not. Code 0 marks an unused slot and matches nothing.
bool EqualIgnoringCase(const std::string& text, FourCC code) {
  if (code == 0 || text.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    auto upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : char(c); };
    // Takes the code from its top byte down, with shifts of 24, 16, 8 and 0.
    char want = char((code >> (24 - 8 * i)) & 0xFF);
    if (upper(text[i]) != upper(want)) return false;
  }
  return true;
}

// Stores the made object in the reader; an object that is not valid is dropped.
int32_t Adopt(std::unique_ptr<CRasterFile> made, CImageFormatReader& reader) {
  if (!made || !made->IsValid()) {
    reader.SetFile(nullptr);
    return kResultOutOfMemory;
  }
  reader.SetFile(std::move(made));
  return kResultOK;
}

}  // namespace

void RegisterImageFormats() {
  for (auto& e : gTable) e = ImageFormatEntry{};
  gTable[1].formats[0] = MakeFourCC("TIFF");
  gTable[1].extensions[0] = MakeFourCC(".TIF");
  gTable[1].factory = CreateTiffFile;
  gTable[1].memoryFactory = CreateTiffFileFromMemory;
  gTable[2].formats[0] = MakeFourCC("8BPS");
  // Both codes lead to this entry, but a lookup by extension yields formats[0], here '8BPS'.
  gTable[2].formats[1] = MakeFourCC("8BIM");
  gTable[2].extensions[0] = MakeFourCC(".PSD");
  gTable[2].factory = CreatePsdFile;
  gTable[2].memoryFactory = CreatePsdFileFromMemory;
}

const ImageFormatEntry* ImageFormatTable() { return gTable; }

int32_t FindImageFormatByCode(FourCC code) {
  // Unused slots hold 0, so without this test code 0 would match the empty entry 0.
  if (code == 0) return -1;
  for (int32_t i = 0; i < kImageFormatCount; ++i)
    for (FourCC f : gTable[i].formats)
      if (f == code) return i;
  return -1;
}

FourCC FindImageFormatByExtension(const std::string& text) {
  for (const auto& e : gTable)
    for (FourCC ext : e.extensions)
      if (EqualIgnoringCase(text, ext)) return e.formats[0];
  return kUnknownImageFormat;
}

int32_t CreateImageFormatFile(const CFileSp& spec, CImageFormatReader& reader) {
  int32_t index = FindImageFormatByCode(reader.FormatCode());
  // The index is tested before it is used, as -1 would reach outside the table. On this return the
  // reader keeps the file it had.
  if (index < 0 || !gTable[index].factory) return kResultBadFormat;
  return Adopt(gTable[index].factory(spec, reader.RowsPerRead(), reader.FactoryArgument()), reader);
}

int32_t CreateImageFormatFile(const uint8_t* data, uint64_t size, CImageFormatReader& reader) {
  int32_t index = FindImageFormatByCode(reader.FormatCode());
  if (index < 0 || !gTable[index].memoryFactory) return kResultBadFormat;
  return Adopt(gTable[index].memoryFactory(data, size, reader.RowsPerRead(), reader.FactoryArgument()),
               reader);
}
