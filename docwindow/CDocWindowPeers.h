#pragma once
// What the document window asks of the palettes, the animation controls and the editors (the
// folders above it). The program's peers implement it; until those canvases exist they answer as
// the window's own steps need: nothing to clear, no report to show. Tests use a fake.
#include <cstdint>

class C3dBaseCamera;
class CDocSettings;
class CElementMessage;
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
  // The control palette's help line takes the window's hover lines (a kind-4 message: first line
  // as its name, second as its class).
  virtual void ShowHelpLine(const CElementMessage& lines) = 0;
  // The control palette's view controls follow the view camera again after a fly-around.
  virtual void SyncViewControls(const C3dBaseCamera* viewCamera) = 0;
};
