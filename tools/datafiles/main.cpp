// Writes the data files that hold the model's own elements: the default sky's two cloud textures,
// three categories of materials that new ground, water and stone objects draw from, and two
// categories of texture presets for the preset library and the texture preset menus, and the time
// room's built-in velocity presets.
//   datafiles <data folder>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/documents/CPresetDescr.h"
#include "files/documents/SceneDocument.h"
#include "files/documents/VelocityPresets.h"
#include "mateditors/presets/PresetPreview.h"
#include "materials/C3dTexture.h"
#include "math/CMath.h"
#include "quorl/CImage.h"
#include "quorl/CFileSp.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "scene/C3dBaseMaterial.h"
#include "scene/animation/CEaseCurve.h"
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

// The side of the preset library's preview pictures.
constexpr int32_t kPreviewSide = 112;

struct TexturePreset {
  const char* name;
  const char* description;
  int32_t kind;  // the noise pattern
  uint32_t low, middle, high;
};

// A texture preset whose frequency, octaves and phase come from the project's random generator,
// seeded per category, so that the shipped files are the same on every build. Its preview is a
// flat picture of its middle colour: the library draws the texture itself when it is chosen.
bool WriteTextureCategory(const std::string& path, uint32_t seed, const std::vector<TexturePreset>& presets) {
  CResourceEnv file(kCreator, MakeFourCC("Ttnt"));
  CSubscriber buffer{CSuCreation(&file, 0)};
  CMath::gs() = CRndSeed{seed, 0, 0};
  for (const TexturePreset& p : presets) {
    const float frequency = 1.0f + float(CMath::random_(CMath::gs()) % 60) / 10.0f;
    const int32_t octaves = 2 + CMath::random_(CMath::gs()) % 5;
    const float amplitude = float(CMath::random_(CMath::gs()) % 90);
    C3dTexture* texture = C3dTexture::Create();
    if (!texture) return false;
    CTxtData& data = texture->TextureData();
    data.componentCount = 1;
    data.outputFlags = kTxtColor | kTxtValue;
    CTxtComponent& c = data.components[0];
    c.outputFlags = kTxtColor | kTxtValue;
    const int32_t code = NoiseCode(p.kind, 3, 0, octaves);
    c.noise = CTxtNoiseParams{code, 0.0f, 0.0f, {frequency, frequency, frequency}};
    c.phase = CTxtPhaseParams{code, amplitude, 0.0f, 0.0f, {frequency, frequency, frequency}};
    c.colorMap = CTxtColorMap{6, kTxtColorModeRgb, p.low, p.middle, p.high};
    texture->Prepare(false);
    texture->SetMapping(1, 0);
    texture->SetId(ElementIds::Allocate());
    texture->SetName(p.name);
    bool written = texture->WriteElement(&file, &buffer) == 0;
    const int32_t id = texture->Id();
    delete texture;
    CPresetDescr description;
    description.SetName(p.name);
    description.SetDescription(p.description);
    CImage preview(kPreviewSide, kPreviewSide);
    preview.SetIVs(0xFF000000u | p.middle);
    written = written && description.Write(file, CPresetDescr::kTextureType, id) == 0 &&
              WritePresetPreview(file, "txtprevcimage", id, preview) == 0;
    if (!written) return false;
  }
  return Save(file, path);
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
  const std::string folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder + "/presets", ec);
  const bool ok =
      WriteClouds(folder) &&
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
                     {"Sandstone", 0.72f, 0.55f, 0.38f, 0.85f, 0.2f, 0.05f, 0.0f}}) &&
      WriteTextureCategory(
          folder + "/presets/Ground Textures.ttnt", 7,
          {{"Moss", "Green patches over dark soil.", 6, 0x2E3A1C, 0x4F6B2A, 0x8CA35A},
           {"Gravel", "Grey stones of many sizes.", 1, 0x3C3C3A, 0x7A7874, 0xC4C0B8},
           {"Dry Mud", "Cracked brown earth.", 4, 0x4A3422, 0x7E5C3C, 0xB08A62},
           {"Lichen Rock", "Pale rock with yellow growth.", 6, 0x5A5850, 0x9A9684, 0xD6CC7A}}) &&
      WriteTextureCategory(folder + "/presets/Cloud Textures.ttnt", 11,
                           {{"Cirrus", "Thin high streaks.", 6, 0x000000, 0x9AA4B0, 0xFFFFFF},
                            {"Cumulus", "Heaped fair-weather clouds.", 6, 0x000000, 0xB8BEC6, 0xFFFFFF},
                            {"Overcast", "An even grey sky.", 1, 0x505458, 0x8C9096, 0xC8CCD0}}) &&
      WriteVelocityPresets(folder + "/presets/velocity presets.tnp");
  return ok ? 0 : 1;
}
