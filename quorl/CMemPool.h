#pragma once
// Memory pools over the C++ heap. Allocation is zero-filled and answers null when memory runs out;
// tests can make allocations fail on purpose to exercise every out-of-memory path.
#include <cstddef>
#include <cstdint>

class CMemPool {
 public:
  static CMemPool* Objects();  // the shared pool of objects
  static CMemPool* Data();     // the shared pool of bulk data

  void* Allocate(size_t bytes);                                 // zero-filled, null on failure
  void* Reallocate(void* p, size_t oldBytes, size_t newBytes);  // grown part zero-filled
  void Dispose(void* p);

  // Sets count bytes at p to value.
  static void SetMemory_(void* p, uint8_t value, size_t count);

  // Failure injection: the next `after` allocations succeed, every later one fails, until
  // StopFailing. Negative `after` switches injection off.
  static void FailAllocationsAfter(int64_t after);
  static void StopFailing() { FailAllocationsAfter(-1); }
  static bool ShouldFail();  // consumed by every allocation of the framework layer

 private:
  CMemPool() = default;
};

// Every framework object derives from this: zero-filled storage, null (result 9) when memory
// runs out instead of an exception.
class CBaseObject {
 public:
  static void* operator new(size_t bytes) noexcept;
  static void* operator new[](size_t bytes) noexcept;
  static void operator delete(void* p) noexcept;
  static void operator delete[](void* p) noexcept;
  virtual ~CBaseObject() = default;
};
