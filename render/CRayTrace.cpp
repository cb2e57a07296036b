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
#include "render/CRayTracer.h"
#include "render/CRenderContext.h"
#include "render/CRenderJob.h"
#include "render/CRenderSettings.h"
#include "render/CStdIllumModel.h"
#include "render/CSurfaceCrossing.h"
#include "render/CVolumeShader.h"
#include "render/RenderColor.h"
#include "render/SkyAccess.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/C3dObject.h"
#include "terrain/C3dHeightField.h"

namespace {
// Children start a little way off, so that rounding does not make them hit the surface they leave.
constexpr double kChildStart = 0.0001;

// The refraction index of a medium's material; 1 for glow materials and the open air.
double MediumIndex(C3dObject* object, C3dObject* part) {
  // A part's own material goes before that of the object it belongs to.
  C3dObject* holder = part ? part : object;
  C3dBaseMaterial* material = holder ? holder->Material() : nullptr;
  if (!material || (material->Flags() & C3dBaseMaterial::kGlow)) return 1.0;
  return material->Refract();
}

// The shading normal of the child rays, turned as the render options allow.
C3dVector Refracted(const C3dVector& d, const C3dVector& n, double eta) {
  // Snell's law in vector form: n must face against d, so that c is the cosine of the incoming
  // angle, and k is the squared cosine of the outgoing one. With eta 1.5 and c 0.5, k is -0.6875
  // and no refracted ray exists.
  const double c = -Dot(n, d);
  const double k = 1.0 - eta * eta * (1.0 - c * c);
  if (k < 0.0) return d;  // total internal reflection: straight on
  return d * eta + n * (eta * c - std::sqrt(k));
}

// Keeps the length of d and gives the same result for n and -n: (1,-1,0) about (0,1,0) becomes
// (1,1,0).
C3dVector Mirrored(const C3dVector& d, const C3dVector& n) { return d - n * (2.0 * Dot(n, d)); }

// A plain terrain with a colour table takes its diffuse colour from the table at the hit's height
// within its box (0 at the bottom, 1 at the top); the table's words hold red, green and blue in
// their third, second and first bytes.
void ApplyTerrainGradient(C3dObject& object, const C3dVector& objectPoint, CShadeRecord& s) {
  if (object.GetKind() != C3dHeightField::kKindPlain) return;
  auto& terrain = static_cast<C3dHeightField&>(object);
  if (!terrain.HasGradient()) return;
  const C3dBox& box = terrain.GetLocalBounds();
  // The added 0.5 takes the box as centred on height 0: in a box 10 high, y = -5 gives 0 and y = 5
  // gives 1.
  const uint32_t colour = terrain.GradientColor(objectPoint.y / (box.max.y - box.min.y) + 0.5);
  s.diffuseColor[0] = float((colour >> 16) & 0xFFu) / 255.0f;
  s.diffuseColor[1] = float((colour >> 8) & 0xFFu) / 255.0f;
  s.diffuseColor[2] = float(colour & 0xFFu) / 255.0f;
}

// What the caller of a straight-through child reads of it after its trace.
struct StraightOutcome {
  // Copied out by value, because the child ray lives on the stack of the function that traces it.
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
  // Both weights are white: the callers blend the result themselves, so neither the weight cut-off
  // nor a tint is applied here. The child also shares its parent's tree node instead of taking a
  // new one.
  C3dObject* beyond = nullptr;
  C3dObject* beyondPart = nullptr;
  CRayTracer::MediumBeyond(r, beyond, beyondPart);
  CRay x(&r, r.hitPoint, r.direction, kTracerWhite, kTracerWhite, kChildStart, reach, beyond, beyondPart,
         r.sampleIndex);
  x.pathLength = r.pathLength;
  x.eyePoint = r.eyePoint;
  x.treeNode = r.treeNode;
  if (r.shadow) x.lightDistance = reach;
  // Cleared so that a 1 after the trace can only mean that a deeper hit marked the exit.
  if (clearExit) x.exitFound = 0;
  CRayTracer::TraceAcrossSurface(r, x);
  return {x.result, x.shadowTransmission, x.shadowColour, x.occluder, x.exitFound, x.exitPoint, x.hitPoint};
}

// Needs a hit. It also records on the ray whether it enters or leaves the hit object.
void CRayTracer::MediumBeyond(CRay& ray, C3dObject*& object, C3dObject*& part) {
  bool enters = false, leaves = false;
  FindMediumBeyond(ray, enters, leaves, object, part);
  ray.entering = enters;
  ray.leaving = leaves;
  if (!ray.hitObject->HasVolume()) {
    object = ray.mediumObject;
    part = ray.mediumPart;
  }
}

CRenderContext* CRayTracer::WorkerContext(CRay& ray) {
  if (ray.context) return ray.context;
  return ray.job ? &ray.job->MainContext() : nullptr;
}

// Finds the nearest hit, then takes one of several ways out: pick rays and special pictures stop
// early, misses take the sky, volume surfaces pass straight on, and shadow rays go to
// ShadeOccluder. What remains is lit, gets its children and is blended with what lies behind.
// Children come back into this function, so the recursion is as deep as the chain of surfaces.
void CRayTracer::Trace(CRay& ray) {
  if (ray.stats) {
    if (ray.eyeRay)
      ++ray.stats->primaryRays;
    else if (ray.shadow)
      ++ray.stats->shadowRays;
  }
  CRenderJob* const j = ray.job;
  if (j && j->Accelerator()) j->Accelerator()->Trace(ray);
  if (ray.pick) return;
  const CRenderSettings* settings = j ? j->settings : nullptr;
  const uint32_t options = settings ? settings->options : 0;
  if (j && !ray.shadow &&
      (options & (CRenderSettings::kSelectionMask | CRenderSettings::kHeightPicture |
                  CRenderSettings::kDistancePicture))) {
    ShadeSpecialPicture(ray, options);
    return;
  }

  CMediumEffects medium;
  GetMediumEffects(ray, medium);
  C3dBaseSky* const sky = settings ? settings->sky : nullptr;

  if (!ray.hitObject) {
    // A shadow ray that hits nothing has reached its light; only clouds and the medium still
    // weaken it.
    if (ray.shadow) {
      SkyCloudDensity(sky, ray);
      if (medium.attenuation != 1.0) ray.shadowTransmission *= medium.attenuation;
      ray.shadowColour *= medium.filter;
      EndShadowRay(ray, medium);
      return;
    }
    ray.result = kTracerBlack;
    SkyColour(sky, ray);
    // The medium's loss goes into the weight; SpawnChildren multiplies the child's result by it
    // after the trace, which is why it must read the weight only then.
    if (medium.attenuation != 1.0) ray.weight *= medium.attenuation;
    ray.weight *= medium.filter;
    if (medium.volumeAmount != 0.0) ApplyVolume(ray, medium);
    return;
  }

  // From here on the path runs from the eye to this hit. Straight-through children copy it and add
  // their own stretch, and the fog below is worked out over it.
  ray.pathLength += ray.hitT;
  C3dObject* const shader = ray.hitPart ? ray.shadingObject : ray.hitObject;
  C3dBaseMaterial* const material = shader ? shader->Material() : nullptr;
  if (!material) return;

  if (material->Flags() & C3dBaseMaterial::kVolumeBits) {
    ShadeVolumeSurface(ray, medium);
    return;
  }

  // The refraction terms InitShade copies were readied once for the render (PrepareMaterials).
  // InitShade writes every field, so the record is not zeroed first (a string store of its whole
  // size per shaded hit): a plain aggregate comes to life in raw storage.
  alignas(CShadeRecord) unsigned char shadeStorage[sizeof(CShadeRecord)];
  CShadeRecord& s = *std::launder(reinterpret_cast<CShadeRecord*>(shadeStorage));
  material->InitShade(s);
  // Done before the textures, so that Evaluate starts from the gradient's colour.
  ApplyTerrainGradient(*ray.hitObject, ray.objectHitPoint, s);
  if (j && (options & CRenderSettings::kTextures) && (material->Flags() & C3dBaseMaterial::kTextured)) {
    CMaterialHit hit;
    hit.worldPoint = ray.hitPoint;
    hit.objectPoint = ray.objectHitPoint;
    hit.normal = ray.shadingNormal;
    hit.distance = ray.hitT;
    hit.u = ray.u;
    hit.v = ray.v;
    hit.dPdu = ray.uDirection;
    hit.dPdv = ray.vDirection;
    hit.object = ray.hitObject;
    hit.subObject = ray.hitPart;
    // Starts as the plain shading normal, so a material that does not bend it hands the same
    // normal back.
    hit.bumpedNormal = ray.shadingNormal;
    material->Evaluate(hit, s, j->worldBox, WorkerContext(ray)->shading);
    ray.shadingNormal = hit.bumpedNormal;
  }
  // Comes after the textures, so it works with the textured colour and transparency. Ambient and
  // transparency always add up to 1: t = 0 gives 0.3 and 0.7, t = 0.5 gives 0.15 and 0.85. The
  // flags are replaced whole, so later tests of s.flags no longer see the material's own.
  if (s.flags & C3dBaseMaterial::kGlow) {
    const double t = s.trans;
    s.flags = 0xA0;
    s.diffuse = 0.0;
    for (int k = 0; k < 3; ++k) s.ambientColor[k] = s.diffuseColor[k];
    s.ambient = 0.3 - 0.3 * t;
    s.trans = 0.7 + 0.3 * t;
    s.specular = s.reflect = s.bump = s.refract = s.metallic = 0.0;
    s.refractTerms[CShadeRecord::kRefractK1] = s.refractTerms[CShadeRecord::kRefractK2] = 0.0;
  }
  if (s.flags & C3dBaseMaterial::kClear) {
    s.refract = 1.0;
    s.refractTerms[CShadeRecord::kRefractK1] = s.refractTerms[CShadeRecord::kRefractK2] = 0.0;
  }
  CStdIllumModel& model = CStdIllumModel::Shared();

  // Shadow rays leave only now because their transmission needs the finished record, with textures
  // and the glow and clear changes applied.
  if (ray.shadow) {
    ShadeOccluder(ray, s, *material, medium);
    return;
  }

  if (s.flags & C3dBaseMaterial::kSeeThrough)
    ray.behindColour = TraceStraightThrough(ray, kTracerInfinity, false).result;

  double opacity = 1.0;
  CRGBColor behind = kTracerBlack;
  // What lies behind is traced first, since the opacity depends on how far the ray runs inside the
  // object, and only that trace finds the far side.
  if (s.flags & C3dBaseMaterial::kThick) {
    const StraightOutcome x = TraceStraightThrough(ray, kTracerInfinity, true);
    if (ray.hitObject->IsSolid(ray)) {
      // Leaving: mark the exit on the ray that started at the entry, and show what lies beyond.
      for (CRay* r = &ray;
           r->parent && r->parent->direction.x == ray.direction.x &&
           r->parent->direction.y == ray.direction.y && r->parent->direction.z == ray.direction.z;
           r = r->parent) {
        if (r->parent->hitObject == ray.hitObject) {
          r->exitFound = 1;
          r->exitPoint = ray.hitPoint;
          break;
        }
      }
      ray.result = x.result;
      return;
    }
    const double t = s.trans;
    // The surface is lit as if opaque and the blend by opacity below brings in what is behind.
    // With zero transparency SpawnChildren also sends no transmitted ray, which would count that
    // light twice.
    s.trans = 0.0;
    // Without a marked exit the thickness ends at whatever the child hit.
    const C3dVector& exit = x.exitFound ? x.exitPoint : x.hitPoint;
    opacity = shader->HasVolume() ? CVolumeShader::ThicknessOpacity(ray.hitPoint, exit, *shader, t) : 1.0 - t;
    behind = x.result;
  }

  if (medium.attenuation != 1.0) ray.weight *= medium.attenuation;
  ray.weight *= medium.filter;
  model.CStdIllumModel::Illuminate(ray, s, ray.result);

  if (j && ray.depth < j->maximumDepth) SpawnChildren(ray, s, options);

  // Fog goes on before the blends, because the colours from behind went through their own trace
  // with the longer path.
  if (sky) SkyFogAndHaze(sky, ray, ray.pathLength);
  // An opacity of 0.25 shows a quarter of the surface and three quarters of what is behind.
  if (opacity != 1.0) ray.result = Mix(behind, ray.result, opacity);
  if ((s.flags & C3dBaseMaterial::kClear) && s.trans > 0.0) {
    const StraightOutcome x = TraceStraightThrough(ray, kTracerInfinity, false);
    ray.result = Mix(ray.result, x.result, s.trans);
  }
  // The volume lies between the ray's origin and the hit, so it covers everything gathered so far.
  if (medium.volumeAmount != 0.0) ApplyVolume(ray, medium);
}

// With amount 0.3 an additive volume adds 0.3 of its colour and keeps the background whole;
// otherwise the background drops to 0.7.
void CRayTracer::ApplyVolume(CRay& ray, const CMediumEffects& medium) {
  if (medium.additive)
    ray.result += medium.volumeColour * medium.volumeAmount;
  else
    ray.result = Mix(ray.result, medium.volumeColour, medium.volumeAmount);
}

void CRayTracer::EndShadowRay(CRay& ray, const CMediumEffects& medium) {
  // The early return matters for the colour, which is multiplied by the full volume colour however
  // small the amount is.
  if (medium.volumeAmount == 0.0) return;
  ray.shadowTransmission *= 1.0 - medium.volumeAmount;
  ray.shadowColour *= medium.volumeColour;
}

// Needs a job, which Trace has checked. When several options are set, selection goes before height
// and height before distance.
void CRayTracer::ShadeSpecialPicture(CRay& ray, uint32_t options) {
  const CRenderJob& j = *ray.job;
  if (options & CRenderSettings::kSelectionMask) {
    const bool selected = ray.hitObject && (ray.hitObject->IsSelected());
    ray.result = selected ? kTracerWhite : kTracerBlack;
    return;
  }
  if (options & CRenderSettings::kHeightPicture) {
    if (!ray.hitObject) {
      ray.result = kTracerBlack;
      return;
    }
    const double extent = j.worldBox.max.y - j.worldBox.min.y;
    // In a world from y = 2 to 12 a hit at 7 gives 0.5; a flat world gives 0 instead of a division
    // by zero.
    const float g = float(extent != 0.0 ? (ray.hitPoint.y - j.worldBox.min.y) / extent : 0.0);
    ray.result = CRGBColor(g, g, g);
    return;
  }
  // White is the far end of this scale, so a ray that hits nothing counts as farthest.
  if (!ray.hitObject) {
    ray.result = kTracerWhite;
    return;
  }
  C3dVector p;
  // Depth is measured along the camera's z axis, not along the ray, so a plane facing the camera
  // comes out in one even grey.
  j.inverseCameraMatrix.TransformPoint(ray.hitPoint, p);
  const double extent = j.cameraBox.max.z - j.cameraBox.min.z;
  const float g = float(extent != 0.0 ? (p.z - j.cameraBox.min.z) / extent : 0.0);
  ray.result = CRGBColor(g, g, g);
}

// The surface only bounds a volume and is not shaded: the ray goes straight on, and the volume
// crossed on the way here is laid over what the child brings back.
void CRayTracer::ShadeVolumeSurface(CRay& ray, const CMediumEffects& medium) {
  const StraightOutcome x = TraceStraightThrough(ray, kTracerInfinity, false);
  const double a = medium.volumeAmount;
  if (ray.shadow) {
    // A blocked light stays at exactly zero with a black filter, whatever the volume adds.
    if (x.shadowTransmission == 0.0) {
      ray.shadowTransmission = 0.0;
      ray.shadowColour = kTracerBlack;
    } else if (a != 0.0) {
      ray.shadowTransmission = (1.0 - a) * x.shadowTransmission;
      ray.shadowColour = x.shadowColour * medium.volumeColour;
    } else {
      ray.shadowTransmission = x.shadowTransmission;
      ray.shadowColour = x.shadowColour;
    }
    ray.occluder = x.occluder;
    return;
  }
  ray.result = x.result;
  if (a != 0.0) ApplyVolume(ray, medium);
}

// Adds up to two children to the local light already in ray.result: the mirrored one on the left
// tree node, the transmitted one on the right. The shading normal chosen for the reflection
// carries over to the transmission.
void CRayTracer::SpawnChildren(CRay& ray, CShadeRecord& s, uint32_t options) {
  CStdIllumModel& model = CStdIllumModel::Shared();
  const C3dVector view = -ray.direction;
  // The geometric normal turned towards the viewer; the child directions are checked against it.
  const C3dVector nf = Dot(ray.normal, view) < 0.0 ? -ray.normal : ray.normal;
  C3dVector ns = ray.shadingNormal;
  double blur = 0.0;
  if ((options & CRenderSettings::kBlur) && ray.sampleIndex >= 0) {
    const double m = (double(s.specExpColor[0]) + s.specExpColor[1] + s.specExpColor[2]) / 3.0;
    // The factor 100 matches the distance given to JitterDirection, so the cone's half-angle is
    // the arcsine itself. A mean exponent of 2 gives asin 0.5, or 30 degrees, and a radius of
    // about 57.7; higher exponents narrow the cone.
    blur = 100.0 * std::tan(std::asin(std::pow(0.7071067811865, m)));
  }

  if (options & CRenderSettings::kReflections) {
    bool go = true;
    // A bumped or interpolated normal can face away from the viewer although the surface itself
    // does not.
    if (Dot(view, ns) < 0.0) {
      if (options & CRenderSettings::kReflectGeometricNormal)
        ns = nf;
      else
        go = false;
    }
    CRGBColor tint;
    double amount = 0.0;
    if (go) {
      ray.shadingNormal = ns;
      model.CStdIllumModel::GetReflection(ray, s, tint, amount);
      go = amount > 0.0;
    }
    C3dVector rd;
    if (go) {
      rd = Mirrored(ray.direction, ns);
      // A tilted shading normal can mirror the ray into the surface. Mirroring about nf cannot, as
      // nf faces the viewer.
      if (Dot(rd, nf) < 0.0) {
        if (options & CRenderSettings::kReflectGeometricNormal) {
          ns = nf;
          ray.shadingNormal = ns;
          rd = Mirrored(ray.direction, ns);
        } else {
          go = false;
        }
      }
    }
    if (go) {
      const CRGBColor w = tint * amount;
      const CRGBColor cw = ray.cumulativeWeight * w;
      // Children that would hardly show are not traced: a cumulative weight of 0.02 times a tint
      // of 0.04 is 0.0008 and is dropped.
      if (MeanOf(cw) > 0.001) {
        CRay x(&ray, ray.hitPoint, rd, w, cw, kChildStart, kTracerInfinity, ray.mediumObject, ray.mediumPart,
               ray.sampleIndex);
        JitterDirection(x, ray.sampleIndex, 100.0, blur);
        if (ChildNode(ray, true, x)) {
          Trace(x);
          // The weight is read after the trace, when the medium's loss is in it.
          ray.result += x.result * x.weight;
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
    ray.shadingNormal = ns;
    // Without transparency the amount below is the transparency itself: nothing goes through,
    // and the filter's exponential need not be taken.
    if (s.trans <= 0.0) return;
    CRGBColor filter;
    double amount = 0.0;
    model.CStdIllumModel::GetRefractionFilter(ray, s, filter, amount);
    if (amount <= 0.0) return;
    C3dObject* beyond = nullptr;
    C3dObject* beyondPart = nullptr;
    bool enters = false, leaves = false;
    FindMediumBeyond(ray, enters, leaves, beyond, beyondPart);
    ray.entering = enters;
    ray.leaving = leaves;
    // Near index over far index: from air into a medium of 1.5 it is about 0.667, on the way out
    // 1.5.
    const double eta =
        MediumIndex(ray.mediumObject, ray.mediumPart) / (beyond ? MediumIndex(beyond, beyondPart) : 1.0);
    C3dVector td = ray.direction;
    if ((options & CRenderSettings::kRefraction) && eta != 1.0 && !(s.flags & C3dBaseMaterial::kClear)) {
      td = Refracted(ray.direction, ray.shadingNormal, eta);
      // A direction on the viewer's side of the surface is no transmission; the geometric normal
      // gets a second try if allowed, otherwise no child is sent.
      if (Dot(td, nf) > 0.0) {
        if (!(options & CRenderSettings::kTransmitGeometricNormal)) return;
        ray.shadingNormal = nf;
        td = Refracted(ray.direction, ray.shadingNormal, eta);
      }
    }
    // Trace sends its own straight ray for clear surfaces after this function returns, so an
    // identical child here would add the same light twice.
    if ((s.flags & C3dBaseMaterial::kClear) && td.x == ray.direction.x && td.y == ray.direction.y &&
        td.z == ray.direction.z && amount == 1.0 && filter.r == 1.0f && filter.g == 1.0f && filter.b == 1.0f)
      return;  // the clear-transparency ray of the compositing stands for it
    const CRGBColor w = filter * amount;
    const CRGBColor cw = ray.cumulativeWeight * w;
    if (MeanOf(cw) <= 0.001) return;
    // Done after eta is known: a surface without volume still bends the ray by the medium found,
    // but the child travels on in the ray's own medium.
    if (!ray.hitObject->HasVolume()) {
      beyond = ray.mediumObject;
      beyondPart = ray.mediumPart;
    }
    CRay x(&ray, ray.hitPoint, td, w, cw, kChildStart, kTracerInfinity, beyond, beyondPart, ray.sampleIndex);
    JitterDirection(x, ray.sampleIndex, 100.0, blur);
    if (ChildNode(ray, false, x)) {
      TraceAcrossSurface(ray, x);
      ray.result += x.result * x.weight;
    }
  }
}

void CRayTracer::TraceAcrossSurface(CRay& ray, CRay& child) {
  // The crossing changes the inside count and list when it is built and restores them when it goes
  // out of scope, so it has to outlive the trace.
  CSurfaceCrossing crossing(ray, *ray.hitObject, ray.hitPart,
                            ray.context ? &ray.context->enclosures.inside : nullptr);
  Trace(child);
}

// A child without a tree node is not traced. The failure is noted in the worker's own context when
// there is one, and on the job otherwise.
bool CRayTracer::ChildNode(CRay& ray, bool reflected, CRay& child) {
  if (ray.treeNode && (reflected ? ray.treeNode->LeftChild() : ray.treeNode->RightChild())) {
    child.treeNode = reflected ? ray.treeNode->Left() : ray.treeNode->Right();
    return true;
  }
  if (ray.context)
    ray.context->treeNodeFailed = 1;
  else if (ray.job)
    ray.job->SetTreeNodeFailed();
  return false;
}
