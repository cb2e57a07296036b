#include "docwindow/RenderToPlugin.h"

#include <algorithm>
#include <memory>
#include <new>

#include "app/FormatNumbers.h"
#include "app/widgets/CIOProgress.h"
#include "files/plugins/CPluginHost.h"
#include "math/C3dVector.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderContext.h"
#include "render/CRenderJob.h"
#include "render/CRenderPasses.h"
#include "render/CRenderWorkers.h"
#include "render/PassThrottles.h"
#include "render/PixelWords.h"

namespace {

using Look = CRenderWorkers::Look;

// Progress is reported at most this often (ticks of 1/60 s).
constexpr uint32_t kProgressTicks = 30;

class RowLoop {
 public:
  RowLoop(CRenderJob& job, PluginRowOutput& output, bool rotate)
      : job_(job),
        out_(output),
        rotate_(rotate),
        outWidth_(output.block.width),
        outHeight_(output.block.height),
        renderWidth_(rotate ? output.block.height : output.block.width),
        renderHeight_(rotate ? output.block.width : output.block.height) {}

  int32_t Run() {
    if (outWidth_ <= 0 || outHeight_ <= 0) return kResultNotHandled;
    CRenderJob::GatherOnExit gather(job_);
    // The workers share the scene's spooled blocks: held once here, each test only counts.
    CRenderJob::BlockHold hold(job_);
    C3dVector corner;
    job_.GetViewOrigin(corner, eye_);
    if (!CRenderJob::CollectEnclosingObjects(job_, eye_) || !job_.ResetRayTree()) return kResultOutOfMemory;
    job_.ClearTreeNodeFailed();
    const size_t bandWords = size_t(kDiskBandRows + 1) * size_t(outWidth_);
    try {
      out_.rows.assign(bandWords, 0);
      if (out_.antialias) original_.assign(bandWords, 0);
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
    for (uint32_t i = 0; i < job_.WorkerCount(); ++i) job_.Context(i).pixelsTraced = 0;
    samples_ = job_.SamplesPerPixel();
    total_ = int64_t(outWidth_) * outHeight_;
    mark_ = QuorlClock::Ticks();
    CRenderWorkers& workers = Workers();
    // Band row 0 holds output row `first`; after the first band it was traced by the band before,
    // whose last row it was (anti-aliasing that row needs the one below it).
    int32_t first = 0, carried = 0;
    for (;;) {
      const int32_t last = std::min(first + kDiskBandRows, outHeight_ - 1);
      if (int32_t r = Shade(workers, first, carried, last - first + 1)) return r;
      const bool end = last == outHeight_ - 1;
      if (out_.antialias && last > first)
        if (int32_t r = Antialias(workers, first, last - first)) return r;
      for (int32_t j = first; j < (end ? last + 1 : last); ++j)
        if (int32_t r = Deliver(Row(j - first))) return r;
      if (end) return 0;
      std::copy(Row(last - first), Row(last - first) + outWidth_, Row(0));
      first = last;
      carried = 1;
    }
  }

 private:
  // A piece of a band row that one worker takes: columns begin to end.
  struct Piece {
    int32_t row, begin, end;
  };
  // What a worker did of its piece: the column it reached and the pixels it traced.
  struct PieceState {
    int32_t next = 0;
    uint32_t count = 0;
  };

  uint32_t* Row(int32_t bandRow) { return out_.rows.data() + size_t(bandRow) * size_t(outWidth_); }

  // The render pixel behind output pixel i of output row j.
  void RenderPixel(int32_t i, int32_t j, int32_t& x, int32_t& y) const {
    x = rotate_ ? renderWidth_ - 1 - j : i;
    y = rotate_ ? i : j;
  }

  // The program's workers when they fit the job and are free, else the loop's own.
  CRenderWorkers& Workers() {
    CRenderWorkers* pool = out_.workers;
    if (pool && pool->Count() == job_.WorkerCount() && !pool->Running()) return *pool;
    own_ = std::make_unique<CRenderWorkers>(job_.WorkerCount());
    return *own_;
  }

  // Band rows from..to - 1, columns 0..columns - 1, in pieces.
  void CutBand(int32_t from, int32_t to, int32_t columns) {
    pieces_.clear();
    for (int32_t row = from; row < to; ++row)
      for (int32_t x = 0; x < columns; x += PassThrottles::kPieceColumns)
        pieces_.push_back({row, x, std::min(columns, x + PassThrottles::kPieceColumns)});
    states_.assign(pieces_.size(), PieceState{});
  }

  // Runs the band's pieces; 0, the progress's answer that stopped them, or 9 when a child ray
  // found no tree node. The pixels the pieces traced are added to the count.
  int32_t RunBand(CRenderWorkers& workers, int32_t first, const CRenderWorkers::Task& task,
                  uint32_t CRenderStats::*count) {
    // Progress is the share of the picture traced: the anti-aliasing of a band, which runs once
    // the band is traced, adds nothing to it.
    const bool tracing = count == &CRenderStats::pixelsRendered;
    const int64_t tracedBefore = job_.stats.pixelsRendered;
    const CRenderWorkers::Poll look = [&] {
      return out_.progress && QuorlClock::Ticks() - mark_ > kProgressTicks ? Look::kPause : Look::kGoOn;
    };
    const CRenderWorkers::Quiet report = [&](int32_t done) {
      int64_t traced = tracedBefore;
      if (tracing)
        for (int32_t i = 0; i < done; ++i) traced += states_[size_t(i)].count;
      const Piece& at = pieces_[size_t(std::max(done, 1) - 1)];
      stopAnswer_ = Report(traced, first + at.row, at.end);
      return stopAnswer_ != 0;
    };
    const bool stopped = workers.Run(int32_t(pieces_.size()), task, look, report);
    for (const PieceState& s : states_) job_.stats.*count += s.count;
    if (stopped) return stopAnswer_ ? stopAnswer_ : kResultCancelled;
    return job_.TreeNodeFailed() ? kResultOutOfMemory : 0;
  }

  // Traces band rows from..to - 1 (output rows first + from ...).
  int32_t Shade(CRenderWorkers& workers, int32_t first, int32_t from, int32_t to) {
    CutBand(from, to, outWidth_);
    const CRenderWorkers::Task trace = [&](uint32_t worker, int32_t item) {
      CRenderContext& context = job_.Context(worker);
      const Piece& piece = pieces_[size_t(item)];
      uint32_t* row = Row(piece.row);
      int32_t i = piece.begin;
      uint32_t traced = 0;
      for (; i < piece.end && !workers.Stopping(); ++i) {
        int32_t x, y;
        RenderPixel(i, first + piece.row, x, y);
        float colour[3];
        job_.ShadePixel(colour, eye_, renderWidth_, renderHeight_, x, y, samples_, context);
        row[i] = PixelWords::FromColour(colour, 0);
        ++traced;
      }
      states_[size_t(item)] = {i, traced};
      context.pixelsTraced += traced;
    };
    const int32_t result = RunBand(workers, first, trace, &CRenderStats::pixelsRendered);
    // Traced with several samples, each pixel is anti-aliased: the report counts it as the
    // window's render does.
    if (samples_ > 1)
      for (const PieceState& s : states_) job_.stats.pixelsAntialiased += s.count;
    return result;
  }

  // Re-samples the pixels of band rows 0..rows - 1 that differ from their right and lower
  // neighbours as they were traced; the last column has no right neighbour and is left.
  int32_t Antialias(CRenderWorkers& workers, int32_t first, int32_t rows) {
    std::copy(out_.rows.begin(), out_.rows.begin() + ptrdiff_t(size_t(rows + 1) * size_t(outWidth_)),
              original_.begin());
    CutBand(0, rows, outWidth_ - 1);
    const CRenderWorkers::Task resample = [&](uint32_t worker, int32_t item) {
      CRenderContext& context = job_.Context(worker);
      const Piece& piece = pieces_[size_t(item)];
      const uint32_t* here = original_.data() + size_t(piece.row) * size_t(outWidth_);
      const uint32_t* under = here + outWidth_;
      uint32_t* row = Row(piece.row);
      int32_t i = piece.begin;
      uint32_t resampled = 0;
      for (; i < piece.end; ++i) {
        if (ColorsDiffer(here[i], here[i + 1], under[i], under[i + 1], CRenderPasses::kContrast) != 1)
          continue;
        if (workers.Stopping()) break;
        const uint32_t own = here[i];
        float sum[3] = {float((own >> 16) & 0xFF) / 255.0f, float((own >> 8) & 0xFF) / 255.0f,
                        float(own & 0xFF) / 255.0f};
        int32_t x, y;
        RenderPixel(i, first + piece.row, x, y);
        for (const auto& o : CRenderPasses::kAntialiasOffsets)
          job_.AddFilmSample(sum, eye_, (x + o[0]) / double(renderWidth_) - 0.5,
                             -((y + o[1]) / double(renderHeight_) - 0.5), -1, context);
        for (float& v : sum) v *= 31.875f;
        row[i] = PixelWords::FromColour(sum, 0);
        ++resampled;
      }
      states_[size_t(item)] = {i, resampled};
      context.pixelsTraced += resampled;
    };
    return RunBand(workers, first, resample, &CRenderStats::pixelsAntialiased);
  }

  int32_t Deliver(const uint32_t* row) {
    out_.block.pixels = row;
    const int32_t r = out_.host.WriteExportImage(out_.block);
    if (r != 0) return r;
    ++out_.block.rowsDelivered;
    return 0;
  }

  // Shows how far the render is, while no worker runs (the report lets the interface in); its
  // answer.
  int32_t Report(int64_t done, int32_t row, int32_t column) {
    const int64_t percent = total_ > 0 ? std::min<int64_t>(done, total_) * 100 / total_ : 0;
    const std::string line = FormatNumbers(out_.progressFormat.c_str(), {percent, row, column});
    const int32_t r =
        out_.progress->Report(line.c_str(), uint32_t(done), int32_t(std::min<int64_t>(total_, INT32_MAX)));
    mark_ = QuorlClock::Ticks();
    return r;
  }

  CRenderJob& job_;
  PluginRowOutput& out_;
  const bool rotate_;
  const int32_t outWidth_, outHeight_;
  const int32_t renderWidth_, renderHeight_;
  C3dVector eye_;
  int32_t samples_ = 1;
  int64_t total_ = 0;
  uint32_t mark_ = 0;
  int32_t stopAnswer_ = 0;
  std::unique_ptr<CRenderWorkers> own_;
  std::vector<Piece> pieces_;
  std::vector<PieceState> states_;
  // The band as traced, which the anti-aliasing compares while it writes the band.
  std::vector<uint32_t> original_;
};

}  // namespace

int32_t RenderRowsToPlugin(CRenderJob& job, PluginRowOutput& output) {
  return RowLoop(job, output, false).Run();
}

int32_t RenderColumnsToPlugin(CRenderJob& job, PluginRowOutput& output) {
  return RowLoop(job, output, true).Run();
}
