#pragma once
// The stars and comets of the sky: entries drawn from a seed, and for every cell of 4 by 4
// degrees the list of entries whose circle may touch it, so that a sky ray scans one list. The
// lists are kept end to end in one array (cell starts and indices), filled in entry order.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/C3dVector.h"
#include "math/CRGBColor.h"

struct CStarEntry {
  int32_t kind = 4;  // 4 star, 2 comet
  C3dVector direction;
  CRGBColor color{1.0f, 1.0f, 1.0f};
  double brightness = 1.0;
  double outerCosine = 1.0;  // the entry shows within this cosine (halo or tail)
  double innerCosine = 1.0;  // its bright core
};

class CStarTable {
 public:
  static constexpr int32_t kStar = 4;
  static constexpr int32_t kComet = 2;
  static constexpr int32_t kColumns = 90;  // 360 / 4
  static constexpr int32_t kRows = 45;     // 180 / 4
  static constexpr uint32_t kEntryGrowth = 32;

  // Draws max(stars, comets) entries from the seed (the first `comets` drawn are comets) and
  // files them into the cells. 0, or 9 when memory runs out (the table is then empty).
  int32_t Build(uint32_t seed, int32_t stars, int32_t comets);

  // The cell of a direction: column + 90 x row.
  static int32_t CellOf(const C3dVector& d);
  // The columns and rows a circle of the cosine around d may touch (the cell of d alone for a
  // cosine of 0); the first column may be negative and the last row may be 45: they wrap.
  static void GetBinRange(const C3dVector& d, double cosine, int32_t& firstColumn, int32_t& lastColumn,
                          int32_t& firstRow, int32_t& lastRow);

  bool IsBuilt() const { return !cellStart_.empty(); }
  uint32_t Count() const { return uint32_t(entries_.size()); }
  const CStarEntry& Entry(uint32_t i) const { return entries_[i]; }
  double CosineScale() const { return cosineScale_; }
  // The entries listed in a cell, as a range of indices into the table.
  const int32_t* CellBegin(int32_t cell) const { return indices_.data() + cellStart_[size_t(cell)]; }
  const int32_t* CellEnd(int32_t cell) const { return indices_.data() + cellStart_[size_t(cell) + 1]; }

 private:
  static void PolarOf(const C3dVector& d, double& p, double& a);
  void FileEntries();

  std::vector<CStarEntry> entries_;
  std::vector<uint32_t> cellStart_;  // kColumns x kRows + 1 starts into indices_
  std::vector<int32_t> indices_;
  double cosineScale_ = 1.0;
};
