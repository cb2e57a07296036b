#pragma once
// Puts numbers into a format text of a resource file. The text is not trusted, so printf never
// sees it: each integer conversion ("%d", "%ld", "%i", "%u" with flags and width) takes the next
// number while numbers remain, "%%" is a percent sign and every other conversion is copied as text.
#include <cstdint>
#include <initializer_list>
#include <string>

std::string FormatNumbers(const char* format, std::initializer_list<int32_t> numbers);
