#include "docwindow/RenderToPlugin.h"

#include <algorithm>

#include "app/FormatNumbers.h"
#include "app/widgets/CIOProgress.h"
#include "files/plugins/CPluginHost.h"
#include "math/C3dVector.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "render/CRenderJob.h"
#include "render/CRenderPasses.h"
#include "render/PixelWords.h"

namespace {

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
    if (outWidth_ <= 0 || outHeight_ <= 0 || out_.rows.size() < 2 * size_t(outWidth_))
      return kResultNotHandled;
    CRenderJob::GatherOnExit gather(job_);
    C3dVector corner;
    job_.GetViewOrigin(corner, eye_);
    if (!CRenderJob::CollectEnclosingObjects(job_, eye_) || !job_.ResetRayTree()) return kResultOutOfMemory;
    job_.ClearTreeNodeFailed();
    samples_ = job_.SamplesPerPixel();
    total_ = int64_t(outWidth_) * outHeight_;
    mark_ = QuorlClock::Ticks();
    uint32_t* row0 = out_.rows.data();
    uint32_t* row1 = row0 + outWidth_;
    if (int32_t r = ShadeRow(0, row0)) return r;
    for (int32_t j = 1; j < outHeight_; ++j) {
      if (int32_t r = ShadeRow(j, row1)) return r;
      if (out_.antialias) Antialias(j - 1, row0, row1);
      if (int32_t r = Deliver(row0)) return r;
      std::copy(row1, row1 + outWidth_, row0);
    }
    return Deliver(row0);
  }

 private:
  // The render pixel behind output pixel i of output row j.
  void RenderPixel(int32_t i, int32_t j, int32_t& x, int32_t& y) const {
    x = rotate_ ? renderWidth_ - 1 - j : i;
    y = rotate_ ? i : j;
  }

  int32_t ShadeRow(int32_t j, uint32_t* row) {
    for (int32_t i = 0; i < outWidth_; ++i) {
      int32_t x, y;
      RenderPixel(i, j, x, y);
      float colour[3];
      job_.ShadePixel(colour, eye_, renderWidth_, renderHeight_, x, y, samples_);
      row[i] = PixelWords::FromColour(colour, 0);
      ++job_.stats.pixelsRendered;
      if (int32_t r = Progress(j, i)) return r;
    }
    return job_.TreeNodeFailed() ? kResultOutOfMemory : 0;
  }

  // Re-samples the pixels of output row j (in row0) that differ from their right and lower
  // neighbours; the last column has no right neighbour and is left.
  void Antialias(int32_t j, uint32_t* row0, const uint32_t* row1) {
    for (int32_t i = 0; i + 1 < outWidth_; ++i) {
      if (ColorsDiffer(row0[i], row0[i + 1], row1[i], row1[i + 1], CRenderPasses::kContrast) != 1) continue;
      const uint32_t own = row0[i];
      float sum[3] = {float((own >> 16) & 0xFF) / 255.0f, float((own >> 8) & 0xFF) / 255.0f,
                      float(own & 0xFF) / 255.0f};
      int32_t x, y;
      RenderPixel(i, j, x, y);
      for (const auto& o : CRenderPasses::kAntialiasOffsets)
        job_.AddFilmSample(sum, eye_, (x + o[0]) / double(renderWidth_) - 0.5,
                           -((y + o[1]) / double(renderHeight_) - 0.5), -1);
      for (float& v : sum) v *= 31.875f;
      row0[i] = PixelWords::FromColour(sum, 0);
      ++job_.stats.pixelsAntialiased;
    }
  }

  int32_t Deliver(const uint32_t* row) {
    out_.block.pixels = row;
    const int32_t r = out_.host.WriteExportImage(out_.block);
    if (r != 0) return r;
    ++out_.block.rowsDelivered;
    return 0;
  }

  int32_t Progress(int32_t row, int32_t column) {
    const uint32_t now = QuorlClock::Ticks();
    if (!out_.progress || now - mark_ <= kProgressTicks) return 0;
    const int64_t done = job_.stats.pixelsRendered;
    const int64_t percent = total_ > 0 ? done * 100 / total_ : 0;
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
};

}  // namespace

int32_t RenderRowsToPlugin(CRenderJob& job, PluginRowOutput& output) {
  return RowLoop(job, output, false).Run();
}

int32_t RenderColumnsToPlugin(CRenderJob& job, PluginRowOutput& output) {
  return RowLoop(job, output, true).Run();
}
