/*
 * Holds what lights have in common: their four values, the place of these in the stored element,
 * their tracks, and the helpers a kind of light uses to answer Illuminate. Reading takes two
 * steps: ReadRecord fills the fields and leaves the material and track ids in a LightReadState,
 * then ReadElement turns those ids into objects and drops the state. When light is computed,
 * SendLight has to come before FilterByGel, which multiplies the colour that SendLight has set.
 */
#include "scene/C3dLight.h"

#include "scene/CSceneMaterial.h"
#include "quorl/ByteOrder.h"
#include "quorl/CMemBlock.h"
#include "quorl/CSpoolMem.h"
#include "scene/animation/CLinearLerps.h"
#include "scene/animation/ElementIds.h"
#include "scene/CShadingContext.h"
#include "scene/LightReadState.h"
#include "scene/animation/TimeLineDescriptions.h"
#include "scene/animation/TrackEntries.h"

namespace {
// The entry types of the light parameters' tracks.
const char* const kLightTrackNames[LightReadState::kTrackCount] = {"Light_C", "Light_Int", "Light_Rad",
                                                                   "Light_ShAmb"};
}  // namespace

// The light material is a raw pointer with a counted use, so that use is given back here. The base
// destructor's call to DiscardReadState no longer reaches this class's override, so the read state
// goes here too.
C3dLight::~C3dLight() {
  SetLightReadState(nullptr);
  SetLightMaterial(nullptr);
}

// A destination that is null or not a light fails the cast and gets none of the light fields, but
// the object part still runs and its result is returned.
int32_t C3dLight::CopyTo(C3dElement* destination) const {
  if (auto* light = dynamic_cast<C3dLight*>(destination)) {
    light->colour_ = colour_;
    light->intensity_ = intensity_;
    light->radius_ = radius_;
    light->shadowAmbient_ = shadowAmbient_;
  }
  return C3dObject::CopyTo(destination);
}

// The member initialisers give a black light of intensity 0, so these values are what make it
// shine. The shadow ambient keeps the value it had, and the other render flags stay as they are.
void C3dLight::SetDefaults() {
  colour_ = CRGBColor(1.0f, 1.0f, 1.0f);
  intensity_ = kNewIntensity;
  radius_ = kNewRadius;
  SetRenderFlags(kRenderIsLight, true);
}

// The early return matters: with one use left, setting the same material again would drop the
// count to 0 and delete it before AddUse could take it back. Null is accepted and just gives up
// the old material.
void C3dLight::SetLightMaterial(CSceneMaterial* material) {
  if (material == lightMaterial_) return;
  if (lightMaterial_ && lightMaterial_->DropUse() <= 0) DeleteElement(lightMaterial_);
  lightMaterial_ = material;
  if (lightMaterial_) lightMaterial_->AddUse();
}

void C3dLight::SetLightReadState(std::unique_ptr<LightReadState> state) {
  lightReadState_ = std::move(state);
}

void C3dLight::DiscardReadState() {
  SetLightReadState(nullptr);
  C3dObject::DiscardReadState();
}

// The object part lies first in the buffer, and reading it moves offset to the start of the light
// part.
int32_t C3dLight::ReadRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dObject::ReadRecord(buffer, offset);
  if (result != kResultOK) return result;
  const uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  // The offset is compared first because the subtraction is unsigned: with length 100 and offset
  // 120 it would wrap to a huge number and pass the size test.
  if (!data || offset > length || length - offset < kLightRecordSize) return kResultBadFormat;
  // Reading each field in the writer's order is the same as swapping it in place first.
  CByteReader in(data + offset, kLightRecordSize, PartIsSwapped() ? Endian::Big : Endian::Little);
  (void)in.U32();  // version
  colour_.r = in.F32();
  colour_.g = in.F32();
  colour_.b = in.F32();
  intensity_ = in.F64();
  radius_ = in.F64();
  shadowAmbient_ = in.F64();
  // The material and the tracks are not loaded here; their ids wait in the read state for
  // ReadElement.
  const FourCC materialKind = in.U32();
  const uint32_t materialId = in.U32();
  uint32_t trackIds[LightReadState::kTrackCount];
  for (uint32_t& id : trackIds) id = in.U32();
  // The fields read take 64 bytes: 4 of version, 12 of colour, 24 for the three doubles, 8 for the
  // material and 16 for four track ids. Moving by the full 192 passes over the 128 reserved bytes
  // as well.
  offset += kLightRecordSize;
  std::unique_ptr<LightReadState> state(new LightReadState);
  if (!state) return kResultOutOfMemory;
  state->materialKind = materialKind;
  state->materialId = materialId;
  for (int32_t i = 0; i < LightReadState::kTrackCount; ++i) state->trackIds[i] = trackIds[i];
  SetLightReadState(std::move(state));
  return kResultOK;
}

// Field order and widths must stay those of ReadRecord. The bytes are written little-endian, which
// is the order ReadRecord assumes when the part is not swapped.
int32_t C3dLight::WriteRecord(CSpoolMem* buffer, uint32_t& offset) {
  int32_t result = C3dObject::WriteRecord(buffer, offset);
  if (result != kResultOK) return result;
  uint8_t* data = buffer->Data();
  const uint32_t length = buffer->Length();
  if (!data || offset > length || length - offset < kLightRecordSize) return kResultOutOfRange;
  CByteWriter out(data + offset, kLightRecordSize, Endian::Little);
  out.U32(1);  // version
  out.F32(colour_.r);
  out.F32(colour_.g);
  out.F32(colour_.b);
  out.F64(intensity_);
  out.F64(radius_);
  out.F64(shadowAmbient_);
  // Kind and id are both 0 for a light without a light material; ReadElement loads one only when
  // neither is 0.
  out.U32(lightMaterial_ ? lightMaterial_->GetKind() : 0);
  out.U32(lightMaterial_ ? uint32_t(lightMaterial_->Id()) : 0);
  out.U32(StoredTrackId(kParamColor));
  out.U32(StoredTrackId(kParamIntensity));
  // The radius and the shadow ambient are never animated.
  out.U32(0);
  out.U32(0);
  out.Zeros(kLightRecordReserved);
  offset += kLightRecordSize;
  return out.Failed() ? kResultOutOfRange : kResultOK;
}

// Without a read state there is nothing left to resolve, and the base result stands. An error
// return leaves the state in place; it is dropped by DiscardReadState, the next ReadRecord or the
// destructor.
int32_t C3dLight::ReadElement(CSpoolSys* system, CSubscriber* buffer, int32_t id) {
  int32_t result = C3dObject::ReadElement(system, buffer, id);
  if (result != kResultOK) return result;
  LightReadState* state = lightReadState_.get();
  if (!state) return kResultOK;
  if (state->materialKind != 0 && state->materialId != 0) {
    CSceneMaterial* material = CSceneMaterial::Create();
    if (!material) return kResultOutOfMemory;
    // The light takes its use before the material is read, so a failed read needs no clean-up
    // here: the light already holds the material and gives it up later.
    SetLightMaterial(material);
    result = material->ReadElement(system, buffer, int32_t(state->materialId));
    if (result != kResultOK) return result;
  }
  // The radius and the shadow ambient have no tracks: their stored ids are ignored.
  const TrackReader readers[2] = {&ReadColorTrackEntry, &ReadScalarTrackEntry};
  // Index 0 is the colour (parameter 7) and index 1 the intensity (parameter 8), in the order
  // WriteRecord stores their ids. An id of 0 means that no track was stored.
  for (int32_t i = 0; i < 2; ++i) {
    if (state->trackIds[i] == 0) continue;
    result =
        ReadParamTrack(system, buffer, kParamColor + i, kLightTrackNames[i], state->trackIds[i], readers[i]);
    if (result != kResultOK) return result;
  }
  SetLightReadState(nullptr);
  return kResultOK;
}

// The light material and the two tracks go out before the base element, so an error in one of them
// returns before the base write starts.
int32_t C3dLight::WriteElement(CResourceEnv* environment, CSubscriber* buffer) {
  // A material with an owning table is not written here; the record then only refers to it by kind
  // and id. Otherwise it needs a non-zero id first, since 0 in the record reads back as no
  // material.
  if (lightMaterial_ && !lightMaterial_->OwningTable()) {
    if (lightMaterial_->Id() == 0) {
      const int32_t fresh = ElementIds::Allocate();
      lightMaterial_->SetId(fresh);
      ElementIds::Release(fresh);  // the material holds it now
    }
    const int32_t result = lightMaterial_->WriteElement(environment, buffer);
    if (result != kResultOK) return result;
  }
  int32_t result =
      WriteParamTrack(environment, buffer, kParamColor, kLightTrackNames[0], &WriteColorTrackEntry);
  if (result != kResultOK) return result;
  result = WriteParamTrack(environment, buffer, kParamIntensity, kLightTrackNames[1], &WriteScalarTrackEntry);
  if (result != kResultOK) return result;
  return C3dObject::WriteElement(environment, buffer);
}

// The base call handles the object's own parameters and leaves those from 7 up without a track.
// For radius and shadow ambient this returns kResultOK and makes none, so success alone does not
// mean that a track exists.
int32_t C3dLight::CreateTrack(int32_t parameter) {
  const int32_t result = C3dObject::CreateTrack(parameter);
  if (result != kResultOK || Tracks().GetTrack(parameter)) return result;  // keys kept
  switch (parameter) {
    case kParamColor:
      return Tracks().NewColorTrack(parameter, &colour_, CFloat3Lerp::Shared());
    case kParamIntensity:
      return Tracks().NewDoubleTrack(parameter, &intensity_, CDoubleLerp::Shared());
    default:
      return kResultOK;
  }
}

// Points existing tracks at this object's own fields. The table must follow the parameter numbers
// from 7 to 10, because the index is added to kParamColor.
void C3dLight::BindTracks() {
  void* const fields[LightReadState::kTrackCount] = {&colour_, &intensity_, &radius_, &shadowAmbient_};
  for (int32_t i = 0; i < LightReadState::kTrackCount; ++i)
    if (CAnimTrack* track = Tracks().GetTrack(kParamColor + i)) track->SetLiveValue(fields[i]);
  C3dObject::BindTracks();
}

int32_t C3dLight::GetParamName(int32_t parameter, CMemBlock& text) const {
  switch (parameter) {
    case kParamColor:
    case kParamIntensity:
      // Descriptions count from 0 within the light's block, so parameter 8, the intensity, asks
      // for entry 1.
      return GetParamDescription(kParamsLightBase, parameter - kParamColor, text);
    case kParamRadius:
    case kParamShadowAmbient:
      // Never keyed, so never shown on the time line.
      text.Resize(0, false);
      return kResultNotFound;
    default:
      return C3dObject::GetParamName(parameter, text);
  }
}

C3dVector C3dLight::ToLightSpace(const C3dVector& point) {
  C3dVector local;
  Transform().InverseWorldMatrix().TransformPoint(point, local);
  return local;
}

// An intensity of 5 with a factor of 0.5 sends 2.5 and returns true; a factor of 0 returns false.
// The test is for exactly 0, so a negative intensity also counts as light.
bool C3dLight::SendLight(double factor, CRGBColor& colour, double& intensity) const {
  colour = colour_;
  intensity = intensity_ * factor;
  return intensity != 0.0;
}

bool C3dLight::GelIsTextured() const {
  const CSceneMaterial* gel = SceneMaterial();
  return gel && gel->IsTextured();
}

// Without a material the colour passes unchanged. Otherwise each channel is multiplied, so a red
// of 0.8 through a diffuse red of 0.5 leaves 0.4.
void C3dLight::FilterByGel(CShadingContext* context, const C3dVector& gelPoint, double u, double v,
                           CRGBColor& colour) {
  const CSceneMaterial* gel = SceneMaterial();
  if (!gel) return;
  const float* diffuse = gel->DiffuseColor();
  float textured[3];
  if (GelIsTextured()) {
    // A light asked outside a render has no scene box: the hit's height ratio is then 0 or
    // infinite, as in a scene with nothing above the ground.
    static const C3dBox kNoScene(C3dVector(0.0, 0.0, 0.0), C3dVector(0.0, 0.0, 0.0));
    // The context may be null; the empty box and a null scratch then stand in for its values. The
    // result lands in a local array, so diffuse may point to it only until this method returns.
    gel->GelColor(*this, gelPoint, u, v, context ? context->sceneBox : kNoScene,
                  context ? context->scratch : nullptr, textured);
    diffuse = textured;
  }
  colour.r *= diffuse[0];
  colour.g *= diffuse[1];
  colour.b *= diffuse[2];
}
