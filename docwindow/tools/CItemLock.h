#pragma once
// Opens one editable item of an element (a key of its position track, a knot of a path) for the
// length of one operation and closes it again on every path, so that the element can prepare
// and then commit or refresh what was changed.
#include <cstdint>

class C3dElement;
class C3dObject;
class CSplinePoint;

class CItemLock {
 public:
  // The item record is the item's kind and index, as the handles give them.
  CItemLock(C3dElement* element, int32_t kind, int32_t index, bool commit);
  ~CItemLock() { Release(); }
  CItemLock(const CItemLock&) = delete;
  CItemLock& operator=(const CItemLock&) = delete;

  // Closes the item when it is open: the element's answer, else 0.
  int32_t Release();
  // Open with an editable value.
  bool Usable() const { return held_ && data_ != nullptr; }
  bool Held() const { return held_; }
  // The item's point record (position, then tension, continuity, bias and twist).
  CSplinePoint* Data() const { return data_; }
  C3dObject* Element() const { return element_; }
  void SetCommit(bool commit) { commit_ = commit; }

  // The same opening and closing without a scope, for the window's edit services (reference:
  // kind and index). Open answers the point, or null when the item cannot be opened (nothing is
  // left open then).
  static CSplinePoint* Open(C3dObject* element, const uint32_t reference[2], int32_t& kind);
  static int32_t Close(C3dObject* element, const uint32_t reference[2], bool commit);

 private:
  bool held_ = false;
  bool commit_;
  C3dObject* element_ = nullptr;
  int32_t kind_;
  CSplinePoint* data_ = nullptr;
};
