#pragma once
// What an element reports when it is used, or a named request between canvases. The record starts
// with the command function's entry words, so the bus hands it to every member as it is. Names
// are not owned: they point to the element's own texts or to static texts, or to the record's own
// empty text; a copy points its empty names at its own empty text.
#include <cstdint>

#include "quorl/CCmFunction.h"
#include "quorl/QGeometry.h"

class CElement;

class CElementMessage : public CCFEntryParms {
 public:
  // kHelpLine carries hover help: the first line as the element name, the second as the class.
  enum Kind : int32_t { kUsed = 0, kDragBegin = 1, kNotify = 2, kDragEnd = 3, kHelpLine = 4 };
  enum : uint32_t { kBroadcast = 0x1 };
  static constexpr int kShellWord = 2;

  CElementMessage() : CElementMessage(kUsed, nullptr, nullptr, nullptr, 0) {}
  CElementMessage(int32_t kind, const char* element, const char* cls, const char* group, uint32_t flags);
  CElementMessage(int32_t kind, CElement* element, uint32_t flags);
  CElementMessage(int32_t kind, CElement* element, QPoint point1, QPoint point2, uint32_t flags);
  CElementMessage(const CElementMessage& other) { *this = other; }
  CElementMessage& operator=(const CElementMessage& other);

  // The command code a message carries in its first data word.
  int32_t GetCode() const { return int32_t(data[0]); }
  bool IsBroadcast() const { return flags & kBroadcast; }
  bool NameIs(const char* name) const;
  bool GroupIs(const char* name) const;
  // True when `name` points at this record's own empty text.
  bool IsOwnEmpty(const char* name) const { return name == empty; }

  // The shell's per-message word of the head (word 2), read by its meaning for the message:
  // the change code of "objinfochanged", a message's variant (a creation's plane flag, the render
  // option of "new document"), an answer flag, or the action of a memory or time dot (0 store,
  // 1 clear, 2 go to).
  int32_t ChangeCode() const { return words[kShellWord]; }
  void SetChangeCode(int32_t code) { words[kShellWord] = code; }
  int32_t Variant() const { return words[kShellWord]; }
  void SetVariant(int32_t value) { words[kShellWord] = value; }
  int32_t AnswerFlag() const { return words[kShellWord]; }
  void SetAnswerFlag(int32_t value) { words[kShellWord] = value; }
  int32_t SenderAction() const { return words[kShellWord]; }
  void SetSenderAction(int32_t action) { words[kShellWord] = action; }
  // The word after it: the value of a variant ("new document"'s option value).
  int32_t VariantValue() const { return words[kShellWord + 1]; }
  void SetVariantValue(int32_t value) { words[kShellWord + 1] = value; }

  int32_t kind = 0;
  uint32_t flags = 0;
  const char* elementName = nullptr;
  const char* className = nullptr;
  const char* groupName = nullptr;
  char empty[4] = {0, 0, 0, 0};
  intptr_t data[4] = {0, 0, 0, 0};  // pointer-wide in memory
  QPoint point1{};
  QPoint point2{};

 private:
  void SetNames(const char* element, const char* cls, const char* group);
};
