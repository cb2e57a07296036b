// The gradient of a plain terrain: 256 colour words from its lowest to its highest height, which
// the renderer takes as the diffuse colour of a hit.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "quorl/CSpoolMem.h"
#include "terrain/C3dHeightField.h"

namespace {

constexpr int32_t kEntries = 256;

}  // namespace

bool C3dHeightField::HasGradient() const {
  const CSpoolMem* block = gradient_.Block();
  return block && block->Length() >= kGradientBytes;
}

bool C3dHeightField::HoldGradientForRender() {
  CSpoolMem* block = gradient_.Block();
  if (!HasGradient() || !block->Hold()) return false;
  ++renderGradientHolds_;
  return true;
}

void C3dHeightField::ReleaseGradientAfterRender() {
  if (renderGradientHolds_ == 0) return;
  --renderGradientHolds_;
  gradient_.Block()->Release(false, false);
}

uint32_t C3dHeightField::GradientColor(double h) {
  CSpoolMem* block = gradient_.Block();
  // Inside a render that holds the gradient, no hold of its own (see HoldForTest).
  const bool own = renderGradientHolds_ == 0;
  if (!block || block->Length() < kGradientBytes || (own && !block->Hold())) return 0;
  const uint32_t* entries = reinterpret_cast<const uint32_t*>(block->Data());
  double t = h * 255.0;
  if (!(std::fabs(t) < 1e9)) t = 0.0;  // far outside (or not a number): no index to take
  const int64_t whole = int64_t(t);
  const int32_t i = int32_t((whole + gradShift_) & (kEntries - 1));
  const uint32_t a = entries[i];
  const uint32_t b = entries[std::min(i + 1, kEntries - 1)];
  const int32_t f = int32_t((t - double(whole)) * 255.0);
  uint32_t colour = a & 0xFF000000u;
  for (int32_t shift = 0; shift < 24; shift += 8) {
    const int32_t ca = int32_t((a >> shift) & 0xFFu), cb = int32_t((b >> shift) & 0xFFu);
    colour |= uint32_t((ca + (((cb - ca) * f) >> 8)) & 0xFF) << shift;
  }
  if (own) block->Release(false, false);
  return colour;
}

int32_t C3dHeightField::SetGradient(const uint32_t* colours) {
  if (!colours) return kResultOutOfRange;
  // Into a block of its own first, so a failure keeps the gradient there was.
  CSharedSpool fresh;
  const int32_t set = fresh.SetBytes(colours, kGradientBytes);
  if (set != kResultOK) return set;
  gradient_ = std::move(fresh);
  return kResultOK;
}

int32_t C3dHeightField::GetGradient(uint32_t* colours) {
  if (!colours) return kResultOutOfRange;
  CSpoolMem* block = gradient_.Block();
  if (!block || block->Length() < kGradientBytes) return kResultNotFound;
  if (!block->Hold()) return kResultOutOfMemory;
  std::memcpy(colours, block->Data(), kGradientBytes);
  block->Release(false, false);
  return kResultOK;
}
