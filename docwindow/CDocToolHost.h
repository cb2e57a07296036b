/*
 * Lets the view tools work against the CToolHost interface while one CDocWindow supplies the
 * answers. The window is held by reference and has to outlive this object. The handle highlight is
 * the only state kept here.
 */
#pragma once
// The document window as the host of its view tools and of the scene's handle behaviour.
#include "docwindow/tools/CHandleHighlight.h"
#include "docwindow/tools/CToolHost.h"

class CDocWindow;

class CDocToolHost final : public CToolHost {
 public:
  // Chiclets of a column overlap by this much.
  static constexpr int32_t kChicletOverlap = 2;
  // The number under which ShowReadOut broadcasts its title and value.
  static constexpr int32_t kReadOutMessage = 4;

  explicit CDocToolHost(CDocWindow& window) : window_(window) {}

  CDocumentModel& Document() override;
  CUndoRing& UndoRing() override;
  CTimeContext& Clock() override;
  CKeyState& Keys() override;
  C3dBaseCamera* ViewCamera() override;
  C3dBaseCamera* MainCamera() override;
  int32_t EditSpace() override;
  int32_t AddedKey() override;
  int32_t KeySelectedTransforms() override;
  int32_t KeyMainCamera() override;
  void HideChiclets() override;
  void PlaceChiclets(QPoint anchor, int32_t count, uint32_t mask) override;
  CElement* Chiclet(int32_t index) override;
  void FrameChiclet(const QRect& frame) override;
  void EraseChicletFrame(const QRect& area) override;
  QPoint ViewOrigin() override;
  void ShowReadOut(const char* title, const char* value) override;
  // The same highlight is handed out each time, so what one call leaves in it is there for the
  // next.
  CHandleHighlight& Highlight() override { return highlight_; }
  CHandleHighlight::Target HighlightTarget() override;
  void SetCursor(int32_t kind) override;
  bool ShowsFilledSurfaces() override;

 private:
  CDocWindow& window_;
  CHandleHighlight highlight_;
};
