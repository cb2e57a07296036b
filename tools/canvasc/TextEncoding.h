#pragma once
// Texts of the sources are UTF-8. Canvas texts (element texts, captions, picture texts) are stored
// in the Windows character set, which the drawing layer shows; text lists are stored Mac Roman,
// as the program converts them itself.
#include <string>

// False (with the offending character in `bad`) when a character has no code in the set.
bool Utf8ToWindows(const std::string& in, std::string& out, std::string& bad);
bool Utf8ToMacRoman(const std::string& in, std::string& out, std::string& bad);
// Windows character set back to UTF-8 (false for a code without a character).
bool WindowsToUtf8(const std::string& in, std::string& out);
