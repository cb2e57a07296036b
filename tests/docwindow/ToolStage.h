/*
 * Lets tool tests run without a window. The fake host answers a tool from public fields that the
 * test sets, and logs the calls it receives so that the test can check them afterwards. The stage
 * joins this host to the wireframe stage's document and camera. Held keys live in two places, the
 * application's input state and the edit services' key set, and SetKeys writes both so that they
 * agree.
 */
#pragma once
// The wireframe stage with what the view tools and the handle behaviour ask of the window: a
// host that keeps an undo ring and counts "added key" notices, keying requests and read-outs,
// edit services that answer the held keys, and an application object whose input state the
// test sets (Shift, Ctrl, the pointer).
#include <string>
#include <vector>

#include "docwindow/tools/CToolHost.h"
#include "editing/CUndoRing.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "support/FakeEditServices.h"
#include "WireframeFixture.h"

// Holds references to the document and the key state, so both must outlive it. The cameras are
// plain pointers that it does not own; a test that sets one clears it before freeing the camera.
class FakeToolHost final : public CToolHost {
 public:
  FakeToolHost(CDocumentModel& document, CKeyState& keys) : document_(document), keys_(keys) {}

  CDocumentModel& Document() override { return document_; }
  CUndoRing& UndoRing() override { return ring; }
  CTimeContext& Clock() override { return document_.Clock(); }
  CKeyState& Keys() override { return keys_; }
  C3dBaseCamera* ViewCamera() override { return viewCamera; }
  C3dBaseCamera* MainCamera() override { return mainCamera; }
  int32_t EditSpace() override { return editSpace; }
  int32_t AddedKey() override {
    ++addedKeys;
    return 0;
  }
  int32_t KeySelectedTransforms() override {
    ++selectionKeyings;
    // The test chooses this result, which lets it play a failed keying and see what the tool
    // answers.
    return keyResult;
  }
  int32_t KeyMainCamera() override {
    ++mainCameraKeyings;
    return mainCameraKeyResult;
  }
  void HideChiclets() override { ++chicletHides; }
  void PlaceChiclets(QPoint anchor, int32_t count, uint32_t mask) override {
    // Keeps the last placement; an earlier one is overwritten.
    placedAnchor = anchor;
    placedCount = count;
    placedMask = mask;
  }
  CElement* Chiclet(int32_t) override { return nullptr; }
  void FrameChiclet(const QRect&) override {}
  void EraseChicletFrame(const QRect&) override {}
  QPoint ViewOrigin() override { return {}; }
  void ShowReadOut(const char* title, const char* value) override {
    // Builds strings from the pointers, so neither may be null.
    readOutTitles.emplace_back(title);
    readOutValues.emplace_back(value);
  }
  CHandleHighlight& Highlight() override { return highlight; }
  CHandleHighlight::Target HighlightTarget() override { return {}; }
  void SetCursor(int32_t kind) override { cursors.push_back(kind); }
  bool ShowsFilledSurfaces() override { return filledSurfaces; }

  CUndoRing ring{1};
  C3dBaseCamera* viewCamera = nullptr;
  C3dBaseCamera* mainCamera = nullptr;
  int32_t editSpace = 0;
  bool filledSurfaces = false;
  int addedKeys = 0;
  int selectionKeyings = 0;
  int mainCameraKeyings = 0;
  int32_t keyResult = 0;
  int32_t mainCameraKeyResult = 0;
  int chicletHides = 0;
  // The -1 values mean that no placement has been asked for yet.
  QPoint placedAnchor{-1, -1};
  int32_t placedCount = -1;
  uint32_t placedMask = 0;
  std::vector<std::string> readOutTitles, readOutValues;
  std::vector<int32_t> cursors;
  CHandleHighlight highlight;

 private:
  CDocumentModel& document_;
  CKeyState& keys_;
};

class ToolStage : public WireframeStage {
 protected:
  static constexpr int32_t kCtrl = 17, kAlt = 18;

  void SetUp() override {
    WireframeStage::SetUp();
    // The camera comes from the base SetUp, so this has to follow it.
    host.viewCamera = camera.get();
    document.SetEditServices(&services);
  }
  void TearDown() override {
    // The services are a member of this class and die before the base's document, which must not
    // keep a pointer to them.
    document.SetEditServices(nullptr);
    WireframeStage::TearDown();
  }
  void SetKeys(bool shift, bool ctrl = false, bool alt = false) {
    CInputState state = appl.InputState();
    state.shift = shift;
    state.control = ctrl;
    state.option = alt;
    appl.SetInputState(state);
    // Cleared first, so a key left out of the call counts as released: SetKeys(true) holds Shift
    // alone. The command key and the pointer are not touched.
    services.keysDown.clear();
    if (ctrl) services.keysDown.insert(kCtrl);
    if (alt) services.keysDown.insert(kAlt);
  }
  void SetPointer(int32_t x, int32_t y) {
    CInputState state = appl.InputState();
    state.pointer = {x, y};
    appl.SetInputState(state);
  }
  // Selects an object in the document's selection list and marks it selected.
  void SelectObject(C3dObject* object) {
    document.Selection().Append(&object, 1);
    object->Select();
  }

  CAppl appl;
  // Declared before the host, which binds a reference to it.
  FakeEditServices services{document};
  FakeToolHost host{document, services};
};
