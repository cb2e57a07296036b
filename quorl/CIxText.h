#pragma once
// A text list from a resource file: entry type "QTextList", found by list number (entry id) or by
// name (entry name). Texts are kept as stored (Mac Roman); the drawing layer converts them.
// A list that is missing or damaged is not valid, has no texts and tells why in Error()
// (6 missing, 2 damaged, 9 out of memory).
#include <cstdint>
#include <string>
#include <vector>

#include "quorl/CMemPool.h"

class CResourceEnv;

class CIxText : public CBaseObject {
 public:
  static constexpr const char* kEntryType = "QTextList";

  // count < 0 takes every text of the list, else at most count.
  CIxText(CResourceEnv* env, int32_t listNumber, int32_t count = -1);
  CIxText(CResourceEnv* env, const char* listName, int32_t count = -1);

  bool IsValid() const { return error_ == 0; }
  int32_t Error() const { return error_; }
  int32_t Count() const { return entries_; }
  // Text i, NUL-terminated; "" when i is out of range.
  const char* Text(int32_t index) const;

  // Hold counting for CIxTxHolder (the texts stay in memory throughout).
  bool Hold();
  bool Release();
  int32_t HoldCount() const { return holds_; }

  // Stores a text list as an entry (replacing one of that number). 0 or an error.
  static int32_t Store(CResourceEnv* env, int32_t listNumber, const char* listName,
                       const std::vector<std::string>& texts);

  int32_t entries_ = 0;  // the number of texts

 private:
  void Load(CResourceEnv* env, int32_t id, int32_t count);
  std::vector<std::string> texts_;
  int32_t error_ = 0;
  int32_t holds_ = 0;
};

// Holds a text list for a scope.
class CIxTxHolder {
 public:
  explicit CIxTxHolder(CIxText* list) : list_(list), held_(list && list->Hold()) {}
  CIxTxHolder(const CIxTxHolder&) = delete;
  CIxTxHolder& operator=(const CIxTxHolder&) = delete;
  ~CIxTxHolder() {
    if (held_) list_->Release();
  }
  bool IsHeld() const { return held_; }

 private:
  CIxText* list_;
  bool held_;
};
