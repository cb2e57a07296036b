// The recursive trace-and-shade of one ray: nearest hit, shade record, local light with shadows,
// reflected and transmitted children, the medium's effects and the sky for rays that leave the
// scene. Rays live on the stack; nothing here allocates.
#include <cmath>
#include <limits>
#include <new>

#include "materials/CMaterialHit.h"
#include "materials/CShadeRecord.h"
#include "math/CRay.h"
#include "math/CRayTreeNode.h"
#include "math/CRenderStats.h"
#include "quorl/CSpoolMem.h"
#include "render/CMediumEffects.h"
#include "render/CRayAccelerator.h"
#include "render/CRenderJob.h"
#include "render/CRenderSettings.h"
#include "render/CStdIllumModel.h"
#include "render/CSurfaceCrossing.h"
#include "render/CVolumeShader.h"
#include "render/RenderColor.h"
#include "render/SkyAccess.h"
#include "scene/C3dBaseMaterial.h"
#include "scene/C3dObject.h"
#include "terrain/C3dHeightField.h"

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kChildStart = 0.0001;
const CRGBColor kWhite(1.0f, 1.0f, 1.0f);
const CRGBColor kBlack(0.0f, 0.0f, 0.0f);

// Material flags the tracer reads.
constexpr uint32_t kThick = 0x2;
constexpr uint32_t kGlow = 0x4;
constexpr uint32_t kClear = 0x8;
constexpr uint32_t kTextured = 0x40;
constexpr uint32_t kNoShadowCast = 0x80;
constexpr uint32_t kVolumeKinds = 0x100 | 0x200 | 0x400;
constexpr uint32_t kSeeThrough = 0x2000;
constexpr uint32_t kSelectedObject = 0x1;

// The refraction index of a medium's material; 1 for glow materials and the open air.
double MediumIndex(C3dObject* object, C3dObject* part) {
  C3dObject* holder = part ? part : object;
  C3dBaseMaterial* material = holder ? holder->Material() : nullptr;
  if (!material || (material->Flags() & kGlow)) return 1.0;
  return material->Refract();
}

// The shading normal of the child rays, turned as the render options allow.
C3dVector Refracted(const C3dVector& d, const C3dVector& n, double eta) {
  const double c = -Dot(n, d);
  const double k = 1.0 - eta * eta * (1.0 - c * c);
  if (k < 0.0) return d;  // total internal reflection: straight on
  return d * eta + n * (eta * c - std::sqrt(k));
}

C3dVector Mirrored(const C3dVector& d, const C3dVector& n) { return d - n * (2.0 * Dot(n, d)); }

// A plain terrain with a colour table takes its diffuse colour from the table at the hit's height
// within its box (0 at the bottom, 1 at the top); the table's words hold red, green and blue in
// their third, second and first bytes.
void ApplyTerrainGradient(C3dObject& object, const C3dVector& objectPoint, CShadeRecord& s) {
  if (object.GetKind() != C3dHeightField::kKindPlain) return;
  auto& terrain = static_cast<C3dHeightField&>(object);
  const CSpoolMem* table = terrain.Gradient().Block();
  if (!table || table->Length() < C3dHeightField::kGradientBytes) return;
  const C3dBox& box = terrain.GetLocalBounds();
  const uint32_t colour = terrain.GradientColor(objectPoint.y / (box.max.y - box.min.y) + 0.5);
  s.diffuseColor[0] = float((colour >> 16) & 0xFFu) / 255.0f;
  s.diffuseColor[1] = float((colour >> 8) & 0xFFu) / 255.0f;
  s.diffuseColor[2] = float(colour & 0xFFu) / 255.0f;
}

// What the caller of a straight-through child reads of it after its trace.
struct StraightOutcome {
  CRGBColor result;
  double shadowTransmission;
  CRGBColor shadowColour;
  C3dObject* occluder;
  uint8_t exitFound;
  C3dVector exitPoint;
  C3dVector hitPoint;
};
}  // namespace

// A child that continues the ray through its hit surface unchanged in direction, with the same
// path and eye so that fog sees the whole straight line; traced across the surface with the
// crossing bookkeeping.
static StraightOutcome TraceStraightThrough(CRay& r, double reach, bool clearExit) {
  C3dObject* beyond = nullptr;
  C3dObject* beyondPart = nullptr;
  r.MediumBeyond(beyond, beyondPart);
  CRay x(&r, r.hitPoint, r.direction, kWhite, kWhite, kChildStart, reach, beyond, beyondPart, r.sampleIndex);
  x.pathLength = r.pathLength;
  x.eyePoint = r.eyePoint;
  x.treeNode = r.treeNode;
  if (r.shadow) x.lightDistance = reach;
  if (clearExit) x.exitFound = 0;
  r.TraceAcrossSurface(x);
  return {x.result, x.shadowTransmission, x.shadowColour, x.occluder, x.exitFound, x.exitPoint, x.hitPoint};
}

void CRay::MediumBeyond(C3dObject*& object, C3dObject*& part) {
  bool enters = false, leaves = false;
  FindMediumBeyond(enters, leaves, object, part);
  entering = enters;
  leaving = leaves;
  if (!hitObject->HasVolume()) {
    object = mediumObject;
    part = mediumPart;
  }
}

void CRay::Trace() {
  if (stats) {
    if (eyeRay)
      ++stats->primaryRays;
    else if (shadow)
      ++stats->shadowRays;
  }
  CRenderJob* const j = job;
  if (j && j->Accelerator()) j->Accelerator()->Trace(*this);
  if (pick) return;
  const CRenderSettings* settings = j ? j->settings : nullptr;
  const uint32_t options = settings ? settings->options : 0;
  if (j && !shadow &&
      (options & (CRenderSettings::kSelectionMask | CRenderSettings::kHeightPicture |
                  CRenderSettings::kDistancePicture))) {
    ShadeSpecialPicture(options);
    return;
  }

  CMediumEffects medium;
  GetMediumEffects(medium);
  C3dBaseSky* const sky = settings ? settings->sky : nullptr;

  if (!hitObject) {
    if (shadow) {
      SkyCloudDensity(sky, *this);
      if (medium.attenuation != 1.0) shadowTransmission *= medium.attenuation;
      shadowColour *= medium.filter;
      EndShadowRay(medium);
      return;
    }
    result = kBlack;
    SkyColour(sky, *this);
    if (medium.attenuation != 1.0) weight *= medium.attenuation;
    weight *= medium.filter;
    if (medium.volumeAmount != 0.0) ApplyVolume(medium);
    return;
  }

  pathLength += hitT;
  C3dObject* const shader = hitPart ? shadingObject : hitObject;
  C3dBaseMaterial* const material = shader ? shader->Material() : nullptr;
  if (!material) return;

  if (material->Flags() & kVolumeKinds) {
    ShadeVolumeSurface(medium);
    return;
  }

  // The refraction terms InitShade copies were readied once for the render (PrepareMaterials).
  // InitShade writes every field, so the record is not zeroed first (a string store of its whole
  // size per shaded hit): a plain aggregate comes to life in raw storage.
  alignas(CShadeRecord) unsigned char shadeStorage[sizeof(CShadeRecord)];
  CShadeRecord& s = *std::launder(reinterpret_cast<CShadeRecord*>(shadeStorage));
  material->InitShade(s);
  ApplyTerrainGradient(*hitObject, objectHitPoint, s);
  if (j && (options & CRenderSettings::kTextures) && (material->Flags() & kTextured)) {
    CMaterialHit hit;
    hit.worldPoint = hitPoint;
    hit.objectPoint = objectHitPoint;
    hit.normal = shadingNormal;
    hit.distance = hitT;
    hit.u = u;
    hit.v = v;
    hit.dPdu = uDirection;
    hit.dPdv = vDirection;
    hit.object = hitObject;
    hit.subObject = hitPart;
    hit.bumpedNormal = shadingNormal;
    material->Evaluate(hit, s, j->worldBox);
    shadingNormal = hit.bumpedNormal;
  }
  if (s.flags & kGlow) {
    const double t = s.trans;
    s.flags = 0xA0;
    s.diffuse = 0.0;
    for (int k = 0; k < 3; ++k) s.ambientColor[k] = s.diffuseColor[k];
    s.ambient = 0.3 - 0.3 * t;
    s.trans = 0.7 + 0.3 * t;
    s.specular = s.reflect = s.bump = s.refract = s.metallic = 0.0;
    s.refractTerms[CShadeRecord::kRefractK1] = s.refractTerms[CShadeRecord::kRefractK2] = 0.0;
  }
  if (s.flags & kClear) {
    s.refract = 1.0;
    s.refractTerms[CShadeRecord::kRefractK1] = s.refractTerms[CShadeRecord::kRefractK2] = 0.0;
  }
  CStdIllumModel& model = CStdIllumModel::Shared();

  if (shadow) {
    ShadeOccluder(s, *material, medium);
    return;
  }

  if (s.flags & kSeeThrough) behindColour = TraceStraightThrough(*this, kInfinity, false).result;

  double opacity = 1.0;
  CRGBColor behind = kBlack;
  if (s.flags & kThick) {
    const StraightOutcome x = TraceStraightThrough(*this, kInfinity, true);
    if (hitObject->IsSolid()) {
      // Leaving: mark the exit on the ray that started at the entry, and show what lies beyond.
      for (CRay* r = this; r->parent && r->parent->direction.x == direction.x &&
                           r->parent->direction.y == direction.y && r->parent->direction.z == direction.z;
           r = r->parent) {
        if (r->parent->hitObject == hitObject) {
          r->exitFound = 1;
          r->exitPoint = hitPoint;
          break;
        }
      }
      result = x.result;
      return;
    }
    const double t = s.trans;
    s.trans = 0.0;
    const C3dVector& exit = x.exitFound ? x.exitPoint : x.hitPoint;
    opacity = shader->HasVolume() ? CVolumeShader::ThicknessOpacity(hitPoint, exit, *shader, t) : 1.0 - t;
    behind = x.result;
  }

  if (medium.attenuation != 1.0) weight *= medium.attenuation;
  weight *= medium.filter;
  model.CStdIllumModel::Illuminate(*this, s, result);

  if (j && depth < j->maximumDepth) SpawnChildren(s, options);

  if (sky) SkyFogAndHaze(sky, *this, pathLength);
  if (opacity != 1.0) result = Mix(behind, result, opacity);
  if ((s.flags & kClear) && s.trans > 0.0) {
    const StraightOutcome x = TraceStraightThrough(*this, kInfinity, false);
    result = Mix(result, x.result, s.trans);
  }
  if (medium.volumeAmount != 0.0) ApplyVolume(medium);
}

void CRay::ApplyVolume(const CMediumEffects& medium) {
  if (medium.additive)
    result += medium.volumeColour * medium.volumeAmount;
  else
    result = Mix(result, medium.volumeColour, medium.volumeAmount);
}

void CRay::EndShadowRay(const CMediumEffects& medium) {
  if (medium.volumeAmount == 0.0) return;
  shadowTransmission *= 1.0 - medium.volumeAmount;
  shadowColour *= medium.volumeColour;
}

void CRay::ShadeSpecialPicture(uint32_t options) {
  const CRenderJob& j = *job;
  if (options & CRenderSettings::kSelectionMask) {
    const bool selected = hitObject && (hitObject->Flags() & kSelectedObject);
    result = selected ? kWhite : kBlack;
    return;
  }
  if (options & CRenderSettings::kHeightPicture) {
    if (!hitObject) {
      result = kBlack;
      return;
    }
    const double extent = j.worldBox.max.y - j.worldBox.min.y;
    const float g = float(extent != 0.0 ? (hitPoint.y - j.worldBox.min.y) / extent : 0.0);
    result = CRGBColor(g, g, g);
    return;
  }
  if (!hitObject) {
    result = kWhite;
    return;
  }
  C3dVector p;
  j.inverseCameraMatrix.TransformPoint(hitPoint, p);
  const double extent = j.cameraBox.max.z - j.cameraBox.min.z;
  const float g = float(extent != 0.0 ? (p.z - j.cameraBox.min.z) / extent : 0.0);
  result = CRGBColor(g, g, g);
}

void CRay::ShadeVolumeSurface(const CMediumEffects& medium) {
  const StraightOutcome x = TraceStraightThrough(*this, kInfinity, false);
  const double a = medium.volumeAmount;
  if (shadow) {
    if (x.shadowTransmission == 0.0) {
      shadowTransmission = 0.0;
      shadowColour = kBlack;
    } else if (a != 0.0) {
      shadowTransmission = (1.0 - a) * x.shadowTransmission;
      shadowColour = x.shadowColour * medium.volumeColour;
    } else {
      shadowTransmission = x.shadowTransmission;
      shadowColour = x.shadowColour;
    }
    occluder = x.occluder;
    return;
  }
  result = x.result;
  if (a != 0.0) ApplyVolume(medium);
}

void CRay::SpawnChildren(CShadeRecord& s, uint32_t options) {
  CStdIllumModel& model = CStdIllumModel::Shared();
  const C3dVector view = -direction;
  const C3dVector nf = Dot(normal, view) < 0.0 ? -normal : normal;
  C3dVector ns = shadingNormal;
  double blur = 0.0;
  if ((options & CRenderSettings::kBlur) && sampleIndex >= 0) {
    const double m = (double(s.specExpColor[0]) + s.specExpColor[1] + s.specExpColor[2]) / 3.0;
    blur = 100.0 * std::tan(std::asin(std::pow(0.7071067811865, m)));
  }

  if (options & CRenderSettings::kReflections) {
    bool go = true;
    if (Dot(view, ns) < 0.0) {
      if (options & CRenderSettings::kReflectGeometricNormal)
        ns = nf;
      else
        go = false;
    }
    CRGBColor tint;
    double amount = 0.0;
    if (go) {
      shadingNormal = ns;
      model.CStdIllumModel::GetReflection(*this, s, tint, amount);
      go = amount > 0.0;
    }
    C3dVector rd;
    if (go) {
      rd = Mirrored(direction, ns);
      if (Dot(rd, nf) < 0.0) {
        if (options & CRenderSettings::kReflectGeometricNormal) {
          ns = nf;
          shadingNormal = ns;
          rd = Mirrored(direction, ns);
        } else {
          go = false;
        }
      }
    }
    if (go) {
      const CRGBColor w = tint * amount;
      const CRGBColor cw = cumulativeWeight * w;
      if (MeanOf(cw) > 0.001) {
        CRay x(this, hitPoint, rd, w, cw, kChildStart, kInfinity, mediumObject, mediumPart, sampleIndex);
        x.JitterDirection(sampleIndex, 100.0, blur);
        if (ChildNode(true, x)) {
          x.Trace();
          result += x.result * x.weight;
        }
      }
    }
  }

  if (options & CRenderSettings::kTransmission) {
    bool go = true;
    if (Dot(view, ns) < 0.0) {
      if (options & CRenderSettings::kTransmitGeometricNormal)
        ns = nf;
      else
        go = false;
    }
    if (!go) return;
    shadingNormal = ns;
    // Without transparency the amount below is the transparency itself: nothing goes through,
    // and the filter's exponential need not be taken.
    if (s.trans <= 0.0) return;
    CRGBColor filter;
    double amount = 0.0;
    model.CStdIllumModel::GetRefractionFilter(*this, s, filter, amount);
    if (amount <= 0.0) return;
    C3dObject* beyond = nullptr;
    C3dObject* beyondPart = nullptr;
    bool enters = false, leaves = false;
    FindMediumBeyond(enters, leaves, beyond, beyondPart);
    entering = enters;
    leaving = leaves;
    const double eta =
        MediumIndex(mediumObject, mediumPart) / (beyond ? MediumIndex(beyond, beyondPart) : 1.0);
    C3dVector td = direction;
    if ((options & CRenderSettings::kRefraction) && eta != 1.0 && !(s.flags & kClear)) {
      td = Refracted(direction, shadingNormal, eta);
      if (Dot(td, nf) > 0.0) {
        if (!(options & CRenderSettings::kTransmitGeometricNormal)) return;
        shadingNormal = nf;
        td = Refracted(direction, shadingNormal, eta);
      }
    }
    if ((s.flags & kClear) && td.x == direction.x && td.y == direction.y && td.z == direction.z &&
        amount == 1.0 && filter.r == 1.0f && filter.g == 1.0f && filter.b == 1.0f)
      return;  // the clear-transparency ray of the compositing stands for it
    const CRGBColor w = filter * amount;
    const CRGBColor cw = cumulativeWeight * w;
    if (MeanOf(cw) <= 0.001) return;
    if (!hitObject->HasVolume()) {
      beyond = mediumObject;
      beyondPart = mediumPart;
    }
    CRay x(this, hitPoint, td, w, cw, kChildStart, kInfinity, beyond, beyondPart, sampleIndex);
    x.JitterDirection(sampleIndex, 100.0, blur);
    if (ChildNode(false, x)) {
      TraceAcrossSurface(x);
      result += x.result * x.weight;
    }
  }
}

void CRay::TraceAcrossSurface(CRay& child) {
  CSurfaceCrossing crossing(*hitObject, hitPart);
  child.Trace();
}

bool CRay::ChildNode(bool reflected, CRay& child) {
  if (treeNode && (reflected ? treeNode->LeftChild() : treeNode->RightChild())) {
    child.treeNode = reflected ? treeNode->Left() : treeNode->Right();
    return true;
  }
  if (job) job->SetTreeNodeFailed();
  return false;
}
