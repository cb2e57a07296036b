/*
 * Tries each candidate folder in turn; the error-code overloads make one that cannot be examined
 * count as absent instead of throwing.
 */
#include "quorl/QuorlDataFolder.h"

#include <cstdlib>
#include <filesystem>

std::string QuorlDataFolder(const std::string& programFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (const char* env = std::getenv("TARNVALE_DATA_DIR"); env && *env && fs::is_directory(env, ec))
    return env;
  const fs::path beside = fs::path(programFolder) / "data";
  if (fs::is_directory(beside, ec)) return beside.string();
  const fs::path installed = fs::path(programFolder) / ".." / "share" / "tarnvale3d" / "data";
  // Resolving the path leaves no ".." in the result.
  if (fs::is_directory(installed, ec)) return fs::weakly_canonical(installed, ec).string();
  return {};
}
