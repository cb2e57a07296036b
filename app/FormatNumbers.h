#pragma once
// Puts numbers into a format text that comes from a resource file. Such a text is data, so it is
// never handed to printf: the n-th integer conversion ("%d", "%ld", "%i", "%u" with flags and
// width) takes the n-th number, "%%" is a percent sign, and every other conversion, and every
// integer conversion beyond the numbers given, is copied as text.
#include <cstdint>
#include <initializer_list>
#include <string>

std::string FormatNumbers(const char* format, std::initializer_list<int64_t> numbers);
