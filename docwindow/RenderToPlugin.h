#pragma once
// The row loops of render to disk: the picture never exists whole. A band of output rows (and the
// row after it, which the band's last row is anti-aliased against) is traced by the job's workers,
// anti-aliased by them and handed to the image plug-in row by row, row 0 first, on the calling
// thread. Rotated, the picture is turned a quarter turn to the left: output row j holds the
// render's column W - 1 - j, top to bottom.
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/include/tn_plugin.h"

class CIOProgress;
class CPluginHost;
class CRenderJob;
class CRenderWorkers;

// Output rows traced at a time: enough pieces that every worker is busy, few enough rows that
// the band stays small beside the picture.
constexpr int32_t kDiskBandRows = 16;

// Where the loops deliver their rows and report their progress.
struct PluginRowOutput {
  CPluginHost& host;
  // width and height are the output picture's; the loops set the pixel pointer and count the
  // rows delivered.
  PlugOutputBlock& block;
  // The band: kDiskBandRows + 1 output rows of 0x00RRGGBB words (the loops size it).
  std::vector<uint32_t>& rows;
  // The progress line's format, filled with the percent done, the row and the column.
  std::string progressFormat;
  // Re-sample the pixels whose neighbourhood fails the contrast test.
  bool antialias = false;
  // Where progress is reported (none: null); a report answering non-zero ends the loop with that
  // answer (24: cancelled).
  CIOProgress* progress = nullptr;
  // The workers the program keeps for its renders (null: the loop starts its own).
  CRenderWorkers* workers = nullptr;
};

// The job is prepared (projection, accelerator, sampling, sky, a context for each worker). 0, the
// first non-zero answer of the plug-in or of the progress, or 9 when the band, the ray tree or the
// eye's enclosures cannot be held.
int32_t RenderRowsToPlugin(CRenderJob& job, PluginRowOutput& output);
int32_t RenderColumnsToPlugin(CRenderJob& job, PluginRowOutput& output);
