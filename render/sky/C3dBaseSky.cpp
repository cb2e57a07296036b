#include "render/sky/C3dBaseSky.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "materials/C3dTexture.h"
#include "quorl/QuorlClock.h"
#include "render/sky/CSkySettings.h"
#include "render/sky/CStarTable.h"
#include "render/sky/SkyAngles.h"
#include "render/sky/SkyReadState.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CLinearLerps.h"
#include "scene/animation/TimeLineDescriptions.h"

namespace {

constexpr const char* kSkyParamNames[kSkyParamCount] = {
    "Sky_eSkyLevel",   "Sky_eCumulusC",   "Sky_eCirrusC",    "Sky_eCloudX",     "Sky_eCloudZ",
    "Sky_eCover",      "Sky_eAmplitude",  "Sky_eFrequency",  "Sky_eBaseC",      "Sky_eHorizontC",
    "Sky_eDomeC",      "Sky_eDefaultC",   "Sky_eShadowInt",  "Sky_eAmbientC",   "Sky_eAmbientInt",
    "Sky_eHazeC",      "Sky_eHazeAmount", "Sky_eFogC",       "Sky_eFogThick",   "Sky_eFogAmount",
    "Sky_eMoonPhAng",  "Sky_eMoonPhES",   "Sky_eMoonPhTA",   "Sky_eMoonPhHard", "Sky_eBaseIllScl",
    "Sky_eMaxIllScl",  "Sky_eLinkColBl",  "Sky_eLinkValBl",  "Sky_eRingInt",    "Sky_eRingPriWid",
    "Sky_eRingSecWid", "Sky_eRBowDist",   "Sky_eRBowVisi",   "Sky_eRBowPriWid", "Sky_eRBowSecWid",
    "Sky_eRBowGndFad", "Sky_eRBowGndPos", "Sky_eRBowCldFad", "Sky_eRBowCldPos", "Sky_eVisiAirDen",
    "Sky_eWindDir",    "Sky_eWindSpeed",  "Sky_eWindTurb"};

constexpr double kWindStep = 0.005;  // seconds of animation per wind sample

}  // namespace

C3dBaseSky::C3dBaseSky() : starSeed_(uint32_t(QuorlClock::CalendarSeconds())) { params_.SetDefaults(); }

C3dBaseSky::~C3dBaseSky() {
  SetReadState(nullptr);
  SetCloudTexture(0, nullptr);
  SetCloudTexture(1, nullptr);
}

C3dBaseSky* C3dBaseSky::Create() { return NewElementWithDefaults<C3dBaseSky>(); }

const char* C3dBaseSky::ParamEntryName(int32_t parameter) {
  return parameter >= 0 && parameter < kSkyParamCount ? kSkyParamNames[parameter] : nullptr;
}

void C3dBaseSky::SetDefaults() {
  C3dAnimElement::SetDefaults();
  SetDefaultValues();
}

void C3dBaseSky::SetDefaultValues() {
  flags_ = kDefaultFlags;
  params_.SetDefaults();
}

void C3dBaseSky::SetReadState(SkyReadState* state) {
  if (state == readState_) return;
  delete readState_;
  readState_ = state;
}

void C3dBaseSky::DiscardReadState() {
  SetReadState(nullptr);
  C3dAnimElement::DiscardReadState();
}

int32_t C3dBaseSky::CreateTrack(int32_t parameter) {
  const int32_t result = C3dAnimElement::CreateTrack(parameter);
  if (result != kResultOK || !CSkyParams::HasTrack(parameter)) return result;
  if (Tracks().GetTrack(parameter)) return kResultOK;  // keys kept
  if (CRGBColor* colour = params_.Color(parameter))
    return Tracks().NewColorTrack(parameter, colour, CFloat3Lerp::Shared());
  return Tracks().NewDoubleTrack(parameter, params_.Double(parameter), CDoubleLerp::Shared());
}

void C3dBaseSky::BindTracks() {
  // The fields never move, but tracks copied in from another sky must write into this one's.
  for (int32_t p = 0; p < kSkyParamCount && HasTracks(); ++p) {
    CAnimTrack* track = Tracks().GetTrack(p);
    if (!track) continue;
    if (CRGBColor* colour = params_.Color(p))
      track->SetLiveValue(colour);
    else
      track->SetLiveValue(params_.Double(p));
  }
}

int32_t C3dBaseSky::GetParamName(int32_t parameter, CMemBlock& text) const {
  if (!CSkyParams::HasTrack(parameter)) return C3dAnimElement::GetParamName(parameter, text);
  return GetParamDescription(kParamsSky, parameter, text);
}

int32_t C3dBaseSky::Evaluate(double time, bool& changed, int32_t) {
  if (!HasTracks()) return kResultOK;
  int32_t result = C3dAnimElement::Evaluate(time, changed, -1);
  if (result != kResultOK) return result;
  result = EvaluateWind(time, changed);
  if (result != kResultOK) return result;

  for (C3dTexture* texture : clouds_) {
    if (!texture) continue;
    result = texture->Evaluate(time, changed, -1);
    if (result != kResultOK) return result;
  }
  return kResultOK;
}

int32_t C3dBaseSky::EvaluateWind(double time, bool& changed) {
  // The wind: the cloud drift and the turbulence phase are the sum of every wind sample from the
  // first wind key up to the time (at most the document's length).
  const CAnimTrack* speed = Tracks().GetTrack(Sky_eWindSpeed);
  const CAnimTrack* direction = Tracks().GetTrack(Sky_eWindDir);
  double x = 0.0, z = 0.0, phase = 0.0;
  if (speed && direction && speed->KeyCount() > 0 && direction->KeyCount() > 0) {
    const double start = std::min(speed->StartTime(), direction->StartTime());
    double end = time;
    CDocumentModel* document = CDocumentModel::Current();
    if (document && document->Clock().documentDuration > 0.0)
      end = std::min(end, document->Clock().documentDuration);
    // An endless time would never be reached by the samples.
    if (time >= start && std::isfinite(end)) {
      double t = start;
      for (int64_t step = 1;; ++step) {
        const int32_t result = C3dAnimElement::EvaluateRange(t, changed, Sky_eWindDir, Sky_eWindSpeed);
        if (result != kResultOK) return result;
        const double a = params_.windDir * kSkyDegree;
        x += std::cos(a) * params_.windSpeed;
        z += std::sin(a) * params_.windSpeed;
        phase += 0.5;
        if (t == end) break;
        // Counted from the start rather than summed, so that the last sample lands on the end.
        t = start + double(step) * kWindStep;
        if (t > end || (t < end && end - t < 1e-12)) t = end;
      }
    }
  }
  params_.cloudX = x;
  params_.cloudZ = z;
  params_.turbulencePhase = phase;
  params_.turbulenceInUse = params_.windTurb;
  return kResultOK;
}

int32_t C3dBaseSky::SettleWind(double time) {
  if (!HasTracks()) {
    // As a document read back has it: the drift is stored, the turbulence is not.
    params_.turbulenceInUse = params_.turbulencePhase = 0.0;
    return kResultOK;
  }
  // The samples move the wind's own values; the sky keeps the ones it holds now.
  const double direction = params_.windDir, speed = params_.windSpeed;
  bool changed = false;
  const int32_t result = EvaluateWind(time, changed);
  params_.windDir = direction;
  params_.windSpeed = speed;
  return result;
}

void C3dBaseSky::SetCloudTexture(int32_t index, C3dTexture* texture) {
  if ((index != 0 && index != 1) || texture == clouds_[index]) return;
  // A texture already in the slot lets go of its use first, so that nothing is lost or leaked
  // when a caller does not clear the slot.
  C3dTexture* old = clouds_[index];
  clouds_[index] = nullptr;
  if (old && old->DropUse() <= 0) DeleteElement(old);
  if (texture) {
    texture->AddUse();
    clouds_[index] = texture;
  }
}

int32_t C3dBaseSky::CopyFrom(const C3dBaseSky& other) {
  if (&other == this) return kResultOK;
  for (int i = 0; i < 2; ++i)
    if (clouds_[i] && other.clouds_[i]) clouds_[i]->TextureData() = other.clouds_[i]->TextureData();
  flags_ = other.flags_;
  params_ = other.params_;
  prepared_ = other.prepared_;
  return kResultOK;
}

void C3dBaseSky::ReseedStars() { starSeed_ = uint32_t(QuorlClock::CalendarSeconds()); }

void C3dBaseSky::DeleteStarTable() { stars_.reset(); }

std::unique_ptr<CSkySnapshot> C3dBaseSky::CaptureSettings() {
  auto settings = std::unique_ptr<CSkySettings>(new (std::nothrow) CSkySettings);
  if (!settings) return nullptr;
  settings->flags = flags_;
  settings->params = params_;
  settings->starSeed = starSeed_;
  settings->starCount = starCount_;
  settings->cometCount = cometCount_;
  return settings;
}

void C3dBaseSky::StoreSettings(const CSkySnapshot& settings) {
  const auto* ours = dynamic_cast<const CSkySettings*>(&settings);
  if (!ours) return;
  if (auto copy = std::unique_ptr<CSkySettings>(new (std::nothrow) CSkySettings(*ours)))
    pending_ = std::move(copy);
}

int32_t C3dBaseSky::WriteSky() {
  if (!pending_) return kResultNotHandled;
  ApplySettings(*pending_);
  pending_.reset();
  return kResultOK;
}

void C3dBaseSky::ApplySettings(const CSkySettings& settings) {
  // Other stars or comets need a new table, as when the palette switches them.
  if (settings.starSeed != starSeed_ || settings.starCount != starCount_ ||
      settings.cometCount != cometCount_)
    DeleteStarTable();
  flags_ = settings.flags;
  params_ = settings.params;
  starSeed_ = settings.starSeed;
  starCount_ = settings.starCount;
  cometCount_ = settings.cometCount;
}
