#pragma once
// The shared result codes are named in quorl/QuorlTypes.h (kResultOK, kResultBadFormat,
// kResultOutOfMemory, kResultOutOfRange, kResultFileNotFound ...): use those names.
#include "quorl/QuorlTypes.h"
