#pragma once
// The passes that turn a prepared render job into its target picture: the progressive pass (every
// 16th pixel first, then levels of 8, 4, 2 and 1), the adaptive pass (corners of 4 x 4 blocks,
// subdividing only where they differ) and the anti-aliasing pass after either. A pass shows its
// progress on the target's destination, stops when the interrupt says so and keeps its place in
// the job's resume state: calling the same pass again continues there. The job's workers share
// each pass, a piece of a row at a time, and the pictures do not depend on how many they are.
#include <cstdint>
#include <memory>
#include <vector>

#include "math/C3dVector.h"
#include "quorl/QGeometry.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderJob.h"
#include "render/CRenderWorkers.h"

class CImage;
class CProgress;
class CRenderContext;
class CRenderInterrupt;

class CRenderPasses {
 public:
  // Every caller compares colours at this contrast.
  static constexpr int32_t kContrast = 20;
  // Where a re-sampled pixel takes its seven more samples (x, y within the pixel); its own colour
  // is the eighth.
  static constexpr float kAntialiasOffsets[7][2] = {{0.5f, 0.0f},  {0.25f, 0.25f}, {0.75f, 0.25f},
                                                    {0.0f, 0.5f},  {0.5f, 0.5f},   {0.25f, 0.75f},
                                                    {0.75f, 0.75f}};

  // The rectangles of a pass: the part of the picture rendered, the part shown and where it is
  // shown on the target's destination.
  struct Rects {
    QRect pass;
    QRect source;
    QRect destination;
  };

  // pool: workers the caller keeps from render to render, so that a render does not start its
  // threads anew. The passes start a pool of their own without one, when its count is not the
  // job's, or while it is busy (a render started from within another's pause).
  CRenderPasses(CRenderJob& job, CRenderInterrupt& interrupt, CProgress* progress = nullptr,
                CRenderWorkers* pool = nullptr)
      : job_(job), interrupt_(interrupt), progress_(progress), pool_(pool) {}

  // 0 done, 24 stopped by the user (the place kept), 9 when the picture, the light table or the
  // ray tree cannot be prepared or a child ray found no tree node. Not interactive: one level at
  // full resolution that cannot be stopped.
  int32_t ProgressivePass(bool interactive, const Rects& rects);
  int32_t AdaptivePass(const Rects& rects);
  // Samples again, with 7 more rays, each pixel that differs from its right and lower neighbours.
  int32_t AntialiasPass(bool interactive, C3dVector& eye, const Rects& rects);

  // Whether stored resume words describe a place in a pass of that size: a block of 0, 1, 2, 4,
  // 8 or 16, a mask of 0 or 2 x block - 1, every position inside. Anything else restarts.
  static bool ResumeFits(const CRenderJob::ResumeState& state, int32_t width, int32_t height);
  // Adds a colour (0..255 a channel) into the job's accumulation buffer, when it has one.
  static void AccumulatePixel(CRenderJob& job, int32_t x, int32_t y, const float colour[3]);

 private:
  // A piece of a row that one worker takes: columns begin, begin + step ... below end.
  struct Piece {
    int32_t y, begin, end;
  };
  // What a worker left of a piece: the column it goes on from, what it counted, whether it ended.
  struct PieceState {
    int32_t next = 0;
    uint32_t count = 0;
    uint8_t done = 0;
  };

  // The target picture, or null when there is nothing to render into.
  CImage* Picture() const;
  // Checks and readies the job for a pass: the eye, the enclosing objects, an empty ray tree.
  // 0, or 9 with the resume state unchanged.
  int32_t Begin(const Rects& rects, QRect& rect, C3dVector& eye);
  uint32_t Ticks() const;
  bool Accumulating() const;
  // The caller's pool when it fits and is free, else the passes' own, made for the job's worker
  // count at the first pass that needs it and kept for the following ones.
  CRenderWorkers& Workers();
  // Adds pieces of at most span columns of row y, from begin to end.
  void AddPieces(int32_t y, int32_t begin, int32_t end, int32_t span);
  // Rows top, top + step ... below bottom cut into pieces: the first row from first, the others
  // from left, each up to right.
  void CutRows(int32_t top, int32_t bottom, int32_t step, int32_t first, int32_t left, int32_t right,
               int32_t span);
  // The first piece that did not end (the count of pieces when all did).
  int32_t FirstUnfinished() const;
  // Keeps in the job what a progressive pass stopped at its resume place leaves traced beyond it:
  // the runs of `ahead` (what the stop before left) past the place, and what the pieces after the
  // first unfinished one traced. `ahead` is used up.
  void KeepTracedAhead(const QRect& rect, int32_t unfinished, std::vector<CRenderJob::TracedRun>& ahead);

  // The adaptive pass in three steps that workers share: every block's corners, then the
  // midpoints of the blocks that subdivide, then the subdivision of each block, which then
  // traces only inside its own block. Stopped when the workers were.
  bool TraceBlockCorners(const QRect& rect, const C3dVector& eye, const CRenderWorkers::Poll& look);
  bool TraceBlockMidpoints(const QRect& rect, const C3dVector& eye, const CRenderWorkers::Poll& look);
  // Whether the corners of the block (0 beyond the picture) differ.
  bool CornersDiffer(int32_t x, int32_t y, int32_t s) const;
  // Traces a pixel of the adaptive pass unless it was or lies beyond the picture; true when
  // stopped first.
  bool TraceOnce(int32_t x, int32_t y, const C3dVector& eye, CRenderContext& context);
  void ShadeAdaptive(int32_t x, int32_t y, const C3dVector& eye, CRenderContext& context);
  // True when stopped; one block of the adaptive pass, recursive.
  bool RenderBlock(int32_t x, int32_t y, int32_t s, const C3dVector& eye, CRenderContext& context);
  void FillBlock(int32_t x, int32_t y, int32_t s, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);
  // Shows picture rows top..bottom - 1 (columns left..right - 1) on the destination, with a
  // progress line inverted on row line when it is not negative.
  void ShowRows(const Rects& rects, int32_t top, int32_t bottom, int32_t left, int32_t right, int32_t line);
  void ShowEstimate(uint32_t levelStart, int32_t total, bool lastLevel);

  CRenderJob& job_;
  CRenderInterrupt& interrupt_;
  CProgress* progress_;
  CRenderWorkers* pool_;
  std::unique_ptr<CRenderWorkers> ownWorkers_;
  CRenderWorkers* workers_ = nullptr;  // the pool of the running pass
  CImage* picture_ = nullptr;
  uint32_t* pixels_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint32_t progressStart_ = 0;
  // The pieces of the running batch and what became of each.
  std::vector<Piece> pieces_;
  std::vector<PieceState> states_;
  // The anti-aliasing pass's rows as they were before it: each pixel compares with its right and
  // lower neighbours as they were, whichever worker resampled those meanwhile.
  std::vector<uint32_t> original_;
};
