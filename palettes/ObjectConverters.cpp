// The sixteen converters: one table row per kind of new object, and the steps every converter
// takes between making the object and handing it over.
#include "palettes/ObjectConverters.h"

#include <cstring>

#include "docwindow/CEditedDocument.h"
#include "editing/MatchPlacementAndSize.h"
#include "math/CDynArray.h"
#include "math/CRGBColor.h"
#include "objects/C3dCircle.h"
#include "objects/C3dCone.h"
#include "objects/C3dConeLight.h"
#include "objects/C3dCube.h"
#include "objects/C3dCubeLight.h"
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
#include "quorl/QuorlResults.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dLight.h"
#include "scene/C3dObject.h"
#include "scene/CDocumentModel.h"
#include "scene/CElementTable.h"
#include "terrain/C3dHeightField.h"

namespace {

// A light's own material glows half see-through; any other object's neither glows nor is.
constexpr float kLightTransparency = 0.5f;
// ValueChannel counts from the first channel after the colour channels, so the transparency
// channel's own number is shifted down by kColorChannels.
constexpr int32_t kTransValue = C3dBaseMaterial::kTrans - C3dBaseMaterial::kColorChannels;
constexpr uint32_t kTrackerGrowth = 8;

// Selects what is special to a new kind. Prepare acts on the terrain, lattice, stone and torus
// values; kLight passes through it without effect and is acted on in SharedSteps, where the old
// object is at hand; kStone matters in both.
enum class Preparation { kNone, kTerrain, kSymLattice, kStone, kTorus, kLight };

// One row describes one conversion: how to make the object, which old objects to leave alone, and
// the extra work. A new kind needs a row, a wrapper and an entry in kConverters.
struct Target {
  C3dObject::Creator create;
  FourCC excludedFamily;  // 0: the kind is excluded in any family
  FourCC excludedKind;
  Preparation preparation;
};

constexpr FourCC kObjects = C3dObject::kFamily;
constexpr FourCC kLights = C3dLight::kLightFamily;
constexpr FourCC kAny = 0;

// clang-format off
constexpr Target kPlane{&C3dPlane::Create, kAny, C3dPlane::kKind, Preparation::kNone};
constexpr Target kSlab{&C3dSlab::Create, kAny, C3dSlab::kKind, Preparation::kNone};
constexpr Target kTerrain{&C3dHeightField::CreatePlain, kAny, C3dHeightField::kKindPlain, Preparation::kTerrain};
constexpr Target kStone{&C3dTriMeshType2::Create, kAny, C3dTriMeshType2::kKind, Preparation::kStone};
// Only the symmetric kind is excluded here and only the plain kind in the terrain row, so each of
// the two height fields can be converted into the other.
constexpr Target kSymLattice{&C3dHeightField::CreateSymmetric, kAny, C3dHeightField::kKindSymmetric, Preparation::kSymLattice};
// Family and kind must both match for the exclusion, so a sphere whose family is not kObjects is
// still replaced by a new sphere.
constexpr Target kSphere{&C3dSphere::Create, kObjects, C3dSphere::kKind, Preparation::kNone};
constexpr Target kTorus{&C3dTorusType::Create, kAny, C3dTorusType::kKind, Preparation::kTorus};
constexpr Target kCylinder{&C3dCylinder::Create, kObjects, C3dCylinder::kKind, Preparation::kNone};
constexpr Target kCube{&C3dCube::Create, kObjects, C3dCube::kKind, Preparation::kNone};
constexpr Target kPyramid{&C3dPyramid::Create, kObjects, C3dPyramid::kKind, Preparation::kNone};
constexpr Target kCone{&C3dCone::Create, kObjects, C3dCone::kKind, Preparation::kNone};
constexpr Target kDisk{&C3dCircle::Create, kAny, C3dCircle::kKind, Preparation::kNone};
constexpr Target kSquare{&C3dSquare::Create, kAny, C3dSquare::kKind, Preparation::kNone};
constexpr Target kRadialLight{&C3dSphereLight::Create, kLights, C3dSphereLight::kKind, Preparation::kLight};
constexpr Target kSpotLight{&C3dConeLight::Create, kLights, C3dConeLight::kKind, Preparation::kLight};
constexpr Target kSquareSpotLight{&C3dPyrLightType::Create, kLights, C3dPyrLightType::kKind, Preparation::kLight};
constexpr Target kParallelLight{&C3dCubeLight::Create, kLights, C3dCubeLight::kKind, Preparation::kLight};
// clang-format on

bool IsOfKind(const C3dObject& object, FourCC family, FourCC kind) {
  return object.GetKind() == kind && (family == kAny || object.GetFamily() == family);
}

// Gives the object's material the glow flag and transparency of its role. A material that must
// change while others share it is copied first, so that only this object's look changes.
int32_t SetGlowMaterial(C3dObject& object, bool light) {
  C3dBaseMaterial* material = object.Material();
  if (!material) return kResultOK;
  const float transparency = light ? kLightTransparency : 0.0f;
  const bool glows = (material->Flags() & C3dBaseMaterial::kGlow) != 0;
  // Leaving here when nothing would change keeps a shared material shared. The exact float
  // comparison works because 0.5 and 0 are held exactly, and they are the values this function
  // stores.
  if (glows == light && material->ValueChannel(kTransValue).value == transparency) return kResultOK;
  if (material->UseCount() > 1) {
    C3dBaseMaterial* own = C3dBaseMaterial::Create();
    if (!own) return kResultOutOfMemory;
    if (const int32_t error = own->CopyFrom(*material)) {
      delete own;
      return error;
    }
    object.SetMaterial(own);
    material = own;
  }
  material->SetFlags(C3dBaseMaterial::kGlow, light);
  material->ValueChannel(kTransValue).value = transparency;
  return kResultOK;
}

// The light values of the old light with its light material, or a plain white light.
void SetLightBlock(C3dLight& light, const C3dObject& old) {
  // The cast asks for the old object's actual type, so its family plays no part. For an old object
  // that is not a C3dLight, the new light's own light material stays as it was.
  if (const auto* from = dynamic_cast<const C3dLight*>(&old)) {
    light.SetColor(from->Color());
    light.SetIntensity(from->Intensity());
    light.SetRadius(from->Radius());
    light.SetShadowAmbient(from->ShadowAmbient());
    light.SetLightMaterial(from->GetLightMaterial());
    return;
  }
  light.SetColor(CRGBColor(1.0f, 1.0f, 1.0f));
  light.SetIntensity(C3dLight::kNewIntensity);
  light.SetRadius(C3dLight::kNewRadius);
}

// Makes both flag words equal to the source's. Setting with true only adds bits, so without the
// clearing a target of 0x3 and a source of 0x4 would end as 0x7.
void CopyFlagWords(C3dObject& to, const C3dObject& from) {
  to.ClearFlags();
  to.SetFlags(from.Flags(), true);
  to.ClearRenderFlags();
  to.SetRenderFlags(from.RenderFlags(), true);
}

// The preparation of the new kind, before the shared steps.
int32_t Prepare(C3dObject& object, Preparation preparation) {
  switch (preparation) {
    case Preparation::kTerrain:
    case Preparation::kSymLattice: {
      auto& field = static_cast<C3dHeightField&>(object);
      // Set for both height fields, so a plain terrain has symmetry turned off explicitly, and
      // before NewFractal, so that the setting is in place when the shape is made.
      field.SetSymmetric(preparation == Preparation::kSymLattice);
      return field.NewFractal();
    }
    case Preparation::kStone:
      if (static_cast<C3dTriMeshType2&>(object).MakeStone() != kResultOK) return kResultOutOfMemory;
      object.SetRenderFlags(C3dObject::kRenderStone, true);
      return kResultOK;
    case Preparation::kTorus:
      static_cast<C3dTorusType&>(object).SetShape(C3dTorusType::kNewMajorRadius,
                                                  C3dTorusType::kNewMinorRadius);
      return kResultOK;
    case Preparation::kLight:
    case Preparation::kNone:
      return kResultOK;
  }
  return kResultOK;
}

// Attributes, the material's role, the light block and the placement.
int32_t SharedSteps(const ConversionContext& context, const Target& target, C3dObject& old, C3dObject& made) {
  // The attributes go first because later steps correct them: they bring the old object's
  // material, which SetGlowMaterial adapts or copies, and its render flags, to which the light and
  // stone bits are added afterwards.
  if (const int32_t error = CopyConversionAttributes(context.window, &old, &made)) return error;
  // Reads the family as the attribute copy left it, not the target row. The light family alone
  // does not prove that the object is a C3dLight, so the cast below also requires the kLight
  // preparation.
  const bool light = made.GetFamily() == kLights;
  if (const int32_t error = SetGlowMaterial(made, light)) return error;
  if (light) {
    CopyFlagWords(made, old);
    // Must follow CopyFlagWords, which clears the render flags and would drop these two bits.
    made.SetRenderFlags(C3dLight::kRenderIsLight | C3dLight::kRenderShapedLight, true);
    if (target.preparation == Preparation::kLight) SetLightBlock(static_cast<C3dLight&>(made), old);
  }
  if (const int32_t error = MatchPlacementAndSize(&old, &made)) return error;
  // The stone bit from Prepare is set again because the attribute copy has since brought in the
  // old object's render flags.
  if (target.preparation == Preparation::kStone)
    made.SetRenderFlags(C3dObject::kRenderStone | C3dTriMeshType2::kRenderSolid, true);
  return kResultOK;
}

// A shared step failed: the trackers the new object took go back to the old one, and the new
// object goes as a failed creation does, so that nothing has changed.
void DiscardConverted(C3dObject& old, C3dObject* made) {
  // The trackers are gathered before one is moved, since SetTrackTarget can change the list being
  // walked: with trackers A and B, taking A away could put B at index 0 while the loop went on to
  // index 1.
  CDynArray<C3dObject*> trackers(CDynParms(0, kTrackerGrowth));
  for (uint32_t i = 0; i < made->TrackerCount(); ++i) {
    C3dObject* tracker = made->Tracker(i);
    if (!trackers.Append(&tracker, 1)) break;
  }
  for (uint32_t i = 0; i < trackers.Count(); ++i) trackers[i]->SetTrackTarget(&old);
  DeleteElement(made);
}

// Runs a conversion in stages, each with its own cleanup: plain delete before the table is
// involved, DeleteElement from table.Add on, and DiscardConverted once SharedSteps may have moved
// trackers. made stays null until the replacement starts, so an error with made set can only come
// from ReplaceConvertedObject.
int32_t Convert(const ConversionContext& context, const Target& target, C3dObject* old, C3dObject*& made) {
  made = nullptr;
  if (!old || old->IsGroup() || IsOfKind(*old, target.excludedFamily, target.excludedKind)) return kResultOK;
  CElementTable& table = context.conversionTable && context.conversionTable->IsValid()
                             ? *context.conversionTable
                             : context.window.Model().Elements();
  C3dObject* object = target.create();
  if (!object) return kResultOutOfMemory;
  if (!object->IsValid()) {
    delete object;
    return kResultNotValid;
  }
  if (const int32_t error = table.Add(object)) {
    DeleteElement(object);
    return error;
  }
  // Defaults come before Prepare and SharedSteps, which replace some of them; set later, they
  // could undo that work.
  object->SetDefaults();
  if (const int32_t error = Prepare(*object, target.preparation)) {
    DeleteElement(object);
    return error;
  }
  if (const int32_t error = SharedSteps(context, target, *old, *object)) {
    DiscardConverted(*old, object);
    return error;
  }
  // A replacement refused before it began changes nothing either.
  if (!old->IsValid()) {
    DiscardConverted(*old, object);
    return kResultNotHandled;
  }
  made = object;
  return ReplaceConvertedObject(context, old, object);
}

struct NamedConverter {
  const char* name;
  ObjectConverter converter;
};

// The names are compared byte for byte with the list's choices. The slab has no entry, being
// reached through the plane converter with Alt.
constexpr NamedConverter kConverters[] = {
    {"convert to plane", &ConvertToPlane},
    {"convert to terrain", &ConvertToTerrain},
    {"convert to stone", &ConvertToStone},
    {"convert to sym lattice", &ConvertToSymLattice},
    {"convert to sphere", &ConvertToSphere},
    {"convert to torus", &ConvertToTorus},
    {"convert to cylinder", &ConvertToCylinder},
    {"convert to cube", &ConvertToCube},
    {"convert to pyramid", &ConvertToPyramid},
    {"convert to cone", &ConvertToCone},
    {"convert to disk", &ConvertToDisk},
    {"convert to square", &ConvertToSquare},
    {"convert to radial light", &ConvertToRadialLight},
    {"convert to spot light", &ConvertToSpotLight},
    {"convert to square spot light", &ConvertToSquareSpotLight},
    {"convert to parallel light", &ConvertToParallelLight},
};

}  // namespace

// A plane is never made from a plane; with Alt the new object is a slab, never made from a slab.
int32_t ConvertToPlane(const ConversionContext& context, C3dObject* old, C3dObject*& made) {
  made = nullptr;
  // Tested whether or not Alt is held: a plane with Alt gives nothing, a slab without Alt becomes
  // a plane, and a slab with Alt is turned down by Convert.
  if (old && old->GetKind() == C3dPlane::kKind) return kResultOK;
  return Convert(context, context.alt ? kSlab : kPlane, old, made);
}

int32_t ConvertToTerrain(const ConversionContext& c, C3dObject* old, C3dObject*& made) {
  return Convert(c, kTerrain, old, made);
}
int32_t ConvertToStone(const ConversionContext& c, C3dObject* old, C3dObject*& made) {
  return Convert(c, kStone, old, made);
}
int32_t ConvertToSymLattice(const ConversionContext& c, C3dObject* old, C3dObject*& made) {
  return Convert(c, kSymLattice, old, made);
}
int32_t ConvertToSphere(const ConversionContext& c, C3dObject* old, C3dObject*& made) {
  return Convert(c, kSphere, old, made);
}
// An existing torus is left alone and so keeps its radii; another object gets a torus with the
// fixed starting radii, before its size is matched to the old one.
int32_t ConvertToTorus(const ConversionContext& c, C3dObject* old, C3dObject*& made) {
  return Convert(c, kTorus, old, made);
}
int32_t ConvertToCylinder(const ConversionContext& c, C3dObject* old, C3dObject*& made) {
  return Convert(c, kCylinder, old, made);
}
int32_t ConvertToCube(const ConversionContext& c, C3dObject* old, C3dObject*& made) {
  return Convert(c, kCube, old, made);
}
int32_t ConvertToPyramid(const ConversionContext& c, C3dObject* old, C3dObject*& made) {
  return Convert(c, kPyramid, old, made);
}
int32_t ConvertToCone(const ConversionContext& c, C3dObject* old, C3dObject*& made) {
  return Convert(c, kCone, old, made);
}
int32_t ConvertToDisk(const ConversionContext& c, C3dObject* old, C3dObject*& made) {
  return Convert(c, kDisk, old, made);
}
int32_t ConvertToSquare(const ConversionContext& c, C3dObject* old, C3dObject*& made) {
  return Convert(c, kSquare, old, made);
}
int32_t ConvertToRadialLight(const ConversionContext& c, C3dObject* old, C3dObject*& made) {
  return Convert(c, kRadialLight, old, made);
}
int32_t ConvertToSpotLight(const ConversionContext& c, C3dObject* old, C3dObject*& made) {
  return Convert(c, kSpotLight, old, made);
}
int32_t ConvertToSquareSpotLight(const ConversionContext& c, C3dObject* old, C3dObject*& made) {
  return Convert(c, kSquareSpotLight, old, made);
}
int32_t ConvertToParallelLight(const ConversionContext& c, C3dObject* old, C3dObject*& made) {
  return Convert(c, kParallelLight, old, made);
}

// The match is case-sensitive: "Convert to cube" gives null, which the caller must check for
// before calling through the result.
ObjectConverter FindObjectConverter(const char* name) {
  if (!name) return nullptr;
  for (const NamedConverter& c : kConverters)
    if (std::strcmp(c.name, name) == 0) return c.converter;
  return nullptr;
}
