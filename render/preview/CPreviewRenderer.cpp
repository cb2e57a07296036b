/*
 * Draws a picture in resumable steps. Step runs a main pass, either adaptive blocks or an ever
 * finer progressive grid, and then, if anti-aliasing is on, smooths pixels that differ from their
 * neighbours. Each pass leaves its position in members, so a cancelled Step is continued by the
 * next call. AttachJob must come first, then BeginFrame, which sets the eye and pixel sizes that
 * the rays are built from. State bytes in the picture tell the passes which pixels are done.
 * Uninterruptible steps with several workers use the shared progressive and anti-aliasing passes;
 * the adaptive pass stays on the calling thread.
 */
#include "render/preview/CPreviewRenderer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "math/CRay.h"
#include "objects/GroupOperations.h"
#include "quorl/CDeviceContext.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderContext.h"
#include "render/CRenderJob.h"
#include "render/CRenderTarget.h"
#include "render/CRenderWorkers.h"
#include "render/PassThrottles.h"
#include "render/PixelWords.h"
#include "render/RenderColor.h"
#include "scene/CObjectTable.h"

using namespace PixelWords;

namespace {

// Throttles, in ticks of 1/60 second: the queue is looked at once a slice, the screen updated
// at most once a copy period except at the end of a pass.
constexpr uint32_t kSliceTicks = 5;

// Where the anti-aliasing pass adds its seven samples, from the pixel's top-left corner; the
// pixel's own colour is the eighth.
constexpr double kSmoothOffsets[7][2] = {{0.5, 0.0}, {0.25, 0.25}, {0.75, 0.25}, {0.0, 0.5},
                                         {0.5, 0.5}, {0.25, 0.75}, {0.75, 0.75}};

}  // namespace

CPreviewRenderer::CPreviewRenderer() : rayTree_(0, 0) {
  projection_.matrix.SetIdentity();
  projection_.ClearFilmWindow();
  valid_ = rayTree_.IsValid() ? 1 : 0;
}

CPreviewRenderer::~CPreviewRenderer() = default;

CRenderWorkers& CPreviewRenderer::Workers() {
  // The workers are kept from pass to pass and replaced only when the job's worker count changes.
  // A job must be attached before this call.
  if (!workers_ || workers_->Count() != job_->WorkerCount())
    workers_ = std::make_unique<CRenderWorkers>(job_->WorkerCount());
  return *workers_;
}

int32_t CPreviewRenderer::ValidSide(int32_t size) {
  // The largest power of two not above size, at most 256: 100 gives 64, 1000 gives 256, and
  // anything below 2 gives 1. The progressive pass halves the side and masks with side - 1, which
  // needs a power of two.
  int32_t side = 1;
  while (side * 2 <= size && side < 256) side *= 2;
  return side;
}

void CPreviewRenderer::AttachJob(CRenderJob& job) {
  job_ = &job;
  // The job now points into this object, and this object at the job, so neither may be used
  // through the other once one is gone.
  job.settings = &settings_;
  job.projection = &projection_;
}

bool CPreviewRenderer::ResetRayTree() { return rayTree_.Reset(0, job_ ? job_->LightCount() : 0); }

void CPreviewRenderer::Restart(bool pending) {
  pending_ = pending ? 1 : 0;
  currentBlockSize_ = initialBlockSize_;
  // Mask 0 says that no coarser pass came before, so the first progressive pass traces every
  // block.
  previousMask_ = 0;
  resumeRow_ = resumeColumn_ = 0;
  aaRow_ = aaColumn_ = 0;
  adaptiveBlitted_ = aaBlitted_ = 0;
}

int32_t CPreviewRenderer::BeginFrame(int32_t width, int32_t height) {
  if (!job_ || !job_->objects || !job_->lights || width <= 0 || height <= 0) return kResultNotHandled;
  job_->GetViewOrigin(filmCorner_, eye_);
  // Film units per pixel: a film width of 320 over 640 pixels gives 0.5.
  pixelWidth_ = double(projection_.filmWidth) / double(width);
  pixelHeight_ = double(projection_.filmHeight) / double(height);
  if (!ResetRayTree()) return kResultOutOfMemory;
  if (!PrepareGroupsForRender(*job_->objects)) return kResultOutOfMemory;
  if (!job_->ComputeSceneBounds(true)) return kResultOutOfMemory;
  // The accelerator is rebuilt from the lists before the trace indices are readied in it: the
  // previous frame's may still hold objects that the owner has deleted since.
  if (!job_->BuildAccelerator()) return kResultOutOfMemory;
  return CRenderJob::CollectEnclosingObjects(*job_, eye_) ? kResultOK : kResultOutOfMemory;
}

void CPreviewRenderer::PixelRay(int32_t x, int32_t y, C3dVector& direction, double& distance) const {
  // Anti-aliased frames sample pixel corners first; the extra samples fill the pixel later.
  const double a = antiAliasing_ ? 0.0 : 0.5;
  // With 0.5 film units per pixel, column 10 lies at 5.25 before the offset when centres are
  // sampled, and at 5.0 when corners are.
  const double u = (x + a) * pixelWidth_ - projection_.filmOffsetX;
  const double v = (y + a) * pixelHeight_ - projection_.filmOffsetY;
  // The v part is subtracted because picture rows count downwards, against the matrix's second
  // row.
  const C3dVector film = filmCorner_ + projection_.matrix.Row(0) * u - projection_.matrix.Row(1) * v;
  direction = film - eye_;
  // The length is taken before the direction is normalised and handed to the caller. A zero
  // direction stays as it is, to avoid dividing by zero.
  distance = std::sqrt(Dot(direction, direction));
  if (distance > 0.0) direction = direction / distance;
}

void CPreviewRenderer::TraceSample(const C3dVector& direction, double distance, float sum[3],
                                   CRenderContext* context) {
  // Workers that trace at the same time must each pass their own context; without one the ray uses
  // the renderer's single ray tree.
  if (context)
    job_->AddCameraRay(sum, eye_, direction, distance, -1, nullptr, *context);
  else
    job_->AddCameraRay(sum, eye_, direction, distance, -1, &rayTree_);
}

uint32_t CPreviewRenderer::TraceWord(const C3dVector& direction, double distance, uint32_t state,
                                     CRenderContext* context) {
  // TraceSample adds to what it is given, so the sum has to start at zero.
  float c[3] = {0.0f, 0.0f, 0.0f};
  TraceSample(direction, distance, c, context);
  // Full brightness is 1.0 in the tracer and 255 in a pixel word; FromColour clips what lies
  // beyond.
  for (float& v : c) v *= 255.0f;
  return FromColour(c, state);
}

bool CPreviewRenderer::SliceStops(uint32_t& slice) {
  if (Ticks() - slice < kSliceTicks) return false;
  const bool stop = interrupt_->Stop(true);
  // The time is read again after the look at the queue, so that the time spent there does not
  // count towards the next slice.
  slice = Ticks();
  return stop;
}

void CPreviewRenderer::ShowRows(int32_t top, int32_t bottom, int32_t line) {
  CDeviceContext* destination = job_->target ? job_->target->destination : nullptr;
  if (!destination || bottom <= top) return;
  // A destination without width shows the full picture width; otherwise the narrower of the two
  // counts.
  const int32_t right = std::min(width_, destination_.Width() > 0 ? destination_.Width() : width_);
  const QRect lineRect{0, line, width_, line + 1};
  // The marker line is made by complementing the row in the picture itself. The same call after
  // the blit restores it, so both must run with the same rectangle.
  if (line >= 0) InvertPictureRect(*picture_, lineRect);
  destination->Blit(*picture_, QRect{0, top, right, bottom},
                    QPoint{destination_.left, destination_.top + top});
  if (line >= 0) InvertPictureRect(*picture_, lineRect);
}

int32_t CPreviewRenderer::Step(const QRect& destination, bool interruptible) {
  CImage* picture = job_ && job_->target ? job_->target->picture : nullptr;
  if (!picture || !picture->IsValid() || !job_->lights || !job_->objects) return kResultOutOfMemory;
  CRenderJob::GatherOnExit gather(*job_);
  picture_ = picture;
  destination_ = destination;
  width_ = picture->Width();
  height_ = picture->Height();
  job_->objects->UpdateInverseMatrices();
  uint32_t slice = Ticks(), blit = slice;
  const uint32_t call = slice;
  lastFrameTicks_ = 0;
  job_->ClearTreeNodeFailed();
  const bool adaptive = blockSize_ != 1;
  // Both signs are set once the main pass completes, so a Step that was cancelled during
  // anti-aliasing goes straight back to that pass.
  const bool mainDone = adaptive ? resumeRow_ >= height_ : currentBlockSize_ == 0;
  // The shared passes never look at the queue, so they are used only when the caller does not want
  // to be interrupted.
  const bool shared = !interruptible && job_->WorkerCount() > 1;
  if (!mainDone && resumeRow_ == 0 && resumeColumn_ == 0) {
    // A fresh frame forgets which pixels were computed; the old picture shows until overwritten.
    picture->SetIVsA(0);
    // Materials edited since the last frame are readied once here, never per ray.
    if (job_->PrepareMaterials() != kResultOK) return kResultOutOfMemory;
  }
  // Every worker's context knows the scene, and its ray tree is empty, before the workers trace;
  // the workers only count holds on the blocks held for them.
  std::optional<CRenderJob::BlockHold> hold;
  if (shared) {
    if (!CRenderJob::CollectEnclosingObjects(*job_, eye_) || !job_->ResetRayTree()) return kResultOutOfMemory;
    // The hold lasts until Step returns and so covers both shared passes.
    hold.emplace(*job_);
  }
  if (!mainDone) {
    const int32_t result = adaptive ? AdaptivePass(interruptible, slice, blit)
                           : shared ? SharedProgressivePass()
                                    : ProgressivePass(interruptible, slice, blit);
    if (result != kResultOK) return result;
    // Marks the main pass as done for either kind: block size 0 for the progressive pass, a row
    // past the end for the adaptive one.
    currentBlockSize_ = 0;
    resumeRow_ = height_;
    resumeColumn_ = 0;
  }
  if (antiAliasing_) {
    const int32_t result = shared ? SharedAntialiasPass() : AntialiasPass(interruptible, slice, blit);
    if (result != kResultOK) return result;
  }
  // Reached only by a finished frame: the positions return to the start and the next Step draws
  // afresh. A cancelled or failed step returns earlier and leaves lastFrameTicks_ at 0.
  Restart(false);
  lastFrameTicks_ = Ticks() - call;
  return kResultOK;
}

int32_t CPreviewRenderer::AdaptivePass(bool interruptible, uint32_t& slice, uint32_t& blit) {
  const int32_t n = blockSize_;
  for (int32_t y = resumeRow_; y < height_; y += n) {
    for (int32_t x = resumeColumn_; x < width_; x += n) {
      // A null slice turns off the looks at the queue throughout the recursion. When an
      // interrupted block is redone, corners already traced are recognised by their state and
      // reused, except in the picture's first block, where Step clears the states again.
      if (RenderBlock(x, y, n, interruptible ? &slice : nullptr)) {
        resumeRow_ = y;  // the interrupted block is redone
        resumeColumn_ = x;
        return kResultCancelled;
      }
      if (interruptible && SliceStops(slice)) {
        resumeRow_ = y;
        resumeColumn_ = x + n;
        return kResultCancelled;
      }
    }
    // The saved column applies only to the row where the pass resumed; later rows begin at the
    // left edge.
    resumeColumn_ = 0;
    if (job_->TreeNodeFailed()) return kResultOutOfMemory;
    const int32_t shown = std::min(y + n, height_);
    if (shown >= height_ || Ticks() - blit >= PassThrottles::kCopyTicks) {
      // Only the rows finished since the last showing are copied.
      ShowRows(adaptiveBlitted_, shown, -1);
      adaptiveBlitted_ = shown;
      blit = Ticks();
    }
  }
  return kResultOK;
}

int32_t CPreviewRenderer::ProgressivePass(bool interruptible, uint32_t& slice, uint32_t& blit) {
  // While mask is not 0, mask + 1 is the spacing of the pass before, twice s. After a pass at 8,
  // the pass at 4 has mask 7: it skips (0, 0) and (8, 0), whose colours are already there, and
  // traces (4, 0), (0, 4) and (4, 4).
  int32_t s = currentBlockSize_, mask = previousMask_;
  while (s > 0) {
    for (int32_t y = resumeRow_; y < height_; y += s) {
      const bool rowSeen = mask != 0 && (y & mask) == 0;
      for (int32_t x = resumeColumn_; x < width_; x += s) {
        if (rowSeen && (x & mask) == 0) continue;  // traced in an earlier pass
        C3dVector direction;
        double distance = 0.0;
        PixelRay(x, y, direction, distance);
        const uint32_t word = TraceWord(direction, distance, kStateProgressive);
        // At coarser spacings the sample fills its whole block, so the picture is covered early
        // and later passes overwrite three quarters of each block.
        if (s == 1)
          picture_->Pixels()[size_t(y) * size_t(width_) + size_t(x)] = word;
        else
          FillPictureRect(*picture_, QRect{x, y, x + s, y + s}, word, false);
        if (interruptible && SliceStops(slice)) {
          currentBlockSize_ = s;
          previousMask_ = mask;
          resumeRow_ = y;
          // This block is already traced, so the resumed pass begins with the next. A column past
          // the right edge simply ends the row.
          resumeColumn_ = x + s;
          return kResultCancelled;
        }
      }
      resumeColumn_ = 0;
      if (job_->TreeNodeFailed()) return kResultOutOfMemory;
      const int32_t next = y + s;
      const bool last = next + s >= height_;
      if (last || Ticks() - blit > PassThrottles::kCopyTicks) {
        // The line shows where the next band will sharpen; it never stays on the screen.
        const int32_t line = std::min(next + s, height_) - 1;
        ShowRows(0, height_, line);
        // At the end the marker sits on the picture's last row, which is shown once more without
        // it.
        if (last) ShowRows(line, line + 1, -1);
        blit = Ticks();
      }
    }
    // Must be taken from s before it is halved. At s = 1 it becomes 0 and the loop ends.
    mask = s - 1;
    s /= 2;
    resumeRow_ = 0;
  }
  currentBlockSize_ = 0;
  previousMask_ = mask;
  return kResultOK;
}

int32_t CPreviewRenderer::SharedProgressivePass() {
  CRenderWorkers& workers = Workers();
  const CRenderWorkers::Poll never = [] { return CRenderWorkers::Look::kGoOn; };
  int32_t s = currentBlockSize_, mask = previousMask_;
  while (s > 0) {
    // Each band of rows y .. y + s - 1 belongs to one worker: the blocks never overlap.
    const int32_t first = resumeRow_, firstColumn = resumeColumn_;
    // Rounded up so that a cut band at the bottom counts: 10 rows at spacing 4 give 13 / 4 = 3
    // bands.
    const int32_t bands = first < height_ ? (height_ - first + s - 1) / s : 0;
    const CRenderWorkers::Task trace = [&](uint32_t worker, int32_t band) {
      CRenderContext& context = job_->Context(worker);
      const int32_t y = first + band * s;
      const bool rowSeen = mask != 0 && (y & mask) == 0;
      // Only the first band can begin in mid-row, where an earlier interrupted call stopped.
      for (int32_t x = band == 0 ? firstColumn : 0; x < width_; x += s) {
        if (rowSeen && (x & mask) == 0) continue;  // traced in an earlier pass
        C3dVector direction;
        double distance = 0.0;
        PixelRay(x, y, direction, distance);
        const uint32_t word = TraceWord(direction, distance, kStateProgressive, &context);
        if (s == 1)
          picture_->Pixels()[size_t(y) * size_t(width_) + size_t(x)] = word;
        else
          FillPictureRect(*picture_, QRect{x, y, x + s, y + s}, word, false);
      }
    };
    workers.Run(bands, trace, never);
    // Failure is looked at, and the picture shown, once per spacing and not per band as in the
    // single-threaded pass.
    if (job_->TreeNodeFailed()) return kResultOutOfMemory;
    ShowRows(0, height_, -1);
    mask = s - 1;
    s /= 2;
    resumeRow_ = resumeColumn_ = 0;
  }
  currentBlockSize_ = 0;
  previousMask_ = mask;
  return kResultOK;
}

// Traces the block's corners, then either splits it into four or blends its inside. Returns true
// only for an interruption, which each level passes straight up.
bool CPreviewRenderer::RenderBlock(int32_t x, int32_t y, int32_t n, uint32_t* slice) {
  if (slice && SliceStops(*slice)) return true;
  // Corners run clockwise from the top left. FillBlock relies on this order: 0 and 1 are the top
  // edge, 3 and 2 the bottom edge.
  const int32_t cx[4] = {x, x + n, x + n, x}, cy[4] = {y, y, y + n, y + n};
  uint32_t c[4] = {0, 0, 0, 0};
  uint32_t* pixels = picture_->Pixels();
  for (int k = 0; k < 4; ++k) {
    // A corner beyond the picture is traced every time into a scratch word.
    uint32_t scratch = 0;
    const bool inside = cx[k] < width_ && cy[k] < height_;
    uint32_t& pixel = inside ? pixels[size_t(cy[k]) * size_t(width_) + size_t(cx[k])] : scratch;
    // Neighbouring blocks share corners, so a pixel traced or filled before is taken over. The
    // scratch word has state 0 and therefore never matches.
    if (State(pixel) != kStateProgressive) {
      c[k] = pixel;
      // A block of one pixel needs only its own corner. Returning here also ends the recursion, so
      // n is never halved to 0.
      if (n == 1) return false;
      continue;
    }
    C3dVector direction;
    double distance = 0.0;
    PixelRay(cx[k], cy[k], direction, distance);
    c[k] = pixel = TraceWord(direction, distance, kStateAdaptive);
    if (n == 1) return false;
  }
  if (ColorsDiffer(c[0], c[1], c[2], c[3], kContrast)) {
    const int32_t h = n / 2;
    if (RenderBlock(x, y, h, slice)) return true;
    // Quarters that would begin outside the picture are skipped; the first always begins inside.
    if (x + h < width_ && RenderBlock(x + h, y, h, slice)) return true;
    if (x + h < width_ && y + h < height_ && RenderBlock(x + h, y + h, h, slice)) return true;
    if (y + h < height_ && RenderBlock(x, y + h, h, slice)) return true;
    return false;
  }
  FillBlock(x, y, n, c);
  return false;
}

void CPreviewRenderer::FillBlock(int32_t x, int32_t y, int32_t n, const uint32_t c[4]) {
  // Blocks at the right and bottom edges are cut, so the blend writes inside the picture only.
  const int32_t w = std::min(x + n, width_) - x, h = std::min(y + n, height_) - y;
  if (w <= 0 || h <= 0) return;
  uint32_t* pixels = picture_->Pixels();
  // The top-left corner always lies in the picture and has been computed, so its state marks the
  // filled pixels as done for neighbouring blocks.
  const uint32_t state = State(c[0]);
  for (int32_t i = 0; i < w; ++i) {
    uint32_t top = 0, bottom = 0;
    // In a full block of 8, column 4 gets t = 256 * 4 / 8 = 128, halfway between the left and
    // right corners.
    LerpColor(c[0], c[1], top, (256 * i) / w);
    LerpColor(c[3], c[2], bottom, (256 * i) / w);
    for (int32_t j = 0; j < h; ++j) {
      uint32_t& pixel = pixels[size_t(y + j) * size_t(width_) + size_t(x + i)];
      // Traced corners and pixels finished by other blocks keep their exact colours.
      if (State(pixel) != kStateProgressive) continue;
      uint32_t word = 0;
      LerpColor(top, bottom, word, (256 * j) / h);
      pixel = WithState(word, state);
    }
  }
}

uint32_t CPreviewRenderer::SmoothPixel(int32_t x, int32_t y, CRenderContext* context) {
  const uint32_t p = picture_->Pixels()[size_t(y) * size_t(width_) + size_t(x)];
  // The pixel's own colour counts as the first of eight samples. With anti-aliasing on it was
  // traced at the top-left corner, the one place that kSmoothOffsets leaves out.
  float sum[3] = {float((p >> 16) & 0xFF) / 255.0f, float((p >> 8) & 0xFF) / 255.0f,
                  float(p & 0xFF) / 255.0f};
  for (const auto& o : kSmoothOffsets) {
    C3dVector origin = eye_, direction;
    // Positions are fractions of the picture measured from its middle, with y turned upwards:
    // column 0 with offset 0.5 in a width of 100 gives 0.005 - 0.5 = -0.495.
    projection_.GetRayDirection((x + o[0]) / width_ - 0.5, 0.5 - (y + o[1]) / height_, origin, direction);
    const double length = std::sqrt(Dot(direction, direction));
    if (length > 0.0) direction = direction / length;
    TraceSample(direction, length, sum, context);
  }
  // 31.875 is 255 / 8, which averages and scales in one step: eight samples of 1.0 sum to 8 and
  // give 255.
  for (float& v : sum) v *= 31.875f;
  return FromColour(sum, kStateFinal);
}

int32_t CPreviewRenderer::AntialiasPass(bool interruptible, uint32_t& slice, uint32_t& blit) {
  uint32_t* pixels = picture_->Pixels();
  const size_t stride = size_t(width_);
  // The last row and column have no lower or right neighbour and keep their one sample.
  for (int32_t y = aaRow_; y < height_ - 1; ++y) {
    for (int32_t x = aaColumn_; x < width_ - 1; ++x) {
      uint32_t* p = pixels + size_t(y) * stride + size_t(x);
      // Smoothed pixels are final, so none is smoothed twice.
      if (State(*p) == kStateFinal) continue;
      // Only the right and lower neighbours are compared. Going left to right and down, they still
      // hold their single samples, so smoothing one pixel does not affect the choice of the next.
      if (ColorsDiffer(*p, p[1], p[stride], p[stride + 1], kContrast)) {
        *p = SmoothPixel(x, y, nullptr);
        ++job_->stats.pixelsAntialiased;
      }
      if (interruptible && SliceStops(slice)) {
        aaRow_ = y;
        aaColumn_ = x + 1;
        return kResultCancelled;
      }
    }
    aaColumn_ = 0;
    if (job_->TreeNodeFailed()) return kResultOutOfMemory;
    const bool last = y == height_ - 2;
    if (last || Ticks() - blit > PassThrottles::kCopyTicks) {
      ShowRows(aaBlitted_, last ? height_ : y + 1, marker_ && !last ? y : -1);
      // Row y is kept for the next showing: it may have been shown with the marker and is then
      // copied again without it.
      aaBlitted_ = y;
      blit = Ticks();
    }
  }
  // A row past the loop's end, so a repeated call would find nothing left to smooth.
  aaRow_ = std::max(height_ - 1, 0);
  return kResultOK;
}

int32_t CPreviewRenderer::SharedAntialiasPass() {
  const uint32_t* pixels = picture_->Pixels();
  const size_t stride = size_t(width_);
  const int32_t first = aaRow_, firstColumn = aaColumn_;
  const int32_t rows = std::max(height_ - 1 - first, 0);
  // Chosen first, as one worker going left to right and down would choose: on neighbours that
  // are not yet smoothed.
  smooth_.assign(size_t(rows) * stride, 0);
  for (int32_t y = first; y < height_ - 1; ++y) {
    for (int32_t x = y == first ? firstColumn : 0; x < width_ - 1; ++x) {
      const uint32_t* p = pixels + size_t(y) * stride + size_t(x);
      if (State(*p) == kStateFinal || !ColorsDiffer(*p, p[1], p[stride], p[stride + 1], kContrast)) continue;
      smooth_[size_t(y - first) * stride + size_t(x)] = 1;
      // Counted here on the calling thread, so the workers do not share the counter.
      ++job_->stats.pixelsAntialiased;
    }
  }
  const CRenderWorkers::Task trace = [&](uint32_t worker, int32_t row) {
    CRenderContext& context = job_->Context(worker);
    const int32_t y = first + row;
    // Starting at column 0 is right even for a resumed first row, because the columns skipped
    // above are still 0 in smooth_.
    for (int32_t x = 0; x < width_ - 1; ++x)
      if (smooth_[size_t(row) * stride + size_t(x)])
        picture_->Pixels()[size_t(y) * stride + size_t(x)] = SmoothPixel(x, y, &context);
  };
  // Each task writes only its own row, and SmoothPixel reads only the pixel it replaces, so the
  // rows can be done in any order.
  Workers().Run(rows, trace, [] { return CRenderWorkers::Look::kGoOn; });
  if (job_->TreeNodeFailed()) return kResultOutOfMemory;
  ShowRows(0, height_, -1);
  aaColumn_ = 0;
  aaRow_ = std::max(height_ - 1, 0);
  return kResultOK;
}
