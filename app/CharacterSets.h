#pragma once
// Texts of the resource files are stored in the Mac Roman character set; the interface shows the
// Windows character set. Bytes below 128 are the same in both. With the interface language set
// to Kanji every conversion is a plain copy.
#include <cstdint>
#include <string>

// Destination and source may be the same buffer. The Text forms do nothing without a source and
// write nothing without a destination; the String forms do nothing when either is missing.
void MacToWindowsText(char* destination, const char* source);
void MacToWindowsString(char* destination, const char* source);
void WindowsToMacText(char* destination, const char* source);
void WindowsToMacString(char* destination, const char* source);
std::string MacToWindows(const std::string& text);
std::string WindowsToMac(const std::string& text);

// The upper halves of the two tables (byte b >= 128 becomes table[b - 128]).
const uint8_t* MacToWindowsTable();
const uint8_t* WindowsToMacTable();

void SetKanjiInterface(bool on);
bool KanjiInterface();
