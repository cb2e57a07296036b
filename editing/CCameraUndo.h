#pragma once
// Undo of a camera drag: the camera's placement (exchanged as by the transform undo), its view
// values (field of view, pan, zoom) and its turn (pitch, yaw, the third angle, bank) before and
// after the drag. The turn travels with the matrices because it is what keys and evaluation read.
#include <cstdint>

#include "editing/CTransformUndo.h"

class C3dBaseCamera;

class CCameraUndo : public CTransformUndo {
 public:
  struct ViewValues {
    double fieldOfView;
    double panX, panY;
    double zoomX, zoomY;
    double pitch, yaw, third, bank;
  };

  // Records the camera's placement (when it is valid) and its view values now; the clock is its
  // document's, as for the transform undo.
  CCameraUndo(C3dBaseCamera* camera, CTimeContext* clock, int32_t tag = 0);

  // The view values once the drag has ended; called before the push.
  void CaptureAfter();
  int32_t Undo() override;
  int32_t Redo() override;

  const ViewValues& Saved() const { return saved_; }
  const ViewValues& After() const { return after_; }

 private:
  static ViewValues Read(const C3dBaseCamera* camera);
  void Write(const ViewValues& values);

  C3dBaseCamera* camera_;
  ViewValues saved_{};
  ViewValues after_{};
};
