/*
 * Loads the wording of failures from three text lists and builds messages from it. Read fills a
 * map of reasons by code, a row of sentences by file use and one general sentence; Message joins a
 * sentence, a reason and the code. Where nothing was loaded, Message falls back on built-in
 * English wording, so it also works before Read.
 */
#include "quorl/CResultTexts.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "quorl/CFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CIxText.h"
#include "quorl/CResourceEnv.h"
#include "quorl/PathText.h"
#include "quorl/QuorlResults.h"

namespace {

// What the lists say when they cannot be read: the code stays the only clue.
constexpr const char* kUnreadGeneral = "The operation could not be completed";
constexpr const char* kUnreadUse = "\"%s\" could not be used";

// A reason item is "<code> <reason>"; false for an item without both.
bool ParseReason(const std::string& item, int32_t& code, std::string& reason) {
  const char* text = item.c_str();
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an old value would reject a good item.
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // The range test matters where long is wider than 32 bits. "-5 Disk full" gives -5 and "Disk
  // full"; "12" fails for want of a space.
  if (end == text || errno != 0 || value < INT32_MIN || value > INT32_MAX || *end != ' ') return false;
  code = int32_t(value);
  reason = end + 1;
  return !reason.empty();
}

// The sentence with its first "%s" replaced by the path (the text is never a printf format).
std::string WithPath(const std::string& sentence, const std::string& path) {
  const size_t at = sentence.find("%s");
  return at == std::string::npos ? sentence : sentence.substr(0, at) + path + sentence.substr(at + 2);
}

}  // namespace

int32_t CResultTexts::Read(CResourceEnv& env) {
  CIxText reasons(&env, kReasonsList), uses(&env, kUsesList), general(&env, kGeneralList);
  for (int32_t i = 0; i < reasons.Count(); ++i) {
    int32_t code = 0;
    std::string reason;
    // A code listed twice keeps its later reason; malformed items are skipped.
    if (ParseReason(reasons.Text(i), code, reason)) reasons_[code] = reason;
  }
  uses_.clear();
  for (int32_t i = 0; i < uses.Count(); ++i) uses_.emplace_back(uses.Text(i));
  if (general.Count() > 0) general_ = general.Text(0);
  if (!reasons.IsValid()) return reasons.Error();
  if (!uses.IsValid()) return uses.Error();
  return general.Error();
}

int32_t CResultTexts::ReadFromFolder(const std::string& folder) {
  CResourceEnv env(CFileSp(folder + "/" + kFileName), CFile::kPermRead);
  if (!env.IsValid()) return env.Error() ? env.Error() : kResultNotValid;
  return Read(env);
}

std::string CResultTexts::Reason(int32_t error) const {
  const auto it = reasons_.find(error);
  return it == reasons_.end() ? std::string() : it->second;
}

std::string CResultTexts::Message(int32_t error, const CFailedFile* file) const {
  std::string sentence = general_.empty() ? kUnreadGeneral : general_;
  if (file) {
    const size_t use = size_t(file->use);
    // A use beyond the loaded sentences takes the fallback, which still names the file.
    sentence = WithPath(use < uses_.size() ? uses_[use] : kUnreadUse, PathForDisplay(file->path));
  }
  const std::string reason = Reason(error);
  if (!reason.empty()) sentence += ": " + reason;
  sentence += " (error " + std::to_string(error) + ").";
  if (file)
    for (const CFailedFile& other : file->alongside) sentence += " " + Message(other.error, &other);
  return sentence;
}
