/*
 * Fills an element table with a fixed scene and hands back raw pointers to some of its elements.
 * Objects go through AddObject for their name, place and table entry, the sky is added directly,
 * and links, flags and keys follow. The shared picture list must exist before BuildScene runs,
 * since the marbled material takes its picture from there. Failures are reported through gtest
 * macros; this header does not include gtest itself, so the including file does so first.
 */
#pragma once
// A scene with one of every kind the document stores: a camera, primitives, a boolean group, a
// linked child, a motion path with an object on it, every light kind, a terrain, a mesh, the sky
// with keys, a tracking link and keyed tracks.
#include <cstdint>
#include <vector>

#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "materials/C3dTexture.h"
#include "materials/CPictTexture.h"
#include "math/C3dVector.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCube.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dCylLight.h"
#include "objects/C3dGroupType.h"
#include "objects/C3dPyrLightType.h"
#include "objects/C3dSphere.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSunLight.h"
#include "objects/C3dTorusType.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "render/sky/C3dBaseSky.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dPath.h"
#include "scene/CDocumentModel.h"
#include "scene/CElementTable.h"
#include "terrain/C3dHeightField.h"

// These pointers own nothing and are good only as long as the elements themselves. Of the lights
// only the sun is handed back.
struct BuiltScene {
  C3dObject* camera = nullptr;
  C3dObject* group = nullptr;
  C3dObject* member = nullptr;
  C3dObject* cutter = nullptr;
  C3dObject* parent = nullptr;
  C3dObject* linked = nullptr;
  C3dObject* path = nullptr;
  C3dObject* rider = nullptr;
  C3dObject* terrain = nullptr;
  C3dObject* mesh = nullptr;
  C3dObject* sun = nullptr;
  C3dElement* sky = nullptr;
};

// Spreads the objects along one slanting line: x = 4 puts the cutter at (4, 2, -4). EXPECT_EQ lets
// the build go on after a refused Add, so the object is returned either way.
inline C3dObject* AddObject(CElementTable& table, C3dObject* object, const char* name, double x) {
  object->SetName(name);
  object->SetWorldPosition(C3dVector(x, 0.5 * x, -x));
  EXPECT_EQ(table.Add(object), 0) << name;
  return object;
}

// Keys three places at times 0, 1 and 2. With x = 1 they are (1, 0, 1), (2, 2, 0) and (3, 4, -1),
// and the last one replaces the place AddObject gave. A failed ASSERT_EQ leaves only this
// function, not its caller.
inline void KeyPosition(C3dObject* object, double x) {
  bool changed = false;
  for (int i = 0; i < 3; ++i) {
    object->SetWorldPosition(C3dVector(x + i, 2.0 * i, 1.0 - i));
    ASSERT_EQ(object->SetKey(1.0 * i, changed, C3dObject::kParamPosition), 0);
  }
}

inline BuiltScene BuildScene(CElementTable& table) {
  BuiltScene s;
  s.camera = AddObject(table, C3dBaseCamera::Create(), "Main camera", 1.0);
  KeyPosition(s.camera, 3.0);

  s.group = AddObject(table, C3dGroupType::Create(), "Boolean group", 2.0);
  s.member = AddObject(table, C3dCube::Create(), "Block", 3.0);
  s.cutter = AddObject(table, C3dSphere::Create(), "Cutter", 4.0);
  EXPECT_EQ(s.group->AttachChild(s.member), 0);
  EXPECT_EQ(s.group->AttachChild(s.cutter), 0);
  s.member->SetRenderFlags(uint32_t(C3dObject::kRenderBoolPositive) | C3dGroupType::kRenderBoolMember, true);
  s.cutter->SetRenderFlags(uint32_t(C3dObject::kRenderBoolNegative) | C3dGroupType::kRenderBoolMember, true);
  s.group->SetRenderFlags(C3dGroupType::kRenderBooleanGroup, true);

  s.parent = AddObject(table, C3dTorusType::Create(), "Ring", 5.0);
  s.linked = AddObject(table, C3dSphere::Create(), "Moon of the ring", 6.0);
  EXPECT_EQ(s.parent->AttachChild(s.linked), 0);
  KeyPosition(s.linked, 1.0);

  // A material with a procedural texture on its diffuse colour and a picture texture on its
  // ambient colour, keyed at two times. The picture lives in the shared picture list.
  C3dBaseMaterial* material = C3dBaseMaterial::Create();
  material->SetName("Marbled");
  material->SetChannelTexture(C3dTexture::Create(), 0, 0);
  C3dCImage* picture = nullptr;
  EXPECT_EQ(C3dCImageList::Shared()->NewImage(picture, 5, 3), 0);
  // Every pixel differs: the low three bytes are 3i, 2i and i, at most 42, so none carries into
  // the next. i = 14 gives 0x800E1C2A.
  for (int32_t i = 0; i < 15; ++i) picture->Pixels()[i] = 0x80000000u | uint32_t(i * 0x010203);
  CPictTexture* pictureTexture = nullptr;
  EXPECT_EQ(CPictTexture::CreateWithImage(pictureTexture, picture), 0);
  material->SetChannelTexture(pictureTexture, 1, 0);
  bool keyed = false;
  EXPECT_EQ(material->SetKey(0.0, keyed, -1), 0);
  // Changed between the two keys, so the one at 1.5 is taken with 0.25 here.
  material->ColorChannel(0).value[1] = 0.25f;
  EXPECT_EQ(material->SetKey(1.5, keyed, -1), 0);
  s.linked->SetMaterial(material);

  s.path = AddObject(table, C3dPath::Create(), "Flight", 7.0);
  EXPECT_EQ(static_cast<C3dPath*>(s.path)->BuildDefaultKnots(4), 0);
  s.rider = AddObject(table, C3dCube::Create(), "Rider", 8.0);
  EXPECT_EQ(s.path->AttachChild(s.rider), 0);
  s.rider->SetFlags(C3dObject::kOnPath, true);
  s.rider->SetPathPosition(0.25f);

  AddObject(table, C3dSphereLight::Create(), "Bulb", 9.0);
  AddObject(table, C3dConeLight::Create(), "Spot", 10.0);
  AddObject(table, C3dCubeLight::Create(), "Box light", 11.0);
  AddObject(table, C3dCylLight::Create(), "Tube light", 12.0);
  AddObject(table, C3dPyrLightType::Create(), "Pyramid light", 13.0);
  s.sun = AddObject(table, C3dSunLight::Create(), "Sun", 14.0);

  auto* field = static_cast<C3dHeightField*>(C3dHeightField::CreatePlain());
  std::vector<uint16_t> samples(33 * 33);
  // Bits 16 to 31 of the product give scattered but repeatable heights: i = 0 gives 0, i = 1 gives
  // 0x9E37.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint16_t((i * 2654435761u) >> 16);
  EXPECT_EQ(field->HeightMap().SetBytes(samples.data(), uint32_t(samples.size() * 2)), 0);
  field->HeightMap().SetGridSize(33);
  EXPECT_EQ(field->HeightMapChanged(0), 0);
  s.terrain = AddObject(table, field, "Hills", 15.0);

  auto* mesh = static_cast<C3dTriMeshType2*>(C3dTriMeshType2::Create());
  EXPECT_EQ(mesh->AddTriangle(C3dVector(0, 0, 0), C3dVector(1, 0, 0), C3dVector(0, 1, 0)), 0);
  // Shares an edge with the first triangle and winds the same way, so the two make a flat unit
  // square.
  EXPECT_EQ(mesh->AddTriangle(C3dVector(1, 0, 0), C3dVector(1, 1, 0), C3dVector(0, 1, 0)), 0);
  mesh->ComputeBounds();
  mesh->ComputeFaceNormals();
  EXPECT_EQ(mesh->PrepareRayData(), 0);  // as every builder finishes a mesh for rays
  s.mesh = AddObject(table, mesh, "Sheet", 16.0);

  C3dBaseSky* sky = C3dBaseSky::Create();
  sky->SetName("Evening sky");
  // Flips two bits instead of setting them, so the stored flags differ from the defaults whatever
  // those are.
  sky->SetFlags(sky->Flags() ^ 0x5);
  sky->SetStarSeed(12345);
  sky->SetStarCounts(300, 2);
  bool changed = false;
  EXPECT_EQ(sky->SetKey(0.0, changed, -1), 0);
  EXPECT_EQ(sky->SetKey(2.0, changed, -1), 0);
  EXPECT_EQ(table.Add(sky), 0);
  s.sky = sky;

  EXPECT_EQ(s.camera->SetTrackTarget(s.terrain), 0);
  return s;
}
