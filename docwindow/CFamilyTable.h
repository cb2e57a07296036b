#pragma once
// The colour families of the process: 25 entries, each a name and a wireframe colour
// (0x00RRGGBB). Every object carries a family number and the family's colour; the family editor
// renames and recolours them for the rest of the run (they are not stored).
#include <cstddef>
#include <cstdint>
#include <string>

class CFamilyTable {
 public:
  static constexpr int32_t kCount = 25;
  // Stored names hold at most this many characters (the name field's limit).
  static constexpr size_t kMaxNameLength = 31;

  // The one table of the process, filled with the initial names and colours on first use.
  static CFamilyTable& Shared();

  CFamilyTable();

  // Family n's colour; a number outside 0-24 reads family 0's.
  uint32_t Color(int32_t n) const;
  // Family n's name; a number outside 0-24 reads the default name "Family %ld" with n + 1.
  std::string Name(int32_t n) const;
  // Numbers outside 0-24 change nothing; a longer name keeps its first 31 characters.
  void SetColor(int32_t n, uint32_t color);
  void SetName(int32_t n, const std::string& name);
  // The initial colours with "Default family" and "Family 2" ... "Family 25".
  void Reset();
  // The name family n gets when no name list is at hand.
  static std::string DefaultName(int32_t n);

 private:
  uint32_t colors_[kCount];
  std::string names_[kCount];
};
