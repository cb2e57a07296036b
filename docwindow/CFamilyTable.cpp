/*
 * Keeps family names and colours in two parallel arrays that Reset fills from a constant table.
 * The shared table is built on the first call of Shared, and its constructor runs Reset. Reads and
 * writes check the number first, so a bad one never indexes the arrays.
 */
#include "docwindow/CFamilyTable.h"

#include <cstdio>

namespace {

// Red, green, blue of families 0 to 24.
constexpr uint8_t kInitialColors[CFamilyTable::kCount][3] = {
    {85, 85, 85},    {31, 253, 244},  {217, 31, 255},  {252, 239, 7},   {252, 252, 252},
    {220, 162, 208}, {167, 170, 222}, {156, 218, 207}, {202, 208, 132}, {213, 187, 144},
    {166, 61, 161},  {70, 71, 181},   {62, 167, 149},  {95, 185, 74},   {167, 115, 62},
    {254, 23, 121},  {0, 11, 244},    {0, 79, 134},    {76, 255, 39},   {252, 136, 7},
    {126, 0, 57},    {0, 8, 102},     {0, 102, 83},    {54, 21, 0},     {54, 21, 0},
};

bool InRange(int32_t n) { return n >= 0 && n < CFamilyTable::kCount; }

}  // namespace

CFamilyTable& CFamilyTable::Shared() {
  static CFamilyTable table;
  return table;
}

CFamilyTable::CFamilyTable() { Reset(); }

void CFamilyTable::Reset() {
  for (int32_t i = 0; i < kCount; ++i) {
    const uint8_t* rgb = kInitialColors[i];
    // Packs red highest: family 1's 31, 253, 244 becomes 0x1FFDF4.
    colors_[i] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    names_[i] = DefaultName(i);
  }
}

std::string CFamilyTable::DefaultName(int32_t n) {
  if (n == 0) return "Default family";
  char text[32];
  // Shown numbers count from one, so n = 1 gives "Family 2".
  std::snprintf(text, sizeof text, "Family %ld", long(n) + 1);
  return text;
}

uint32_t CFamilyTable::Color(int32_t n) const { return colors_[InRange(n) ? n : 0]; }

std::string CFamilyTable::Name(int32_t n) const { return InRange(n) ? names_[n] : DefaultName(n); }

void CFamilyTable::SetColor(int32_t n, uint32_t color) {
  // The top byte is dropped: 0xFF102030 is stored as 0x102030.
  if (InRange(n)) colors_[n] = color & 0xFFFFFF;
}

void CFamilyTable::SetName(int32_t n, const std::string& name) {
  if (InRange(n)) names_[n] = name.substr(0, kMaxNameLength);
}
