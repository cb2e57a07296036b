#pragma once
// One render: everything the passes and the tracer need to turn a scene into a picture. It points
// to the owner's settings, target, projection, object table and light table, and holds the ray
// accelerator built over the objects, the statistics, the tracing workers' contexts (each with the
// root of its ray recursion tree), the sampling mode with its sub-pixel pattern, the maximum ray
// depth, the camera matrices, the scene bounds and the resume state of the passes.
//
// Before each render the owner fills the projection, calls SetCameraMatrix, points the tables at
// its lists, prepares groups, calls ComputeSceneBounds, BuildAccelerator and PrepareMaterials, sets and
// prepares the sky, binds the target and runs a pass.
#include <cstdint>
#include <memory>
#include <vector>

#include "math/C3dBox.h"
#include "math/C3dMatrix.h"
#include "math/CRayTreeNode.h"
#include "math/CRenderStats.h"
#include "quorl/QGeometry.h"
#include "quorl/QuorlTypes.h"
#include "render/CRenderContext.h"
#include "render/CRenderJobBase.h"
#include "render/SamplingPlan.h"
#include "scene/CShadingContext.h"

class C3dObject;
class CObjectTable;
class CRayAccelerator;
struct CRenderSettings;
struct CRenderTarget;
struct CCameraProjection;

class CRenderJob : public CRenderJobBase {
 public:
  static constexpr FourCC kBspTree = MakeFourCC("bspT");
  static constexpr int32_t kRingSize = CRenderContext::kRingOrderSize;

  // The resume state of the passes (block size 16 starts over).
  struct ResumeState {
    int32_t blockSize = 16;
    int32_t previousLevelMask = 0;
    int32_t column = 0;
    int32_t row = 0;
    int32_t antialiasColumn = 0;
    int32_t antialiasRow = 0;
    int32_t adaptiveLastRow = 0;
  };
  // Pixels of a level that workers traced beyond the resume place when a progressive pass
  // stopped: a stop reaches each worker inside its piece, and others may have finished later
  // pieces by then. Going on from that place the pass skips them, so that no pixel is traced,
  // or added into the accumulation, twice. Each run is row y, columns begin, begin + the level's
  // spacing ... below end (picture coordinates). They hold only while the resume state and the
  // pass rectangle are the ones they were kept with, and live in memory only: a document keeps
  // the place alone, and its passes trace those pixels again.
  struct TracedRun {
    int32_t y, begin, end;
  };
  struct TracedAhead {
    ResumeState place;
    QRect pass;
    std::vector<TracedRun> runs;  // by row, then column; none overlaps another
  };

  CRenderJob(SamplingPlan sampling, int32_t maximumDepth, FourCC acceleratorCode);
  ~CRenderJob() override;

  bool IsValid() const { return valid_ != 0; }

  const SamplingPlan& Sampling() const { return sampling_; }
  // Another plan for the next render (a job that renders again with the document's setting):
  // readies its ring pattern as the constructor does.
  void SetSamplingPlan(SamplingPlan sampling);
  int32_t SamplesPerPixel() const;
  // Offsets from the pixel's top-left corner (0.5, 0.5 is the centre); the ring index is written
  // by the ring grid only, so callers preset it to -1. The random parts (random, jittered and ring
  // grid samples, and the ring grid's order, shuffled anew from the job's at sample 0) come from
  // the worker's sample sequence, which ShadePixel seeds from the pixel. Without a context: the
  // first worker's.
  void GetSampleOffset(double& dx, double& dy, int32_t& ring, int32_t sample, CRenderContext& context);
  void GetSampleOffset(double& dx, double& dy, int32_t& ring, int32_t sample);
  void BuildRingPattern();
  // Shuffles the job's own ring order, from which every pixel's starts.
  void ShuffleRingOrder();
  // The ring position of a sample's ring index ((0, 0) outside the pattern).
  void RingPosition(int32_t ring, double& x, double& y) const;

  // The camera's local-to-world matrix after its basis, and its inverse.
  void SetCameraMatrix(C3dObject& camera);
  // The same from a matrix the caller made (a job without a camera object).
  void SetCameraMatrix(const C3dMatrix& matrix);
  // The film's top-left corner and the eye point of the projection.
  void GetViewOrigin(C3dVector& filmCorner, C3dVector& eye) const;

  // Clear, Reserve, Insert every object of the table, Build; false on any failure.
  bool BuildAccelerator();
  // The bounds of the rendered objects in world space and, when asked, in camera space; both
  // always contain their space's origin. False when there is no object table.
  bool ComputeSceneBounds(bool cameraSpace);
  // Readies the material of every object and light for shading: texture cache, prepared
  // procedural textures, refraction terms; then gives each procedural texture of the caches (the
  // members' too) its render index and every worker's scratch room for their contexts. 0, or
  // the first failure (9: a cache or the scratch could not be made).
  int32_t PrepareMaterials();
  // How many render indices the last PrepareMaterials gave: the room each worker's scratch needs.
  uint32_t TextureCount() const { return textureCount_; }
  void RestartPasses() {
    resume = ResumeState();
    tracedAhead.runs.clear();
  }

  // The colour (0..255 per channel) of pixel (x, y) of a picture of the given size: count samples
  // traced from the eye through the film and clamped before they are summed.
  void ShadePixel(float colour[3], C3dVector& eye, int32_t width, int32_t height, int32_t x, int32_t y,
                  int32_t count);
  // The same traced by the worker of the context.
  void ShadePixel(float colour[3], const C3dVector& eye, int32_t width, int32_t height, int32_t x, int32_t y,
                  int32_t count, CRenderContext& context);
  // Adds the colour of one camera ray through the film point (u, v), each channel clamped to 0..1,
  // to sum: one sample of ShadePixel, and the extra samples of the anti-aliasing pass.
  void AddFilmSample(float sum[3], C3dVector& eye, double u, double v, int32_t ring);
  void AddFilmSample(float sum[3], const C3dVector& eye, double u, double v, int32_t ring,
                     CRenderContext& context);
  // Adds the colour of one camera ray from the eye along the unit direction, seeing nothing
  // nearer than the film at filmDistance, each channel clamped to 0..1; the ray's children hang
  // under the given tree node (the job's own, or a previewer's).
  void AddCameraRay(float sum[3], const C3dVector& eye, const C3dVector& direction, double filmDistance,
                    int32_t ring, CRayTreeNode* tree);
  // The same traced by the worker of the context (tree null: the worker's own).
  void AddCameraRay(float sum[3], const C3dVector& eye, const C3dVector& direction, double filmDistance,
                    int32_t ring, CRayTreeNode* tree, CRenderContext& context);
  // Readies every worker's context for a pass, before its first pixel: gives each object and
  // light of the tables (and their members) its trace index and a scratch slot in every context,
  // and gathers the objects and lights whose inside holds the eye. False when memory fails.
  static bool CollectEnclosingObjects(CRenderJob& job, const C3dVector& eye);
  // The first half of that: the trace indices and scratch slots.
  bool PrepareObjectScratch();

  // Holds, for its scope, the spooled blocks of every object of the job's tables and their members
  // (see C3dObject::HoldForRender), so that workers sharing the scene only count holds. Taken
  // before or after the pass's preparation alike. Nests.
  class BlockHold {
   public:
    explicit BlockHold(CRenderJob& job);
    ~BlockHold();
    BlockHold(const BlockHold&) = delete;
    BlockHold& operator=(const BlockHold&) = delete;

   private:
    std::vector<C3dObject*> held_;
  };

  CRayAccelerator* Accelerator() const { return accelerator_; }
  // Puts another accelerator in the job's place for a render (the document window's own tree);
  // answers the one it replaced. The job deletes only its own.
  CRayAccelerator* SwapAccelerator(CRayAccelerator* other);
  // The count of the light table: the ray tree's entries per node.
  uint32_t LightCount() const;
  C3dObject* Light(uint32_t i) const;
  // Makes every worker's ray tree root empty again, one entry per light; false when memory fails.
  bool ResetRayTree();

  // The scratch that tracing writes, one context per worker; the calls above that take no context
  // trace in the first.
  CRenderContext& MainContext() { return *contexts_.front(); }
  // How many workers the job readies a context for (1 unless set). Set before the render is
  // prepared, so that every context gets its scratch; the passes share their rows among them.
  // False when a context could not be made (the count then stays as it was).
  bool SetWorkerCount(uint32_t count);
  uint32_t WorkerCount() const { return uint32_t(contexts_.size()); }
  CRenderContext& Context(uint32_t worker) { return *contexts_[worker]; }
  // Adds every context's ray and first-hit counts into stats; the passes do when they end.
  void GatherStatistics();
  // Gathers the statistics when it goes out of scope: at every return of a pass.
  class GatherOnExit {
   public:
    explicit GatherOnExit(CRenderJob& job) : job_(job) {}
    ~GatherOnExit() { job_.GatherStatistics(); }
    GatherOnExit(const GatherOnExit&) = delete;
    GatherOnExit& operator=(const GatherOnExit&) = delete;

   private:
    CRenderJob& job_;
  };

  // A child ray could not get a tree node: the pass ends with 9 instead of a darker picture.
  // A failure in any worker's tree counts; Set marks the main context's.
  bool TreeNodeFailed() const;
  void SetTreeNodeFailed();
  void ClearTreeNodeFailed();

  CRenderSettings* settings = nullptr;
  CRenderTarget* target = nullptr;
  CCameraProjection* projection = nullptr;
  CObjectTable* objects = nullptr;
  CObjectTable* lights = nullptr;
  CRenderStats stats;
  int32_t maximumDepth = 6;
  ResumeState resume;
  TracedAhead tracedAhead;
  FourCC acceleratorCode = 0;
  C3dBox worldBox{C3dVector(0, 0, 0), C3dVector(0, 0, 0)};
  C3dBox cameraBox{C3dVector(0, 0, 0), C3dVector(0, 0, 0)};
  C3dMatrix cameraMatrix;
  C3dMatrix inverseCameraMatrix;
  CShadingContext shading;  // the world box again, for the lights' gels
  float ringPositions[kRingSize][2] = {};
  int32_t ringOrder[kRingSize] = {};

 private:
  // The ring pattern and the job's ring order of a ring grid plan.
  void PrepareRings();

  SamplingPlan sampling_;
  uint8_t valid_ = 0;
  CRayAccelerator* accelerator_ = nullptr;
  std::unique_ptr<CRayAccelerator> ownAccelerator_;
  std::vector<std::unique_ptr<CRenderContext>> contexts_;
  uint32_t textureCount_ = 0;
};
