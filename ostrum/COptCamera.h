#pragma once
// A kernel camera: where it stands (CTransform), what it sees (CFrustum) and how it draws
// (CRender), all into one context. Camera space has x right, y up and z forward.
#include <cstdint>

#include "ostrum/CFrustum.h"
#include "ostrum/COptRect.h"
#include "ostrum/CRender.h"
#include "ostrum/CTransform.h"

class CContextBase;

class COptCamera {
 public:
  COptCamera(CContextBase& context, const COptRect& rect, float nearPlane, float farPlane, float angle,
             int32_t cameraEnum, int32_t projectionEnum, const COptInt4& offsets);
  COptCamera(const COptCamera&) = delete;
  COptCamera& operator=(const COptCamera&) = delete;

  CTransform& Transform() { return transform_; }
  CFrustum& Frustum() { return frustum_; }
  CRender& Render() { return render_; }
  int32_t CameraEnum() const { return cameraEnum_; }
  const COptInt4& Offsets() const { return offsets_; }

  // Starts a frame: activates the context, clears it, and sets its view matrix from the
  // transform. The projection stays as the caller left it (see CFrustum::ApplyFrustum).
  void BeginRender(int32_t clear);
  // Ends the frame's drawing (the lines drawn are complete).
  void EndRender(int32_t flags);
  bool InRender() const { return inRender_; }

 private:
  CContextBase& context_;
  CTransform transform_;
  CFrustum frustum_;
  CRender render_;
  int32_t cameraEnum_;
  COptInt4 offsets_;
  bool inRender_ = false;
};
