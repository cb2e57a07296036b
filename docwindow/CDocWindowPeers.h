#pragma once
// What the document window asks of the palettes, the animation controls and the editors (the
// folders above it). The program's peers implement it; until those canvases exist they answer as
// the window's own steps need: nothing to clear, no report to show. Tests use a fake.
#include <cstdint>

class CDocSettings;
struct CRenderStats;

class CDocWindowPeers {
 public:
  virtual ~CDocWindowPeers() = default;

  // A new document forgets the make-movie dialog's "movie rendered" mark.
  virtual void ClearMakeMovieMark() = 0;
  // The control palette's render button stops glowing when a render pass ends.
  virtual void ClearRenderButtonHighlight() = 0;
  // Brings up the render report with the document's settings and the statistics of the render
  // that just completed; 0 or an error.
  virtual int32_t ShowRenderReport(const CDocSettings& settings, const CRenderStats& stats) = 0;
};
