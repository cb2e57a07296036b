#pragma once
// The select-by-kind cycler as the selection sees it: told of every object that becomes selected
// and refreshed when the selection is rebuilt wholesale. The document window's cycler derives
// from it.
#include <cstdint>

class C3dObject;

class CKindCyclerBase {
 public:
  // Makes the object's family and kind current; 0 or the error of rebuilding its list.
  virtual int32_t SetCurrent(C3dObject* object) = 0;
  // Rebuilds the list of the current kind and restarts at its first object.
  virtual int32_t Refresh() = 0;

 protected:
  ~CKindCyclerBase() = default;
};
