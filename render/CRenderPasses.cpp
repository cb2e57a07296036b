#include "render/CRenderPasses.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "quorl/CDeviceContext.h"
#include "quorl/CImage.h"
#include "quorl/CProgress.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderContext.h"
#include "render/CRenderInterrupt.h"
#include "render/CRenderSettings.h"
#include "render/CRenderTarget.h"
#include "render/CRenderWorkers.h"
#include "render/PassThrottles.h"
#include "render/PixelWords.h"

using namespace PixelWords;
using namespace PassThrottles;
using Look = CRenderWorkers::Look;

namespace {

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
  if (!picture_ || !job_.lights || !job_.objects || !job_.projection) return kResultOutOfMemory;
  pixels_ = picture_->Pixels();
  width_ = picture_->Width();
  height_ = picture_->Height();
  rect = QIntersect(rects.pass, picture_->Bounds());
  C3dVector corner;
  job_.GetViewOrigin(corner, eye);
  if (!CRenderJob::CollectEnclosingObjects(job_, eye) || !job_.ResetRayTree()) return kResultOutOfMemory;
  job_.ClearTreeNodeFailed();
  for (uint32_t i = 0; i < job_.WorkerCount(); ++i) job_.Context(i).pixelsTraced = 0;
  // Stored words from a document may not fit this pass: a wrong column would write outside.
  if (!ResumeFits(job_.resume, rect.Width(), rect.Height())) job_.RestartPasses();
  progressStart_ = Ticks();
  return kResultOK;
}

CRenderWorkers& CRenderPasses::Workers() {
  if (pool_ && pool_->Count() == job_.WorkerCount() && !pool_->Running()) {
    workers_ = pool_;
  } else {
    if (!ownWorkers_ || ownWorkers_->Count() != job_.WorkerCount())
      ownWorkers_ = std::make_unique<CRenderWorkers>(job_.WorkerCount());
    workers_ = ownWorkers_.get();
  }
  return *workers_;
}

void CRenderPasses::AddPieces(int32_t y, int32_t begin, int32_t end, int32_t span) {
  for (int32_t x = begin; x < end; x += span) {
    pieces_.push_back({y, x, std::min(end, x + span)});
    states_.push_back({x, 0, 0});
  }
}

void CRenderPasses::CutRows(int32_t top, int32_t bottom, int32_t step, int32_t first, int32_t left,
                            int32_t right, int32_t span) {
  pieces_.clear();
  states_.clear();
  for (int32_t y = top; y < bottom; y += step) AddPieces(y, y == top ? first : left, right, span);
}

int32_t CRenderPasses::FirstUnfinished() const {
  int32_t i = 0;
  while (i < int32_t(states_.size()) && states_[size_t(i)].done) ++i;
  return i;
}

void CRenderPasses::KeepTracedAhead(const QRect& rect, int32_t unfinished,
                                    std::vector<CRenderJob::TracedRun>& ahead) {
  using Run = CRenderJob::TracedRun;
  const CRenderJob::ResumeState& place = job_.resume;
  const int32_t y = rect.top + place.row, x = rect.left + place.column;
  std::vector<Run>& runs = ahead;
  // What the stop before left that lies past this place.
  runs.erase(std::remove_if(runs.begin(), runs.end(),
                            [&](const Run& r) { return r.y < y || (r.y == y && r.end <= x); }),
             runs.end());
  for (Run& r : runs)
    if (r.y == y) r.begin = std::max(r.begin, x);
  // What the later pieces traced: the finished ones whole, the stopped ones up to where they
  // stopped.
  for (size_t i = size_t(unfinished) + 1; i < pieces_.size(); ++i) {
    const Piece& piece = pieces_[i];
    const int32_t end = std::min(states_[i].next, piece.end);
    if (end > piece.begin) runs.push_back({piece.y, piece.begin, end});
  }
  std::sort(runs.begin(), runs.end(),
            [](const Run& a, const Run& b) { return a.y < b.y || (a.y == b.y && a.begin < b.begin); });
  // A piece that went on past an earlier run holds it: one run of the two.
  size_t kept = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (kept > 0 && runs[kept - 1].y == runs[i].y && runs[i].begin <= runs[kept - 1].end)
      runs[kept - 1].end = std::max(runs[kept - 1].end, runs[i].end);
    else
      runs[kept++] = runs[i];
  }
  runs.resize(kept);
  job_.tracedAhead.place = place;
  job_.tracedAhead.pass = rect;
  job_.tracedAhead.runs.swap(runs);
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
    return kResultOK;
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
  // What the stop before left traced beyond this place, when the pass goes on from there: the
  // first level skips it.
  std::vector<CRenderJob::TracedRun> ahead;
  {
    CRenderJob::TracedAhead& kept = job_.tracedAhead;
    const CRenderJob::ResumeState& at = kept.place;
    if (interactive && kept.pass == rect && at.blockSize == w && at.previousLevelMask == mask &&
        at.column == startColumn && at.row == startRow)
      ahead.swap(kept.runs);
    kept.runs.clear();
  }
  CRenderWorkers& workers = Workers();
  uint32_t poll = Ticks(), copy = poll;
  // While workers write the picture only a look at the input: the full poll may draw it, and comes
  // in a pause.
  const CRenderWorkers::Poll look = [&] {
    if (!interactive) return Look::kGoOn;
    if (Ticks() - poll > kPollTicks) {
      poll = Ticks();
      if (interrupt_.Stop(false)) return Look::kStop;
    }
    return Ticks() - copy > kCopyTicks ? Look::kPause : Look::kGoOn;
  };
  // Where a stopped progressive pass goes on: this level, the column and row (from the region's
  // corner) it reached; the other passes' places are kept.
  const auto stopAt = [&](int32_t column, int32_t row) {
    resume = {w, mask, column, row, resume.antialiasColumn, resume.antialiasRow, resume.adaptiveLastRow};
  };
  while (w > 0) {
    const int32_t firstRow = rect.top + startRow;
    const uint32_t levelStart = Ticks();
    CutRows(firstRow, rect.bottom, w, rect.left + startColumn, rect.left, rect.right, kPieceColumns * w);
    const int32_t count = int32_t(pieces_.size());
    int32_t counted = 0;  // pieces whose pixels are in the statistics
    const auto countUpTo = [&](int32_t done) {
      for (; counted < done; ++counted) {
        const uint32_t pixels = states_[size_t(counted)].count;
        job_.stats.pixelsRendered += pixels;
        // Several samples in every pixel (the Fine choice) anti-alias each pixel as it is traced
        // (every pixel once, at its level), with no pass of its own to count them.
        if (spp > 1) job_.stats.pixelsAntialiased += pixels;
      }
    };
    // The rows all of whose pieces ran before piece done, with the progress line under them.
    const auto showUpTo = [&](int32_t done) {
      const int32_t shown = done < count ? pieces_[size_t(done)].y : rect.bottom;
      if (shown > firstRow)
        ShowRows(rects, firstRow, shown, rect.left, rect.right, shown < rect.bottom ? shown - 1 : -1);
    };
    const CRenderWorkers::Task trace = [&](uint32_t worker, int32_t item) {
      CRenderContext& context = job_.Context(worker);
      const Piece& piece = pieces_[size_t(item)];
      const int32_t y = piece.y;
      const bool rowSeen = !firstLevel && ((y - rect.top) & mask) == 0;
      // The first run traced ahead that ends past the piece's start.
      auto run = std::lower_bound(ahead.begin(), ahead.end(), piece,
                                  [](const CRenderJob::TracedRun& r, const Piece& p) {
                                    return r.y < p.y || (r.y == p.y && r.end <= p.begin);
                                  });
      int32_t x = piece.begin;
      uint32_t traced = 0;
      bool stopped = false;
      for (; x < piece.end; x += w) {
        if (rowSeen && ((x - rect.left) & mask) == 0) continue;  // traced at the previous level
        while (run != ahead.end() && run->y == y && run->end <= x) ++run;
        if (run != ahead.end() && run->y == y && run->begin <= x) continue;  // traced before the stop
        if ((stopped = workers.Stopping())) break;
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
      // Written once at the end: the neighbouring pieces' states share cache lines.
      states_[size_t(item)] = {x, traced, uint8_t(!stopped)};
      if (!stopped) context.pixelsTraced += traced;
    };
    const CRenderWorkers::Quiet pause = [&](int32_t done) {
      countUpTo(done);
      showUpTo(done);
      const bool stop = interrupt_.Stop(true);
      if (progress_) progress_->Message("");
      copy = Ticks();
      return stop;
    };
    const bool stopped = workers.Run(count, trace, look, pause);
    // The pieces before the first unfinished one are done, and that one up to where it stopped;
    // what the pieces after it traced is kept as traced ahead of that place. Every traced pixel
    // counts now: none is traced again.
    const int32_t unfinished = FirstUnfinished();
    countUpTo(count);
    if (job_.TreeNodeFailed()) return kResultOutOfMemory;
    const int32_t lastRow = count > 0 ? pieces_.back().y : firstRow;
    if (stopped) {
      if (unfinished < count) {
        const Piece& piece = pieces_[size_t(unfinished)];
        stopAt(Held(states_[size_t(unfinished)].next - rect.left, rect.Width()), piece.y - rect.top);
      } else {  // the level's last row counts as done
        stopAt(rect.Width(), lastRow - rect.top);
      }
      KeepTracedAhead(rect, unfinished, ahead);
      return kResultCancelled;
    }
    if (interactive && count > 0) {
      showUpTo(count);
      const bool stop = interrupt_.Stop(true);
      if (progress_) ShowEstimate(levelStart, total, w == 1);
      copy = Ticks();
      if (stop) {
        stopAt(rect.Width(), lastRow - rect.top);  // the row counts as done
        return kResultCancelled;
      }
    }
    mask = w - 1;
    firstLevel = false;
    w /= 2;
    startColumn = startRow = 0;
    ahead.clear();  // the stop's runs were of this level
  }
  // A call after an interrupted anti-aliasing pass goes straight to it.
  resume.blockSize = 0;
  resume.previousLevelMask = 0;
  if (job_.settings && (job_.settings->options & CRenderSettings::kAntialiasPass)) {
    if (const int32_t result = AntialiasPass(interactive, eye, rects)) return result;
  }
  job_.RestartPasses();
  return kResultOK;
}
