#pragma once
// The busy pointer for the length of a scope: set on entry unless it was busy already, and made
// ready on exit only when this scope set it, so that nested long operations leave the outer
// one's pointer alone.
class CAppl;

class CBusyPointer {
 public:
  CBusyPointer();
  ~CBusyPointer();
  CBusyPointer(const CBusyPointer&) = delete;
  CBusyPointer& operator=(const CBusyPointer&) = delete;

 private:
  CAppl* appl_;
  bool wasBusy_;
};
