#pragma once
// Holds a height field's samples for the life of the record: the height map's spool block is held
// on construction and released on every path out of the scope that made the record.
#include <cstdint>

class C3dHeightField;
class CSpoolMem;

class CHeightGridHolder {
 public:
  explicit CHeightGridHolder(C3dHeightField* field);
  ~CHeightGridHolder();
  CHeightGridHolder(const CHeightGridHolder&) = delete;
  CHeightGridHolder& operator=(const CHeightGridHolder&) = delete;

  bool Held() const { return held_; }
  // The N x N samples while held, else null.
  uint16_t* Samples() const;
  int32_t Side() const;
  // Lets go before the end of the scope (nothing happens at the end then).
  void Release();

 private:
  C3dHeightField* field_;
  // The block held (a swap of maps while held does not change which block is released).
  CSpoolMem* block_ = nullptr;
  bool held_ = false;
};
