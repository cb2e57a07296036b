#pragma once
// The arithmetic of key drags in the time room: how far a pixel step moves keys, where a
// proportional drag puts each selected key, and the order of the selected-key records.
#include <cstdint>
#include <cstddef>
#include <vector>

class CAnimTrack;
struct SelectedKeyRecord;

class CKeyDragMath {
 public:
  // Times closer than this (seconds) count as equal when records are sorted.
  static constexpr double kTimeTolerance = 1e-4;

  // The track-time step of a pixel step: pixels x seconds per pixel gives clock seconds, times the
  // clock's time scale gives track seconds.
  static double TrackStep(int32_t dx, double secondsPerPixel, double timeScale) {
    return dx * secondsPerPixel * timeScale;
  }
  // -1, 0 or 1 by time, equal within kTimeTolerance.
  static int CompareKeyRecordTimes(const SelectedKeyRecord& a, const SelectedKeyRecord& b);
  // Sorts the records by time, keeping the order of equal times.
  static void SortByTime(std::vector<SelectedKeyRecord>& records);
  // One step of a proportional drag over records sorted by time: the pressed record moves by the
  // step (never below 0); the records before it stretch between the first record and it, those
  // after it between it and the last. When the pressed record shares the first (last) time, the
  // records before (after) it have no span to stretch in and stay.
  static void Stretch(std::vector<SelectedKeyRecord>& records, size_t pressed, double trackStep);
  // After a drag: a selected key that landed on the time of another key of the track (within
  // kTimeTolerance) steps `gap` back the way it came (`back` -1 after a drag to the right, +1 to
  // the left; never before 0), so that a drag never hides one key under another. Keys are sorted
  // again; true when any key moved.
  static bool KeepSelectedKeysApart(CAnimTrack& track, double gap, int back);
};
