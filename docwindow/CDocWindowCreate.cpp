// The creation commands of the create palette: one table row per kind of new object.

#include <cmath>
#include <cstring>

#include "app/CElementMessage.h"
#include "docwindow/CDocWindow.h"
#include "files/CPrefsFile.h"
#include "math/CMath.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dCircle.h"
#include "objects/C3dCone.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCube.h"
#include "objects/C3dCubeLight.h"
#include "objects/C3dCylLight.h"
#include "objects/C3dCylinder.h"
#include "objects/C3dPlane.h"
#include "objects/C3dPyrLightType.h"
#include "objects/C3dPyramid.h"
#include "objects/C3dSlab.h"
#include "objects/C3dSphere.h"
#include "objects/C3dSphereLight.h"
#include "objects/C3dSquare.h"
#include "objects/C3dTorusType.h"
#include "objects/mesh/C3dTriMeshType2.h"
#include "quorl/CAppl.h"
#include "quorl/CBusyPointer.h"
#include "quorl/CEvent.h"
#include "quorl/QuorlResults.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"
#include "scene/C3dObject.h"
#include "terrain/C3dHeightField.h"

namespace {

// 8 x the square root of 2: how far in front of the camera a new object appears.
constexpr double kInViewDistance = 11.31370849898;
constexpr double kRightAngle = 1.57079632679489661923;
// Planes and slabs are moved by up to this much so that two of them never share a height.
constexpr double kPlaneJitter = 0.001;
constexpr int32_t kNoPreset = -1;
constexpr int32_t kWaterCategory = 3, kCloudCategory = 4, kStoneCategory = 2;
constexpr int32_t kLightCreateFamily = 3;
// Second flags word.
constexpr uint32_t kRenderWaterBoth = 0x20000000;
// Object flags word of the shaped lights.
constexpr uint32_t kLightFlagsCleared = 0x2000000 | 0x8000000;
constexpr uint32_t kLightFlagsSet = 0x4000000 | 0x10000000;
constexpr double kSymLatticeClipMin = 0.03;
constexpr int32_t kTerrainFirstKey = 7, kTerrainLastKey = 11;

}  // namespace

struct CDocWindow::CreationKind {
  // Which way a plane's or slab's height is jittered. Water is made at the height of the side
  // views' eyes (y = 1): lowered, it stays below them, where lifted it would show them the
  // underside of the water.
  enum class Jitter { kNone, kUp, kDown };
  enum class Setup {
    kNone,
    kWater,
    kTerrain,
    kSymLattice,
    kStone,
    kTorus,
    kRadialLight,
    kShapedLight,
    kVFace
  };
  const char* name;
  bool slab;  // the variant of the plane entries
  ObjectCreator creator;
  int32_t category;  // preset category unless Ctrl is held, or kNoPreset
  C3dVector position;
  Jitter jitter;
  double inViewY;
  C3dVector size;
  bool sizeFirst;
  C3dVector rotation;
  int32_t family;
  int32_t nameEntry;
  Setup setup;
};

namespace {

using Kind = CDocWindow::CreationKind;
using Setup = Kind::Setup;
using Jitter = Kind::Jitter;
constexpr Jitter kStay = Jitter::kNone, kUp = Jitter::kUp, kDown = Jitter::kDown;
const C3dVector kNoTurn(0.0, 0.0, 0.0);
const C3dVector kUpright(-kRightAngle, 0.0, 0.0);
const C3dVector kTwo(2.0, 2.0, 2.0);

C3dObject* MakeStone() { return C3dTriMeshType2::Create(); }

// One row per kind: name, slab variant, creator, preset category, position, jitter, y in view, size,
// size before position, rotation, family, name entry, set-up.
// clang-format off
const Kind kCreateKinds[] = {
    {"water plane", false, &C3dPlane::Create, kWaterCategory, {0, 1, 0}, kDown, -1, {8, 0, 8}, false, kNoTurn, 2, 2, Setup::kWater},
    {"water plane", true, &C3dSlab::Create, kWaterCategory, {0, 0, 0}, kDown, -2, {8, 2, 8}, false, kNoTurn, 2, 3, Setup::kNone},
    {"cloud plane", false, &C3dPlane::Create, kCloudCategory, {0, 4, 0}, kUp, 1, {8, 0, 8}, false, kNoTurn, 8, 2, Setup::kNone},
    {"cloud plane", true, &C3dSlab::Create, kCloudCategory, {0, 5, 0}, kUp, 2, {8, 2, 8}, false, kNoTurn, 8, 3, Setup::kNone},
    {"ground plane", false, &C3dPlane::Create, kNoPreset, {0, 0.0009765625, 0}, kUp, -1.5, {16, 0, 16}, false, kNoTurn, 0, 2, Setup::kNone},
    {"ground plane", true, &C3dSlab::Create, kNoPreset, {0, -0.9990234375, 0}, kUp, -2.5, {16, 2, 16}, false, kNoTurn, 0, 3, Setup::kNone},
    {"terrain", false, &C3dHeightField::CreatePlain, kNoPreset, {0, 1, 0}, kStay, 0, {8, 2, 8}, false, kNoTurn, 0, 5, Setup::kTerrain},
    {"stone", false, &MakeStone, kStoneCategory, {0, 0, 0}, kStay, 0, {0, 0, 0}, false, kNoTurn, 20, 4, Setup::kStone},
    {"sym lattice", false, &C3dHeightField::CreateSymmetric, kNoPreset, {0, 1, 0}, kStay, 0, kTwo, false, kNoTurn, 0, 6, Setup::kSymLattice},
    {"sphere", false, &C3dSphere::Create, kNoPreset, {0, 1, 0}, kStay, 0, kTwo, false, kNoTurn, 0, 1, Setup::kNone},
    {"ellipsoid", false, &C3dSphere::Create, kNoPreset, {0, 2, 0}, kStay, 0, {2, 4, 2}, false, kNoTurn, 0, 1, Setup::kNone},
    {"squashed sphere", false, &C3dSphere::Create, kNoPreset, {0, 0.5, 0}, kStay, 0, {2, 2, 1}, true, kUpright, 0, 1, Setup::kNone},
    {"torus", false, &C3dTorusType::Create, kNoPreset, {0, 1, 0}, kStay, 0, {2, 0.5, 2}, true, kUpright, 0, 8, Setup::kTorus},
    {"tuboid", false, &C3dCylinder::Create, kNoPreset, {0, 0.25, 0}, kStay, 0, {0.5, 4, 0.5}, true, {0, 0, kRightAngle}, 0, 12, Setup::kNone},
    {"cylinder", false, &C3dCylinder::Create, kNoPreset, {0, 1, 0}, kStay, 0, kTwo, false, kNoTurn, 0, 12, Setup::kNone},
    {"squashed cylinder", false, &C3dCylinder::Create, kNoPreset, {0, 0.25, 0}, kStay, 0, {2, 0.5, 2}, false, kNoTurn, 0, 12, Setup::kNone},
    {"stretched cylinder", false, &C3dCylinder::Create, kNoPreset, {0, 2, 0}, kStay, 0, {2, 4, 1}, false, kNoTurn, 0, 12, Setup::kNone},
    {"cube", false, &C3dCube::Create, kNoPreset, {0, 1, 0}, kStay, 0, kTwo, false, kNoTurn, 0, 0, Setup::kNone},
    {"brickoid", false, &C3dCube::Create, kNoPreset, {0, 0.25, 0}, kStay, 0, {0.5, 0.5, 2}, false, kNoTurn, 0, 0, Setup::kNone},
    {"stretched cube", false, &C3dCube::Create, kNoPreset, {0, 2, 0}, kStay, 0, {1, 4, 2}, false, kNoTurn, 0, 0, Setup::kNone},
    {"pyramid", false, &C3dPyramid::Create, kNoPreset, {0, 1, 0}, kStay, 0, kTwo, false, kNoTurn, 0, 11, Setup::kNone},
    {"squashed pyramid", false, &C3dPyramid::Create, kNoPreset, {0, 0.25, 0}, kStay, 0, {2, 0.5, 2}, false, kNoTurn, 0, 11, Setup::kNone},
    {"stretched pyramid", false, &C3dPyramid::Create, kNoPreset, {0, 2, 0}, kStay, 0, {1, 4, 2}, false, kNoTurn, 0, 11, Setup::kNone},
    {"cone", false, &C3dCone::Create, kNoPreset, {0, 1, 0}, kStay, 0, kTwo, false, kNoTurn, 0, 7, Setup::kNone},
    {"stretched cone", false, &C3dCone::Create, kNoPreset, {0, 2, 0}, kStay, 0, {1, 4, 2}, false, kNoTurn, 0, 7, Setup::kNone},
    {"squashed cone", false, &C3dCone::Create, kNoPreset, {0, 0.5, 0}, kStay, 0, {1, 4, 1}, true, kUpright, 0, 7, Setup::kNone},
    {"2d Hdisk", false, &C3dCircle::Create, kNoPreset, {0, 0.25, 0}, kStay, -1, {2, 0, 2}, false, kNoTurn, 0, 13, Setup::kNone},
    {"2d Vdisk", false, &C3dCircle::Create, kNoPreset, {0, 1, 0}, kStay, 0, {2, 0, 2}, true, kUpright, 0, 13, Setup::kNone},
    {"2d Hface", false, &C3dSquare::Create, kNoPreset, {0, 0.25, 0}, kStay, -1, {2, 0, 2}, false, kNoTurn, 0, 14, Setup::kNone},
    {"2d Vface", false, &C3dSquare::Create, kNoPreset, {0, 1, 0}, kStay, 0, {2, 0, 2}, true, kUpright, 0, 14, Setup::kVFace},
    {"radial light", false, &C3dSphereLight::Create, kNoPreset, {0, 3, 0}, kStay, 0, kTwo, false, kNoTurn, kLightCreateFamily, 17, Setup::kRadialLight},
    {"spotlight", false, &C3dConeLight::Create, kNoPreset, {0, 3, 0}, kStay, 0, kTwo, false, kNoTurn, kLightCreateFamily, 18, Setup::kShapedLight},
    {"square spotlight", false, &C3dPyrLightType::Create, kNoPreset, {0, 3, 0}, kStay, 0, kTwo, false, kNoTurn, kLightCreateFamily, 19, Setup::kShapedLight},
    {"parallel light", false, &C3dCubeLight::Create, kNoPreset, {0, 3, 0}, kStay, 0, kTwo, false, kNoTurn, kLightCreateFamily, 16, Setup::kShapedLight},
    {"parallel light", true, &C3dCylLight::Create, kNoPreset, {0, 3, 0}, kStay, 0, kTwo, false, kNoTurn, kLightCreateFamily, 20, Setup::kShapedLight},
};
// clang-format on

const Kind& KindAt(size_t i) { return kCreateKinds[i]; }

const Kind* FindKind(const char* name, bool variant) {
  for (const Kind& k : kCreateKinds)
    if (std::strcmp(k.name, name) == 0 && k.slab == variant) return &k;
  return nullptr;
}

bool KeyHeld(int32_t key) {
  CAppl* appl = CAppl::Appl();
  return appl && appl->IsKeyDown(key);
}

void SetUpLight(C3dObject& object, bool shaped) {
  if (auto* light = dynamic_cast<C3dLight*>(&object)) {
    light->SetColor(CRGBColor(1.0f, 1.0f, 1.0f));
    light->SetIntensity(C3dLight::kNewIntensity);
    light->SetRadius(C3dLight::kNewRadius);
  }
  object.SetRenderFlags(C3dLight::kRenderIsLight | C3dLight::kRenderShapedLight, true);
  if (!shaped) return;
  if (auto* cone = dynamic_cast<C3dConeLight*>(&object)) cone->SetFalloff(0.0f);
  if (auto* cube = dynamic_cast<C3dCubeLight*>(&object)) cube->SetFalloffs(0.0f, 0.0f);
  if (auto* pyr = dynamic_cast<C3dPyrLightType*>(&object)) pyr->SetFalloffs(0.0f, 0.0f);
  if (auto* cyl = dynamic_cast<C3dCylLight*>(&object)) cyl->SetFalloff(0.0f);
  object.SetFlags(kLightFlagsCleared, false);
  object.SetFlags(kLightFlagsSet, true);
}

}  // namespace

int32_t CDocWindow::CreateObject(C3dObject*& out, ObjectCreator creator, bool copyDefault) {
  out = nullptr;
  C3dObject* object = creator ? creator() : nullptr;
  if (!object) return kResultOutOfMemory;
  if (!object->IsValid()) {
    delete object;
    return 13;
  }
  object->SetDefaults();
  C3dBaseMaterial* material = C3dBaseMaterial::Create();
  if (!material) {
    delete object;
    return kResultOutOfMemory;
  }
  object->SetMaterial(material);
  if (copyDefault && currentMaterial_) {
    if (int32_t err = material->CopyFrom(*currentMaterial_)) {
      delete object;
      return err;
    }
  }
  if (int32_t err = model_.Elements().Add(object)) {
    delete object;
    return err;
  }
  out = object;
  return 0;
}

int32_t CDocWindow::PlaceInView(C3dVector& position) {
  CPrefsFile prefs;
  if (!prefs.WasRead() || !prefs.NewObjectsInView()) return 1;
  C3dBaseCamera* main = Camera(kMainCamera);
  C3dBaseCamera* camera = ViewCamera() == main ? main : Camera(kDirectorCamera);
  if (!camera) return 1;
  C3dVector origin;
  camera->GetWorldPosition(origin);
  const C3dMatrix& world = camera->Transform().WorldMatrix();
  const C3dVector axis(world.m[2][0], world.m[2][1], world.m[2][2]);
  position = origin + axis * kInViewDistance;
  return 0;
}

int32_t CDocWindow::FinishCreation(C3dObject* object) {
  const int32_t rebuilt = RebuildObjectLists(true);
  ObjInfoChanged(kChangeObjects);
  selection_.Clear();
  selection_.Add(object, true);
  Redraw(true);
  CTimeContext& clock = model_.Clock();
  if (!clock.autoKey) return rebuilt;
  bool changed = false;
  for (int32_t parameter = 0; parameter <= C3dObject::kLastObjectParam; ++parameter) {
    // A base parameter that cannot have a track (the unused one) is passed over.
    if (!object->Tracks().GetTrack(parameter)) {
      if (int32_t err = object->CreateTrack(parameter)) return err;
      if (!object->Tracks().GetTrack(parameter)) continue;
    }
    if (int32_t err = object->SetKeyRange(clock.documentTime, changed, parameter, parameter)) return err;
  }
  clock.ExtendDuration();
  return 0;
}

int32_t CDocWindow::CreateKind(const CreationKind& kind, double aspect) {
  const CBusyPointer busy;
  const bool ctrl = KeyHeld(kVkControl);
  const bool preset = kind.category != kNoPreset && !ctrl;
  C3dObject* object = nullptr;
  // The stone's preset replaces its material; the others copy the default one first.
  if (int32_t err = CreateObject(object, kind.creator, !preset || kind.setup != Setup::kStone)) return err;
  C3dVector size = kind.size;
  C3dVector position = kind.position;
  switch (kind.setup) {
    case Setup::kWater:
      object->SetRenderFlags(kRenderWaterBoth, ctrl && KeyHeld(kVkShift));
      break;
    case Setup::kTerrain:
    case Setup::kSymLattice: {
      auto* field = static_cast<C3dHeightField*>(object);
      if (int32_t err = field->NewFractal()) {
        model_.Elements().Remove(object, true, false);
        return err;
      }
      if (kind.setup == Setup::kSymLattice) field->SetClip(kSymLatticeClipMin, field->ClipMax());
      break;
    }
    case Setup::kStone: {
      auto* mesh = static_cast<C3dTriMeshType2*>(object);
      if (mesh->MakeStone()) {
        model_.Elements().Remove(object, true, false);
        return kResultOutOfMemory;
      }
      mesh->Compact();
      const C3dBox& box = mesh->GetLocalBounds();
      size = (box.max - box.min) * 2.0;
      position = C3dVector(0.0, -2.0 * box.min.y, 0.0);
      object->SetRenderFlags(C3dObject::kRenderStone, true);
      break;
    }
    case Setup::kTorus:
      static_cast<C3dTorusType*>(object)->SetShape(C3dTorusType::kNewMajorRadius,
                                                   C3dTorusType::kNewMinorRadius);
      break;
    case Setup::kRadialLight:
    case Setup::kShapedLight:
      SetUpLight(*object, kind.setup == Setup::kShapedLight);
      break;
    case Setup::kVFace:
      size = aspect < 1.0 ? C3dVector(2.0, 0.0, 2.0 / aspect) : C3dVector(2.0 * aspect, 0.0, 2.0);
      break;
    case Setup::kNone:
      break;
  }
  if (preset) {
    C3dBaseMaterial* material = nullptr;
    if (int32_t err = PickPresetMaterial(kind.category, material)) return err;
    object->SetMaterial(material);
  }
  if (PlaceInView(position) == 0) position.y += kind.inViewY;
  if (kind.jitter != Jitter::kNone) {
    const int32_t r = CMath::random_(CMath::gs()) & 0x7fff;
    // Lowered water always ends below the side views' eyes, never level with them.
    position.y += kind.jitter == Jitter::kUp ? double(r) / 32767.0 * kPlaneJitter
                                             : -double(r + 1) / 32768.0 * kPlaneJitter;
  }
  if (kind.sizeFirst) {
    object->SetSize(size);
    object->SetWorldRotation(kind.rotation);
    object->SetWorldPosition(position);
  } else {
    object->SetWorldPosition(position);
    object->SetSize(size);
    object->SetWorldRotation(kind.rotation);
  }
  if (kind.setup != Setup::kTerrain) object->FoldLocalIntoOrigin();
  ApplyViewFamily(*object, kind.family);
  if (int32_t err = FormatObjectName(object, kind.nameEntry)) return err;
  if (kind.setup == Setup::kTerrain || kind.setup == Setup::kSymLattice) {
    // A terrain's shape is keyed whatever auto-key says.
    model_.Clock().ExtendDuration();
    bool changed = false;
    if (int32_t err =
            object->SetKeyRange(model_.Clock().documentTime, changed, kTerrainFirstKey, kTerrainLastKey))
      return err;
  }
  return FinishCreation(object);
}

int32_t CDocWindow::HandleCreateMessage(const CElementMessage& message) {
  if (message.kind != CElementMessage::kUsed || !message.elementName) return 0;
  const bool plane =
      message.NameIs("water plane") || message.NameIs("cloud plane") || message.NameIs("ground plane");
  const bool variant =
      plane ? message.Variant() != 0 : message.NameIs("parallel light") && KeyHeld(kVkControl);
  const Kind* kind = FindKind(message.elementName, variant);
  if (!kind) return 0;
  if (int32_t err = CreateKind(*kind)) return err;
  if (int32_t err = editBuffer_.PushCreationOfSelection()) return err;
  return kResultHandled;
}

int32_t CDocWindow::CreateWaterPlane() { return CreateKind(KindAt(0)); }
int32_t CDocWindow::CreateWaterSlab() { return CreateKind(KindAt(1)); }
int32_t CDocWindow::CreateCloudPlane() { return CreateKind(KindAt(2)); }
int32_t CDocWindow::CreateCloudSlab() { return CreateKind(KindAt(3)); }
int32_t CDocWindow::CreateGroundPlaneCommand() { return CreateKind(KindAt(4)); }
int32_t CDocWindow::CreateGroundSlab() { return CreateKind(KindAt(5)); }
int32_t CDocWindow::CreateTerrain() { return CreateKind(KindAt(6)); }
int32_t CDocWindow::CreateStone() { return CreateKind(KindAt(7)); }
int32_t CDocWindow::CreateSymLattice() { return CreateKind(KindAt(8)); }
int32_t CDocWindow::CreateSphere() { return CreateKind(KindAt(9)); }
int32_t CDocWindow::CreateEllipsoid() { return CreateKind(KindAt(10)); }
int32_t CDocWindow::CreateSquashedSphere() { return CreateKind(KindAt(11)); }
int32_t CDocWindow::CreateTorus() { return CreateKind(KindAt(12)); }
int32_t CDocWindow::CreateTuboid() { return CreateKind(KindAt(13)); }
int32_t CDocWindow::CreateCylinder() { return CreateKind(KindAt(14)); }
int32_t CDocWindow::CreateSquashedCylinder() { return CreateKind(KindAt(15)); }
int32_t CDocWindow::CreateStretchedCylinder() { return CreateKind(KindAt(16)); }
int32_t CDocWindow::CreateCube() { return CreateKind(KindAt(17)); }
int32_t CDocWindow::CreateBrickoid() { return CreateKind(KindAt(18)); }
int32_t CDocWindow::CreateStretchedCube() { return CreateKind(KindAt(19)); }
int32_t CDocWindow::CreatePyramid() { return CreateKind(KindAt(20)); }
int32_t CDocWindow::CreateSquashedPyramid() { return CreateKind(KindAt(21)); }
int32_t CDocWindow::CreateStretchedPyramid() { return CreateKind(KindAt(22)); }
int32_t CDocWindow::CreateCone() { return CreateKind(KindAt(23)); }
int32_t CDocWindow::CreateStretchedCone() { return CreateKind(KindAt(24)); }
int32_t CDocWindow::CreateSquashedCone() { return CreateKind(KindAt(25)); }
int32_t CDocWindow::CreateHorizontalDisk() { return CreateKind(KindAt(26)); }
int32_t CDocWindow::CreateVerticalDisk() { return CreateKind(KindAt(27)); }
int32_t CDocWindow::CreateHorizontalFace() { return CreateKind(KindAt(28)); }
int32_t CDocWindow::CreateVerticalFace(double aspect) {
  // A degenerate picture gives a square face.
  return CreateKind(KindAt(29), aspect > 0.0 && std::isfinite(aspect) ? aspect : 1.0);
}
int32_t CDocWindow::CreateRadialLight() { return CreateKind(KindAt(30)); }
int32_t CDocWindow::CreateSpotlight() { return CreateKind(KindAt(31)); }
int32_t CDocWindow::CreateSquareSpotlight() { return CreateKind(KindAt(32)); }
int32_t CDocWindow::CreateParallelLight() { return CreateKind(KindAt(33)); }
int32_t CDocWindow::CreateCylinderLight() { return CreateKind(KindAt(34)); }
