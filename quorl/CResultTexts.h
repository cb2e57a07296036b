#pragma once
// The words a failure is reported in, read from the text lists of "resulttexts.dat": a reason per
// result code, a sentence per use of a file, and the sentence of a failure of no file. A message
// is the sentence (naming the file when one is known), the reason after a colon, and the code in
// brackets for support.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "quorl/CFailedFile.h"

class CResourceEnv;

class CResultTexts {
 public:
  static constexpr const char* kFileName = "resulttexts.dat";
  static constexpr int32_t kReasonsList = 1;
  static constexpr int32_t kUsesList = 2;
  static constexpr int32_t kGeneralList = 3;

  // Reads the lists: 0, or the first list's error (what was read stays).
  int32_t Read(CResourceEnv& env);
  // The same from the file in the data folder.
  int32_t ReadFromFolder(const std::string& folder);

  // The message for `error`, about `file` when given, followed by those of the failures told
  // alongside it.
  std::string Message(int32_t error, const CFailedFile* file = nullptr) const;
  // The reason for the code, "" when the lists give none.
  std::string Reason(int32_t error) const;

 private:
  std::map<int32_t, std::string> reasons_;
  std::vector<std::string> uses_;
  std::string general_;
};
