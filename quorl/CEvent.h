#pragma once
// One input event of the console's queue. Keys are Windows virtual-key codes; positions are
// desktop (console) coordinates.
#include <cstdint>
#include <string>

#include "quorl/QGeometry.h"

enum : uint32_t {
  kModShift = 0x1,
  kModControl = 0x2,
  kModOption = 0x4,   // Alt
  kModCommand = 0x8,  // the system key
  // The space bar, given on presses and moves only: the views' camera tools take it for a
  // modifier, and a press must know whether it was held when the press was made.
  kModSpace = 0x10,
};

// Virtual-key codes the layer itself needs.
enum : int32_t {
  kVkBack = 8,
  kVkTab = 9,
  kVkReturn = 13,
  kVkShift = 16,
  kVkControl = 17,
  kVkMenu = 18,
  kVkEscape = 27,
  kVkSpace = 32,
  kVkPageUp = 33,
  kVkPageDown = 34,
  kVkLeft = 37,
  kVkUp = 38,
  kVkRight = 39,
  kVkDown = 40,
  kVkDelete = 46,
  kVkSystem = 91,  // the system (logo) key
  kVkF1 = 112,
  kVkF10 = 121,
};

// Keys that only change what others mean: held alone they ask for nothing.
constexpr bool IsModifierVk(int32_t vk) {
  return vk == kVkShift || vk == kVkControl || vk == kVkMenu || vk == kVkSystem;
}

struct CEvent {
  enum Kind : int32_t {
    kNone = 0,
    kButtonDown = 1,
    kButtonUp = 2,
    kPointerMove = 3,
    kKeyDown = 4,
    kKeyUp = 5,
    kDropFile = 6,
    kMinimise = 7,
    kQuit = 8,
    kDisplayChange = 9,  // the screen changed size: `where` holds its new width and height
    // The system asks the program to end (a termination signal), unlike kQuit, the user's close:
    // it ends without asking about unsaved changes.
    kTerminate = 10,
    kWheel = 11,  // the mouse wheel turned: `wheel` notches at `where`
  };
  // Masks for draining the queue by kind.
  static constexpr uint32_t Mask(int32_t kind) { return 1u << kind; }
  static constexpr uint32_t kKeyMask = (1u << kKeyDown) | (1u << kKeyUp);
  static constexpr uint32_t kButtonMask = (1u << kButtonDown) | (1u << kButtonUp);
  static constexpr uint32_t kAllMask = 0xFFFFFFFFu;

  int32_t kind = kNone;
  uint32_t when = 0;       // milliseconds of the clock
  QPoint where{};          // pointer position at the event
  int32_t button = 0;      // 1 left, 2 right, 3 middle
  int32_t clicks = 1;      // 2 for the second press of a double click
  int32_t key = 0;         // virtual-key code
  uint32_t character = 0;  // character of a key down (Windows character set), 0 when none
  uint32_t modifiers = 0;  // kMod... bits at the time of the event
  int32_t wheel = 0;       // wheel notches: positive away from the user (up), negative towards
  std::string path;        // dropped file
};
