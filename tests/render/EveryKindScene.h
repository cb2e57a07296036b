#pragma once
// A scene with one object of every kind a document renders, side by side in view: each primitive,
// a boolean group, a mesh, a height field, every light kind seen by the camera, materials that
// reflect, refract, bump and carry procedural and picture textures, fog, and a motion path with an
// object riding on it. The document window puts every object into the table the render job
// reads, the path too; the scene can leave the path out of it, which must not change the picture.
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/BenchScenes.h"
#include "materials/C3dCImage.h"
#include "materials/CPictTexture.h"
#include "objects/C3dCircle.h"
#include "objects/C3dCone.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCube.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dCylLight.h"
#include "objects/C3dCylinder.h"
#include "objects/C3dGroupType.h"
#include "objects/C3dPyrLightType.h"
#include "objects/C3dPyramid.h"
#include "objects/C3dSlab.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSquare.h"
#include "objects/C3dTorusType.h"
#include "objects/GroupOperations.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "scene/C3dLight.h"
#include "scene/C3dPath.h"

namespace every_kind_scene {

using bench_scenes::BenchScene;
using bench_scenes::Material;

// Size, then rotation about y, then position.
inline void Put(C3dObject& object, const C3dVector& at, double size, double turn = 0.0) {
  C3dMatrix m;
  m.SetIdentity();
  m.Scale(size, size, size);
  C3dMatrix r;
  r.SetIdentity();
  r.m[0][0] = r.m[2][2] = std::cos(turn);
  r.m[0][2] = std::sin(turn);
  r.m[2][0] = -std::sin(turn);
  m = m * r;
  m.Translate(at.x, at.y, at.z);
  bench_scenes::Place(object, m);
}

// A 16 x 16 picture of coloured checks as a picture texture, which holds the picture's only use.
inline CPictTexture* ChecksTexture() {
  auto* picture = new C3dCImage;
  if (picture->Create(16, 16) != 0) {
    delete picture;
    return nullptr;
  }
  for (int32_t i = 0; i < 16 * 16; ++i)
    picture->SetPixel(i % 16, i / 16, ((i / 16 + i % 16) & 2) ? 0x80E02020u : 0x802040E0u);
  CPictTexture* texture = nullptr;
  if (CPictTexture::CreateWithImage(texture, picture) != 0) {
    delete picture;
    return nullptr;
  }
  return texture;
}

// A light seen by the camera rays, shining with the colour.
inline C3dLight* SeenLight(BenchScene& s, C3dObject* made, const C3dVector& at, const CRGBColor& colour) {
  auto* light = static_cast<C3dLight*>(made);
  s.Add(light, Material(1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.0f, 0.0f));
  light->SetColor(colour);
  light->SetIntensity(3.0);
  light->SetRadius(0.2);
  light->SetRenderFlags(
      C3dLight::kRenderIsLight | C3dLight::kRenderVisibleLight | C3dLight::kRenderShapedLight, true);
  Put(*light, at, 0.25);
  s.lights.Append(light, 1);
  return light;
}

// The path is made and carries its rider either way; `listPath` puts it into the object table.
inline bool Build(BenchScene& s, bool listPath) {
  if (!s.FoggySky(CRGBColor(0.5f, 0.6f, 0.8f), CRGBColor(0.7f, 0.7f, 0.75f))) return false;
  s.sky->Params().fogAmount = 0.3;
  s.Camera(C3dVector(0, 4, -13), C3dVector(0, 1, 0), 60.0);
  s.Sun(C3dVector(-3000, 4000, -2000), CRGBColor(1.0f, 0.95f, 0.9f));

  C3dTexture* turbulence = bench_scenes::TurbulentTexture();
  CPictTexture* checks = ChecksTexture();
  if (!turbulence || !checks) return false;
  C3dMatrix identity;
  identity.SetIdentity();
  C3dObject* ground =
      s.Add(C3dPlane::Create(),
            bench_scenes::Wearing(Material(0.7f, 0.7f, 0.7f, 0.6f, 0.1f, 0.0f, 0.2f), turbulence));
  bench_scenes::Place(*ground, identity);

  // The primitives in a row, each with a finish of its own.
  C3dBaseMaterial* glass = Material(0.9f, 0.95f, 1.0f, 0.1f, 0.0f, 0.8f, 0.1f);
  glass->ValueChannel(3).value = 0.8f;  // transparency
  glass->SetRefract(1.5f);
  C3dBaseMaterial* pictured = Material(0.8f, 0.8f, 0.8f, 0.7f, 0.1f, 0.2f, 0.0f);
  pictured->ColorChannel(0).driver = CMatChannel::kTrayA;
  pictured->SetChannelTexture(checks, 0, 0);
  C3dBaseMaterial* bumpy = Material(0.3f, 0.7f, 0.4f, 0.7f, 0.1f, 0.5f, 0.0f);
  bumpy->ValueChannel(5).value = 0.8f;  // bump
  bumpy->ValueChannel(5).driver = CMatChannel::kTrayA;
  bumpy->SetChannelTexture(bench_scenes::TurbulentTexture(), C3dBaseMaterial::kBump, 0);
  C3dBaseMaterial* mirror = Material(0.2f, 0.2f, 0.2f, 0.2f, 0.0f, 0.9f, 0.8f);
  const struct {
    C3dObject* (*create)();
    C3dBaseMaterial* material;
  } kinds[] = {{&C3dSphere::Create, glass},  {&C3dCube::Create, pictured},    {&C3dCylinder::Create, bumpy},
               {&C3dCone::Create, mirror},   {&C3dPyramid::Create, pictured}, {&C3dTorusType::Create, bumpy},
               {&C3dCircle::Create, mirror}, {&C3dSquare::Create, pictured}};
  double x = -5.25;
  for (const auto& kind : kinds) {
    C3dObject* object = kind.create();
    if (!object) return false;
    C3dBaseMaterial* material = C3dBaseMaterial::Create();
    if (!material || material->CopyFrom(*kind.material) != 0) return false;
    s.Add(object, material);
    Put(*object, C3dVector(x, 0.8, 0.0), 0.6, 0.4 * x);
    x += 1.5;
  }
  // The slab is a layer without end: a sheet of glass between the row and the lights, where no
  // face of anything else lies (of two faces in one place, the one a ray takes would depend on
  // the order of the tests).
  C3dObject* sheet = C3dSlab::Create();
  C3dBaseMaterial* sheetGlass = C3dBaseMaterial::Create();
  if (!sheet || !sheetGlass || sheetGlass->CopyFrom(*glass) != 0) return false;
  s.Add(sheet, sheetGlass);
  Put(*sheet, C3dVector(0.0, 2.2, 0.0), 0.3);
  for (C3dBaseMaterial* m : {glass, pictured, bumpy, mirror}) delete m;

  // A cube with a sphere cut out of it.
  auto* group = static_cast<C3dGroupType*>(C3dGroupType::Create());
  s.Add(group, Material(0.2f, 0.6f, 0.9f, 0.6f, 0.1f, 0.3f, 0.2f));
  C3dObject* block = C3dCube::Create();
  C3dObject* hole = C3dSphere::Create();
  for (C3dObject* member : {block, hole}) {
    s.owned.emplace_back(member);
    member->SetMaterial(Material(0.9f, 0.9f, 0.2f, 0.6f, 0.1f, 0.0f, 0.0f));
  }
  block->SetRenderFlags(C3dObject::kRenderBoolPositive, true);
  hole->SetRenderFlags(C3dObject::kRenderBoolNegative, true);
  if (group->Link().AttachChild(block) != 0 || group->Link().AttachChild(hole) != 0) return false;
  Put(*block, C3dVector(-4.0, 1.0, 3.0), 0.9);
  Put(*hole, C3dVector(-4.0, 1.6, 2.5), 0.7);

  // A fan of triangles and a ridge of terrain at the back.
  auto* mesh = static_cast<C3dTriMeshType2*>(C3dTriMeshType2::Create());
  for (int32_t i = 0; i < 12; ++i) {
    const double a = 0.5 * i, b = 0.5 * (i + 1);
    if (mesh->AddTriangle(C3dVector(0, 0, 0), C3dVector(std::cos(a), 1.0, std::sin(a)),
                          C3dVector(std::cos(b), 1.0, std::sin(b))) != 0)
      return false;
  }
  mesh->ComputeBounds();
  if (mesh->PrepareRayData() != 0) return false;
  s.Add(mesh, Material(0.8f, 0.8f, 0.8f, 0.6f, 0.1f, 0.5f, 0.3f));
  Put(*mesh, C3dVector(0.0, 0.2, 3.0), 1.2);
  constexpr int32_t kSide = 16;
  std::vector<uint16_t> samples(size_t(kSide) * kSide);
  for (int32_t z = 0; z < kSide; ++z)
    for (int32_t i = 0; i < kSide; ++i)
      samples[size_t(z) * kSide + size_t(i)] = uint16_t(4000 * ((i * 7 + z * 3) % 16));
  auto* terrain = static_cast<C3dHeightField*>(C3dHeightField::CreatePlain());
  s.Add(terrain, Material(0.4f, 0.5f, 0.3f, 0.8f, 0.05f, 0.0f, 0.0f));
  terrain->HeightMap().SetBytes(samples.data(), uint32_t(samples.size() * 2));
  terrain->HeightMap().SetGridSize(kSide);
  terrain->HeightMapChanged(0);
  Put(*terrain, C3dVector(4.0, 0.3, 3.0), 0.15);

  // Every light kind, up in the air where the camera sees it.
  C3dObject* (*const lightKinds[])() = {&C3dSphereLight::Create, &C3dConeLight::Create, &C3dCubeLight::Create,
                                        &C3dCylLight::Create, &C3dPyrLightType::Create};
  x = -4.0;
  for (auto create : lightKinds) {
    C3dObject* light = create();
    if (!light) return false;
    SeenLight(s, light, C3dVector(x, 3.0, 1.0), CRGBColor(0.9f, 0.8f, 0.6f));
    x += 2.0;
  }

  // The path runs across the front of the row, where the camera sees it in front of everything,
  // with a small sphere riding on it.
  auto* path = static_cast<C3dPath*>(C3dPath::Create());
  if (!path) return false;
  s.owned.emplace_back(path);
  path->SetMaterial(Material(1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f));
  if (listPath) s.objects.Append(path, 1);
  if (path->BuildDefaultKnots(8) != 0) return false;
  Put(*path, C3dVector(0.0, 1.0, -1.5), 1.0);
  C3dObject* rider = C3dSphere::Create();
  s.Add(rider, Material(1.0f, 0.5f, 0.0f, 0.8f, 0.2f, 0.3f, 0.0f));
  rider->SetFlags(C3dObject::kOnPath, true);
  rider->SetPathPosition(2.5f);
  if (path->AttachChild(rider) != 0) return false;
  rider->Transform().MutableLocalMatrix().Scale(0.3, 0.3, 0.3);
  rider->TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
  return PrepareGroupsForRender(s.objects);
}

inline bool WithPath(BenchScene& s) { return Build(s, true); }
inline bool WithPathOutOfTheTable(BenchScene& s) { return Build(s, false); }

}  // namespace every_kind_scene
