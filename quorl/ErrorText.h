#pragma once
// The words the interface shows for a result code.
#include <cstdint>
#include <string>

std::string ErrorText(int32_t error);
