#pragma once
// The row loops of render to disk: the picture never exists whole. Two output rows are kept; each
// row is shaded, anti-aliased against the next one and handed to the image plug-in, row 0 first.
// Rotated, the picture is turned a quarter turn to the left: output row j holds the render's
// column W - 1 - j, top to bottom.
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/include/tn_plugin.h"

class CIOProgress;
class CPluginHost;
class CRenderJob;

// Where the loops deliver their rows and report their progress.
struct PluginRowOutput {
  CPluginHost& host;
  // width and height are the output picture's; the loops set the pixel pointer and count the
  // rows delivered.
  PlugOutputBlock& block;
  // Two output rows of 0x00RRGGBB words: the row being completed, then the next.
  std::vector<uint32_t>& rows;
  // The progress line's format, filled with the percent done, the row and the column.
  std::string progressFormat;
  // Re-sample the pixels whose neighbourhood fails the contrast test.
  bool antialias = false;
  // Where progress is reported (none: null); a report answering non-zero ends the loop with that
  // answer (24: cancelled).
  CIOProgress* progress = nullptr;
};

// The job is prepared (projection, accelerator, sampling, sky). 0, the first non-zero answer of
// the plug-in or of the progress, or 9 when the ray tree or the eye's enclosures cannot be held.
int32_t RenderRowsToPlugin(CRenderJob& job, PluginRowOutput& output);
int32_t RenderColumnsToPlugin(CRenderJob& job, PluginRowOutput& output);
