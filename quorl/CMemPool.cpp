/*
 * Puts the pools on calloc, realloc and free, with one failure countdown shared by them all.
 * Allocate and Reallocate ask ShouldFail first, and CBaseObject sends its new and delete through
 * the Objects pool.
 */
#include "quorl/CMemPool.h"

#include <cstdlib>
#include <cstring>

namespace {
int64_t gFailCountdown = -1;
}

CMemPool* CMemPool::Objects() {
  static CMemPool pool;
  return &pool;
}

CMemPool* CMemPool::Data() {
  static CMemPool pool;
  return &pool;
}

void CMemPool::FailAllocationsAfter(int64_t after) { gFailCountdown = after; }

bool CMemPool::ShouldFail() {
  if (gFailCountdown < 0) return false;
  if (gFailCountdown == 0) return true;
  --gFailCountdown;
  return false;
}

void* CMemPool::Allocate(size_t bytes) {
  if (ShouldFail()) return nullptr;
  // Asks for at least one byte, since calloc of 0 may answer null, which callers take for a
  // failure.
  return std::calloc(bytes ? bytes : 1, 1);
}

void* CMemPool::Reallocate(void* p, size_t oldBytes, size_t newBytes) {
  if (ShouldFail()) return nullptr;
  void* q = std::realloc(p, newBytes ? newBytes : 1);
  if (!q) return nullptr;
  if (newBytes > oldBytes) std::memset(static_cast<char*>(q) + oldBytes, 0, newBytes - oldBytes);
  return q;
}

void CMemPool::Dispose(void* p) { std::free(p); }

void CMemPool::SetMemory_(void* p, uint8_t value, size_t count) {
  if (p && count) std::memset(p, value, count);
}

// Being noexcept, a null from here makes the new expression null and the constructor is not run.
void* CBaseObject::operator new(size_t bytes) noexcept { return CMemPool::Objects()->Allocate(bytes); }
void* CBaseObject::operator new[](size_t bytes) noexcept { return CMemPool::Objects()->Allocate(bytes); }
void CBaseObject::operator delete(void* p) noexcept { CMemPool::Objects()->Dispose(p); }
void CBaseObject::operator delete[](void* p) noexcept { CMemPool::Objects()->Dispose(p); }
