/*
 * Answers questions about time on a track's sorted keys: which keys surround a time, where a
 * repeated or eased time falls inside the key span, and when the previous or next key is met.
 * Searches start at a stored cursor and move it, so even a query changes the track's state.
 * Without an ease curve the neighbour queries read key times directly. With one, they map the time
 * through the curve, pick the keys around the mapped time, then walk the curve's segments and
 * invert each to get back to an unmapped time. Interpolator and curve are each owned or borrowed,
 * as recorded by a flag beside the pointer.
 */
#include "scene/animation/CAnimTrack.h"

#include <algorithm>
#include <cmath>

#include "scene/animation/CEaseCurve.h"
#include "scene/animation/CInterpolator.h"
#include "scene/animation/ElementIds.h"

namespace {
constexpr double kSameKeyTime = 1e-10;  // the key search treats closer times as equal
}  // namespace

CAnimTrack::CAnimTrack() = default;

CAnimTrack::~CAnimTrack() {
  DeleteEaseCurve();
  if (ownsInterpolator_) delete interpolator_;
  interpolator_ = nullptr;
  ElementIds::Release(entryId_);
}

// A single key gives a duration of 0, just as no keys do, so code that divides by the duration has
// to test it first.
double CAnimTrack::Duration() const {
  const int32_t n = KeyCount();
  return n > 0 ? Key(n - 1)->time - Key(0)->time : 0.0;
}

double CAnimTrack::EndTime() const {
  const int32_t n = KeyCount();
  return n > 0 ? Key(n - 1)->time : 0.0;
}

double CAnimTrack::StartTime() const { return KeyCount() > 0 ? Key(0)->time : 0.0; }

// Searches outward from the cursor, so a time near the last answer costs few steps. With keys at
// 0, 1 and 2 and the cursor on key 0, time 1.5 walks up to key 2 and answers 1, or 2 when after is
// set.
int32_t CAnimTrack::FindKey(double t, bool after) {
  const int32_t n = KeyCount();
  if (n == 0) return after ? 0 : -1;
  const int32_t c = std::clamp(cursor_, 0, n - 1);
  const double tc = Key(c)->time;
  int32_t answer;
  if (std::fabs(tc - t) <= kSameKeyTime) {
    answer = c;
  } else if (t > tc) {
    // Walk upward to the first key later than t; a key exactly at t is the answer.
    answer = after ? n : n - 1;
    for (int32_t i = c + 1; i < n; ++i) {
      const double ti = Key(i)->time;
      if (ti == t) {
        answer = i;
        break;
      }
      if (ti > t) {
        answer = after ? i : i - 1;
        break;
      }
    }
  } else {
    // Walk downward to the first key earlier than t; past key 0 the answer is 0.
    answer = 0;
    for (int32_t i = c - 1; i >= 0; --i) {
      const double ti = Key(i)->time;
      if (ti == t) {
        answer = i;
        break;
      }
      if (ti < t) {
        answer = after ? i + 1 : i;
        break;
      }
    }
  }
  // The answer can be the key count, one past the last key, so the cursor is held to a real index.
  cursor_ = std::min(answer, n - 1);
  return answer;
}

// A time on a key gives that index twice, and a time before the first key gives 0 twice, both with
// true. Past the last key the result is false and after equals the key count, which must not be
// used as an index.
bool CAnimTrack::BracketKeys(double time, int32_t& before, int32_t& after) {
  before = 0;
  after = 0;
  before = FindKey(time, false);
  if (before < 0) return false;
  after = FindKey(time, true);
  return after <= KeyCount() - 1;
}

bool CAnimTrack::HasKeyAt(double time) {
  if (KeyCount() == 0) return false;
  const int32_t i = FindKey(time, false);
  return std::fabs(Key(i)->time - time) <= kKeyTolerance;
}

double CAnimTrack::MapRepeatTime(double t) const {
  if (repeatMode_ == kRepeatNone) return t;
  const double d = Duration();
  if (d == 0.0) return t;
  const double end = EndTime();
  // Exactly at the end a closed track goes on and wraps to its start, while the other modes keep
  // the end time itself.
  if (t < end || (t == end && repeatMode_ != kRepeatClosed)) return t;
  // k is the number of whole passes beyond the end and r the time into the current one. With keys
  // from 0 to 2, time 4.5 gives x = 1.25, k = 1 and r = 0.5.
  const double x = (t - end) / d;
  const double k = std::trunc(x);
  const double r = (x - k) * d;
  switch (repeatMode_) {
    case kRepeatClosed:
    case kRepeatOpen:
      return StartTime() + r;
    case kRepeatPendulum:
      // The first pass beyond the end runs backwards, so an even k counts down from the end. With
      // keys from 0 to 2, time 2.5 has k = 0 and gives 1.5, while time 4.5 has k = 1 and gives
      // 0.5.
      return std::fmod(k, 2.0) != 0.0 ? StartTime() + r : end - r;
    default:
      return t;
  }
}

double CAnimTrack::EaseMappedTime(double time) const {
  if (!easeCurve_) return time;
  const double d = Duration();
  // A track whose keys all share one time has no span to map through: its start stands for it.
  double u = d > 0.0 ? (time - StartTime()) / d : 0.0;
  u = std::clamp(u, 0.0, 1.0);
  // u goes in as a fraction of the key span and comes back as a track time.
  easeCurve_->MapTime(*this, u);
  return u;
}

double CAnimTrack::PrevKeyTime(double t) {
  const int32_t n = KeyCount();
  if (n == 0) return kNoPrevKeyTime;
  if (t < StartTime() - kKeyTolerance) return kNoPrevKeyTime;
  if (t > EndTime() + kKeyTolerance) return EndTime();
  if (easeCurve_) return PrevKeyTimeEased(t);
  int32_t i = FindKey(t, false);
  const double ti = Key(i)->time;
  // A key within the tolerance counts as the current one, so the search steps back past it. With
  // keys at 0, 1 and 2, time 1.00005 finds key 1 and answers 0.
  if ((std::fabs(ti - t) <= kKeyTolerance || ti > t) && i > 0) --i;
  const double prev = Key(i)->time;
  return prev < t ? prev : kNoPrevKeyTime;
}

double CAnimTrack::NextKeyTime(double t) {
  const int32_t n = KeyCount();
  if (n == 0) return kNoNextKeyTime;
  if (t < StartTime() - kKeyTolerance) return StartTime();
  if (t > EndTime() + kKeyTolerance) return kNoNextKeyTime;
  if (easeCurve_) return NextKeyTimeEased(t);
  const int32_t i = FindKey(t, false);
  const int32_t j = std::min(i + 1, n - 1);
  const double next = Key(j)->time;
  return next > t ? next : kNoNextKeyTime;
}

void CAnimTrack::SetInterpolator(CInterpolator* interpolator, bool owned) {
  // Handing in the pointer already held must not delete it; then only the ownership flag changes.
  if (ownsInterpolator_ && interpolator_ != interpolator) delete interpolator_;
  interpolator_ = interpolator;
  ownsInterpolator_ = owned && interpolator != nullptr;
}

void CAnimTrack::SetEaseCurve(CEaseCurve* curve, bool owned) {
  if (curve != easeCurve_) DeleteEaseCurve();
  easeCurve_ = curve;
  ownsEaseCurve_ = owned && curve != nullptr;
}

void CAnimTrack::DeleteEaseCurve() {
  if (ownsEaseCurve_) delete easeCurve_;
  easeCurve_ = nullptr;
  ownsEaseCurve_ = false;
}

int32_t CAnimTrack::EntryId() {
  if (entryId_ == 0) entryId_ = ElementIds::Allocate();
  return entryId_;
}

void CAnimTrack::SetEntryId(int32_t id) {
  // Returning early keeps an unchanged id from being released and claimed again.
  if (id == entryId_) return;
  ElementIds::Release(entryId_);
  entryId_ = id;
  ElementIds::Claim(entryId_);
}

namespace {

// The range of mapped values that the prepared segment covers: all four control points of a
// curve, the two ends of a straight line.
void SegmentValueRange(const CEaseCurve& curve, double& low, double& high) {
  // A Bezier curve stays within the hull of its control points, so their lowest and highest y
  // bound it without solving for its extremes. The bound may be wider than the curve itself.
  low = high = curve.ControlPoint(0).y;
  const int last = curve.SegmentIsCurved() ? 3 : 0;
  for (int i = 1; i <= last; ++i) {
    low = std::min(low, double(curve.ControlPoint(i).y));
    high = std::max(high, double(curve.ControlPoint(i).y));
  }
  low = std::min(low, double(curve.ControlPoint(3).y));
  high = std::max(high, double(curve.ControlPoint(3).y));
}

}  // namespace

// The neighbouring key times of an eased track are document times at which the mapped time
// meets a key: the curve is walked segment by segment and inverted there.
struct CAnimTrack::EasedSearch {
  int32_t segment = 0;      // the segment that holds u
  bool onPoint = false;     // u lies on a curve point
  double normBefore = 0.0;  // the key before the mapped time, normalised
  double normAfter = 0.0;   // the key after it, normalised
};

// Maps t through the curve, finds the keys around the mapped time, and normalises their times so
// that they compare directly with the curve's y values. Dropping the prepared segment first makes
// the walk that follows use the current points.
CAnimTrack::EasedSearch CAnimTrack::PrepareEasedSearch(double t, double& u) {
  CEaseCurve& curve = *easeCurve_;
  const double start = StartTime();
  const double d = Duration();
  auto normalise = [&](double time) { return d > 0.0 ? std::clamp((time - start) / d, 0.0, 1.0) : 0.0; };
  u = normalise(t);
  curve.ForgetSegment();
  double m = u;
  curve.MapTime(*this, m);
  const int32_t g = FindKey(m, false);

  EasedSearch s;
  const int32_t points = curve.Count();
  s.segment = points - 1;
  for (int32_t i = 0; i < points; ++i) {
    const double x = curve.Point(i).x;
    if (std::fabs(x - u) <= kSameKeyTime) {
      s.segment = i;
      s.onPoint = true;
      break;
    }
    if (x > u) {
      s.segment = std::max(i - 1, 0);
      break;
    }
  }

  const int32_t n = KeyCount();
  const int32_t gi = std::max(g, 0);
  double a = Key(gi)->time;
  // A key already at the mapped time is not its own neighbour. With keys at 0, 1, 2 and 3 and m =
  // 1, the neighbours become 0 and 2; at either end of the track the index stops at the outermost
  // key.
  if (std::fabs(m - a) <= kKeyTolerance) a = Key(std::max(gi - 1, 0))->time;
  double b = Key(std::min(g + 1, n - 1))->time;
  if (std::fabs(m - b) <= kKeyTolerance) b = Key(std::min(g + 2, n - 1))->time;
  s.normBefore = normalise(a);
  s.normAfter = normalise(b);
  return s;
}

double CAnimTrack::NextKeyTimeEased(double t) {
  CEaseCurve& curve = *easeCurve_;
  double u = 0.0;
  const EasedSearch s = PrepareEasedSearch(t, u);
  const int32_t points = curve.Count();
  if (s.segment > points - 2) return kNoNextKeyTime;
  // The later answer of the inversion at `value` on the prepared segment, 0 when none.
  auto later = [&](double value, double low, double high) {
    if (value < low || value > high) return 0.0;
    CEaseTime answers[CEaseCurve::kMaxInverse];
    const int32_t count = curve.InverseMap(*this, value, answers);
    double best = 0.0;
    for (int32_t i = 0; i < count; ++i) best = i == 0 ? answers[i].time : std::max(best, answers[i].time);
    return best;
  };
  for (int32_t segment = s.segment; segment <= points - 2; ++segment) {
    curve.SetSegment(segment);
    double low, high;
    SegmentValueRange(curve, low, high);
    // Both neighbouring keys are tried because the curve may fall: the mapped time can then run
    // back to the earlier key while t advances.
    const double candidate = std::max(later(s.normAfter, low, high), later(s.normBefore, low, high));
    if (candidate > t + kKeyTolerance) return candidate;
  }
  return kNoEasedNextKeyTime;
}

double CAnimTrack::PrevKeyTimeEased(double t) {
  CEaseCurve& curve = *easeCurve_;
  double u = 0.0;
  const EasedSearch s = PrepareEasedSearch(t, u);
  const int32_t points = curve.Count();
  if (s.onPoint && s.segment == 0) return kNoPrevKeyTime;
  // A time on or past the last point belongs to no segment of its own, so the walk starts with the
  // last real one. With fewer than two points the loop does not run.
  const int32_t first = std::min(s.segment, points - 2);
  // The earlier answer of the inversion at `value` on the prepared segment, 100000 when none.
  auto earlier = [&](double value, double low, double high) {
    if (value < low || value > high) return kNoNextKeyTime;
    CEaseTime answers[CEaseCurve::kMaxInverse];
    const int32_t count = curve.InverseMap(*this, value, answers);
    double best = kNoNextKeyTime;
    for (int32_t i = 0; i < count; ++i) best = std::min(best, answers[i].time);
    return best;
  };
  for (int32_t segment = first; segment >= 0; --segment) {
    curve.SetSegment(segment);
    double low, high;
    SegmentValueRange(curve, low, high);
    const double candidate = std::min(earlier(s.normAfter, low, high), earlier(s.normBefore, low, high));
    if (candidate < t) return candidate;
  }
  return kNoPrevKeyTime;
}
