#pragma once
// The table of built-in picture formats: each entry names its format codes and file extensions
// and makes a reader for a file (or for bytes in memory) of that format.
#include <cstdint>
#include <memory>
#include <string>

#include "quorl/CFileSp.h"
#include "quorl/QuorlTypes.h"

class CRasterFile;
class CImageFormatReader;

using ImageFileFactory = std::unique_ptr<CRasterFile> (*)(const CFileSp& spec, int32_t rowsPerRead,
                                                          int32_t unused);
using ImageMemoryFactory = std::unique_ptr<CRasterFile> (*)(const uint8_t* data, uint64_t size,
                                                            int32_t rowsPerRead, int32_t unused);

struct ImageFormatEntry {
  FourCC formats[4] = {};
  // Extensions as four-character codes, the dot included (".PSD"); 0 = none.
  FourCC extensions[4] = {};
  ImageFileFactory factory = nullptr;
  ImageMemoryFactory memoryFactory = nullptr;
};

constexpr int32_t kImageFormatCount = 8;
constexpr FourCC kUnknownImageFormat = MakeFourCC("????");

// Clears the table and fills entry 1 with TIFF and entry 2 with PSD.
void RegisterImageFormats();
// The table (kImageFormatCount entries).
const ImageFormatEntry* ImageFormatTable();
// The index of the first entry holding `code`, or -1 (also for code 0).
int32_t FindImageFormatByCode(FourCC code);
// The first format code of the first entry with the extension `text` (case of A-Z ignored), or
// '????'.
FourCC FindImageFormatByExtension(const std::string& text);
// Makes the reader object for the reader's format code and stores it (or null) in the reader:
// 2 for no entry or no factory, 9 when no valid object results.
int32_t CreateImageFormatFile(const CFileSp& spec, CImageFormatReader& reader);
int32_t CreateImageFormatFile(const uint8_t* data, uint64_t size, CImageFormatReader& reader);
