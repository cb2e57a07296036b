#pragma once
// The sky's 43 numbered parameters and the fields stored between them, in their stored order.
// Colours are three floats, every other parameter a double. The parameter ids are those of the
// tracks, the time-line names and the stored record.
#include <cstdint>

#include "math/CRGBColor.h"

enum SkyParam : int32_t {
  Sky_eSkyLevel = 0,
  Sky_eCumulusC,
  Sky_eCirrusC,
  Sky_eCloudX,
  Sky_eCloudZ,
  Sky_eCover,
  Sky_eAmplitude,
  Sky_eFrequency,
  Sky_eBaseC,
  Sky_eHorizontC,
  Sky_eDomeC,
  Sky_eDefaultC,
  Sky_eShadowInt,
  Sky_eAmbientC,
  Sky_eAmbientInt,
  Sky_eHazeC,
  Sky_eHazeAmount,
  Sky_eFogC,
  Sky_eFogThick,
  Sky_eFogAmount,
  Sky_eMoonPhAng,
  Sky_eMoonPhES,
  Sky_eMoonPhTA,
  Sky_eMoonPhHard,
  Sky_eBaseIllScl,
  Sky_eMaxIllScl,
  Sky_eLinkColBl,
  Sky_eLinkValBl,
  Sky_eRingInt,
  Sky_eRingPriWid,
  Sky_eRingSecWid,
  Sky_eRBowDist,
  Sky_eRBowVisi,
  Sky_eRBowPriWid,
  Sky_eRBowSecWid,
  Sky_eRBowGndFad,
  Sky_eRBowGndPos,
  Sky_eRBowCldFad,
  Sky_eRBowCldPos,
  Sky_eVisiAirDen,
  Sky_eWindDir,
  Sky_eWindSpeed,
  Sky_eWindTurb,
  kSkyParamCount
};

struct CSkyParams {
  // The field of a parameter: a colour for the colour parameters, a double for the others; null
  // for an id outside 0..42 or of the other type.
  CRGBColor* Color(int32_t id);
  double* Double(int32_t id);
  const CRGBColor* Color(int32_t id) const { return const_cast<CSkyParams*>(this)->Color(id); }
  const double* Double(int32_t id) const { return const_cast<CSkyParams*>(this)->Double(id); }

  static bool IsColor(int32_t id);
  // Parameters the time line cannot key: the cloud drift (set by the wind), the disc size, the
  // rainbow's distance, fades and cut heights.
  static bool HasTrack(int32_t id);
  // Every parameter to its default; the turbulence in use, its phase and the reserved values 0.
  void SetDefaults();

  double skyLevel;
  CRGBColor cumulus;
  CRGBColor cirrus;
  double cloudX;
  double cloudZ;
  double cover;
  double amplitude;
  double frequency;
  double turbulenceInUse;  // the wind turbulence as of the last evaluation
  double turbulencePhase;  // third noise coordinate of the cloud turbulence, advanced by the wind
  double reserved[3];
  CRGBColor base;
  CRGBColor horizon;
  CRGBColor dome;
  CRGBColor flat;
  double shadowInt;
  CRGBColor ambient;
  double ambientInt;
  CRGBColor haze;
  double hazeAmount;
  CRGBColor fog;
  double fogThick;
  double fogAmount;
  double fromMoon[20];  // parameters 20 (Sky_eMoonPhAng) to 39 (Sky_eVisiAirDen), in id order
  double windDir;
  double windSpeed;
  double windTurb;

  double P(int32_t id) const { return fromMoon[id - Sky_eMoonPhAng]; }
};
