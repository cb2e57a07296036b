// The palette's record and the document: reading the sky and sun into it, writing it back with
// the keys and the undo action of an edit, the default sky, and undo's copies of the record.
#include "app/CUICommandFunction.h"
#include "docwindow/CEditedDocument.h"
#include "editing/CSkyFogUndo.h"
#include "materials/C3dTexture.h"
#include "objects/C3dSunLight.h"
#include "palettes/CControlPalette.h"
#include "math/CMath.h"
#include "palettes/CSkyFogPalette.h"
#include "palettes/LoadImageResource.h"
#include "palettes/RandomSky.h"
#include "palettes/SkyFogUndoState.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"

namespace {

void CaptureSkyState(C3dBaseSky& sky, SkyFogUndoState& state) {
  state.hasSky = true;
  state.sky.flags = sky.Flags();
  state.sky.params = sky.Params();
  state.sky.starSeed = sky.StarSeed();
  state.sky.starCount = sky.StarCount();
  state.sky.cometCount = sky.CometCount();
  for (int32_t i = 0; i < 2; ++i) {
    const C3dTexture* cloud = sky.CloudTexture(i);
    state.hasCloud[i] = cloud != nullptr;
    if (cloud) state.clouds[i] = cloud->TextureData();
  }
}

void CaptureSunState(const C3dSunLight& sun, SkyFogUndoState& state) {
  state.hasSun = true;
  SkyFogUndoState::Sun& s = state.sun;
  s.colour = sun.Color();
  s.disc = sun.DiscColor();
  s.halo = sun.HaloColor();
  s.lightColour = sun.LightColor();
  s.intensity = sun.Intensity();
  s.radius = sun.Radius();
  s.shadowAmbient = sun.ShadowAmbient();
  s.lightIntensity = sun.LightIntensity();
  s.vector = sun.SunVector();
  s.lightDirection = sun.LightDirection();
  s.renderFlags = sun.RenderFlags();
}

void RestoreSkyState(const SkyFogUndoState& state, C3dBaseSky& sky) {
  if (!state.hasSky) return;
  // The sky's own restore drops a star table that other stars would need.
  sky.StoreSettings(state.sky);
  sky.WriteSky();
  for (int32_t i = 0; i < 2; ++i)
    if (C3dTexture* cloud = sky.CloudTexture(i); cloud && state.hasCloud[i])
      cloud->TextureData() = state.clouds[i];
}

void RestoreSunState(const SkyFogUndoState& state, C3dSunLight& sun) {
  if (!state.hasSun) return;
  const SkyFogUndoState::Sun& s = state.sun;
  sun.SetColor(s.colour);
  sun.SetDiscColor(s.disc);
  sun.SetHaloColor(s.halo);
  sun.SetIntensity(s.intensity);
  sun.SetRadius(s.radius);
  sun.SetShadowAmbient(s.shadowAmbient);
  sun.SetSunVector(s.vector);
  sun.SetDerivedLight(s.lightDirection, s.lightColour, s.lightIntensity);
  sun.ClearRenderFlags();
  sun.SetRenderFlags(s.renderFlags, true);
}
}  // namespace

C3dBaseSky* CSkyFogPalette::Sky() const { return doc_ ? doc_->Sky() : nullptr; }

C3dSunLight* CSkyFogPalette::Sun() const {
  if (!doc_) return nullptr;
  if (C3dSunLight* sun = FindSceneSun(doc_->LightTable())) return sun;
  return doc_->Sun();
}

void CSkyFogPalette::GiveMoonPicture(C3dBaseSky* sky) const {
  if (sky) sky->SetMoonPicture(moon_.get());
}

void CSkyFogPalette::GiveMoonPictureToSkies() const {
  GiveMoonPicture(Sky());
  if (preview_) GiveMoonPicture(preview_->PreviewSky());
}

void CSkyFogPalette::MakePendingUndo() {
  if (pendingUndo_) return;
  auto undo = std::make_unique<CSkyFogUndo>(this);
  if (undo->IsValid()) pendingUndo_ = std::move(undo);
}

int32_t CSkyFogPalette::TransferRecord(bool read, bool refresh, bool recordUndo) {
  C3dBaseSky* sky = Sky();
  if (!sky) {
    restoring_.reset();
    return kResultOK;
  }
  C3dSunLight* sun = Sun();
  GiveMoonPictureToSkies();
  if (read) {
    restoring_.reset();
    if (ReadSkyFogSettings(record_, applied_, *sky, sun)) BuildSunRamps();
    // The record now is the document's sky: an older undo would bring back a sky from before the
    // read (another document's, another time's), so the next edit's undo starts from here.
    pendingUndo_.reset();
    if (refresh) {
      RefreshControls();
      if (autoRender_) StartRender();
    }
  } else {
    if (pendingUndo_) {
      if (recordUndo) {
        // The ring frees an action it refuses.
        doc_->PushUndo(std::move(pendingUndo_));
      } else {
        pendingUndo_.reset();
      }
    }
    const SkyFogWriteResult written =
        WriteSkyFogSettings(record_, applied_, *sky, sun, &doc_->Model().Clock());
    if (written.keyCreated) doc_->AddedKey();
    // A new wind turbulence shows in the next render, not only after the time moves.
    sky->SettleWind(doc_->Model().Clock().documentTime);
    if (restoring_) {
      // Undo and Redo: the written record set the keys; the sky and sun become exactly the ones
      // kept, with what the record cannot say.
      RestoreSkyState(*restoring_, *sky);
      if (sun) RestoreSunState(*restoring_, *sun);
      restoring_.reset();
      BuildSunRamps();
    }
    doc_->ObjInfoChanged(CEditedDocument::kChangeView);
    UnlightDot();
    if (refresh && autoRender_) StartRender();
  }
  MakePendingUndo();
  return kResultOK;
}

void CSkyFogPalette::StartRender() {
  CElementMessage m(CElementMessage::kUsed, "clear & render button", nullptr, CEditedDocument::kCanvasName,
                    CElementMessage::kBroadcast);
  Function().Broadcast(m);
}

int32_t CSkyFogPalette::ReadSky(bool withoutRender) {
  const bool kept = autoRender_;
  if (withoutRender) autoRender_ = false;
  const int32_t result = TransferRecord(true, true, false);
  autoRender_ = kept;
  return result;
}

int32_t CSkyFogPalette::WriteSky(bool recordUndo) {
  if (int32_t err = TransferRecord(false, true, recordUndo)) return err;
  return RefreshControls();
}

void CSkyFogPalette::SyncSkyFlags() {
  if (C3dBaseSky* sky = Sky()) ::SyncSkyFlags(record_, *sky);
}

int32_t CSkyFogPalette::ResetSky() {
  if (pendingUndo_ && doc_) doc_->PushUndo(std::move(pendingUndo_));
  pendingUndo_.reset();
  record_.stratus = record_.cumulus = 0;
  C3dBaseSky* sky = Sky();
  if (!sky) return kResultOK;
  // The default values, not the element's defaults: those delete every track, and the user's sky
  // animation would be lost beyond the reach of Undo.
  sky->SetDefaultValues();
  // The defaults leave the cloud textures alone: the default sky's are read again, so that a
  // reset mends cloud layers a preset or an edit left without their shapes.
  if (doc_) doc_->LoadDefaultCloudTextures();
  C3dSunLight* sun = Sun();
  // A new document's sun, hidden from rays as well as lighting, in its new document's place.
  if (sun) sun->SetNewDocumentValues();
  if (doc_) {
    CTimeContext& clock = doc_->Model().Clock();
    // Under auto-key the default sky is keyed at this time, as a preset is, so that it stays when
    // the time moves.
    if (clock.autoKey) {
      clock.ExtendDuration();
      bool created = false, sunCreated = false;
      sky->SetKey(clock.documentTime, created, -1);
      if (sun) sun->SetKey(clock.documentTime, sunCreated, -1);
      if (created || sunCreated) doc_->AddedKey();
    }
    // The clouds drift to where a new document's stand at this time, not from the origin.
    sky->SettleWind(clock.documentTime);
  }
  const int32_t result = TransferRecord(true, true, false);
  doc_->ObjInfoChanged(CEditedDocument::kChangeView);
  return result;
}

std::unique_ptr<CSkySnapshot> CSkyFogPalette::CaptureSettings() {
  auto state = std::unique_ptr<SkyFogUndoState>(new (std::nothrow) SkyFogUndoState);
  if (!state) return nullptr;
  state->record.CopyFrom(record_);
  if (C3dBaseSky* sky = Sky()) CaptureSkyState(*sky, *state);
  if (const C3dSunLight* sun = Sun()) CaptureSunState(*sun, *state);
  return state;
}

void CSkyFogPalette::StoreSettings(const CSkySnapshot& settings) {
  if (const auto* state = dynamic_cast<const SkyFogUndoState*>(&settings)) {
    record_.CopyFrom(state->record);
    restoring_ = std::make_unique<SkyFogUndoState>(*state);
  } else if (const auto* record = dynamic_cast<const SkyFogSettings*>(&settings)) {
    record_.CopyFrom(*record);
  }
}

void CSkyFogPalette::RandomizeSky() {
  RandomizeSkyFogSettings(record_, CMath::gs());
  BuildSunRamps();
  RefreshControls();
}

int32_t CSkyFogPalette::LoadMoonImage(const char* dataFolder) {
  // The skies must not point at the picture while it is replaced.
  moon_.reset();
  GiveMoonPictureToSkies();
  const int32_t result = LoadMoonPicture(dataFolder ? dataFolder : "", moon_);
  if (result != kResultOK) moon_.reset();
  GiveMoonPictureToSkies();
  return result;
}
