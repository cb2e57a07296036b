/*
 * Splits a path into stem and ending, converts each on its own, and then joins them within the
 * length a picture name can hold.
 */
#include "mateditors/pictures/PictureFileName.h"

#include <filesystem>

#include "app/CharacterSets.h"
#include "materials/C3dCImage.h"
#include "quorl/PathText.h"

std::string PictureNameOfFile(const std::string& path) {
  const std::filesystem::path file(path);
  const std::string stem = WindowsToMac(PathForDisplay(file.stem().string()));
  const std::string ending = WindowsToMac(PathForDisplay(file.extension().string()));
  constexpr size_t kKept = C3dCImage::kNameSize - 1;
  // An ending that fills the limit alone goes this way too, since the subtraction below would
  // wrap; with 31 kept, ".tif" leaves 27 for the stem.
  if (stem.size() + ending.size() <= kKept || ending.size() >= kKept) return (stem + ending).substr(0, kKept);
  return stem.substr(0, kKept - ending.size()) + ending;
}
