#pragma once
// A list of enclosing objects: the objects whose inside contains a point, each with the group
// member that holds the point (or null) and a sort key. The tracer keeps two: the objects that
// enclose the eye, gathered once per pass, and the objects that the current point of the ray
// tree lies in, copied from the first for every camera ray and kept up to date at every crossing.
// Storage grows ten entries at a time and comes from the object pool.
#include <cstdint>

class C3dObject;

struct CEnclosure {
  C3dObject* object;
  C3dObject* part;  // the group member that holds the point, or null
  double key;
};

class CEnclosureList {
 public:
  static constexpr uint32_t kGrowth = 10;

  CEnclosureList();
  ~CEnclosureList();
  CEnclosureList(const CEnclosureList&) = delete;
  CEnclosureList& operator=(const CEnclosureList&) = delete;

  bool IsValid() const { return items_ != nullptr; }
  uint32_t Count() const { return count_; }
  uint32_t Capacity() const { return capacity_; }
  CEnclosure& operator[](uint32_t i) { return items_[i]; }
  const CEnclosure& operator[](uint32_t i) const { return items_[i]; }

  // Empty, with storage for exactly ten entries; false when there is no storage.
  bool Reset();
  // This list becomes a copy of the other; false (this list unchanged) when memory runs out.
  bool Assign(const CEnclosureList& other);
  // Adds {object, part, 0} at the end; false (list unchanged) when it cannot grow.
  bool Append(C3dObject* object, C3dObject* part);
  // Removes the last entry of that object and part, if any; true when the list is not empty.
  bool Remove(C3dObject* object, C3dObject* part);
  // The last entry and its index, or null when empty.
  CEnclosure* Last(uint32_t& index);
  // With 0 < index < count: the entry before, index moved to it; otherwise null.
  CEnclosure* Previous(uint32_t& index);
  // Ascending keys; equal keys keep their order.
  void SortByKey();

 private:
  // Moves the entries into new zeroed storage of the given capacity.
  bool Reallocate(uint32_t capacity);

  CEnclosure* items_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t count_ = 0;
};
