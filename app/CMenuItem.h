#pragma once
// One item of a menu. In memory the command is pointer-wide (option menus keep a pointer or an
// index there); the stored item is 40 bytes, big-endian.
#include <cstdint>
#include <cstring>
#include <string>

struct CMenuItem {
  enum : uint16_t {
    kSeparator = 0x1,
    kGreyed = 0x2,
    kCheckable = 0x4,
    kHasKey = 0x10,
    kCtrl = 0x20,
    kAlt = 0x40,
    kAltShownOnly = 0x80,  // shown as Alt, never matched by a key
    kShift = 0x100,
    kModifierMask = 0x1E0,
  };
  static constexpr uint32_t kStoredBytes = 40;
  static constexpr size_t kTextBytes = 32;

  char text[kTextBytes] = {};  // Mac Roman, zero-terminated
  uint8_t altKey = 0;
  uint8_t key = 0;
  uint16_t flags = 0;
  intptr_t command = 0;

  std::string Text() const { return std::string(text, strnlen(text, kTextBytes)); }
  // At most 31 characters; the last byte stays zero.
  void SetText(const char* t) {
    std::memset(text, 0, kTextBytes);
    if (t) std::memcpy(text, t, strnlen(t, kTextBytes - 1));
  }
  bool Greyed() const { return flags & kGreyed; }
};
