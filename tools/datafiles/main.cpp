// Writes the data files that hold the model's own elements: the default sky's two cloud textures
// and three categories of materials that new ground, water and stone objects draw from.
//   datafiles <data folder>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "materials/C3dTexture.h"
#include "quorl/CFileSp.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "scene/C3dBaseMaterial.h"
#include "scene/animation/ElementIds.h"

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
  texture->SetMapping(1, 0);
  texture->SetId(ElementIds::Allocate());
  texture->SetName(name);
  return texture;
}

struct Swatch {
  const char* name;
  float r, g, b;
  float diffuse, ambient, specular, reflection;
};

C3dBaseMaterial* Material(const Swatch& s) {
  C3dBaseMaterial* m = C3dBaseMaterial::Create();
  if (!m) return nullptr;
  m->ColorChannel(0).value[0] = s.r;
  m->ColorChannel(0).value[1] = s.g;
  m->ColorChannel(0).value[2] = s.b;
  m->ValueChannel(0).value = s.diffuse;
  m->ValueChannel(1).value = s.ambient;
  m->ValueChannel(2).value = s.specular;
  m->ValueChannel(4).value = s.reflection;
  m->SetId(ElementIds::Allocate());
  m->SetName(s.name);
  return m;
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

bool WriteCategory(const std::string& path, const std::vector<Swatch>& swatches) {
  CResourceEnv file(kCreator, MakeFourCC("Tmat"));
  CSubscriber buffer{CSuCreation(&file, 0)};
  for (const Swatch& s : swatches) {
    C3dBaseMaterial* m = Material(s);
    const bool written = m && m->WriteElement(&file, &buffer) == 0;
    delete m;
    if (!written) return false;
  }
  return Save(file, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: datafiles <data folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder + "/presets", ec);
  const bool ok = WriteClouds(folder) &&
                  WriteCategory(folder + "/presets/Ground Materials.tmat",
                                {{"Meadow", 0.36f, 0.52f, 0.22f, 0.8f, 0.2f, 0.05f, 0.0f},
                                 {"Dry Earth", 0.55f, 0.42f, 0.28f, 0.85f, 0.2f, 0.02f, 0.0f},
                                 {"Sand", 0.86f, 0.78f, 0.58f, 0.9f, 0.2f, 0.05f, 0.0f},
                                 {"Snow", 0.95f, 0.96f, 0.98f, 0.9f, 0.3f, 0.2f, 0.0f}}) &&
                  WriteCategory(folder + "/presets/Water Materials.tmat",
                                {{"Lake", 0.10f, 0.25f, 0.35f, 0.4f, 0.1f, 0.8f, 0.5f},
                                 {"Sea", 0.05f, 0.22f, 0.30f, 0.4f, 0.1f, 0.9f, 0.6f},
                                 {"Pond", 0.15f, 0.28f, 0.20f, 0.5f, 0.1f, 0.6f, 0.3f}}) &&
                  WriteCategory(folder + "/presets/Stone Materials.tmat",
                                {{"Granite", 0.55f, 0.53f, 0.52f, 0.85f, 0.2f, 0.15f, 0.0f},
                                 {"Slate", 0.30f, 0.32f, 0.36f, 0.8f, 0.2f, 0.25f, 0.05f},
                                 {"Sandstone", 0.72f, 0.55f, 0.38f, 0.85f, 0.2f, 0.05f, 0.0f}});
  return ok ? 0 : 1;
}
