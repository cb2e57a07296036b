#pragma once
// The terrain editor's brush: a round stamp whose weight falls from the centre to its radius,
// painted along the pointer's path. Each stamp moves the samples it covers toward a target: a
// level, one of two snapshots of the terrain, or (dig and fill) the level from one side only.
#include <cstdint>
#include <vector>

class CTerrainBrush {
 public:
  enum Behavior : int32_t { kLevel = 0, kToCurrent = 1, kToReference = 2, kErode = 3, kDig = 4, kFill = 5 };

  int32_t Behavior() const { return behavior_; }
  void SetBehavior(int32_t behavior) { behavior_ = behavior; }
  double flow = 0.6;
  double hardness = 1.0;
  int32_t level = 65535;
  int32_t size = 20;  // the radius, in samples
  // The level as a fraction of the level control, 0 at its top (level 65535), and the fraction the
  // control showed last.
  double levelFraction = 0.0;
  double shownLevelFraction = 0.0;

  // The icon of a behaviour: the modifier swaps the two snapshot behaviours, and dig and fill.
  static int32_t BehaviorIcon(int32_t behavior, bool modifier);
  // The fraction the level control shows: turned over in the level behaviour with the modifier,
  // since the stamp then aims at 65535 - level.
  double ShownFraction(bool modifier) const;
  // The level a fraction of the control stands for.
  static int32_t LevelOfFraction(double fraction);

  // The profile for radius s; false when memory runs out (the brush then has no profile).
  bool BuildProfile(int32_t s);
  // Builds the profile when there is none or when forced.
  bool UpdateProfile(bool force);
  // The weight at column x and row y of the (2s + 1) square; 0 outside it or without a profile.
  int32_t Weight(int32_t x, int32_t y) const;

  // Paints the segment from (x0, y0) to (x1, y1) (column, row) into the n x n samples. The
  // modifier swaps the targets as the editor's Alt key does.
  void Stamp(uint16_t* samples, int32_t n, bool modifier, int32_t x1, int32_t y1, int32_t x0, int32_t y0);

  // Copies of the terrain for the snapshot behaviours: 0, or 9 without samples or memory.
  int32_t SaveReferenceHeights(const uint16_t* samples, int32_t n);
  int32_t SaveCurrentHeights(const uint16_t* samples, int32_t n);
  // Brings both snapshots to side n: 0, or 9 when memory runs out.
  int32_t ResampleSnapshots(int32_t n);
  int32_t ReferenceSide() const { return referenceSide_; }
  int32_t CurrentSide() const { return currentSide_; }

 private:
  static int32_t Save(std::vector<uint16_t>& into, int32_t& side, const uint16_t* samples, int32_t n);
  // Stamps one square centred on (cx, cy); false when the square lies past the grid so that the
  // stroke ends.
  bool StampAt(uint16_t* samples, int32_t n, int32_t cx, int32_t cy, const uint16_t* snapshot, int32_t target,
               int32_t mode) const;

  int32_t behavior_ = kLevel;
  int32_t profileSize_ = 0;
  std::vector<int32_t> profile_;
  std::vector<uint16_t> reference_;
  std::vector<uint16_t> current_;
  int32_t referenceSide_ = 0;
  int32_t currentSide_ = 0;
};
