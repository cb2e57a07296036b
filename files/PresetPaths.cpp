/*
 * Finds where a preset is read from: the name is checked first, then the user's folder is tried,
 * and the shipped path is returned without testing that the file exists.
 */
#include "files/PresetPaths.h"

#include <cstdlib>
#include <filesystem>

std::string UserPresetFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data == '/') return std::string(data) + "/tarnvale3d/presets";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::string(home) + "/.local/share/tarnvale3d/presets";
  return {};
}

std::string ResolvePresetFile(const std::string& shippedFolder, const std::string& name) {
  if (name.empty() || name.front() == '/') return {};
  // Whole parts are compared, so "a..b" passes and "x/../y" does not.
  for (const auto& part : std::filesystem::path(name))
    if (part == "..") return {};
  const std::string user = UserPresetFolder();
  std::error_code ec;
  // With the error code given, a failed lookup counts as no file instead of throwing.
  if (!user.empty() && std::filesystem::is_regular_file(user + "/" + name, ec)) return user + "/" + name;
  if (shippedFolder.empty()) return name;
  return shippedFolder + "/" + name;
}
