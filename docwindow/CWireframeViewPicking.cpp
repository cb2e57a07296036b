// Picking the object under a pixel of the wireframe view, through a render job's accelerator.
#include <cmath>
#include <limits>

#include "docwindow/CWireframeView.h"
#include "math/CRay.h"
#include "render/CRayAccelerator.h"
#include "render/CRayTracer.h"
#include "render/CRenderJob.h"
#include "scene/C3dObject.h"
#include "scene/CObjectTable.h"

namespace {

// An infinite far limit leaves every finite hit distance nearer, so PickAllObjects can use the
// same value to mean no hit yet.
constexpr double kFar = std::numeric_limits<double>::infinity();
constexpr uint32_t kNotPickable = C3dObject::kRenderLocked | 0x8000000;

// The box test is skipped while a pick runs and switched on again on every way out.
class BoxTestOff {
 public:
  // A null accelerator is accepted because PickAllObjects does not check for one before creating
  // the guard; PickObject has already returned by then.
  explicit BoxTestOff(CRayAccelerator* accelerator) : accelerator_(accelerator) {
    if (accelerator_) accelerator_->SetBoxTest(0);
  }
  // The test is set to 1 rather than to its earlier value, so an inner guard would switch it on
  // again while an outer one still lives.
  ~BoxTestOff() {
    if (accelerator_) accelerator_->SetBoxTest(1);
  }
  // A copy would switch the box test on at its own destruction, before the pick had ended.
  BoxTestOff(const BoxTestOff&) = delete;
  BoxTestOff& operator=(const BoxTestOff&) = delete;

 private:
  CRayAccelerator* accelerator_;
};

CRay PickRay(CRenderJob& job, const C3dVector& origin, const C3dVector& direction, double start,
             bool intoGroups) {
  const CRGBColor one{1.0f, 1.0f, 1.0f};
  CRay ray(nullptr, origin, direction, one, one, start, kFar, nullptr, nullptr, -1);
  // The ray only points at the job and its statistics, so the job must outlive it.
  ray.job = &job;
  ray.stats = &job.stats;
  ray.pick = 1;
  ray.pickIntoGroups = intoGroups ? 1 : 0;
  return ray;
}

bool Rejected(C3dObject& object) {
  return (object.RenderFlags() & kNotPickable) || object.IsLocked(false) || !object.IsTargetable() ||
         !object.IsShown();
}

}  // namespace

// Prepares what both picks share. PixelToRay returns the unscaled vector from the eye to the pixel
// on the image plane; its length becomes start and the direction is scaled to unit length, so
// distances along the ray are world distances. A vector (0, 0, 5) gives start 5 and direction (0,
// 0, 1).
bool CWireframeView::BeginPick(CRenderJob& job, int32_t x, int32_t y, C3dVector& origin, C3dVector& direction,
                               double& start) {
  if (!job.objects || job.objects->Count() == 0) return false;
  job.objects->UpdateInverseMatrices();
  PixelToRay(x, y, origin, direction);
  start = std::sqrt(direction.LengthSq());
  // The negated comparison also catches NaN, and a zero length must not reach the division below.
  if (!(start > 0.0) || !std::isfinite(start)) return false;
  direction = direction * (1.0 / start);
  return true;
}

// Returns the object that the tracer reports, or null; point is written only on a hit.
C3dObject* CWireframeView::PickObject(CRenderJob& job, int32_t x, int32_t y, C3dVector& point,
                                      bool intoGroups, PickOrder order) {
  C3dVector origin, direction;
  double start = 0.0;
  if (!BeginPick(job, x, y, origin, direction, start) || !job.Accelerator()) return nullptr;
  BoxTestOff boxTestOff(job.Accelerator());
  const bool selectedFirst = order == PickOrder::kSelectedFirst;
  // With kSelectedFirst the first trace admits selected objects only and the second unselected
  // ones only, so a selected object wins even behind an unselected one. Any other order traces
  // once with both filters off.
  for (int attempt = 0; attempt < (selectedFirst ? 2 : 1); ++attempt) {
    // A new ray for each attempt keeps hit state of the first trace out of the second.
    CRay ray = PickRay(job, origin, direction, start, intoGroups);
    ray.pickSelectedOnly = selectedFirst && attempt == 0 ? 1 : 0;
    ray.pickUnselectedOnly = selectedFirst && attempt == 1 ? 1 : 0;
    CRayTracer::Trace(ray);
    if (ray.hitObject) {
      point = origin + direction * ray.hitT;
      return ray.hitObject;
    }
  }
  return nullptr;
}

// Collects hits in table order, not by depth, and returns the nearest. The list is emptied even
// when the pick cannot begin; point changes only when there is a hit.
C3dObject* CWireframeView::PickAllObjects(CRenderJob& job, int32_t x, int32_t y, C3dVector& point,
                                          CDynArray<C3dObject*>& hits, bool intoGroups) {
  hits.Remove(0, hits.Count());
  C3dVector origin, direction;
  double start = 0.0;
  if (!BeginPick(job, x, y, origin, direction, start)) return nullptr;
  BoxTestOff boxTestOff(job.Accelerator());
  CRay ray = PickRay(job, origin, direction, start, intoGroups);
  double best = kFar;
  C3dObject* nearest = nullptr;
  for (uint32_t i = 0; i < job.objects->Count(); ++i) {
    C3dObject* object = job.objects->At(i);
    if (!object) continue;
    // Cleared before the rejection test, so that skipped objects lose a mark from an earlier pick
    // too.
    object->SetRibbonHit(false);
    if (Rejected(*object)) continue;
    // The world box spares the shape test only: a trajectory reaches beyond it.
    bool hit = object->LastTestedRay() != ray.serial && object->GetWorldBounds().HitByRay(ray) &&
               object->FirstHit(ray);
    // The ribbon is tried only after the shape missed, so the mark means that the ribbon alone was
    // hit.
    if (!hit && object->IntersectRibbon(ray)) {
      object->SetRibbonHit(true);
      hit = true;
    }
    if (!hit) continue;
    // If the list cannot grow the walk ends, and this object becomes neither a hit nor the
    // nearest.
    if (!hits.Append(&object, 1)) break;
    // On equal distances the object earlier in the table stays the nearest.
    if (ray.hitT < best) {
      best = ray.hitT;
      nearest = object;
      point = origin + direction * ray.hitT;
    }
    // Without the reset, this object's distance would carry over to the next one, which may lie
    // farther away and still belongs in the list.
    ray.hitT = kFar;
  }
  return nearest;
}
