#pragma once
// The standard benchmark scenes, built with the model's own objects, materials and textures as
// the reference scene files describe them (camera, sun, finish values, texture scale and colours): A (a
// terrain coloured by height with a reflective sphere under a low sun), B (a 10 x 10 grid of spheres on a
// plane) and C (B with every object wearing a turbulent procedural texture). The render benchmark times them;
// the passes' tests render them small.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "materials/C3dTexture.h"
#include "math/C3dMatrix.h"
#include "objects/C3dPlane.h"
#include "objects/C3dSphere.h"
#include "objects/C3dSunLight.h"
#include "quorl/CImage.h"
#include "render/CCameraProjection.h"
#include "render/CRenderJob.h"
#include "render/CRenderSettings.h"
#include "render/SkyAccess.h"
#include "render/sky/C3dBaseSky.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/CObjectTable.h"
#include "terrain/C3dHeightField.h"

namespace bench_scenes {

inline C3dVector Unit(const C3dVector& v) { return v / std::sqrt(Dot(v, v)); }

inline void Place(C3dObject& object, const C3dMatrix& m) {
  object.Transform().SetLocalMatrix(m);
  object.Transform().UpdateParams();
  object.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
}

// A material with the reference scene's finish values: its colour lit by the ambient light too.
inline C3dBaseMaterial* Material(float r, float g, float b, float diffuse, float ambient, float specular,
                                 float reflection) {
  C3dBaseMaterial* m = C3dBaseMaterial::Create();
  for (int32_t channel : {0, 1}) {
    m->ColorChannel(channel).value[0] = r;
    m->ColorChannel(channel).value[1] = g;
    m->ColorChannel(channel).value[2] = b;
  }
  m->ValueChannel(0).value = diffuse;
  m->ValueChannel(1).value = ambient;
  m->ValueChannel(2).value = specular;
  m->ValueChannel(4).value = reflection;
  return m;
}

struct BenchScene {
  int32_t width, height;
  CRenderSettings settings{CRenderSettings::kDefaultOptions};
  CCameraProjection projection;
  CObjectTable objects, lights;
  std::vector<std::unique_ptr<C3dObject>> owned;
  std::unique_ptr<C3dBaseSky> sky;  // none: black sky, no fog
  CRenderJob job;

  // A picture of width x height pixels through a job with the accelerator of the kind.
  BenchScene(FourCC accelerator, int32_t pictureWidth, int32_t pictureHeight)
      : width(pictureWidth), height(pictureHeight), job(SamplingPlan{}, 5, accelerator) {
    settings.skyValue1 = 1.0;
    settings.skyLightColour = CRGBColor(1.0f, 1.0f, 1.0f);  // the reference's ambient light
    job.settings = &settings;
    job.projection = &projection;
    job.objects = &objects;
    job.lights = &lights;
  }
  ~BenchScene() {
    for (size_t i = owned.size(); i-- > 0;) owned[i].reset();
  }
  C3dObject* Add(C3dObject* object, C3dBaseMaterial* material) {
    owned.emplace_back(object);
    object->SetMaterial(material);
    objects.Append(object, 1);
    return object;
  }
  void Sun(const C3dVector& towards, const CRGBColor& colour) {
    auto* sun = static_cast<C3dSunLight*>(C3dSunLight::Create());
    owned.emplace_back(sun);
    sun->SetSunVector(Unit(towards));
    sun->SetDerivedLight(Unit(towards), colour, 1.0);
    sun->SetRenderFlags(C3dLight::kRenderIsLight | C3dLight::kRenderNoFalloff, true);
    lights.Append(sun, 1);
  }
  // A camera at the eye looking at the target with the given horizontal angle in degrees.
  void Camera(const C3dVector& eye, const C3dVector& target, double angle) {
    const C3dVector forward = Unit(target - eye);
    const C3dVector right = Unit(Cross(C3dVector(0, 1, 0), forward));
    const C3dVector up = Cross(forward, right);
    // The film close to the eye: rays start at the film, and scene A is about a unit across.
    constexpr double kFocal = 0.001;
    const double filmWidth = 2.0 * kFocal * std::tan(angle * 0.5 * 3.14159265358979 / 180.0);
    projection.SetFilmFrame(right, up, forward, eye + forward * kFocal);
    projection.focalDistance = kFocal;
    projection.filmWidth = float(filmWidth);
    projection.filmHeight = float(filmWidth * height / width);
    job.SetCameraMatrix(projection.matrix);
  }
  bool Prepare() {
    return job.IsValid() && job.ComputeSceneBounds(true) && job.BuildAccelerator() &&
           job.PrepareMaterials() == 0 && job.ResetRayTree() && PrepareJobSky(job) == 0;
  }
  // A sky of one colour seen through fog of the given colour that thickens with distance as the
  // reference scene's does (about a fifth at one unit), the ambient light left as it was.
  bool FoggySky(const CRGBColor& colour, const CRGBColor& fog) {
    sky.reset(C3dBaseSky::Create());
    if (!sky) return false;
    sky->SetFlags(C3dBaseSky::kAtmosphere);
    CSkyParams& p = sky->Params();
    p.flat = colour;
    p.fog = fog;
    p.fogThick = 1000.0;  // as dense high up as at the ground
    p.fogAmount = 0.89;
    p.hazeAmount = 0.0;
    p.ambient = settings.skyLightColour;
    p.ambientInt = settings.skyValue1;
    p.shadowInt = settings.skyValue2;
    settings.sky = sky.get();
    return true;
  }
  void Render(CImage& picture) {
    C3dVector corner, eye;
    job.GetViewOrigin(corner, eye);
    CRenderJob::CollectEnclosingObjects(job, eye);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        float c[3];
        job.ShadePixel(c, eye, width, height, x, y, 1);
        picture.SetPixel(x, y, (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | uint32_t(c[2]));
      }
    job.GatherStatistics();
  }
};

// A texture's noise code word: dims (0-2 for one to three dimensions), pattern kind, octave mode
// and octave count.
constexpr int32_t NoiseCode(int32_t kind, int32_t dims, int32_t mode, int32_t count) {
  return dims + 4 * kind + 256 * (10 * mode + count);
}

// Scene C's texture, the reference's granite as near as our noise comes: smooth value noise summed
// over six octaves, each finer one weighing half the one before (granite's 1/f sum), at a point
// first displaced by six-octave noise (turbulence), folded about a value so that thin dark creases
// run where the sum crosses it (granite sums |0.5 - noise| octave by octave), through a dark green,
// brown and white ramp laid on in world space.
inline C3dTexture* TurbulentTexture() {
  C3dTexture* texture = C3dTexture::Create();
  if (!texture) return nullptr;
  CTxtData& data = texture->TextureData();
  data.componentCount = 1;
  data.outputFlags = kTxtColor;
  CTxtComponent& c = data.components[0];
  c.outputFlags = kTxtColor | kTxtValue;
  // Octave mode 0: the 1/f weights; five octaves after the first.
  const int32_t code = NoiseCode(6, 2, 0, 5);
  // Each octave halves the frequency of the one before: the finest at 256 per world unit (world
  // mapping halves the point first), the coarsest at 8, as granite's at the reference's scale.
  const float frequency = 512.0f;
  c.noise = CTxtNoiseParams{code, 0.0f, 0.0f, {frequency, frequency, frequency}};
  // The displacement works on the noise's own point: 10 of its units are a third of a world unit.
  const int32_t turbulence = NoiseCode(6, 2, 0, 6);
  c.phase = CTxtPhaseParams{turbulence, 100.0f, 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}};
  c.colorMap = CTxtColorMap{6, kTxtColorModeRgb, 0x334D1A, 0x99804D, 0xFFFFFF};
  // |1.5 v - 0.375|: the fold at 0.25, stretched so that the picture's colours spread about as the
  // reference's do.
  c.filter = CTxtFilter{4, 0, 1.5f, -0.375f};
  texture->Prepare(false);
  texture->SetMapping(1, 0);
  texture->SetScale(C3dVector(1, 1, 1));
  return texture;
}

// A material's diffuse and ambient colours taken from the texture (none: the plain colour).
inline C3dBaseMaterial* Wearing(C3dBaseMaterial* material, C3dTexture* texture) {
  if (texture)
    for (int32_t channel : {0, 1}) {
      material->ColorChannel(channel).driver = 0x10000000;  // tray A
      material->SetChannelTexture(texture, channel, 0);
    }
  return material;
}

// Scene B's spheres shine (specular 0.4); scene C's texture comes without a finish, so with a
// texture they do not.
inline void BuildSceneB(BenchScene& s, C3dTexture* texture) {
  s.Camera(C3dVector(0, 6, -12), C3dVector(0, 0, 0), 50.0);
  s.Sun(C3dVector(-3000, 4000, -2000), CRGBColor(1, 1, 1));
  const float specular = texture ? 0.0f : 0.4f;
  C3dMatrix m;
  m.SetIdentity();
  Place(*s.Add(C3dPlane::Create(), Wearing(Material(0.7f, 0.7f, 0.7f, 0.6f, 0.1f, 0.0f, 0.0f), texture)), m);
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      m.SetIdentity();
      m.Scale(0.4, 0.4, 0.4);
      m.Translate(-4.5 + i, 0.4, -4.5 + j);
      Place(*s.Add(C3dSphere::Create(),
                   Wearing(Material(0.8f, 0.3f, 0.2f, 0.6f, 0.1f, specular, 0.0f), texture)),
            m);
    }
}

// Scene A on the terrain of side x side samples (rows running towards +z), under the reference
// scene's fog; its sky is the fog's colour at any distance, so one colour stands for its gradient.
inline bool BuildSceneA(BenchScene& s, const std::vector<uint16_t>& samples, int32_t side) {
  if (!s.FoggySky(CRGBColor(0.75f, 0.85f, 1.0f), CRGBColor(0.8f, 0.85f, 0.9f))) return false;
  s.Camera(C3dVector(0.5, 0.32, -0.6), C3dVector(0.5, 0.08, 0.6), 55.0);
  s.Sun(C3dVector(-3000, 4000, -2000), CRGBColor(1.0f, 0.95f, 0.85f));
  auto* terrain = static_cast<C3dHeightField*>(C3dHeightField::CreatePlain());
  s.Add(terrain, Material(0.4f, 0.5f, 0.3f, 0.8f, 0.05f, 0.0f, 0.0f));
  terrain->HeightMap().SetBytes(samples.data(), uint32_t(samples.size() * 2));
  terrain->HeightMap().SetGridSize(side);
  terrain->HeightMapChanged(0);
  // Coloured by height: green at the bottom, brown at 0.6, white from 0.9 up.
  const struct {
    double at;
    double r, g, b;
  } stops[] = {{0.0, 0.3, 0.5, 0.2}, {0.6, 0.5, 0.45, 0.35}, {0.9, 1, 1, 1}, {1.0, 1, 1, 1}};
  uint32_t table[256];
  for (int32_t i = 0, k = 0; i < 256; ++i) {
    const double h = i / 255.0;
    while (k < 2 && h > stops[k + 1].at) ++k;
    const double f = (h - stops[k].at) / (stops[k + 1].at - stops[k].at);
    auto channel = [&](double a, double b) { return uint32_t(std::lround(255.0 * (a + (b - a) * f))); };
    table[i] = (channel(stops[k].r, stops[k + 1].r) << 16) | (channel(stops[k].g, stops[k + 1].g) << 8) |
               channel(stops[k].b, stops[k + 1].b);
  }
  terrain->SetGradient(table);
  const C3dBox& local = terrain->GetLocalBounds();
  // Onto the unit square, 0.25 high, with no scale kept in the origin matrix (Scale leaves the translation
  // alone, so it comes second).
  const double sx = 1.0 / (local.max.x - local.min.x), sy = 0.25 / (local.max.y - local.min.y),
               sz = 1.0 / (local.max.z - local.min.z);
  C3dMatrix m;
  m.SetIdentity();
  m.Scale(sx, sy, sz);
  m.Translate(-local.min.x * sx, -local.min.y * sy, -local.min.z * sz);
  C3dMatrix identity;
  identity.SetIdentity();
  terrain->Transform().SetOriginMatrix(identity);
  Place(*terrain, m);
  m.SetIdentity();
  m.Scale(0.05, 0.05, 0.05);
  m.Translate(0.55, 0.25, 0.45);
  Place(*s.Add(C3dSphere::Create(), Material(0.9f, 0.2f, 0.1f, 0.6f, 0.1f, 0.6f, 0.2f)), m);
  return true;
}

inline bool SceneB(BenchScene& s) {
  BuildSceneB(s, nullptr);
  return true;
}

inline bool SceneC(BenchScene& s) {
  C3dTexture* texture = TurbulentTexture();
  if (!texture) return false;
  BuildSceneB(s, texture);
  return true;
}

}  // namespace bench_scenes
