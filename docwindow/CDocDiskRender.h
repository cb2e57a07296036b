#pragma once
// Render to disk: the view camera's picture at an output size, handed row by row to an image
// plug-in, which writes the file in its format. The document's render size and accelerator are
// borrowed for the run and put back.
#include <cstdint>

#include "quorl/QGeometry.h"

class CIOProgress;
class C3dBaseCamera;
class CDocPluginServices;
class CDocSettings;
class CDocWindowPeers;
class CObjectTable;
class CRenderJob;
struct CRenderSettings;

class CDocDiskRender {
 public:
  // What a render to disk asks of the document window.
  class Host {
   public:
    virtual C3dBaseCamera* ViewCamera() const = 0;
    // The projection for the record's render size; 0 or the error.
    virtual int32_t UpdateViewProjection() = 0;
    // The groups, bounds, accelerator, contexts, materials and sky of a render; 0 or an error.
    virtual int32_t PrepareRender() = 0;
    // The application's progress, which names the render while it runs; null without one.
    virtual CIOProgress* IOProgress() const = 0;
    // A key typed while the picture renders asks whether to stop it: true to stop.
    virtual bool StopAfterKey() = 0;

   protected:
    ~Host() = default;
  };

  // `peers` (optional) shows the render report.
  CDocDiskRender(Host& host, CDocSettings& settings, CRenderJob& job, const CRenderSettings& renderSettings,
                 CObjectTable& objects, CDocPluginServices& plugins, CDocWindowPeers* peers)
      : host_(host),
        settings_(settings),
        job_(job),
        renderSettings_(renderSettings),
        objects_(objects),
        plugins_(plugins),
        peers_(peers) {}

  // Renders at the size (turned a quarter turn left with rotate) into a file an image plug-in
  // writes, asking for the file with the save dialog. 0; 24 cancelled (the dialog or the progress;
  // nothing written); -43 without an image plug-in; 9 when the rows, the ray tree or the
  // preparation fail; 1 for a size that is not positive, 104 for one beyond a document's largest
  // (a side above 16384 pixels, more than 100 million pixels); else the plug-in's answer to a
  // load, begin, row or end. A picture cut short is deleted.
  int32_t Render(QPoint size, bool rotate, int32_t resolution);

 private:
  // The render's preparation with the busy pointer; 0 or 9.
  int32_t Prepare();

  Host& host_;
  CDocSettings& settings_;
  CRenderJob& job_;
  const CRenderSettings& renderSettings_;
  CObjectTable& objects_;
  CDocPluginServices& plugins_;
  CDocWindowPeers* peers_;
};
