/*
 * Keeps pass or fail verdicts on plug-in files in memory and mirrors them in a small text file.
 * The constructor loads the file once, Find answers from memory alone, and Remember changes the
 * list and rewrites the whole file. The list runs from oldest to newest, and the file keeps that
 * order, so the age rule still holds after a restart.
 */
#include "files/plugins/CPluginVerdicts.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A file larger than this is not ours: it is ignored (and replaced at the next verdict).
constexpr std::uintmax_t kLargestFile = 1 << 20;
// Verdicts kept at most; the oldest go first.
constexpr size_t kMostVerdicts = 2000;
// The check's version: verdicts of an earlier, weaker check are not kept (a library it passed is
// tried again).
constexpr const char* kHeader = "tarnvale3d plug-in checks 3";

// Takes the whole text as one decimal number: "12x" is refused because parsing stops at the x.
// Empty text is refused first, since strtoll would return 0 for it with no error. errno is cleared
// because strtoll sets it on overflow but never resets it.
bool ParseWord(const std::string& text, int64_t& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  out = v;
  return true;
}

// A path or reason fits a line of tab-separated fields.
bool Storable(const std::string& text) { return text.find_first_of("\t\n") == std::string::npos; }

}  // namespace

CPluginVerdicts::Stamp CPluginVerdicts::StampOf(const struct stat& st) {
  Stamp s;
  s.size = int64_t(st.st_size);
  s.seconds = int64_t(st.st_mtim.tv_sec);
  s.nanoseconds = int64_t(st.st_mtim.tv_nsec);
  s.device = uint64_t(st.st_dev);
  s.inode = uint64_t(st.st_ino);
  return s;
}

std::string CPluginVerdicts::DefaultFile() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // A relative or empty value is passed over, so the file never depends on the working directory.
  if (cache && cache[0] == '/') return std::string(cache) + "/tarnvale3d/plugin-checks";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.cache/tarnvale3d/plugin-checks";
  return {};
}

CPluginVerdicts::CPluginVerdicts(std::string file) : file_(std::move(file)) { Read(); }

void CPluginVerdicts::Read() {
  if (file_.empty()) return;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file_, ec) || std::filesystem::file_size(file_, ec) > kLargestFile ||
      ec)
    return;
  std::ifstream in(file_);
  std::string line;
  // Another header leaves the list empty, and the next Remember overwrites the file.
  if (!std::getline(in, line) || line != kHeader) return;
  // verdict, size, seconds, nanoseconds, device, inode, path, reason: a line of another shape is
  // skipped.
  while (std::getline(in, line) && verdicts_.size() < kMostVerdicts) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    // getline yields no field after a final tab. A pass with an empty reason ends in one and
    // splits into 7 fields, so the empty eighth is added here.
    if (line.size() > 0 && line.back() == '\t') fields.emplace_back();
    if (fields.size() != 8 || (fields[0] != "pass" && fields[0] != "fail") || fields[6].empty()) continue;
    Verdict v;
    int64_t device = 0, inode = 0;
    if (!ParseWord(fields[1], v.stamp.size) || !ParseWord(fields[2], v.stamp.seconds) ||
        !ParseWord(fields[3], v.stamp.nanoseconds) || !ParseWord(fields[4], device) ||
        !ParseWord(fields[5], inode))
      continue;
    // Write prints these two as signed numbers, so a value with the top bit set is stored as
    // negative; the cast restores the same 64 bits.
    v.stamp.device = uint64_t(device);
    v.stamp.inode = uint64_t(inode);
    v.passed = fields[0] == "pass";
    v.path = fields[6];
    v.reason = fields[7];
    verdicts_.push_back(std::move(v));
  }
}

bool CPluginVerdicts::Find(const std::string& path, const Stamp& stamp, bool& passed,
                           std::string& reason) const {
  for (const Verdict& v : verdicts_)
    if (v.path == path && v.stamp == stamp) {
      passed = v.passed;
      reason = v.reason;
      return true;
    }
  return false;
}

void CPluginVerdicts::Remember(const std::string& path, const Stamp& stamp, bool passed,
                               const std::string& reason) {
  // Such a path is not kept even in memory, so Find goes on answering false for it.
  if (!Storable(path)) return;
  verdicts_.erase(
      std::remove_if(verdicts_.begin(), verdicts_.end(), [&](const Verdict& v) { return v.path == path; }),
      verdicts_.end());
  // Dropping the front entry at 2000 makes room for the new one. A path remembered again has moved
  // to the end and counts as newest.
  if (verdicts_.size() >= kMostVerdicts) verdicts_.erase(verdicts_.begin());
  verdicts_.push_back({path, stamp, passed, Storable(reason) ? reason : std::string("it failed when tried")});
  Write();
}

void CPluginVerdicts::Write() const {
  if (file_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), ec);
  // The process id keeps two running programs from writing the same partial file. The rename stays
  // within one folder, so a reader finds either the old file or the new one.
  const std::string partial = file_ + ".partial." + std::to_string(getpid());
  {
    std::ofstream out(partial, std::ios::trunc);
    out << kHeader << '\n';
    for (const Verdict& v : verdicts_)
      out << (v.passed ? "pass" : "fail") << '\t' << v.stamp.size << '\t' << v.stamp.seconds << '\t'
          << v.stamp.nanoseconds << '\t' << int64_t(v.stamp.device) << '\t' << int64_t(v.stamp.inode) << '\t'
          << v.path << '\t' << v.reason << '\n';
    // Buffered output may fail only when it is flushed, so this comes before the check. A folder
    // that could not be created also shows up there, as a stream that never opened.
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(partial, ec);
      return;
    }
  }
  std::filesystem::rename(partial, file_, ec);
  if (ec) std::filesystem::remove(partial, ec);
}
