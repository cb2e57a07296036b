#pragma once
// Paths are bytes, UTF-8 by convention; the interface types and draws text in the Windows
// character set. These turn one into the other wherever a file name meets interface text (the
// file dialog, a document's title, a picture named after its file, a message naming a file).
#include <cstdint>
#include <string>

// Appends the Windows character `c` (32-255) to a path as UTF-8; false (nothing appended) for a
// code without a character.
bool AppendWindowsCharacter(std::string& path, uint32_t c);
// Where the path's last character begins: a whole UTF-8 sequence, else the last byte alone.
size_t LastCharacterStart(const std::string& path);
// The path as the Windows character set draws it: each UTF-8 character as its Windows code ('?'
// where the set has none); a byte that is no part of a UTF-8 character stands as its own code, so
// a name in an older 8-bit set still reads.
std::string PathForDisplay(const std::string& path);
// Interface text (the Windows character set) as UTF-8, for a name that becomes part of a path
// or is handed to another program; a code without a character becomes '?'.
std::string WindowsTextAsPath(const std::string& text);
