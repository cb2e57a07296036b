// Writes the data files that hold the model's own elements: the default sky's two cloud textures,
// the time room's built-in velocity presets, and the shipped preset library (material, texture
// and object categories and the sky presets), each preset with its name, description and the
// preview the preset dialogs draw of it.
//   datafiles <data folder>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/documents/SceneDocument.h"
#include "files/documents/VelocityPresets.h"
#include "materials/C3dTexture.h"
#include "quorl/CFileSp.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "render/CRenderWorkers.h"
#include "scene/animation/CEaseCurve.h"
#include "scene/animation/ElementIds.h"
#include "tools/datafiles/ShippedLibrary.h"
#include "tools/datafiles/ShippedTextures.h"

namespace {

constexpr FourCC kCreator = MakeFourCC("Tnv3");

// A cloud layer of the default sky: the shipped cloud texture it looks like, under the name the
// document window loads it by. Made as the texture presets are, its noise is scaled as theirs,
// so the layer shows clouds in the sky and in the sky & fog editor's preview alike.
C3dTexture* CloudTexture(const char* name, const char* shipped) {
  const TextureRecipe* recipe = FindTextureRecipe(shipped);
  C3dTexture* texture = recipe ? MakeTexture(*recipe) : nullptr;
  if (texture) texture->SetName(name);
  return texture;
}

bool Save(CResourceEnv& file, const std::string& path) {
  if (file.SaveAs(CFileSp(path)) != 0) {
    std::fprintf(stderr, "datafiles: %s cannot be written\n", path.c_str());
    return false;
  }
  return true;
}

bool WriteClouds(const std::string& folder) {
  CResourceEnv file(kCreator, MakeFourCC("Ttnt"));
  CSubscriber buffer{CSuCreation(&file, 0)};
  for (C3dTexture* t : {CloudTexture("High Clouds", "Cirrus"), CloudTexture("Low Clouds", "Cumulus")}) {
    const bool written = t && t->WriteElement(&file, &buffer) == 0;
    delete t;
    if (!written) return false;
  }
  return Save(file, folder + "/clouds.dat");
}

// The built-in velocity presets, as the program knows them.
bool WriteVelocityPresets(const std::string& path) {
  std::vector<CVelocityPreset> slots;
  if (VelocityPresets::BuiltInPresets(slots) != 0) return false;
  CResourceEnv file(SceneDocument::kCreator, VelocityPresets::kFileType);
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i].curve && VelocityPresets::WriteSlot(file, *slots[i].curve, slots[i].flags, int32_t(i)) != 0)
      return false;
  return Save(file, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: datafiles <data folder>\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const std::string folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder + "/presets", ec);
  const bool ok = WriteClouds(folder) && WriteVelocityPresets(folder + "/presets/velocity presets.tnp") &&
                  WriteShippedLibrary(folder + "/presets", CRenderWorkers::MachineCount()) == 0;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (ok) std::printf("datafiles: the shipped presets written in %.1f s\n", seconds);
  return ok ? 0 : 1;
}
