// Key drag arithmetic of the time room.
#include "timeroom/CKeyDragMath.h"

#include <algorithm>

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
