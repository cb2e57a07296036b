#pragma once
// The grid of preview wells that the preset dialogs share: the wells are the children of
// "preset grid" but the last, drawn into a picture of the grid's own; "scroll item" pages through
// the open category's presets. The grid shows the category's table from its first shown preset
// on, with a red frame on every marked preset.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "quorl/CImage.h"
#include "quorl/CElement.h"

class CConsole;
class CHoCanvas;
class CImElement;
class CPresetCategory;

class CPresetGrid {
 public:
  static constexpr uint32_t kSelectedFrame = 0xFF0000;
  static constexpr uint32_t kPlainFrame = 0x000000;
  // Paging while the scroll item is held: the first delay between steps, shortened by a tick
  // after every step.
  static constexpr uint32_t kFirstPageDelayTicks = 30;

  // The previews are read by the category's kind.
  explicit CPresetGrid(CPresetCategory& category);
  CPresetGrid(const CPresetGrid&) = delete;
  CPresetGrid& operator=(const CPresetGrid&) = delete;

  // Finds "preset grid" (its press forwarded as a message) and "scroll item" (pressed through
  // `scrollPress`) on the canvas and makes the grid picture. 0 or the framework's error.
  int32_t Bind(CHoCanvas& canvas, CElEventProc scrollPress);
  // Called for a well whose preview cannot be read (the well keeps its old picture otherwise).
  void SetMissingPreviewHandler(std::function<void(int32_t well)> handler) { missing_ = std::move(handler); }

  int32_t WellCount() const { return int32_t(wells_.size()); }
  CElement* Well(int32_t well) const {
    return well >= 0 && well < WellCount() ? wells_[size_t(well)] : nullptr;
  }
  bool WellSelected(int32_t well) const;
  CImage* Picture() const { return picture_.get(); }
  CElement* GridElement() const { return grid_; }
  CImElement* ScrollItem() const { return scroll_; }

  // Every well from the category (cleared where there is no preset); the grid invalidated when
  // `visible`.
  void Fill(bool visible);
  // The stored preview of the well's preset resampled into the well: false when it cannot be read.
  bool LoadWellPreview(int32_t well);
  void FillWell(int32_t well, uint32_t colour);
  void DrawWellFrame(int32_t well, bool invalidate);
  // Shown while the presets do not fit: state 0 at the start, 2 at the end, 1 between.
  void UpdateScrollItem();
  // The well under a point in grid coordinates among the wells that show a preset, or -1.
  int32_t WellAt(QPoint gridPoint) const;
  // The well under a point in canvas coordinates, or -1.
  int32_t WellAtCanvasPoint(QPoint canvasPoint) const;
  void ClearAllMarks();
  // A click's marks: plain leaves the hit well alone marked, Command toggles it, Shift marks from
  // the first marked well before it. The hit preset's table index, or -1 when no preset was hit.
  int32_t MarkClick(QPoint canvasPoint, bool shift, bool command);
  // Pages by `step` (+1 on, -1 back); with `animate` more steps follow while the button stays
  // down, after 30 ticks, then one tick less each time.
  void Scroll(int32_t step, bool animate, CConsole* console);

 private:
  // One step; false when it would leave the table (the first shown preset then clamped).
  bool Step(int32_t step);

  CPresetCategory& category_;
  std::function<void(int32_t)> missing_;
  CElement* grid_ = nullptr;
  std::vector<CElement*> wells_;
  std::unique_ptr<CImage> picture_;
  CImElement* scroll_ = nullptr;
};
