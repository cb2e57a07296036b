#pragma once
// Keeps an object that is being made and filled from outliving a failure: while armed, the guard
// deletes the object and sets the pointer to none when it is discarded or goes out of scope; the
// success path disarms it and keeps the object. The pointer itself stays with its owner.
#include <utility>

template <class T, class Deleter = void (*)(T*)>
class CObjectGuard {
 public:
  // `object`: the address of the pointer that holds the object being made (null: nothing).
  explicit CObjectGuard(
      T** object, Deleter deleter = [](T* p) { delete p; })
      : object_(object), deleter_(std::move(deleter)), armed_(object != nullptr) {}
  ~CObjectGuard() { Discard(); }
  CObjectGuard(const CObjectGuard&) = delete;
  CObjectGuard& operator=(const CObjectGuard&) = delete;
  CObjectGuard(CObjectGuard&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)),
        deleter_(other.deleter_),
        armed_(std::exchange(other.armed_, false)) {}
  CObjectGuard& operator=(CObjectGuard&& other) noexcept {
    if (this != &other) {
      Discard();
      object_ = std::exchange(other.object_, nullptr);
      deleter_ = other.deleter_;
      armed_ = std::exchange(other.armed_, false);
    }
    return *this;
  }

  bool Armed() const { return armed_; }
  // The object is kept: nothing happens on discarding.
  void Disarm() { armed_ = false; }
  // Deletes the object when armed and the pointer holds one, and sets the pointer to none.
  void Discard() {
    if (!armed_ || !object_) return;
    armed_ = false;
    if (T* object = std::exchange(*object_, nullptr)) deleter_(object);
  }

 private:
  T** object_;
  Deleter deleter_;
  bool armed_;
};
