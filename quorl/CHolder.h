#pragma once
// Holds a spooled block for a scope: Hold on construction, Release (dirty, store) when the scope
// ends or on an early Release. A failed release is reported through the error procedure.
#include <cstdint>

class CSpoolMem;

class CHolder {
 public:
  using ErrorProc = void (*)(CSpoolMem* block, int32_t error);

  explicit CHolder(CSpoolMem* block, bool dirty = false, bool store = false,
                   ErrorProc errorProc = &CHolder::DefaultErrorP, uint32_t flag = 0);
  CHolder(const CHolder&) = delete;
  CHolder& operator=(const CHolder&) = delete;
  ~CHolder();

  bool IsHeld() const { return held_; }
  void SetDirty(bool dirty) { dirty_ = dirty; }
  // Releases now; false (error procedure called) when the release fails or nothing is held.
  bool Release();

  // Records the error as the last one reported (there is no message box at this layer).
  static void DefaultErrorP(CSpoolMem* block, int32_t error);
  static int32_t LastReportedError();
  static void ClearReportedError();

 private:
  CSpoolMem* block_;
  bool dirty_;
  bool store_;
  ErrorProc errorProc_;
  bool held_ = false;
};
