#pragma once
// Reading a picture of any type the program knows, from a file or from bytes in memory.
#include <cstdint>
#include <memory>

#include "quorl/CFileSp.h"
#include "quorl/CImage.h"

// Reads the file, of a type from CImageFile's list, into `picture` (resized) or, when it holds
// none, into a new one that is handed back. 102 for a type without a reader, or 129-132 when the
// bytes are a picture of a kind no reader takes (PNG, JPEG, GIF, WebP). A picture made here is
// dropped again on failure.
int32_t ReadImageFile(const CFileSp& spec, int32_t type, std::unique_ptr<CImage>& picture);
// The same over `size` bytes at `data`.
int32_t ReadImageMemory(const uint8_t* data, uint64_t size, int32_t type, std::unique_ptr<CImage>& picture);
