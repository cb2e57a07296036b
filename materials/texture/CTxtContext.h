#pragma once
// The working state of one texture evaluation and its answer. The caller owns it and passes it
// in, so that evaluation writes nothing else: the texture record stays read only and each render
// worker holds its own. The three surface values (slope, height, lateral) are set by the caller
// before evaluating; everything else is written by the evaluation itself.
#include "materials/texture/CTxtData.h"
#include "materials/texture/TxtOctaves.h"

struct CTxtContext {
  // Surface values: slope 0 on level ground and 1 on vertical faces, the height of the point,
  // and how far the surface faces sideways (0..1).
  double slope = 0;
  double height = 0;
  double lateral = 0;

  CTxtResult result;  // the last evaluation's answer

  // The mix factor of blend modes 8-16 (and of unknown modes).
  double blendFactor = 0;

  TxtPoint input;         // the point, displaced by the global phase
  TxtPoint displaced[3];  // the point moved 0.001 along x, y, z, then displaced
  TxtPoint component[3];  // each component's point in its noise space
  TxtPoint offset[3][3];  // each component's point for the three moved inputs

  // Per component, the last lattice cell of each octave of its phase (three points per octave)
  // and of its noise: the table is read again only where a cell changes between samples.
  struct KeptCells {
    txt::LatticeCorners phase[3 * kTxtKeptOctaves];
    txt::LatticeCorners noise[kTxtKeptOctaves];
  };
  KeptCells kept[3];

  // Back to a new context: every value 0.
  void Reset() { *this = CTxtContext(); }
};
