/*
 * Keeps two sets of values: the sun's parameters, which are stored, keyed and evaluated, and the
 * derived light, which Illuminate hands out. Loading runs in two steps joined by ownReadState_:
 * ReadRecord leaves the track ids there, and ReadElement reads the tracks by them and then drops
 * the state. Tracks work on the member fields through their addresses, which CreateTrack supplies
 * and BindTracks supplies again. Parameter order ties the steps together, since the record, the
 * track names and the reader and writer tables are all indexed from kParamDiscColor.
 */
#include "objects/C3dSunLight.h"

#include <cmath>

#include "math/C3dMatrix.h"
#include "math/CMath.h"
#include "objects/SunReadState.h"
#include "quorl/ByteOrder.h"
#include "quorl/CSpoolMem.h"
#include "scene/animation/CLinearLerps.h"
#include "scene/animation/TimeLineDescriptions.h"
#include "scene/animation/TrackEntries.h"

namespace {

// The entry types of the own parameters' tracks, in parameter order.
constexpr const char* kSunTrackNames[3] = {"SunL_eDiscClr", "SunL_eHaloClr", "SunL_eSunVctr"};

}  // namespace

// Frees a read state that a load left behind when it stopped before the end of ReadElement.
C3dSunLight::~C3dSunLight() { SetOwnReadState(nullptr); }

C3dObject* C3dSunLight::Create() { return NewElementWithDefaults<C3dSunLight>(); }

void C3dSunLight::SetDefaults() {
  // The squares add up to 0.29, so k is about 1.857 and the vector about (0.743, 0.557, -0.371),
  // which has unit length.
  const double k = CMath::sqrtinv_(0.4 * 0.4 + 0.3 * 0.3 + 0.2 * 0.2);
  sunVector_ = C3dVector(0.4 * k, 0.3 * k, -0.2 * k);
  lightDirection_ = sunVector_;
  const CRGBColor white(1.0f, 1.0f, 1.0f);
  discColour_ = white;
  haloColour_ = white;
  lightColour_ = white;
  SetColor(white);
  SetIntensity(1.0);
  lightIntensity_ = 1.0;
}

void C3dSunLight::SetNewDocumentValues() {
  SetDefaults();
  const CRGBColor white(1.0f, 1.0f, 1.0f);
  SetColor(white);
  SetIntensity(1.0);
  SetRadius(1.0);
  discColour_ = white;
  haloColour_ = white;
  // 1600 + 900 + 400 = 2900, so the division gives unit length. The direction is that of the
  // defaults.
  sunVector_ = C3dVector(40.0, 30.0, -20.0) * (1.0 / std::sqrt(2900.0));
  // Cleared first, so that flags the sun had before do not survive beside the new ones.
  ClearRenderFlags();
  SetRenderFlags(kNewSunRenderFlags, true);
}

void C3dSunLight::SetOwnReadState(SunReadState* state) {
  // The sun owns its state. Without this test, setting the state it already holds would delete it
  // and keep a dangling pointer.
  if (state == ownReadState_) return;
  delete ownReadState_;
  ownReadState_ = state;
}

void C3dSunLight::DiscardReadState() {
  SetOwnReadState(nullptr);
  C3dLight::DiscardReadState();
}

int32_t C3dSunLight::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  // The base class reads its part first and moves offset on to the sun's own part.
  const int32_t result = C3dLight::ReadRecord(buffer, offset);
  if (result != kResultOK) return result;
  const uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  // The offset is compared before the subtraction, because the unsigned difference would wrap if
  // offset were past the end. With length 100 and offset 40, 60 bytes remain, too few for the 64
  // needed.
  if (!data || offset > length || length - offset < kOwnRecordSize) return kResultBadFormat;
  CByteReader in(data + offset, kOwnRecordSize, RecordIsSwapped() ? Endian::Big : Endian::Little);
  (void)in.I32();  // version
  // The fields must be read in the order WriteRecord writes them: 4 bytes of version, 24 of
  // colours, 24 of vector and 12 of ids make the 64.
  for (CRGBColor* colour : {&discColour_, &haloColour_}) {
    colour->r = in.F32();
    colour->g = in.F32();
    colour->b = in.F32();
  }
  sunVector_.x = in.F64();
  sunVector_.y = in.F64();
  sunVector_.z = in.F64();
  uint32_t trackIds[3];
  for (uint32_t& id : trackIds) id = in.U32();
  offset += kOwnRecordSize;
  auto* state = new SunReadState;
  if (!state) return kResultOutOfMemory;
  for (int i = 0; i < 3; ++i) state->trackIds[i] = trackIds[i];
  // Replaces and frees any state left from an earlier read.
  SetOwnReadState(state);
  return kResultOK;
}

int32_t C3dSunLight::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  const int32_t result = C3dLight::WriteRecord(buffer, offset);
  if (result != kResultOK) return result;
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kOwnRecordSize) return kResultOutOfRange;
  // Records are written little-endian; ReadRecord also takes big-endian ones.
  CByteWriter out(data + offset, kOwnRecordSize, Endian::Little);
  out.I32(1);  // version
  for (const CRGBColor* colour : {&discColour_, &haloColour_}) {
    out.F32(colour->r);
    out.F32(colour->g);
    out.F32(colour->b);
  }
  out.F64(sunVector_.x);
  out.F64(sunVector_.y);
  out.F64(sunVector_.z);
  for (int32_t p = kParamDiscColor; p < kSunParamCount; ++p) out.U32(StoredTrackId(p));
  offset += kOwnRecordSize;
  return out.Failed() ? kResultOutOfRange : kResultOK;
}

int32_t C3dSunLight::ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) {
  int32_t result = C3dLight::ReadElement(system, buffer, id);
  // Without a read state there are no track ids to follow, so the base class's result stands.
  if (result != kResultOK || !ownReadState_) return result;
  const TrackReader readers[3] = {&ReadColorTrackEntry, &ReadColorTrackEntry, &ReadVectorTrackEntry};
  for (int32_t i = 0; i < 3; ++i) {
    // An id of 0 means that the parameter has no stored track.
    if (ownReadState_->trackIds[i] == 0) continue;
    result = ReadParamTrack(system, buffer, kParamDiscColor + i, kSunTrackNames[i],
                            ownReadState_->trackIds[i], readers[i]);
    // After a failure the state stays until DiscardReadState, another read or the destructor frees
    // it.
    if (result != kResultOK) return result;
  }
  SetOwnReadState(nullptr);
  return kResultOK;
}

int32_t C3dSunLight::WriteElement(CResourceEnv* environment, CSubscriber* buffer) {
  const TrackWriter writers[3] = {&WriteColorTrackEntry, &WriteColorTrackEntry, &WriteVectorTrackEntry};
  // The tracks go out before the element itself, whose record refers to them by their stored ids.
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t result =
        WriteParamTrack(environment, buffer, kParamDiscColor + i, kSunTrackNames[i], writers[i]);
    if (result != kResultOK) return result;
  }
  return C3dLight::WriteElement(environment, buffer);
}

int32_t C3dSunLight::CreateTrack(int32_t parameter) {
  // Success here does not mean that a track exists. A caller must look for it afterwards, as
  // SetKey does.
  if (parameter < kObjectParamCount) return kResultOK;
  const int32_t result = C3dLight::CreateTrack(parameter);
  if (result != kResultOK || Tracks().GetTrack(parameter)) return result;  // keys kept
  switch (parameter) {
    case kParamDiscColor:
      return Tracks().NewColorTrack(parameter, &discColour_, CFloat3Lerp::Shared());
    case kParamHaloColor:
      return Tracks().NewColorTrack(parameter, &haloColour_, CFloat3Lerp::Shared());
    case kParamSunVector:
      return Tracks().NewVectorTrack(parameter, &sunVector_, CDouble3Lerp::Shared());
    default:
      return kResultOK;
  }
}

void C3dSunLight::BindTracks() {
  void* const fields[3] = {&discColour_, &haloColour_, &sunVector_};
  // Points the tracks at this object's own fields; a parameter without a track is passed over.
  for (int32_t i = 0; i < 3; ++i)
    if (CAnimTrack* track = Tracks().GetTrack(kParamDiscColor + i)) track->SetLiveValue(fields[i]);
  C3dLight::BindTracks();
}

int32_t C3dSunLight::GetParamName(int32_t parameter, CMemBlock& text) const {
  if (parameter >= kParamDiscColor && parameter < kSunParamCount)
    return GetParamDescription(kParamsSunLight, parameter - kParamDiscColor, text);
  return C3dLight::GetParamName(parameter, text);
}

int32_t C3dSunLight::SetKey(double time, bool& changed, int32_t parameter) {
  if (parameter >= 0 && parameter < kObjectParamCount) return kResultOK;
  // A single parameter goes straight to the animation base, and no track is made for it here; the
  // -1 case below does create missing ones.
  if (parameter != -1) return C3dAnimElement::SetKey(time, changed, parameter);
  // Every parameter from the light's colour on that can have a track (radius and shadow ambient
  // never do).
  for (int32_t p = kParamColor; p < kSunParamCount; ++p) {
    // HasTracks is asked first, so Tracks is not consulted for a sun that has none yet.
    if (!HasTracks() || !Tracks().GetTrack(p)) {
      const int32_t made = CreateTrack(p);
      if (made != kResultOK) return made;
      if (!Tracks().GetTrack(p)) continue;
    }
    const int32_t result = C3dAnimElement::SetKey(time, changed, p);
    if (result != kResultOK) return result;
  }
  return kResultOK;
}

int32_t C3dSunLight::Evaluate(double time, bool& changed, int32_t parameter) {
  if (parameter >= 0 && parameter < kObjectParamCount) return kResultOK;
  // -1 stands for the whole range from the light's colour to the sun vector. Calling
  // C3dAnimElement directly passes by the versions of the classes between, so placement is not
  // evaluated.
  const int32_t result = parameter == -1
                             ? C3dAnimElement::EvaluateRange(time, changed, kParamColor, kSunParamCount - 1)
                             : C3dAnimElement::Evaluate(time, changed, parameter);
  if (result != kResultOK) return result;
  // Linear blending shortens a vector between keys: halfway from (1, 0, 0) to (0, 1, 0) lies (0.5,
  // 0.5, 0), of length 0.707, which is scaled back to (0.707, 0.707, 0).
  if (HasTracks() && Tracks().GetTrack(kParamSunVector) && Tracks().Changed(kParamSunVector))
    sunVector_ = sunVector_ * CMath::sqrtinv_(sunVector_.LengthSq());
  return kResultOK;
}

const C3dBox& C3dSunLight::GetLocalBounds() const {
  // Built on the first call and shared by all suns, so the returned reference stays valid.
  static const C3dBox box(C3dVector(-1.0), C3dVector(1.0));
  return box;
}

void C3dSunLight::ComputeWorldBounds(C3dBox& box, const C3dMatrix& world) {
  C3dBox::Transform(box, GetLocalBounds(), world);
}

void C3dSunLight::Illuminate(CShadingContext*, const C3dVector&, CRGBColor& colour, double& intensity) {
  // These are the derived values, not Color() and Intensity(): a change to the sun's own colour
  // shows here only once the derived light has been set again.
  colour = lightColour_;
  intensity = lightIntensity_;
}

void C3dSunLight::CopyValuesFrom(const C3dSunLight& source) {
  SetColor(source.Color());
  SetIntensity(source.Intensity());
  SetRadius(source.Radius());
  SetShadowAmbient(source.ShadowAmbient());
  discColour_ = source.discColour_;
  haloColour_ = source.haloColour_;
  sunVector_ = source.sunVector_;
  lightDirection_ = source.lightDirection_;
  lightColour_ = source.lightColour_;
  lightIntensity_ = source.lightIntensity_;
}

int32_t C3dSunLight::CopyFrom(const C3dSunLight& source) {
  // CopyTo has no version for the sun's own values, so CopyValuesFrom adds them.
  source.CopyTo(this);
  CopyValuesFrom(source);
  return kResultOK;
}
