/*
 * Builds, copies and compares message records whose names are borrowed pointers, so a message must
 * not outlive the element texts it points at. Construction and assignment replace a null name by
 * the record's own empty text.
 */
#include "app/CElementMessage.h"

#include <cstring>

#include "quorl/CElement.h"

namespace {
// Class names are one character in our elements; the texts are constants, so they outlive every
// message.
struct ClassTexts {
  char text[256][2];
};

constexpr ClassTexts MakeClassTexts() {
  ClassTexts texts{};
  // Only the first character is written; the second stays zero from the initialization and ends
  // the string.
  for (int i = 0; i < 256; ++i) texts.text[i][0] = char(i);
  return texts;
}

constexpr ClassTexts kClassTexts = MakeClassTexts();

// The cast keeps the index in 0 to 255 where char is signed: class 0xE9 reads entry 233, not a
// negative one.
const char* ClassText(char cls) { return kClassTexts.text[uint8_t(cls)]; }
}  // namespace

void CElementMessage::SetNames(const char* element, const char* cls, const char* group) {
  elementName = element ? element : empty;
  className = cls ? cls : empty;
  groupName = group ? group : empty;
}

CElementMessage::CElementMessage(int32_t k, const char* element, const char* cls, const char* group,
                                 uint32_t f)
    : kind(k), flags(f) {
  SetNames(element, cls, group);
}

CElementMessage::CElementMessage(int32_t k, CElement* element, uint32_t f) : kind(k), flags(f) {
  if (element)
    SetNames(element->Name().c_str(), ClassText(element->Class()), element->Group().c_str());
  else
    SetNames(nullptr, nullptr, nullptr);
}

CElementMessage::CElementMessage(int32_t k, CElement* element, QPoint p1, QPoint p2, uint32_t f)
    : CElementMessage(k, element, f) {
  point1 = p1, point2 = p2;
}

CElementMessage& CElementMessage::operator=(const CElementMessage& o) {
  if (this == &o) return *this;
  static_cast<CCFEntryParms&>(*this) = o;
  kind = o.kind, flags = o.flags;
  std::memcpy(data, o.data, sizeof data);
  point1 = o.point1, point2 = o.point2;
  // Cleared and not copied, so the names set below find an empty text whatever the source's holds.
  empty[0] = empty[1] = empty[2] = empty[3] = 0;
  // Names that pointed at the source's empty text point at ours, never at the source record.
  elementName = o.IsOwnEmpty(o.elementName) || !o.elementName ? empty : o.elementName;
  // The source must be asked, since its pointer refers to its own buffer; keeping it would leave a
  // dangling name once the source is gone.
  className = o.IsOwnEmpty(o.className) || !o.className ? empty : o.className;
  groupName = o.IsOwnEmpty(o.groupName) || !o.groupName ? empty : o.groupName;
  return *this;
}

bool CElementMessage::NameIs(const char* name) const {
  return elementName && name && std::strcmp(elementName, name) == 0;
}

bool CElementMessage::GroupIs(const char* name) const {
  return groupName && name && std::strcmp(groupName, name) == 0;
}
