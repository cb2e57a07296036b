#pragma once
// The fly-around: a temporary camera that circles the whole scene (or is flown with the mouse)
// while the document's animation may play, in a frame loop of its own over the console's queue.
// Enter gives its view to the director (when that was the view camera) or the main camera; Esc
// or a click leave it. Whatever way the loop ends, the temporary camera leaves the document and
// the view camera, clock time, interactive mark and animation mode are what they were.
#include <cstdint>

#include "math/C3dVector.h"
#include "quorl/QGeometry.h"

class C3dBaseCamera;
class CAppl;
class CConsole;
class CDocWindow;

class CFlyAround {
 public:
  static constexpr const char* kCameraName = "flyaround camera";
  static constexpr uint32_t kCameraFlags = 0x2000 | 0x8000000;
  static constexpr int32_t kCursor = 124;
  static constexpr double kStartSpeed = -0.075;  // radians per frame
  static constexpr double kSpeedStep = 0.0005;
  static constexpr double kSlowFactor = 0.1;     // while Shift is held
  static constexpr double kTurnPerPixel = 0.01;  // radians
  static constexpr double kZoomIn = 1.1, kZoomOut = 0.9;
  // The help line while it runs: its keys, each line after its two-digit text size.
  static constexpr const char* kKeysLine = "10Space steers, Up/Down speed, A plays";
  static constexpr const char* kMoreKeysLine = "10S sky, Q 60/s cap, Return keeps, Esc ends";

  explicit CFlyAround(CDocWindow& window);
  CFlyAround(const CFlyAround&) = delete;
  CFlyAround& operator=(const CFlyAround&) = delete;

  // 9 when the camera or the object table is not there, 13 for an invalid camera, the table's
  // error when it is refused, else the error that ended the loop or the final evaluation's result.
  int32_t Run();

 private:
  int32_t Start();
  int32_t Frame();
  void ReadKeys();
  void SteerByPointer();
  // Puts back everything the run changed; with accepted, the target camera takes the view.
  int32_t End(int32_t result);
  bool Announcing() const;
  QPoint Pointer() const;

  CDocWindow& window_;
  CAppl* appl_;
  CConsole* console_;
  C3dBaseCamera* camera_ = nullptr;  // the fly camera, owned by the element table while in it
  C3dBaseCamera* remembered_ = nullptr;
  double rememberedTime_ = 0.0;
  bool quit_ = false;
  bool accept_ = false;
  bool flyMode_ = false;
  bool animate_ = true;
  bool unlimited_ = true;
  bool skyAnimation_ = false;
  bool pivotHeld_ = false;
  double speed_ = kStartSpeed;
  double animationTime_ = 0.0;
  C3dVector centre_{0.0};
  QPoint last_{};
};
