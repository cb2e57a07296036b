// The adaptive pass: the corners of 4 x 4 blocks are traced, and a block whose corners differ is
// cut in four, down to single pixels; the others are filled between their corners. Workers share
// it in three steps, so that the picture is the one a single thread makes block after block: a
// block's decisions read only traced pixels (its corners, then its halves' corners), which are the
// same whoever traces them, and each step writes only pixels that no one else reads meanwhile.
#include <algorithm>

#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderContext.h"
#include "render/CRenderInterrupt.h"
#include "render/CRenderPasses.h"
#include "render/CRenderSettings.h"
#include "render/CRenderWorkers.h"
#include "render/PassThrottles.h"
#include "render/PixelWords.h"

using namespace PixelWords;
using namespace PassThrottles;

int32_t CRenderPasses::AdaptivePass(const Rects& rects) {
  using Look = CRenderWorkers::Look;
  CRenderJob::GatherOnExit gather(job_);
  QRect rect;
  C3dVector eye;
  if (const int32_t error = Begin(rects, rect, eye)) return error;
  job_.stats.Reset();
  if (QIsEmpty(rect)) {
    job_.RestartPasses();
    return kResultOK;
  }
  CRenderJob::BlockHold hold(job_);
  CRenderJob::ResumeState& resume = job_.resume;
  // This pass goes on from the states of the pixels; the progressive pass's runs mean nothing here.
  job_.tracedAhead.runs.clear();
  const bool fresh = resume.column == 0 && resume.row == 0;
  // A fresh pass forgets which pixels were computed; the old colours show until overwritten.
  if (fresh) picture_->SetIVsA(0);
  // A stored place inside a block (from a document) goes on from the block's corner.
  int32_t row = resume.row, column = resume.column;
  if (row < rect.Height() && row % kBlockSize != 0) {
    row -= row % kBlockSize;
    column = 0;
  }
  if (column < rect.Width()) column -= column % kBlockSize;
  const int32_t y0 = rect.top + row, x0 = rect.left + column;
  int32_t lastCopied = resume.adaptiveLastRow;
  const auto keep = [&](int32_t x, int32_t y) {
    resume.column = std::min(x - rect.left, rect.Width());
    resume.row = std::min(y - rect.top, rect.Height());
    resume.adaptiveLastRow = lastCopied;
  };

  // Bands of blocks from y0, the first from x0; a fresh pass's first block is a piece of its own,
  // done before the others so that a stop after it keeps a place that is not the start (which
  // would forget what the workers traced ahead).
  pieces_.clear();
  states_.clear();
  for (int32_t y = y0; y < rect.bottom; y += kBlockSize) {
    int32_t begin = y == y0 ? x0 : rect.left;
    if (y == y0 && fresh && begin < rect.right) {
      AddPieces(y, begin, std::min(begin + kBlockSize, rect.right), kBlockSize);
      begin += kBlockSize;
    }
    AddPieces(y, begin, rect.right, kPieceBlocks * kBlockSize);
  }
  const int32_t count = int32_t(pieces_.size());
  const int32_t bands = y0 < rect.bottom ? (rect.bottom - y0 + kBlockSize - 1) / kBlockSize : 0;

  CRenderWorkers& workers = Workers();
  uint32_t poll = Ticks(), copy = poll;
  const CRenderWorkers::Poll look = [&] {
    if (Ticks() - poll >= kPollTicks) {
      if (interrupt_.Stop(false)) return Look::kStop;
      poll = Ticks();
    }
    return Ticks() - copy >= kCopyTicks ? Look::kPause : Look::kGoOn;
  };
  // The bands all of whose pieces ran before piece done: counted and shown.
  int32_t bandsCounted = 0;
  const auto bandsUpTo = [&](int32_t done) {
    const int32_t bottom = done < count ? pieces_[size_t(done)].y : rect.bottom;
    const int32_t whole = done < count ? (bottom - y0) / kBlockSize : bands;
    for (; bandsCounted < whole; ++bandsCounted)
      job_.stats.pixelsRendered += uint32_t(kBlockSize * rect.Width());
    if (bottom > lastCopied) {
      ShowRows(rects, lastCopied, std::min(bottom, rect.bottom), 0, rect.right, -1);
      lastCopied = std::min(bottom, rect.bottom);
    }
  };
  const auto stopHere = [&] {
    const int32_t unfinished = FirstUnfinished();
    bandsUpTo(unfinished);
    if (unfinished < count)
      keep(states_[size_t(unfinished)].next, pieces_[size_t(unfinished)].y);
    else
      keep(rect.left, rect.bottom);
    return kResultCancelled;
  };
  const CRenderWorkers::Task subdivide = [&](uint32_t worker, int32_t item) {
    if (states_[size_t(item)].done) return;
    CRenderContext& context = job_.Context(worker);
    const Piece& piece = pieces_[size_t(item)];
    int32_t x = piece.begin;
    bool stopped = false;
    for (; x < piece.end; x += kBlockSize)
      if ((stopped = RenderBlock(x, piece.y, kBlockSize, eye, context))) break;
    states_[size_t(item)] = {x, 0, uint8_t(!stopped)};  // a stopped block is redone on resume
  };
  if (count > 0 && fresh) {
    // The first block is never stopped inside: a stop there would keep the start as the place,
    // and the fresh pass that follows would trace (and add into the accumulation) its pixels
    // again.
    const CRenderWorkers::Poll goOn = [] { return Look::kGoOn; };
    if (workers.Run(1, subdivide, goOn) || !states_[0].done) return stopHere();
  }
  if (TraceBlockCorners(rect, eye, look) || TraceBlockMidpoints(rect, eye, look)) return stopHere();
  const CRenderWorkers::Quiet pause = [&](int32_t done) {
    bandsUpTo(done);
    copy = Ticks();
    return false;
  };
  if (workers.Run(count, subdivide, look, pause)) return stopHere();
  if (job_.TreeNodeFailed()) return kResultOutOfMemory;
  bandsUpTo(count);
  keep(rect.left, rect.bottom);  // past the end
  if (job_.settings && (job_.settings->options & CRenderSettings::kAntialiasPass)) {
    if (const int32_t result = AntialiasPass(true, eye, rects)) return result;
  }
  job_.RestartPasses();
  return kResultOK;
}

bool CRenderPasses::TraceBlockCorners(const QRect& rect, const C3dVector& eye,
                                      const CRenderWorkers::Poll& look) {
  // Each block's top-left corner; the last piece of a band also the band's right end, and the
  // last band's pieces the corners below them: every corner has one piece.
  const CRenderWorkers::Task corners = [&](uint32_t worker, int32_t item) {
    CRenderContext& context = job_.Context(worker);
    const Piece& piece = pieces_[size_t(item)];
    const int32_t lastBlock = piece.begin + (piece.end - 1 - piece.begin) / kBlockSize * kBlockSize;
    const bool rightEnd = piece.end == rect.right, lastBand = piece.y + kBlockSize >= rect.bottom;
    for (int32_t y = piece.y; y <= (lastBand ? piece.y + kBlockSize : piece.y); y += kBlockSize) {
      for (int32_t x = piece.begin; x < piece.end; x += kBlockSize)
        if (TraceOnce(x, y, eye, context)) return;
      if (rightEnd && TraceOnce(lastBlock + kBlockSize, y, eye, context)) return;
    }
  };
  return workers_->Run(int32_t(pieces_.size()), corners, look);
}

bool CRenderPasses::TraceBlockMidpoints(const QRect& rect, const C3dVector& eye,
                                        const CRenderWorkers::Poll& look) {
  constexpr int32_t h = kBlockSize / 2;
  // Where the four halves of a block that differs take their corners, beside the block's own.
  static constexpr int32_t kMidpoints[5][2] = {{h, 0}, {0, h}, {h, h}, {2 * h, h}, {h, 2 * h}};
  // Neighbouring blocks share a midpoint: the blocks of one colour of a chequerboard trace theirs
  // while those of the other wait.
  for (int32_t colour = 0; colour < 2; ++colour) {
    const CRenderWorkers::Task midpoints = [&](uint32_t worker, int32_t item) {
      CRenderContext& context = job_.Context(worker);
      const Piece& piece = pieces_[size_t(item)];
      const int32_t y = piece.y;
      for (int32_t x = piece.begin; x < piece.end; x += kBlockSize) {
        if ((((x - rect.left) / kBlockSize + (y - rect.top) / kBlockSize) & 1) != colour) continue;
        if (!CornersDiffer(x, y, kBlockSize)) continue;
        for (const auto& m : kMidpoints)
          if (TraceOnce(x + m[0], y + m[1], eye, context)) return;
      }
    };
    if (workers_->Run(int32_t(pieces_.size()), midpoints, look)) return true;
  }
  return false;
}

bool CRenderPasses::CornersDiffer(int32_t x, int32_t y, int32_t s) const {
  const int32_t cx[4] = {x, x + s, x + s, x}, cy[4] = {y, y, y + s, y + s};
  uint32_t c[4] = {0, 0, 0, 0};
  for (int k = 0; k < 4; ++k)
    if (cx[k] < width_ && cy[k] < height_) c[k] = pixels_[size_t(cy[k]) * size_t(width_) + size_t(cx[k])];
  return ColorsDiffer(c[0], c[1], c[2], c[3], kContrast) != 0;
}

void CRenderPasses::ShadeAdaptive(int32_t x, int32_t y, const C3dVector& eye, CRenderContext& context) {
  float colour[3];
  job_.ShadePixel(colour, eye, width_, height_, x, y, 1, context);
  pixels_[size_t(y) * size_t(width_) + size_t(x)] = FromColour(colour, kStateAdaptive);
  if (Accumulating()) AccumulatePixel(job_, x, y, colour);
  ++context.pixelsTraced;
}

bool CRenderPasses::TraceOnce(int32_t x, int32_t y, const C3dVector& eye, CRenderContext& context) {
  if (x >= width_ || y >= height_) return false;
  if (State(pixels_[size_t(y) * size_t(width_) + size_t(x)]) != kStateProgressive) return false;
  if (workers_->Stopping()) return true;
  ShadeAdaptive(x, y, eye, context);
  return false;
}

bool CRenderPasses::RenderBlock(int32_t x, int32_t y, int32_t s, const C3dVector& eye,
                                CRenderContext& context) {
  if (workers_->Stopping()) return true;
  const int32_t cx[4] = {x, x + s, x + s, x}, cy[4] = {y, y, y + s, y + s};
  uint32_t c[4] = {0, 0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    // A corner beyond the picture has no pixel: its word stays 0, so the block subdivides.
    if (cx[k] >= width_ || cy[k] >= height_) continue;
    const uint32_t& pixel = pixels_[size_t(cy[k]) * size_t(width_) + size_t(cx[k])];
    if (State(pixel) == kStateProgressive) ShadeAdaptive(cx[k], cy[k], eye, context);
    c[k] = pixel;
    if (s == 1) return false;
  }
  if (ColorsDiffer(c[0], c[1], c[2], c[3], kContrast)) {
    const int32_t h = s / 2;
    if (RenderBlock(x, y, h, eye, context)) return true;
    if (x + h < width_ && RenderBlock(x + h, y, h, eye, context)) return true;
    if (x + h < width_ && y + h < height_ && RenderBlock(x + h, y + h, h, eye, context)) return true;
    if (y + h < height_ && RenderBlock(x, y + h, h, eye, context)) return true;
    return false;
  }
  FillBlock(x, y, s, c[0], c[1], c[2], c[3]);
  return false;
}

void CRenderPasses::FillBlock(int32_t x, int32_t y, int32_t s, uint32_t c0, uint32_t c1, uint32_t c2,
                              uint32_t c3) {
  const int32_t w = std::min(x + s, width_) - x, h = std::min(y + s, height_) - y;
  if (w <= 0 || h <= 0) return;
  const bool accumulate = Accumulating();
  const uint32_t state = State(c0);
  // The right column and the bottom row belong to the neighbouring blocks.
  for (int32_t i = 0; i < w; ++i) {
    const int32_t t = (256 * i) / w;
    uint32_t top, bottom;
    LerpColor(c0, c1, top, t);
    LerpColor(c3, c2, bottom, t);
    for (int32_t j = 0; j < h; ++j) {
      uint32_t& pixel = pixels_[size_t(y + j) * size_t(width_) + size_t(x + i)];
      if (State(pixel) != kStateProgressive) continue;
      uint32_t word;
      LerpColor(top, bottom, word, (256 * j) / h);
      pixel = WithState(word, state);
      if (accumulate) {
        const float colour[3] = {float((word >> 16) & 0xFF), float((word >> 8) & 0xFF), float(word & 0xFF)};
        AccumulatePixel(job_, x + i, y + j, colour);
      }
    }
  }
}
