// The anti-aliasing pass: every pixel that differs from its right or lower neighbour, or from the
// one right below, is sampled again with seven more camera rays.
#include <algorithm>
#include <cstdio>
#include <new>

#include "quorl/CImage.h"
#include "quorl/CProgress.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderContext.h"
#include "render/CRenderInterrupt.h"
#include "render/CRenderPasses.h"
#include "render/CRenderWorkers.h"
#include "render/PassThrottles.h"
#include "render/PixelWords.h"

using namespace PixelWords;
using namespace PassThrottles;

int32_t CRenderPasses::AntialiasPass(bool interactive, C3dVector& eye, const Rects& rects) {
  using Look = CRenderWorkers::Look;
  CRenderJob::GatherOnExit gather(job_);
  if (!picture_) return kResultOutOfMemory;
  CRenderJob::BlockHold hold(job_);
  const QRect rect = QIntersect(rects.pass, picture_->Bounds());
  CRenderJob::ResumeState& resume = job_.resume;
  const int64_t total = int64_t(rect.Width()) * rect.Height();
  const size_t stride = size_t(width_);
  const int32_t firstRow = rect.top + resume.antialiasRow;
  const int32_t x0 = rect.left + resume.antialiasColumn;
  // The pass rectangle's last row and last column have no lower or right neighbour.
  CutRows(firstRow, rect.bottom - 1, 1, x0, rect.left, rect.right - 1, kPieceColumns);
  const int32_t count = int32_t(pieces_.size());
  if (count == 0) return kResultOK;
  try {
    original_.assign(pixels_ + size_t(firstRow) * stride, pixels_ + size_t(rect.bottom) * stride);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  CRenderWorkers& workers = Workers();
  uint32_t poll = Ticks(), copy = poll;
  const CRenderWorkers::Poll look = [&] {
    if (Ticks() - poll > kPollTicks) {
      poll = Ticks();
      if (interrupt_.Stop(false)) return Look::kStop;
    }
    return Ticks() - copy > kCopyTicks ? Look::kPause : Look::kGoOn;
  };
  const CRenderWorkers::Task resample = [&](uint32_t worker, int32_t item) {
    CRenderContext& context = job_.Context(worker);
    const Piece& piece = pieces_[size_t(item)];
    const int32_t y = piece.y;
    const uint32_t* here = original_.data() + size_t(y - firstRow) * stride;
    const uint32_t* under = here + stride;
    uint32_t* row = pixels_ + size_t(y) * stride;
    int32_t x = piece.begin;
    uint32_t resampled = 0;
    bool stopped = false;
    for (; x < piece.end; ++x) {
      const uint32_t word = here[x];
      if (State(word) == kStateFinal) continue;
      if (ColorsDiffer(word, here[x + 1], under[x], under[x + 1], kContrast) != 1) {
        row[x] = WithState(word, kStateFinal);
        continue;
      }
      if ((stopped = workers.Stopping())) break;
      // The pixel's own colour is the eighth sample.
      float sum[3] = {float((word >> 16) & 0xFF) * (1.0f / 255.0f),
                      float((word >> 8) & 0xFF) * (1.0f / 255.0f), float(word & 0xFF) * (1.0f / 255.0f)};
      for (const auto& o : kAntialiasOffsets)
        job_.AddFilmSample(sum, eye, (x + o[0]) / double(width_) - 0.5, -((y + o[1]) / double(height_) - 0.5),
                           -1, context);
      for (float& v : sum) v *= 31.875f;
      row[x] = FromColour(sum, kStateFinal);
      ++resampled;
    }
    states_[size_t(item)] = {x, resampled, uint8_t(!stopped)};
    if (!stopped) context.pixelsTraced += resampled;
  };
  int32_t counted = 0;  // pieces whose pixels are in the statistics
  const auto countUpTo = [&](int32_t done) {
    for (; counted < done; ++counted) job_.stats.pixelsAntialiased += states_[size_t(counted)].count;
  };
  int32_t lastCopied = rect.top;
  const CRenderWorkers::Quiet pause = [&](int32_t done) {
    countUpTo(done);
    // The last row all of whose pieces ran.
    const int32_t y = (done < count ? pieces_[size_t(done)].y : rect.bottom - 1) - 1;
    if (y >= firstRow) {
      if (interactive) ShowRows(rects, lastCopied, y + 1, rect.left, rect.right, y);
      lastCopied = y;
      if (progress_ && total > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%lld%%",
                      static_cast<long long>(100 * int64_t(rect.Width()) * (y - rect.top + 1) / total));
        progress_->Message(text);
      }
    }
    copy = Ticks();
    return interrupt_.Stop(true);
  };
  const bool stopped = workers.Run(count, resample, look, pause);
  const int32_t unfinished = FirstUnfinished();
  countUpTo(unfinished);
  if (stopped && unfinished < count) {
    // The first unfinished piece keeps the pixels it finished (final, skipped on resume); every
    // pixel after them goes back to what it was, as its neighbours' comparisons on resume expect.
    job_.stats.pixelsAntialiased += states_[size_t(unfinished)].count;
    const int32_t y = pieces_[size_t(unfinished)].y, x = states_[size_t(unfinished)].next;
    for (int32_t r = y; r < rect.bottom - 1; ++r) {
      const size_t from = size_t(r == y ? x : rect.left), to = size_t(rect.right);
      std::copy(original_.begin() + ptrdiff_t(size_t(r - firstRow) * stride + from),
                original_.begin() + ptrdiff_t(size_t(r - firstRow) * stride + to),
                pixels_ + size_t(r) * stride + from);
    }
    if (job_.TreeNodeFailed()) return kResultOutOfMemory;
    resume.antialiasColumn = x - rect.left;
    resume.antialiasRow = y - rect.top;
    return kResultCancelled;
  }
  if (job_.TreeNodeFailed()) return kResultOutOfMemory;
  if (stopped) {  // every piece ran: the last row counts as done
    resume.antialiasColumn = rect.right - 1 - rect.left;
    resume.antialiasRow = pieces_.back().y - rect.top;
    return kResultCancelled;
  }
  // No copy at the end: the owner redraws the picture after the pass.
  return kResultOK;
}
