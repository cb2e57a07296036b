/*
 * Sets up and serves one render: it owns the worker contexts, turns a sampling plan into sub-pixel
 * offsets and ring positions, and derives the camera matrices, scene bounds and accelerator from
 * the tables the owner points it at. Ring data flows from the job to the workers: the job keeps
 * one shuffled order, and GetSampleOffset copies and reshuffles it in the worker's context at
 * sample 0 of a pixel. The camera matrix must be set before camera-space bounds are computed, and
 * the light table before the ray trees are reset. Flags and counts written while tracing stay per
 * context, and are combined by the functions at the end.
 */
#include "render/CRenderJob.h"

#include <cmath>
#include <utility>
#include <new>

#include "math/Random.h"
#include "objects/C3dGroupType.h"
#include "render/CBoxList.h"
#include "render/CBspTree.h"
#include "render/CCameraProjection.h"
#include "render/CRayAccelerator.h"
#include "render/CRenderContext.h"
#include "scene/C3dObject.h"
#include "scene/CObjectTable.h"

namespace {
constexpr double kJobDegree = 0.01745329251994;

double JitterDraw() { return double(QRand()) / 32767.0; }
double JitterDraw(QRandStream& random) { return double(random.Next()) / 32767.0; }

// The ring pattern covers sides 1 to 16 (16 * 16 = 256); a larger ring grid still jitters its
// samples but leaves the ring index as the caller set it.
bool RingPatternApplies(const SamplingPlan& plan) {
  return plan.mode == SamplingMode::kRingGrid && plan.n >= 1 && plan.n * plan.n <= 256;
}

// A zero vector comes back unchanged, which avoids a division by zero.
C3dVector JobUnit(const C3dVector& v) {
  const double length = std::sqrt(Dot(v, v));
  return length > 0.0 ? v / length : v;
}
}  // namespace

// Allocation failures don't throw but leave valid_ at 0, so IsValid has to be asked first: without
// a context, contexts_ is empty and MainContext has nothing to return.
CRenderJob::CRenderJob(SamplingPlan sampling, int32_t maximum, FourCC code)
    : maximumDepth(maximum), acceleratorCode(code), sampling_(sampling) {
  cameraMatrix.SetIdentity();
  inverseCameraMatrix.SetIdentity();
  PrepareRings();
  if (code == kBspTree)
    ownAccelerator_.reset(new (std::nothrow) CBspTree(5, 5));
  else
    ownAccelerator_.reset(new (std::nothrow) CBoxList());
  accelerator_ = ownAccelerator_.get();
  auto context = std::unique_ptr<CRenderContext>(new (std::nothrow) CRenderContext);
  valid_ = accelerator_ && accelerator_->IsValid() && context && context->IsValid();
  if (context) contexts_.push_back(std::move(context));
}

// The job's own accelerator goes before the worker contexts.
CRenderJob::~CRenderJob() { ownAccelerator_.reset(); }

void CRenderJob::SetSamplingPlan(SamplingPlan sampling) {
  sampling_ = sampling;
  PrepareRings();
}

void CRenderJob::PrepareRings() {
  BuildRingPattern();
  // The order restarts from the identity because swaps only rearrange what is there. Going from n
  // = 4 to n = 3 would otherwise leave indices up to 15 among the first 9 entries.
  if (RingPatternApplies(sampling_))
    for (int32_t i = 0; i < sampling_.n * sampling_.n; ++i) ringOrder[i] = i;
  ShuffleRingOrder();
}

// New contexts are made aside and appended only once all are valid, so a failure changes nothing.
// Shrinking drops contexts from the end, and a count of 0 becomes 1, so the main context stays.
bool CRenderJob::SetWorkerCount(uint32_t count) {
  if (count < 1) count = 1;
  std::vector<std::unique_ptr<CRenderContext>> more;
  for (size_t i = contexts_.size(); i < count; ++i) {
    more.emplace_back(new (std::nothrow) CRenderContext);
    if (!more.back() || !more.back()->IsValid()) return false;
  }
  if (count < contexts_.size()) contexts_.resize(count);
  for (std::unique_ptr<CRenderContext>& context : more) contexts_.push_back(std::move(context));
  return true;
}

int32_t CRenderJob::SamplesPerPixel() const {
  const int32_t n = sampling_.n;
  switch (sampling_.mode) {
    case SamplingMode::kCorner:
    case SamplingMode::kCentre:
    case SamplingMode::kAccumulated:
      return 1;
    case SamplingMode::kRandom:
      return n;
    case SamplingMode::kGrid:
    case SamplingMode::kJitteredGrid:
    case SamplingMode::kRingGrid:
      return n * n;
    case SamplingMode::kSixPoints:
      return 6;
    case SamplingMode::kFourSamples:
      return 4;
  }
  return 0;
}

void CRenderJob::GetSampleOffset(double& dx, double& dy, int32_t& ring, int32_t sample) {
  GetSampleOffset(dx, dy, ring, sample, MainContext());
}

// Samples of a ring grid pixel must start at 0, since that call readies the order the later ones
// read.
void CRenderJob::GetSampleOffset(double& dx, double& dy, int32_t& ring, int32_t sample,
                                 CRenderContext& context) {
  QRandStream& random = context.sampleRandom;
  static constexpr double kSix[6][2] = {{0.333333, 0.25}, {0.666666, 0.25}, {0.25, 0.5},
                                        {0.75, 0.5},      {0.333333, 0.75}, {0.666666, 0.75}};
  const int32_t n = sampling_.n;
  switch (sampling_.mode) {
    case SamplingMode::kCorner:
      dx = dy = 0.0;
      return;
    case SamplingMode::kCentre:
      dx = dy = 0.5;
      return;
    case SamplingMode::kRandom: {
      // Separate statements fix the order of the two draws, so a given seed yields the same point.
      const double r1 = JitterDraw(random);
      dx = r1;
      dy = JitterDraw(random);
      return;
    }
    case SamplingMode::kGrid:
    case SamplingMode::kJitteredGrid:
    case SamplingMode::kRingGrid: {
      const int32_t side = n > 0 ? n : 1;
      // Centre of the sample's cell, row by row: with n = 3, sample 5 is column 2, row 1, giving
      // (0.833, 0.5).
      dx = (sample % side + 0.5) / side;
      dy = (sample / side + 0.5) / side;
      if (sampling_.mode == SamplingMode::kGrid) return;
      const bool rings = RingPatternApplies(sampling_);
      if (rings && sample == 0) {
        const int32_t count = n * n;
        // Starting from the job's order, not the worker's last one, makes the result depend on the
        // pixel's seed and not on which pixels this worker shaded before.
        for (int32_t i = 0; i < count; ++i) context.ringOrder[i] = ringOrder[i];
        for (int32_t k = 0; k < count / 2; ++k) {
          const int32_t a = int32_t(JitterDraw(random) * (count - 1));
          const int32_t b = int32_t(JitterDraw(random) * (count - 1));
          std::swap(context.ringOrder[a], context.ringOrder[b]);
        }
      }
      const double r1 = JitterDraw(random);
      const double r2 = JitterDraw(random);
      // For draws in 0..1 the shift is at most an eighth of a cell either way, so the sample stays
      // in the middle quarter of its cell.
      dx += (0.25 * r1 - 0.125) / side;
      dy += (0.25 * r2 - 0.125) / side;
      if (rings && sample >= 0 && sample < n * n) ring = context.ringOrder[sample];
      return;
    }
    case SamplingMode::kSixPoints:
      if (sample >= 0 && sample < 6) {
        dx = kSix[sample][0];
        dy = kSix[sample][1];
      }
      return;
    case SamplingMode::kAccumulated: {
      // The pass, not the sample, picks the cell here: with a side of 2, pass 3 lands on (0.75,
      // 0.75). The pass index must stay below m * m for the point to lie inside the pixel.
      const int32_t m = passGridSide;
      if (m <= 1) {
        dx = dy = 0.5;
        return;
      }
      const int32_t k = accumulationPassIndex;
      dx = (k % m + 0.5) / m;
      dy = (k / m + 0.5) / m;
      return;
    }
    case SamplingMode::kFourSamples:
      return;  // the caller places these
  }
  // an unknown mode defines no offsets
}

void CRenderJob::BuildRingPattern() {
  if (!RingPatternApplies(sampling_)) return;
  const int32_t n = sampling_.n;
  // A lone sample sits at the centre; the formula below would put it at radius 0.825.
  if (n == 1) {
    ringPositions[0][0] = ringPositions[0][1] = 0.0f;
    return;
  }
  for (int32_t i = 0; i < n; ++i) {
    // Rings run from the outside in, 1 / n apart: for n = 4 the radii are 0.956, 0.706, 0.456 and
    // 0.206. Odd rings are turned by half a step, 45 degrees here, so their points fall between
    // their neighbours'.
    const double radius = 1.0 - double(i) / n - 0.175 / n;
    const double halfStep = (i & 1) ? 180.0 / n : 0.0;
    for (int32_t j = 0; j < n; ++j) {
      const double angle = (j * 360.0 / n + halfStep) * kJobDegree;
      ringPositions[i * n + j][0] = float(radius * std::cos(angle));
      ringPositions[i * n + j][1] = float(radius * std::sin(angle));
    }
  }
}

// Swapping keeps the order a permutation, so each ring position is still used once per pixel.
void CRenderJob::ShuffleRingOrder() {
  if (!RingPatternApplies(sampling_)) return;
  const int32_t count = sampling_.n * sampling_.n, m = count - 1;
  for (int32_t k = 0; k < count / 2; ++k) {
    const int32_t a = int32_t(JitterDraw() * m);
    const int32_t b = int32_t(JitterDraw() * m);
    const int32_t t = ringOrder[a];
    ringOrder[a] = ringOrder[b];
    ringOrder[b] = t;
  }
}

// The preset index -1 of the modes without rings ends up here as the centre.
void CRenderJob::RingPosition(int32_t ring, double& x, double& y) const {
  if (ring < 0 || ring >= kRingSize) {
    x = y = 0.0;
    return;
  }
  x = ringPositions[ring][0];
  y = ringPositions[ring][1];
}

void CRenderJob::SetCameraMatrix(C3dObject& camera) {
  CObjectTransform& transform = camera.Transform();
  // Copied before Invalidate, so that call cannot alter the matrix used in the product.
  const C3dMatrix local = transform.LocalToWorld();
  transform.Invalidate();
  C3dMatrix matrix;
  C3dMatrix::Multiply(transform.OriginMatrix(), local, matrix);
  SetCameraMatrix(matrix);
}

void CRenderJob::SetCameraMatrix(const C3dMatrix& matrix) {
  cameraMatrix = matrix;
  cameraMatrix.Inverse(inverseCameraMatrix);
}

// Without a projection both outputs are left untouched. The axes are made unit length so that
// scale in the matrix doesn't stretch the film. With an identity matrix, focal distance 2 and a 4
// by 3 film, the eye is (0, 0, -2) and the corner (-2, 1.5, 0).
void CRenderJob::GetViewOrigin(C3dVector& filmCorner, C3dVector& eye) const {
  if (!projection) return;
  const C3dMatrix& m = projection->matrix;
  const C3dVector x = JobUnit(m.Row(0)), y = JobUnit(m.Row(1)), o = m.Row(3);
  eye = o - Cross(x, y) * projection->focalDistance;
  filmCorner = o - x * (projection->filmWidth / 2.0) + y * (projection->filmHeight / 2.0);
}

// Fills whichever accelerator is in place, swapped in or own. A failure midway leaves it partly
// filled, with the changed flag already cleared on the objects inserted so far.
bool CRenderJob::BuildAccelerator() {
  if (!objects || !accelerator_) return false;
  if (!accelerator_->Clear() || !accelerator_->Reserve(objects->Count())) return false;
  for (uint32_t i = 0; i < objects->Count(); ++i) {
    C3dObject* object = objects->At(i);
    if (!accelerator_->Insert(object)) return false;
    object->SetRenderFlags(C3dObject::kRenderChangedSinceDrawn, false);
  }
  return accelerator_->Build();
}

bool CRenderJob::ComputeSceneBounds(bool cameraSpace) {
  if (!objects) return false;
  worldBox = C3dBox(C3dVector(0, 0, 0), C3dVector(0, 0, 0));
  cameraBox = worldBox;
  for (uint32_t i = 0; i < objects->Count(); ++i) {
    C3dObject* object = objects->At(i);
    if (object->RenderFlags() & C3dGroupType::kRenderNotTraced) continue;
    const C3dBox& bounds = object->GetWorldBounds();
    worldBox.Extend(bounds.min);
    worldBox.Extend(bounds.max);
    if (!cameraSpace) continue;
    // All eight corners are needed, because a rotated box is not bounded by its transformed min
    // and max alone. The bits choose max per axis: corner 5 is max x, min y, max z.
    for (int corner = 0; corner < 8; ++corner) {
      const C3dVector p((corner & 1) ? bounds.max.x : bounds.min.x,
                        (corner & 2) ? bounds.max.y : bounds.min.y,
                        (corner & 4) ? bounds.max.z : bounds.min.z);
      C3dVector q;
      inverseCameraMatrix.TransformPoint(p, q);
      cameraBox.Extend(q);
    }
  }
  shading.sceneBox = worldBox;
  return true;
}

CRayAccelerator* CRenderJob::SwapAccelerator(CRayAccelerator* other) {
  CRayAccelerator* previous = accelerator_;
  accelerator_ = other;
  return previous;
}

uint32_t CRenderJob::LightCount() const { return lights ? lights->Count() : 0; }

C3dObject* CRenderJob::Light(uint32_t i) const { return lights ? lights->At(i) : nullptr; }

// Stops at the first failure, leaving the later contexts' trees as they were.
bool CRenderJob::ResetRayTree() {
  for (const std::unique_ptr<CRenderContext>& context : contexts_)
    if (!context->rayTree.Reset(0, LightCount())) return false;
  return true;
}

bool CRenderJob::TreeNodeFailed() const {
  for (const std::unique_ptr<CRenderContext>& context : contexts_)
    if (context->treeNodeFailed) return true;
  return false;
}

void CRenderJob::SetTreeNodeFailed() { MainContext().treeNodeFailed = 1; }

void CRenderJob::ClearTreeNodeFailed() {
  for (const std::unique_ptr<CRenderContext>& context : contexts_) context->treeNodeFailed = 0;
}

void CRenderJob::GatherStatistics() {
  for (const std::unique_ptr<CRenderContext>& context : contexts_) context->MoveCountsInto(stats);
}
