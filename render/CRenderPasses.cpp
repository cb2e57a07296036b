#include "render/CRenderPasses.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "quorl/CDeviceContext.h"
#include "quorl/CImage.h"
#include "quorl/CProgress.h"
#include "render/CRenderContext.h"
#include "render/CRenderInterrupt.h"
#include "render/CRenderSettings.h"
#include "render/CRenderTarget.h"
#include "render/CRenderWorkers.h"
#include "render/PixelWords.h"

using namespace PixelWords;

namespace {

// Throttles, in ticks of 1/60 second.
constexpr uint32_t kPollTicks = 2;
constexpr uint32_t kBlockPollTicks = 5;
constexpr uint32_t kCopyTicks = 10;
// Rows a slice of a pass hands out, per worker: the picture is shown and the full poll made
// between slices, while no worker writes. One worker shows every row, as it traces them itself.
constexpr int32_t kSliceRowsPerWorker = 2;
int32_t SliceRows(uint32_t workers) { return workers == 1 ? 1 : kSliceRowsPerWorker * int32_t(workers); }

// A stop stores at most the pass's own size: a column past the row's end means the same.
int32_t Held(int32_t v, int32_t limit) { return std::min(v, limit); }

}  // namespace

bool CRenderPasses::ResumeFits(const CRenderJob::ResumeState& s, int32_t width, int32_t height) {
  const int32_t b = s.blockSize;
  if (b != 0 && b != 1 && b != 2 && b != 4 && b != 8 && b != 16) return false;
  if (s.previousLevelMask != 0 && s.previousLevelMask != 2 * b - 1) return false;
  auto inside = [](int32_t v, int32_t limit) { return v >= 0 && v <= limit; };
  return inside(s.column, width) && inside(s.row, height) && inside(s.antialiasColumn, width) &&
         inside(s.antialiasRow, height) && s.adaptiveLastRow >= 0;
}

void CRenderPasses::AccumulatePixel(CRenderJob& job, int32_t x, int32_t y, const float colour[3]) {
  CAccumulationBuffer* buffer = job.accumulationBuffer.get();
  if (!buffer || x < 0 || y < 0 || x >= buffer->width || y >= buffer->height ||
      job.accumulationPassCount <= 0)
    return;
  const size_t at = size_t(y) * size_t(buffer->rowBytes / 4) + size_t(x) * 3;
  if (at + 3 > buffer->pixels.size()) return;
  float* p = buffer->pixels.data() + at;
  const float w = 1.0f / float(job.accumulationPassCount);
  for (int k = 0; k < 3; ++k) p[k] = (job.accumulationPassIndex == 0 ? 0.0f : p[k]) + colour[k] * w;
}

CImage* CRenderPasses::Picture() const {
  CImage* picture = job_.target ? job_.target->picture : nullptr;
  return picture && picture->IsValid() ? picture : nullptr;
}

uint32_t CRenderPasses::Ticks() const { return interrupt_.Ticks(); }

bool CRenderPasses::Accumulating() const {
  return job_.settings && (job_.settings->options & CRenderSettings::kAccumulate) != 0;
}

int32_t CRenderPasses::Begin(const Rects& rects, QRect& rect, C3dVector& eye) {
  picture_ = Picture();
  if (!picture_ || !job_.lights || !job_.objects || !job_.projection) return kNoMemory;
  pixels_ = picture_->Pixels();
  width_ = picture_->Width();
  height_ = picture_->Height();
  rect = QIntersect(rects.pass, picture_->Bounds());
  C3dVector corner;
  job_.GetViewOrigin(corner, eye);
  if (!CRenderJob::CollectEnclosingObjects(job_, eye) || !job_.ResetRayTree()) return kNoMemory;
  job_.ClearTreeNodeFailed();
  for (uint32_t i = 0; i < job_.WorkerCount(); ++i) job_.Context(i).rowsTraced = 0;
  // Stored words from a document may not fit this pass: a wrong column would write outside.
  if (!ResumeFits(job_.resume, rect.Width(), rect.Height())) job_.RestartPasses();
  progressStart_ = Ticks();
  return kDone;
}

void CRenderPasses::ShowRows(const Rects& rects, int32_t top, int32_t bottom, int32_t left, int32_t right,
                             int32_t line) {
  CDeviceContext* destination = job_.target ? job_.target->destination : nullptr;
  if (!destination || bottom <= top) return;
  const QRect lineRect{left, line, right, line + 1};
  if (line >= 0) InvertPictureRect(*picture_, lineRect);
  const QRect& s = rects.source;
  const QRect& d = rects.destination;
  if (s.left == 0 && s.top == 0 && s.Width() == d.Width() && s.Height() == d.Height())
    destination->Blit(*picture_, QRect{left, top, right, bottom}, QPoint{d.left + left, d.top + top});
  else
    destination->StretchDIB(*picture_, s, d);
  if (line >= 0) InvertPictureRect(*picture_, lineRect);
}

void CRenderPasses::ShowEstimate(uint32_t levelStart, int32_t total, bool lastLevel) {
  const uint32_t counted = job_.stats.pixelsRendered;
  if (!progress_ || counted == 0) return;
  const double level = double(Ticks() - levelStart) / 60.0;
  const double elapsed = double(Ticks() - progressStart_) / 60.0;
  const double remaining = level * double(total) / double(counted) - level - elapsed;
  if (!(remaining > 0.0)) return;
  char text[64] = "";
  CRenderStats time;
  time.Finish(uint32_t(elapsed));
  time.AppendTimeText(text, sizeof text);
  if (!lastLevel) {
    std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), " / ");
    time.Finish(uint32_t(remaining));
    time.AppendTimeText(text, sizeof text);
  }
  progress_->Message(text);
}

int32_t CRenderPasses::ProgressivePass(bool interactive, const Rects& rects) {
  CRenderJob::GatherOnExit gather(job_);
  QRect rect;
  C3dVector eye;
  if (const int32_t error = Begin(rects, rect, eye)) return error;
  if (QIsEmpty(rect)) {
    job_.RestartPasses();
    return kDone;
  }
  CRenderJob::BlockHold hold(job_);
  CRenderJob::ResumeState& resume = job_.resume;
  const int32_t total = rect.Width() * rect.Height();
  const int32_t spp = job_.SamplesPerPixel();
  const bool accumulate = Accumulating();
  int32_t w = resume.blockSize, mask = resume.previousLevelMask;
  int32_t startColumn = resume.column, startRow = resume.row;
  bool firstLevel = w == 16;
  if (!interactive && w != 0) {
    // One level at full resolution from the top: the coarser levels it would skip are not there.
    w = 1;
    mask = startColumn = startRow = 0;
    firstLevel = true;
  }
  CRenderWorkers workers(job_.WorkerCount());
  const int32_t sliceRows = SliceRows(workers.Count());
  std::vector<uint8_t> rowDone(size_t(sliceRows), 0);
  std::vector<uint32_t> rowPixels(size_t(sliceRows), 0);
  std::vector<int32_t> rowNext(size_t(sliceRows), 0);  // the column where a stopped row goes on
  uint32_t poll = Ticks(), copy = poll;
  // Only a look at the input while workers write the picture: the full poll may draw it.
  const CRenderWorkers::Poll look = [&] {
    if (!interactive || Ticks() - poll <= kPollTicks) return false;
    poll = Ticks();
    return interrupt_.Stop(false);
  };
  // Where a stopped progressive pass goes on: this level, the column and row (from the region's
  // corner) it reached; the other passes' places are kept.
  const auto stopAt = [&](int32_t column, int32_t row) {
    resume = {w, mask, column, row, resume.antialiasColumn, resume.antialiasRow, resume.adaptiveLastRow};
  };
  while (w > 0) {
    const int32_t firstRow = rect.top + startRow;
    const uint32_t levelStart = Ticks();
    const int32_t x0 = rect.left + startColumn;
    // A slice spans about as many picture rows at every level: the coarse levels show as often.
    const int32_t levelRows = std::max(1, sliceRows / w);
    for (int32_t sliceTop = firstRow; sliceTop < rect.bottom; sliceTop += levelRows * w) {
      const int32_t count = std::min(levelRows, (rect.bottom - sliceTop + w - 1) / w);
      // A row that no worker reached before a stop goes on from its start.
      std::fill(rowDone.begin(), rowDone.end(), 0);
      std::fill(rowPixels.begin(), rowPixels.end(), 0);
      for (int32_t i = 0; i < count; ++i) rowNext[size_t(i)] = sliceTop + i * w == firstRow ? x0 : rect.left;
      const CRenderWorkers::Task row = [&](uint32_t worker, int32_t item) {
        CRenderContext& context = job_.Context(worker);
        const int32_t y = sliceTop + item * w;
        const bool rowSeen = !firstLevel && ((y - rect.top) & mask) == 0;
        uint32_t& traced = rowPixels[size_t(item)];
        traced = 0;
        int32_t& x = rowNext[size_t(item)];
        for (; x < rect.right; x += w) {
          if (rowSeen && ((x - rect.left) & mask) == 0) continue;  // traced at the previous level
          if (workers.Stopping()) return;
          float c[3];
          job_.ShadePixel(c, eye, width_, height_, x, y, spp, context);
          const uint32_t word = FromColour(c, kStateProgressive);
          if (w == 1)
            pixels_[size_t(y) * size_t(width_) + size_t(x)] = word;
          else
            FillPictureRect(*picture_, QRect{x, y, std::min(x + w, rect.right), std::min(y + w, rect.bottom)},
                            word, false);
          if (accumulate) AccumulatePixel(job_, x, y, c);
          ++traced;
        }
        rowDone[size_t(item)] = 1;
        ++context.rowsTraced;
      };
      const bool stopped = workers.Run(count, row, look);
      // The rows before the first unfinished one are done, and that one up to where it stopped;
      // the rows after it are traced again on resume.
      int32_t done = 0;
      while (done < count && rowDone[size_t(done)]) job_.stats.pixelsRendered += rowPixels[size_t(done++)];
      if (done < count) job_.stats.pixelsRendered += rowPixels[size_t(done)];
      if (job_.TreeNodeFailed()) return kNoMemory;
      const int32_t lastRow = sliceTop + (done - 1) * w;
      if (stopped) {
        if (done < count)
          stopAt(Held(rowNext[size_t(done)] - rect.left, rect.Width()), sliceTop + done * w - rect.top);
        else  // the slice's last row counts as done
          stopAt(rect.Width(), lastRow - rect.top);
        return kStopped;
      }
      if (interactive && (lastRow + 2 * w >= rect.bottom || Ticks() - copy > kCopyTicks)) {
        const int32_t shown = std::min(lastRow + w, rect.bottom);
        ShowRows(rects, firstRow, shown, rect.left, rect.right, shown < rect.bottom ? shown - 1 : -1);
        const bool stop = interrupt_.Stop(true);
        if (progress_) {
          if (lastRow + 2 * w < rect.bottom)
            progress_->Message("");
          else
            ShowEstimate(levelStart, total, w == 1);
        }
        copy = Ticks();
        if (stop) {
          stopAt(rect.Width(), lastRow - rect.top);  // the row counts as done
          return kStopped;
        }
      }
    }
    mask = w - 1;
    firstLevel = false;
    w /= 2;
    startColumn = startRow = 0;
  }
  // A call after an interrupted anti-aliasing pass goes straight to it.
  resume.blockSize = 0;
  resume.previousLevelMask = 0;
  if (job_.settings && (job_.settings->options & CRenderSettings::kAntialiasPass)) {
    if (const int32_t result = AntialiasPass(interactive, eye, rects)) return result;
  }
  job_.RestartPasses();
  return kDone;
}

int32_t CRenderPasses::AdaptivePass(const Rects& rects) {
  CRenderJob::GatherOnExit gather(job_);
  QRect rect;
  C3dVector eye;
  if (const int32_t error = Begin(rects, rect, eye)) return error;
  job_.stats.Reset();
  if (QIsEmpty(rect)) {
    job_.RestartPasses();
    return kDone;
  }
  CRenderJob::ResumeState& resume = job_.resume;
  // A fresh pass forgets which pixels were computed; the old colours show until overwritten.
  if (resume.column == 0 && resume.row == 0) picture_->SetIVsA(0);
  int32_t y = rect.top + resume.row, x = rect.left + resume.column;
  int32_t lastCopied = resume.adaptiveLastRow;
  uint32_t poll = Ticks(), copy = poll;
  auto keep = [&](int32_t column, int32_t row) {
    resume.column = Held(column - rect.left, rect.Width());
    resume.row = Held(row - rect.top, rect.Height());
    resume.adaptiveLastRow = lastCopied;
  };
  auto stopped = [&]() {
    if (Ticks() - poll < kPollTicks) return false;
    if (interrupt_.Stop(false)) return true;
    poll = Ticks();
    return false;
  };
  while (y < rect.bottom) {
    while (x < rect.right) {
      if (RenderBlock(x, y, 4, eye, poll)) {
        keep(x, y);  // this block is redone on resume
        return kStopped;
      }
      x += 4;
      if (stopped()) {
        keep(x, y);
        return kStopped;
      }
    }
    if (job_.TreeNodeFailed()) return kNoMemory;
    x = rect.left;
    job_.stats.pixelsRendered += uint32_t(4 * rect.Width());
    y += 4;
    if (stopped()) {
      keep(rect.left, y);
      return kStopped;
    }
    if (y >= rect.bottom || Ticks() - copy >= kCopyTicks) {
      ShowRows(rects, lastCopied, std::min(y, rect.bottom), 0, rect.right, -1);
      lastCopied = std::min(y, rect.bottom);
      copy = Ticks();
    }
  }
  keep(x, y);  // past the end
  if (job_.settings && (job_.settings->options & CRenderSettings::kAntialiasPass)) {
    if (const int32_t result = AntialiasPass(true, eye, rects)) return result;
  }
  job_.RestartPasses();
  return kDone;
}

bool CRenderPasses::RenderBlock(int32_t x, int32_t y, int32_t s, C3dVector& eye, uint32_t& pollStart) {
  if (Ticks() - pollStart >= kBlockPollTicks) {
    if (interrupt_.Stop(false)) return true;
    pollStart = Ticks();
  }
  const int32_t cx[4] = {x, x + s, x + s, x}, cy[4] = {y, y, y + s, y + s};
  uint32_t c[4] = {0, 0, 0, 0};
  const bool accumulate = Accumulating();
  for (int k = 0; k < 4; ++k) {
    // A corner beyond the picture has no pixel: its word stays 0, so the block subdivides.
    if (cx[k] >= width_ || cy[k] >= height_) continue;
    uint32_t& pixel = pixels_[size_t(cy[k]) * size_t(width_) + size_t(cx[k])];
    if (State(pixel) != kStateProgressive) {
      c[k] = pixel;
      if (s == 1) return false;
      continue;
    }
    float colour[3];
    job_.ShadePixel(colour, eye, width_, height_, cx[k], cy[k], 1);
    c[k] = pixel = FromColour(colour, kStateAdaptive);
    if (accumulate) AccumulatePixel(job_, cx[k], cy[k], colour);
    if (s == 1) return false;
  }
  if (ColorsDiffer(c[0], c[1], c[2], c[3], kContrast)) {
    const int32_t h = s / 2;
    if (RenderBlock(x, y, h, eye, pollStart)) return true;
    if (x + h < width_ && RenderBlock(x + h, y, h, eye, pollStart)) return true;
    if (x + h < width_ && y + h < height_ && RenderBlock(x + h, y + h, h, eye, pollStart)) return true;
    if (y + h < height_ && RenderBlock(x, y + h, h, eye, pollStart)) return true;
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

int32_t CRenderPasses::AntialiasPass(bool interactive, C3dVector& eye, const Rects& rects) {
  CRenderJob::GatherOnExit gather(job_);
  if (!picture_) return kNoMemory;
  CRenderJob::BlockHold hold(job_);
  const QRect rect = QIntersect(rects.pass, picture_->Bounds());
  CRenderJob::ResumeState& resume = job_.resume;
  const int64_t total = int64_t(rect.Width()) * rect.Height();
  CRenderWorkers workers(job_.WorkerCount());
  const int32_t sliceRows = SliceRows(workers.Count());
  const size_t stride = size_t(width_);
  // Each slice row compares with the row below as it was before the pass (the row below may be
  // resampled by another worker meanwhile): a copy taken before the slice starts.
  std::vector<uint32_t> below(size_t(sliceRows) * stride);
  std::vector<uint8_t> rowDone(size_t(sliceRows), 0);
  std::vector<uint32_t> rowCounts(size_t(sliceRows), 0);
  uint32_t poll = Ticks(), copy = poll;
  const CRenderWorkers::Poll look = [&] {
    if (Ticks() - poll <= kPollTicks) return false;
    poll = Ticks();
    return interrupt_.Stop(false);
  };
  int32_t lastCopied = rect.top;
  const int32_t firstRow = rect.top + resume.antialiasRow;
  const int32_t x0 = rect.left + resume.antialiasColumn;
  // The pass rectangle's last row and last column have no lower or right neighbour.
  for (int32_t sliceTop = firstRow; sliceTop < rect.bottom - 1; sliceTop += sliceRows) {
    const int32_t count = std::min(sliceRows, rect.bottom - 1 - sliceTop);
    for (int32_t i = 0; i < count; ++i)
      std::copy_n(pixels_ + size_t(sliceTop + i + 1) * stride, stride, below.data() + size_t(i) * stride);
    std::fill(rowDone.begin(), rowDone.end(), 0);
    std::fill(rowCounts.begin(), rowCounts.end(), 0);
    const CRenderWorkers::Task row = [&](uint32_t worker, int32_t item) {
      CRenderContext& context = job_.Context(worker);
      const int32_t y = sliceTop + item;
      const uint32_t* under = below.data() + size_t(item) * stride;
      uint32_t resampled = 0;
      for (int32_t x = y == firstRow ? x0 : rect.left; x < rect.right - 1; ++x) {
        uint32_t* p = pixels_ + size_t(y) * stride + size_t(x);
        if (State(*p) == kStateFinal) continue;
        if (ColorsDiffer(*p, p[1], under[x], under[x + 1], kContrast) != 1) {
          *p = WithState(*p, kStateFinal);
          continue;
        }
        if (workers.Stopping()) break;
        // The pixel's own colour is the eighth sample.
        float sum[3] = {float((*p >> 16) & 0xFF) * (1.0f / 255.0f), float((*p >> 8) & 0xFF) * (1.0f / 255.0f),
                        float(*p & 0xFF) * (1.0f / 255.0f)};
        for (const auto& o : kAntialiasOffsets)
          job_.AddFilmSample(sum, eye, (x + o[0]) / double(width_) - 0.5,
                             -((y + o[1]) / double(height_) - 0.5), -1, context);
        for (float& v : sum) v *= 31.875f;
        *p = FromColour(sum, kStateFinal);
        ++resampled;
      }
      rowCounts[size_t(item)] = resampled;
      if (workers.Stopped()) return;
      rowDone[size_t(item)] = 1;
      ++context.rowsTraced;
    };
    const bool stopped = workers.Run(count, row, look);
    int32_t done = 0;
    while (done < count && rowDone[size_t(done)]) job_.stats.pixelsAntialiased += rowCounts[size_t(done++)];
    if (stopped && done < count) {
      // The first unfinished row keeps the pixels it finished (final, skipped on resume); the rows
      // after it go back to what they were, since it compares with the next as it was.
      job_.stats.pixelsAntialiased += rowCounts[size_t(done)];
      for (int32_t i = done + 1; i < count; ++i)
        std::copy_n(below.data() + size_t(i - 1) * stride, stride, pixels_ + size_t(sliceTop + i) * stride);
      if (job_.TreeNodeFailed()) return kNoMemory;
      resume.antialiasColumn = done == 0 && sliceTop == firstRow ? x0 - rect.left : 0;
      resume.antialiasRow = sliceTop + done - rect.top;
      return kStopped;
    }
    if (job_.TreeNodeFailed()) return kNoMemory;
    const int32_t y = sliceTop + count - 1;
    if (stopped) {
      resume.antialiasColumn = rect.right - 1 - rect.left;
      resume.antialiasRow = y - rect.top;
      return kStopped;
    }
    if (Ticks() - copy > kCopyTicks) {
      if (interactive) ShowRows(rects, lastCopied, y + 1, rect.left, rect.right, y);
      lastCopied = y;
      if (progress_ && total > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%lld%%",
                      static_cast<long long>(100 * int64_t(rect.Width()) * (y - rect.top + 1) / total));
        progress_->Message(text);
      }
      if (interrupt_.Stop(true)) {
        resume.antialiasColumn = rect.right - 1 - rect.left;
        resume.antialiasRow = y - rect.top;
        return kStopped;
      }
      copy = Ticks();
    }
  }
  // No copy at the end: the owner redraws the picture after the pass.
  return kDone;
}
