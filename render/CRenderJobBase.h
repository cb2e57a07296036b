#pragma once
// The part of a render job that whole-picture accumulation uses: how many passes are added into
// the accumulation buffer, which pass is under way, the side of the sub-pixel grid of the
// accumulated sampling, and the two objects the job owns (the buffer and one more the owner attaches).
#include <cstdint>
#include <memory>
#include <vector>

// Three floats a pixel (red, green, blue), rows of rowBytes bytes.
struct CAccumulationBuffer {
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;
  std::vector<float> pixels;
  float* Base() { return pixels.data(); }
};

// Something the owner hands to the job to be deleted with it.
class CJobAttachment {
 public:
  virtual ~CJobAttachment() = default;
};

class CRenderJobBase {
 public:
  CRenderJobBase() = default;
  virtual ~CRenderJobBase() = default;
  CRenderJobBase(const CRenderJobBase&) = delete;
  CRenderJobBase& operator=(const CRenderJobBase&) = delete;

  int32_t accumulationPassCount = 1;
  int32_t accumulationPassIndex = 0;  // 0: the first pass stores instead of adding
  int32_t passGridSide = 1;
  std::unique_ptr<CJobAttachment> ownedObject;
  std::unique_ptr<CAccumulationBuffer> accumulationBuffer;
};
