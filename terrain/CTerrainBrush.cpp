/*
 * Paints strokes into a square grid of 16-bit heights by blending samples toward a target with a
 * precomputed table of weights. BuildProfile or UpdateProfile has to fill that table first; Stamp
 * then picks the target and mode from the behaviour, walks the segment and calls StampAt at each
 * stop. The snapshot behaviours take a target per sample from copies made earlier by the Save
 * methods, which Stamp resamples when neither copy has the grid's side.
 */
#include "terrain/CTerrainBrush.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>

#include "quorl/QuorlTypes.h"
#include "terrain/TerrainGridOps.h"

namespace {

// How StampAt limits a blend: kOnlyDown leaves samples at or below the target alone, kOnlyUp those
// at or above it.
enum Mode : int32_t { kMove = 0, kOnlyDown = 1, kOnlyUp = 2 };

}  // namespace

int32_t CTerrainBrush::BehaviorIcon(int32_t behavior, bool modifier) {
  if (!modifier) return behavior;
  switch (behavior) {
    case kToCurrent:
      return kToReference;
    case kToReference:
      return kToCurrent;
    case kDig:
      return kFill;
    case kFill:
      return kDig;
    default:
      return behavior;
  }
}

double CTerrainBrush::ShownFraction(bool modifier) const {
  return behavior_ == kLevel && modifier ? 1.0 - levelFraction : levelFraction;
}

int32_t CTerrainBrush::LevelOfFraction(double fraction) {
  return int32_t((1.0 - std::clamp(fraction, 0.0, 1.0)) * 65535.0);
}

bool CTerrainBrush::BuildProfile(int32_t s) {
  profile_.clear();
  profileSize_ = 0;
  if (s < 1) return false;
  // Rows are 2s apart but 2s + 1 wide, so neighbouring rows share an entry (the later row's
  // first weight stays); the last row reaches 2s past 4s^2 entries.
  const size_t entries = size_t(4) * size_t(s) * size_t(s) + size_t(2 * s) + 1;
  try {
    profile_.assign(entries, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  profileSize_ = s;
  // The share of the way to the target that one stamp moves the centre sample: flow 0.6 and
  // hardness 1 give 0.15, a centre weight of 9830.
  const double k = std::clamp(flow * hardness * 0.25, 0.01, 1.0);
  const double s2 = double(s) * double(s);
  for (int32_t y = 0; y <= 2 * s; ++y) {
    for (int32_t x = 0; x <= 2 * s; ++x) {
      const double q = (double(x - s) * (x - s) + double(y - s) * (y - s)) / s2;
      // q is the squared distance over the squared radius, so with a positive hardness the weight
      // is 0 from the rim outward. That covers columns 0 and 2s, which is why adjacent rows can
      // share an entry.
      const double v = std::clamp(std::pow(q, hardness) * 65535.0, 0.0, 65535.0);
      profile_[size_t(y) * size_t(2 * s) + size_t(x)] = int32_t((65535.0 - v) * k);
    }
  }
  return true;
}

bool CTerrainBrush::UpdateProfile(bool force) {
  // An existing profile is kept even if size, flow or hardness changed since, so a caller that
  // changes them has to force the rebuild.
  if (!profile_.empty() && !force) return true;
  return BuildProfile(size);
}

int32_t CTerrainBrush::Weight(int32_t x, int32_t y) const {
  const int32_t s = profileSize_;
  if (profile_.empty() || x < 0 || y < 0 || x > 2 * s || y > 2 * s) return 0;
  return profile_[size_t(y) * size_t(2 * s) + size_t(x)];
}

bool CTerrainBrush::StampAt(uint16_t* samples, int32_t n, int32_t cx, int32_t cy, const uint16_t* snapshot,
                            int32_t target, int32_t mode) const {
  const int32_t s = profileSize_;
  const int32_t left = cx - s;
  const int32_t top = cy - s;
  if (left > n - 1 || top > n || cx + s < 0) return false;
  if (cy + s < 0) return true;  // above the grid: skipped, the stroke goes on
  for (int32_t y = std::max(0, -top); y <= 2 * s && top + y < n; ++y) {
    const size_t row = size_t(top + y) * size_t(n);
    for (int32_t x = std::max(0, -left); x <= 2 * s && left + x < n; ++x) {
      const size_t k = row + size_t(left + x);
      const int64_t d = samples[k];
      const int64_t t = snapshot != nullptr ? snapshot[k] : target;
      if ((mode == kOnlyDown && t >= d) || (mode == kOnlyUp && t <= d)) continue;
      const int64_t w = profile_[size_t(y) * size_t(2 * s) + size_t(x)];
      // The product needs 64 bits, since a difference and a weight can both reach 65535. For d =
      // 1000, t = 65535 and w = 9830 the step is 9679, giving 10679.
      samples[k] = ClampHeight(d + (((t - d) * w) >> 16));
    }
  }
  return true;
}

void CTerrainBrush::Stamp(uint16_t* samples, int32_t n, bool modifier, int32_t x1, int32_t y1, int32_t x0,
                          int32_t y0) {
  // A segment of no length paints nothing, which also keeps length above 0 in the divisions below.
  if (samples == nullptr || n < 1 || profile_.empty() || (x0 == x1 && y0 == y1)) return;
  int32_t target = level;
  int32_t mode = kMove;
  const uint16_t* snapshot = nullptr;
  switch (behavior_) {
    case kLevel:
      target = modifier ? 65535 - level : level;
      break;
    case kDig:
    case kFill:
      mode = (behavior_ == kDig) != modifier ? kOnlyDown : kOnlyUp;
      break;
    case kToCurrent:
    case kToReference: {
      if (currentSide_ != n && referenceSide_ != n && ResampleSnapshots(n) != kResultOK) return;
      const bool current = (behavior_ == kToCurrent) != modifier;
      const std::vector<uint16_t>& chosen = current ? current_ : reference_;
      // Without a snapshot of side n the stroke is dropped, since StampAt uses one index for
      // snapshot and samples.
      if ((current ? currentSide_ : referenceSide_) != n || chosen.empty()) return;
      snapshot = chosen.data();
      break;
    }
    default:
      return;  // erosion is run by the editor instead of a stamp
  }
  // The spacing of the stamps grows with the radius: size 20 gives one every 3 samples.
  const int32_t between = (size >> 3) + 1;
  const int64_t dx = x1 - x0;
  const int64_t dy = y1 - y0;
  if (std::llabs(dx) > std::llabs(dy)) {
    // Along x, from the smaller x toward the larger.
    const bool forward = dx > 0;
    const int64_t xs = forward ? x0 : x1;
    const int64_t ys = forward ? y0 : y1;
    const int64_t length = std::llabs(dx);
    // Steps of y per column in 16.16. From (10, 5) to (17, 8) the slope is 28086, and with size 20
    // the stamps fall on (10, 5), (13, 7) and (16, 8).
    const int64_t slope = ((forward ? dy : -dy) << 16) / length;
    for (int64_t i = 0; i < length; i += between) {
      const int64_t y = (ys << 16) + i * slope;
      const int32_t cy = int32_t((y + 0xFFFF) >> 16);  // ceiling
      if (!StampAt(samples, n, int32_t(xs + i), cy, snapshot, target, mode)) return;
    }
  } else {
    // Along y, from the larger y toward the smaller.
    const bool fromFirst = y1 > y0;
    const int64_t ys = fromFirst ? y1 : y0;
    const int64_t xs = fromFirst ? x1 : x0;
    const int64_t length = std::llabs(dy);
    const int64_t xDiff = fromFirst ? dx : -dx;  // x at the larger y minus x at the smaller
    // Negated because the walk goes toward smaller y while xDiff is measured toward larger y.
    const int64_t slope = -((xDiff << 16) / length);
    for (int64_t i = 0; i < length; i += between) {
      const int64_t x = (xs << 16) + i * slope;
      const int32_t cx = int32_t(x >> 16);  // floor
      if (!StampAt(samples, n, cx, int32_t(ys - i), snapshot, target, mode)) return;
    }
  }
}

int32_t CTerrainBrush::Save(std::vector<uint16_t>& into, int32_t& side, const uint16_t* samples, int32_t n) {
  // Cleared first, so a failed save leaves no snapshot rather than a stale one.
  into.clear();
  side = 0;
  if (samples == nullptr || n < 1) return kResultOutOfMemory;
  try {
    into.assign(samples, samples + size_t(n) * size_t(n));
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  side = n;
  return kResultOK;
}

int32_t CTerrainBrush::SaveReferenceHeights(const uint16_t* samples, int32_t n) {
  return Save(reference_, referenceSide_, samples, n);
}

int32_t CTerrainBrush::SaveCurrentHeights(const uint16_t* samples, int32_t n) {
  return Save(current_, currentSide_, samples, n);
}

int32_t CTerrainBrush::ResampleSnapshots(int32_t n) {
  if (n < 1) return kResultOutOfMemory;
  for (auto [snapshot, side] :
       {std::pair{&reference_, &referenceSide_}, std::pair{&current_, &currentSide_}}) {
    if (*side == n || snapshot->empty()) continue;
    // Filled separately and moved in afterwards, so after a failed allocation this snapshot keeps
    // its old side and heights.
    std::vector<uint16_t> resampled;
    try {
      resampled.resize(size_t(n) * size_t(n));
    } catch (const std::bad_alloc&) {
      return kResultOutOfMemory;
    }
    ResampleHeights(snapshot->data(), resampled.data(), *side, n);
    *snapshot = std::move(resampled);
    *side = n;
  }
  return kResultOK;
}
