#pragma once
// What a path-key handle (a key of an object's motion path, or a knot of a path object) does when
// pressed, dragged and released. A plain drag moves the key across the plane facing the view
// camera; with B, C, T or Alt held at the press the horizontal travel changes its bias,
// continuity, tension or twist instead (the mode stays for the whole drag). Shift+press toggles
// the key in the list of selected keys, and every step applies the same change to all of them.
// Each press records one undo action of the keys it may change; the release pushes it.
#include <cstdint>
#include <memory>

#include "docwindow/tools/CPathKeySelection.h"
#include "math/C3dVector.h"

class CDragTracker;
class CPathKeyHandle;
class CPathKeyUndo;
class CSplinePoint;
class CToolHost;
class CWireframeViewBase;

class CPathKeyActions {
 public:
  // Modes of a drag, chosen at the press.
  enum Mode : int32_t { kMove = 0, kTwist = 1, kTension = 10, kContinuity = 100, kBias = 1000 };
  static constexpr float kSettingPerPixel = 0.01f;
  // The pending-transform mark of a knot's element keyed at the release.
  static constexpr uint32_t kPendingKnots = 0x80;
  static constexpr int32_t kShapeParameter = 7;
  static constexpr int32_t kPositionParameter = 2;
  // Pointers on entering a key: with a setting key held, else the plain one.
  static constexpr int32_t kSettingCursor = 112;
  static constexpr int32_t kKeyCursor = 124;
  static constexpr int32_t kReadOutChars = 30;

  explicit CPathKeyActions(CToolHost& host);
  ~CPathKeyActions();
  CPathKeyActions(const CPathKeyActions&) = delete;
  CPathKeyActions& operator=(const CPathKeyActions&) = delete;

  // 0 accepted, 1 when a key cannot be opened, 9 without memory, else the error of recording.
  int32_t Press(CPathKeyHandle& handle, CWireframeViewBase& view, int32_t x, int32_t y);
  int32_t Drag(CPathKeyHandle& handle, int32_t x, int32_t y);
  int32_t Release(CPathKeyHandle& handle);
  // The pointer's shape on entering a key.
  int32_t EnterCursor() const;
  // A handle going away leaves the list (and a press in progress ends).
  void Forget(const CPathKeyHandle& handle);

  const CPathKeySelection& Selected() const { return selected_; }
  const CPathKeyHandle* Pressed() const { return pressed_; }
  int32_t CurrentMode() const { return mode_; }

 private:
  int32_t RecordKey(CPathKeyHandle& key, bool withSpline);
  bool StartTracker(CWireframeViewBase& view, const C3dVector& start, int32_t x, int32_t y);
  int32_t ChangeSetting(CPathKeyHandle& handle, int32_t x);
  int32_t MoveKeys(CPathKeyHandle& handle, int32_t x, int32_t y);
  static float& Setting(CSplinePoint& point, int32_t mode);

  CToolHost& host_;
  CPathKeySelection selected_;
  const CPathKeyHandle* pressed_ = nullptr;
  std::unique_ptr<CPathKeyUndo> undo_;
  std::unique_ptr<CDragTracker> tracker_;
  int32_t mode_ = kMove;
  int32_t lastX_ = 0;
  char title_[kReadOutChars] = {};
  char value_[kReadOutChars] = {};
};
