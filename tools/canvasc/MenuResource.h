#pragma once
// The stored "menu" resource the program's menu tables read: an 80-byte header (item size 40,
// capacity, a table word, the count, the title at 32, header words at 64-79 with the flags at
// 68) and 40-byte items (Mac Roman text of at most 31 characters, alternate key, key character,
// flags, command), every number big-endian.
#include <cstdint>
#include <string>
#include <vector>

#include "quorl/CCanvasResources.h"

// Item flags of the stored form.
enum : uint16_t {
  kMenuSeparator = 0x1,
  kMenuGreyed = 0x2,
  kMenuCheckable = 0x4,
  kMenuHasKey = 0x10,
  kMenuCtrl = 0x20,
  kMenuAlt = 0x40,
  kMenuShift = 0x100,
};

// False with a message when a caption or key text cannot be stored.
bool PackMenuResource(const CMenuRes& menu, std::vector<uint8_t>& out, std::string& error);
// "Ctrl+Shift+S" into the key character and the modifier flags.
bool ParseKeyText(const std::string& text, uint8_t& key, uint16_t& flags);
