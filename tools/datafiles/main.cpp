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

namespace {

constexpr FourCC kCreator = MakeFourCC("Tnv3");

constexpr int32_t NoiseCode(int32_t kind, int32_t dims, int32_t mode, int32_t count) {
  return dims + 4 * kind + 256 * (10 * mode + count);
}

// A cloud layer: turbulent noise through a ramp from clear to white.
C3dTexture* CloudTexture(const char* name, float frequency, int32_t octaves) {
  C3dTexture* texture = C3dTexture::Create();
  if (!texture) return nullptr;
  CTxtData& data = texture->TextureData();
  data.componentCount = 1;
  data.outputFlags = kTxtColor | kTxtValue;
  CTxtComponent& c = data.components[0];
  c.outputFlags = kTxtColor | kTxtValue;
  const int32_t code = NoiseCode(6, 2, 0, octaves);
  c.noise = CTxtNoiseParams{code, 0.0f, 0.0f, {frequency, frequency, frequency}};
  c.phase = CTxtPhaseParams{code, 60.0f, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}};
  c.colorMap = CTxtColorMap{6, kTxtColorModeRgb, 0x000000, 0x8C8C8C, 0xFFFFFF};
  texture->Prepare(false);
  texture->SetMapping(C3dBaseTexture::kMapWorld, 0);
  texture->SetId(ElementIds::Allocate());
  texture->SetName(name);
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
  for (C3dTexture* t : {CloudTexture("High Clouds", 2.0f, 5), CloudTexture("Low Clouds", 4.0f, 6)}) {
    const bool written = t && t->WriteElement(&file, &buffer) == 0;
    delete t;
    if (!written) return false;
  }
  return Save(file, folder + "/clouds.dat");
}

// The built-in velocity presets: ease in, ease out, and both, in slots 1 to 3 (slot 0 is the
// straight line the room makes itself). Every point is smooth, so the segments are curves.
bool WriteVelocityPresets(const std::string& path) {
  const std::vector<std::vector<CEaseVec>> shapes = {
      {{0.0f, 0.0f}, {0.6f, 0.25f}, {1.0f, 1.0f}},
      {{0.0f, 0.0f}, {0.4f, 0.75f}, {1.0f, 1.0f}},
      {{0.0f, 0.0f}, {0.3f, 0.1f}, {0.7f, 0.9f}, {1.0f, 1.0f}},
  };
  CResourceEnv file(SceneDocument::kCreator, VelocityPresets::kFileType);
  for (size_t i = 0; i < shapes.size(); ++i) {
    CEaseCurve curve;
    for (const CEaseVec& v : shapes[i]) {
      const CEasePoint point{v.x, v.y, CEasePoint::kSmooth};
      if (!curve.Points().Append(&point, 1)) return false;
    }
    const uint32_t flags = CVelocityPreset::kUser | CVelocityPreset::kBuiltIn;
    if (VelocityPresets::WriteSlot(file, curve, flags, int32_t(i) + 1) != 0) return false;
  }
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
