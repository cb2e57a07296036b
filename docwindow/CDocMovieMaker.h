#pragma once
// Movie output: every frame of the requested range is evaluated, ray-traced into the render image
// (or taken from the editing view) and handed to the chosen movie plug-in; a stopped frame asks
// whether to go on. The time palette shows the status line meanwhile.
#include <cstdint>
#include <memory>

#include "quorl/CTimer.h"

class CDocPluginServices;
class CDocSettings;
class CDocWindowPeers;
class CImage;
class CIxText;
class CPaletteCanvas;
class CPluginHost;
class CTimeContext;
struct CMovieRequest;
struct CProgressRecord;

class CDocMovieMaker {
 public:
  // The status line's format, a text list of the window's resource file.
  static constexpr int32_t kStatusList = 1000;

  // What a movie asks of the document window.
  class Host {
   public:
    // The view shows what the frames are taken from: the scene for view frames, else the
    // rendered picture (without the wireframes over it).
    virtual void ShowMovieSource(bool viewFrames) = 0;
    virtual CImage* ViewImage() const = 0;
    virtual CImage* RenderImage() const = 0;
    // The scene at the clock's time; 0 or the error.
    virtual int32_t EvaluateScene(bool& changed) = 0;
    // The frame at the clock's time drawn into the view, or (render frames) a whole render of it
    // requested, to be copied to the screen when it is done.
    virtual void DrawMovieFrame(bool viewFrames) = 0;
    // Runs the requested render pass: 0, 24 when the user stopped it, or the error.
    virtual int32_t RenderPass() = 0;
    // The next render pass goes on with the stopped one.
    virtual void RequestRenderPass() = 0;

   protected:
    ~Host() = default;
  };

  // The canvas (the window's) brings up the cancel-render dialog; `peers` (optional) gives the
  // request and shows the progress.
  CDocMovieMaker(Host& host, const CPaletteCanvas& canvas, CTimeContext& clock, CDocSettings& settings,
                 CDocPluginServices& plugins, CDocWindowPeers* peers);
  ~CDocMovieMaker();

  // Renders the make-movie dialog's request, ray-traced or (viewFrames) from the editing view,
  // through the movie plug-in. 0 also when the user stopped it; 6 without a movie plug-in; after
  // the clean-up, the plug-in's refusal to begin, take a frame or end, or the evaluation error.
  int32_t Render(bool viewFrames);
  // The cancel-render dialog: 0 to resume, 26 to cancel (also when it cannot be made), or its
  // set-up error.
  int32_t AskCancelRender();

 private:
  // Shows the status line of the running movie in the time palette.
  void UpdateStatus();
  static void StatusTick(void* maker, int32_t event, const CProgressRecord& record);
  int32_t RenderFrames(CPluginHost& host, const CMovieRequest& request, bool viewFrames);

  Host& host_;
  const CPaletteCanvas& canvas_;
  CTimeContext& clock_;
  CDocSettings& settings_;
  CDocPluginServices& plugins_;
  CDocWindowPeers* peers_;
  // The status line's format while a movie runs.
  std::unique_ptr<CIxText> texts_;
  CTimer movieWatch_;
  CTimer frameWatch_;
  // The milliseconds the finished frames took.
  uint64_t frameMilliseconds_ = 0;
  // When the status line was last refreshed.
  uint32_t statusTick_ = 0;
};
