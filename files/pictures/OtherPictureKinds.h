#pragma once
// Pictures of the kinds the program has no reader for, told by their first bytes, so that a
// refusal names what the file is rather than only what it is not.
#include <cstddef>
#include <cstdint>

#include "quorl/CFileSp.h"

// The result naming the kind of picture that `head` (a file's first bytes) begins as: PNG, JPEG,
// GIF or WebP; 102 (no picture of a kind the program reads) for anything else.
int32_t PictureKindNotRead(const uint8_t* head, size_t size);
// The same for the file's first bytes; 102 when they cannot be read.
int32_t PictureKindNotRead(const CFileSp& spec);
