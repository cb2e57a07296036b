#pragma once
// The Create menu's commands: each sends the document window the creation name the create
// palette sends for its entry (with the plane entries' slab variant).
#include <cstdint>

#include "quorl/QuorlTypes.h"

struct CreateMenuCommand {
  FourCC code;
  const char* elementName;
  int32_t variant;
};

// The entry of the code, or null for a code that creates nothing.
const CreateMenuCommand* FindCreateMenuCommand(FourCC code);
