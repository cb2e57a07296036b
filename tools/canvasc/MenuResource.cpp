/*
 * Packs one canvas menu into the stored big-endian form: a header of 80 bytes, then 40 bytes for
 * each item. PackMenuResource sizes and clears the buffer, passes the title and captions through
 * MacText and the key texts through ParseKeyText, and stops at the first text that cannot be
 * stored. By then `out` is partly filled, so its bytes count only when the call returns true.
 */
#include "MenuResource.h"

#include <cctype>
#include <cstring>

#include "TextEncoding.h"

namespace {
void PutBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

bool MacText(const std::string& windows, std::string& mac, std::string& error) {
  std::string utf8, bad;
  if (!WindowsToUtf8(windows, utf8) || !Utf8ToMacRoman(utf8, mac, bad)) {
    error = "character " + bad + " has no Mac Roman code";
    return false;
  }
  // The limit applies to the Mac Roman bytes. Each text has a field of 32 bytes cleared
  // beforehand, so 31 characters still leave a closing zero.
  if (mac.size() > 31) {
    error = "a menu text has at most 31 characters: " + windows;
    return false;
  }
  return true;
}
}  // namespace

bool ParseKeyText(const std::string& text, uint8_t& key, uint16_t& flags) {
  flags = 0;
  size_t start = 0;
  for (;;) {
    const size_t plus = text.find('+', start);
    // A plus at the very end is the key itself: "Ctrl++" gives Ctrl, then stops with "+" left as
    // the key.
    if (plus == std::string::npos || plus + 1 == text.size()) break;
    const std::string mod = text.substr(start, plus - start);
    if (mod == "Ctrl")
      flags |= kMenuCtrl;
    else if (mod == "Alt")
      flags |= kMenuAlt;
    else if (mod == "Shift")
      flags |= kMenuShift;
    else
      return false;
    start = plus + 1;
  }
  const std::string rest = text.substr(start);
  if (rest.size() != 1) return false;
  key = uint8_t(std::toupper(uint8_t(rest[0])));
  flags |= kMenuHasKey;
  return true;
}

bool PackMenuResource(const CMenuRes& menu, std::vector<uint8_t>& out, std::string& error) {
  const size_t count = menu.items.size();
  // The zero fill matters, since words and text padding not written below stay zero.
  out.assign(80 + count * 40, 0);
  PutBE32(&out[0], 40);
  PutBE32(&out[4], uint32_t(count));
  PutBE32(&out[12], uint32_t(count));
  std::string title;
  if (!MacText(menu.title, title, error)) return false;
  std::memcpy(&out[32], title.data(), title.size());
  PutBE32(&out[68], menu.headerFlags);
  PutBE32(&out[76], 0xFFFFFFFFu);
  for (size_t i = 0; i < count; ++i) {
    const CMenuItemRes& it = menu.items[i];
    uint8_t* p = &out[80 + i * 40];
    uint16_t flags = 0;
    if (it.flags & CMenuItemRes::kSeparator) flags |= kMenuSeparator;
    if (it.flags & CMenuItemRes::kDisabled) flags |= kMenuGreyed;
    if (it.flags & CMenuItemRes::kChecked) flags |= kMenuCheckable;
    if (!it.keyText.empty()) {
      uint16_t keyFlags = 0;
      if (!ParseKeyText(it.keyText, p[33], keyFlags)) {
        error = "not a key equivalent: " + it.keyText;
        return false;
      }
      flags |= keyFlags;
    }
    std::string text;
    if (!MacText(it.caption, text, error)) return false;
    std::memcpy(p, text.data(), text.size());
    p[34] = uint8_t(flags >> 8), p[35] = uint8_t(flags);
    PutBE32(p + 36, it.command);
  }
  return true;
}
