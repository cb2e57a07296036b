#pragma once
// Lists elements that a test owns (on the stack or through its own pointers) in a document's
// element table, so that they belong to that document, and takes them out again, not deleted,
// when it goes. Declare it after the elements it lists.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "scene/C3dElement.h"
#include "scene/CDocumentModel.h"

class DocumentMembers {
 public:
  explicit DocumentMembers(CDocumentModel& document, std::initializer_list<C3dElement*> elements = {})
      : table_(document.Elements()) {
    for (C3dElement* element : elements) Add(*element);
  }
  ~DocumentMembers() { Clear(); }
  DocumentMembers(const DocumentMembers&) = delete;
  DocumentMembers& operator=(const DocumentMembers&) = delete;

  void Add(C3dElement& element) {
    EXPECT_EQ(table_.Add(&element), 0);
    listed_.push_back(&element);
  }
  // Takes one listed element out (before the test frees it itself).
  void Remove(C3dElement& element) {
    for (auto it = listed_.begin(); it != listed_.end(); ++it)
      if (*it == &element) {
        table_.Remove(&element, false, false);
        listed_.erase(it);
        return;
      }
  }
  // Takes every listed element out, last first (before a test frees them itself).
  void Clear() {
    for (auto it = listed_.rbegin(); it != listed_.rend(); ++it) table_.Remove(*it, false, false);
    listed_.clear();
  }

 private:
  CElementTable& table_;
  std::vector<C3dElement*> listed_;
};
