#pragma once
// The ray-traced previews of the editors and the nano preview: a few hundred pixels that must
// show at once and stay interruptible. It drives the same tracer as a document render through an
// attached job, with its own passes: an adaptive pass over blocks whose corners are traced and
// split only where they differ, or a progressive pass of halving block sizes, then an optional
// anti-aliasing pass of 8 samples a pixel. Step renders in time slices: it stops when the render
// interrupt says so and continues from its place at the next call. A frame rendered in one call
// (not interruptible) by a job of several workers shares the rows of its progressive and
// anti-aliasing passes among them, with the same picture as one worker gives.
#include <cstdint>
#include <memory>
#include <vector>

#include "math/C3dVector.h"
#include "math/CRayTreeNode.h"
#include "quorl/QGeometry.h"
#include "quorl/QuorlResults.h"
#include "render/CCameraProjection.h"
#include "render/CRenderInterrupt.h"
#include "render/CRenderSettings.h"

class CImage;
class CRenderContext;
class CRenderJob;
class CRenderWorkers;

class CPreviewRenderer {
 public:
  // Every test of neighbouring colours uses this contrast.
  static constexpr int32_t kContrast = 20;

  CPreviewRenderer();
  ~CPreviewRenderer();
  CPreviewRenderer(const CPreviewRenderer&) = delete;
  CPreviewRenderer& operator=(const CPreviewRenderer&) = delete;

  bool IsValid() const { return valid_ != 0; }

  // Points the job at the renderer's settings and projection; once, right after both are built.
  void AttachJob(CRenderJob& job);
  CRenderJob* Job() const { return job_; }
  // The ray tree made empty with one entry per light of the job; false when memory fails.
  bool ResetRayTree();
  // A new frame: pending as given, every pass position back to the start.
  void Restart(bool pending);
  // Readies the job for frames of the given size once its camera and lists are set: the view
  // origin, the objects around the eye, the ray tree, the groups, the bounds and the
  // accelerator. 0; 1 for an empty size or no job; 9 when any of them cannot be made.
  int32_t BeginFrame(int32_t width, int32_t height);
  // Renders on from where the last call stopped. 0 when the frame is complete, 24 when the user
  // stopped it (the place kept), 9 when the picture or the light list cannot be reached.
  // Finished rows are copied to the target's destination at the rectangle's top left. Without
  // interruptible the whole remaining frame is rendered in this call, by every worker of the job
  // in the progressive and anti-aliasing passes (the job's worker count is set before BeginFrame).
  int32_t Step(const QRect& destination, bool interruptible);
  // The camera ray through a pixel point: unit direction and the distance from the eye to the
  // film.
  void PixelRay(int32_t x, int32_t y, C3dVector& direction, double& distance) const;

  // The clock and the question "stop?" of every slice; the renderer's own unless replaced (the
  // replacement outlives the renderer's use of it).
  void SetInterrupt(CRenderInterrupt* interrupt) { interrupt_ = interrupt ? interrupt : &ownInterrupt_; }

  bool Pending() const { return pending_ != 0; }
  bool AntiAliasing() const { return antiAliasing_ != 0; }
  void SetAntiAliasing(bool on) { antiAliasing_ = on ? 1 : 0; }
  bool ScanLineMarker() const { return marker_ != 0; }
  void SetScanLineMarker(bool on) { marker_ = on ? 1 : 0; }
  // 1: progressive; any other power of two: adaptive with blocks of that side.
  int32_t BlockSize() const { return blockSize_; }
  void SetBlockSize(int32_t size) { blockSize_ = ValidSide(size); }
  // The first block side of the progressive mode.
  int32_t InitialBlockSize() const { return initialBlockSize_; }
  void SetInitialBlockSize(int32_t size) { initialBlockSize_ = ValidSide(size); }
  uint32_t LastFrameTicks() const { return lastFrameTicks_; }

  CRenderSettings& Settings() { return settings_; }
  CCameraProjection& Projection() { return projection_; }
  const C3dVector& Eye() const { return eye_; }

 private:
  // A block side of 1 to 256, a power of two; anything else becomes the nearest one below.
  static int32_t ValidSide(int32_t size);
  uint32_t Ticks() const { return interrupt_->Ticks(); }
  // Whether a slice has run out and the user asks to stop (then the slice starts again).
  bool SliceStops(uint32_t& slice);
  // One camera ray traced: its colour clamped to 0..1 a channel, as a pixel word. Without a
  // context in the job's first context on the renderer's own ray tree; with one, by that worker.
  uint32_t TraceWord(const C3dVector& direction, double distance, uint32_t state,
                     CRenderContext* context = nullptr);
  void TraceSample(const C3dVector& direction, double distance, float sum[3],
                   CRenderContext* context = nullptr);
  int32_t AdaptivePass(bool interruptible, uint32_t& slice, uint32_t& blit);
  int32_t ProgressivePass(bool interruptible, uint32_t& slice, uint32_t& blit);
  int32_t AntialiasPass(bool interruptible, uint32_t& slice, uint32_t& blit);
  // The same passes with their rows shared among the job's workers, never interrupted.
  CRenderWorkers& Workers();
  int32_t SharedProgressivePass();
  int32_t SharedAntialiasPass();
  // The extra samples of pixel (x, y) added to its own colour: the anti-aliased word.
  uint32_t SmoothPixel(int32_t x, int32_t y, CRenderContext* context);
  // True when interrupted; one block of the adaptive pass, split where its corners differ.
  bool RenderBlock(int32_t x, int32_t y, int32_t n, uint32_t* slice);
  void FillBlock(int32_t x, int32_t y, int32_t n, const uint32_t c[4]);
  // Copies picture rows top..bottom - 1 to the destination, with row line inverted meanwhile
  // when it is not negative.
  void ShowRows(int32_t top, int32_t bottom, int32_t line);

  uint8_t valid_ = 0;
  uint8_t antiAliasing_ = 0;
  uint8_t marker_ = 0;
  int32_t blockSize_ = 4;
  int32_t initialBlockSize_ = 1;
  CCameraProjection projection_;
  CRenderSettings settings_{CRenderSettings::kDefaultOptions};
  CRenderJob* job_ = nullptr;
  int32_t pending_ = 0;
  int32_t currentBlockSize_ = 1;
  int32_t previousMask_ = 0;
  int32_t resumeRow_ = 0;
  int32_t resumeColumn_ = 0;
  int32_t aaRow_ = 0;
  int32_t aaColumn_ = 0;
  int32_t adaptiveBlitted_ = 0;
  int32_t aaBlitted_ = 0;
  C3dVector eye_{0.0, 0.0, 0.0};
  C3dVector filmCorner_{0.0, 0.0, 0.0};
  double pixelWidth_ = 0.0;
  double pixelHeight_ = 0.0;
  CRayTreeNode rayTree_;
  uint32_t lastFrameTicks_ = 0;

  // Kept between frames: the threads park between batches.
  std::unique_ptr<CRenderWorkers> workers_;
  // The shared anti-aliasing pass: which pixels its rows smooth, chosen before any changes.
  std::vector<uint8_t> smooth_;

  CRenderInterrupt ownInterrupt_;
  CRenderInterrupt* interrupt_ = &ownInterrupt_;
  // The frame under way: set by Step for the blocks and rows it renders.
  CImage* picture_ = nullptr;
  QRect destination_{};
  int32_t width_ = 0;
  int32_t height_ = 0;
};
