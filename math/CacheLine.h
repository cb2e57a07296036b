#pragma once
// The processor's cache line, and an array that keeps to lines of its own. Data that one thread
// writes while others read or write theirs must not share a line with theirs: every write takes
// the whole line from the other cores, and their next access waits for it to come back.
#include <cstddef>
#include <cstdint>
#include <new>

// The line size of the x86-64 and ARMv8 cores we build for (a constant, so that layouts do not
// change with the compiler's tuning).
inline constexpr size_t kCacheLine = 64;

// A fixed count of items, value-initialised, that starts on a line boundary and fills whole lines,
// so that nothing else lies on its lines.
template <class T>
class CLineArray {
 public:
  CLineArray() = default;
  ~CLineArray() { Reset(); }
  CLineArray(const CLineArray&) = delete;
  CLineArray& operator=(const CLineArray&) = delete;

  // count new items in place of the old ones; false, and empty, when memory runs out.
  bool Make(size_t count) {
    Reset();
    if (count > (SIZE_MAX - kCacheLine) / sizeof(T)) return false;
    const size_t lines = count == 0 ? 1 : (count * sizeof(T) + kCacheLine - 1) / kCacheLine;
    void* room = ::operator new(lines* kCacheLine, std::align_val_t(kCacheLine), std::nothrow);
    if (!room) return false;
    T* items = static_cast<T*>(room);
    size_t made = 0;
    try {
      for (; made < count; ++made) ::new (static_cast<void*>(items + made)) T();
    } catch (...) {
      Destroy(items, made);
      return false;
    }
    items_ = items;
    count_ = count;
    return true;
  }
  void Reset() {
    if (items_) Destroy(items_, count_);
    items_ = nullptr;
    count_ = 0;
  }

  size_t Count() const { return count_; }
  T* Items() const { return items_; }
  T& operator[](size_t i) const { return items_[i]; }

 private:
  static void Destroy(T* items, size_t count) {
    for (size_t i = count; i-- > 0;) items[i].~T();
    ::operator delete(static_cast<void*>(items), std::align_val_t(kCacheLine));
  }

  T* items_ = nullptr;
  size_t count_ = 0;
};
