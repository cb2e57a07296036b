// Key drag arithmetic of the time room.
#include "timeroom/CKeyDragMath.h"

#include <algorithm>

#include "scene/animation/CAnimKey.h"
#include "scene/animation/CAnimTrack.h"
#include "timeroom/CTimeRoom.h"

int CKeyDragMath::CompareKeyRecordTimes(const SelectedKeyRecord& a, const SelectedKeyRecord& b) {
  const double d = a.time - b.time;
  if (d > -kTimeTolerance && d < kTimeTolerance) return 0;
  return d < 0 ? -1 : 1;
}

void CKeyDragMath::SortByTime(std::vector<SelectedKeyRecord>& records) {
  std::stable_sort(
      records.begin(), records.end(),
      [](const SelectedKeyRecord& a, const SelectedKeyRecord& b) { return CompareKeyRecordTimes(a, b) < 0; });
}

void CKeyDragMath::Stretch(std::vector<SelectedKeyRecord>& records, size_t pressed, double trackStep) {
  if (pressed >= records.size()) return;
  const double first = records.front().time;
  const double last = records.back().time;
  const double before = records[pressed].time;
  const double after = std::max(before + trackStep, 0.0);
  records[pressed].time = after;
  for (size_t k = 0; k < records.size(); ++k) {
    if (k == pressed) continue;
    double& time = records[k].time;
    if (k < pressed) {
      if (before != first) time = first + (time - first) * (after - first) / (before - first);
    } else if (before != last) {
      time = last - (last - time) * (last - after) / (last - before);
    }
    time = std::max(time, 0.0);
  }
}

bool CKeyDragMath::KeepSelectedKeysApart(CAnimTrack& track, double gap, int back) {
  if (!(gap > 0.0)) return false;
  const int32_t n = track.KeyCount();
  bool moved = false;
  // Each step parts one pair; a key stepped onto a third key is parted again. Bounded, so that
  // keys crowded at 0 cannot keep it going.
  for (int32_t step = 0; step <= n * n; ++step) {
    CAnimKey* yielding = nullptr;
    for (int32_t i = 0; i + 1 < n && !yielding; ++i) {
      CAnimKey* a = track.Key(i);
      CAnimKey* b = track.Key(i + 1);
      if (b->time - a->time >= kTimeTolerance || !(a->IsSelected() || b->IsSelected())) continue;
      // The moved key gives way; of two moved keys (held together at 0) the later one.
      if (a->IsSelected() && b->IsSelected())
        yielding = back > 0 ? b : a;
      else
        yielding = a->IsSelected() ? a : b;
    }
    if (!yielding) break;
    const double t = yielding->time + back * gap;
    yielding->time = t >= 0.0 ? t : yielding->time + gap;
    track.SortKeys();
    moved = true;
  }
  return moved;
}
