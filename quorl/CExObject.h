#pragma once
// What every element carries for the code that binds it: its name, a one-character class, the
// name of its group (its canvas) and four user-data words wide enough for a pointer.
#include <cstdint>
#include <string>

class CExObject {
 public:
  CExObject(std::string name, char cls) : name_(std::move(name)), class_(cls) {}
  virtual ~CExObject() = default;

  const std::string& Name() const { return name_; }
  char Class() const { return class_; }
  // Binders mark repeated elements (a row or tray number) in the class after they are built.
  void SetClass(char cls) { class_ = cls; }
  const std::string& Group() const { return group_; }
  void SetGroup(const std::string& group) { group_ = group; }

  // Words 0-3; any other number reads 0 and writes nothing.
  intptr_t UserData(int32_t n) const { return n >= 0 && n < 4 ? user_[n] : 0; }
  void SetUserData(int32_t n, intptr_t value) {
    if (n >= 0 && n < 4) user_[n] = value;
  }

 private:
  std::string name_;
  char class_;
  std::string group_;
  intptr_t user_[4] = {0, 0, 0, 0};
};
