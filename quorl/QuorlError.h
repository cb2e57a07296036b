#pragma once
// Framework errors and result codes. The framework's error words already hold the system's result
// codes (9 out of memory, 6 not found, 7 entry exists, -43 missing file ...), so the conversion
// keeps them; it exists so that callers say where a framework error becomes their result.
#include <cstdint>

int32_t QuorlError_(int32_t frameworkError);
