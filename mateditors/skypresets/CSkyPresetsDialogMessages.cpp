// Opening from the sky & fog palette's preset button (a quick click leaves a modal dialog, a held
// press a pop-up whose release applies the preset under the pointer), the dialog's own elements,
// and applying a preset to the document.
#include "app/CUIController.h"
#include "docwindow/CEditedDocument.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/skypresets/CSkyPresetsDialog.h"
#include "materials/C3dTexture.h"
#include "objects/C3dSunLight.h"
#include "palettes/CSkyFogPalette.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"

bool CSkyPresetsDialog::OpenFrom(const CElementMessage& m, int32_t& result) {
  if (!m.NameIs(kOpeningElement)) return false;
  result = Open();
  // Once open, the message goes on along the bus.
  return result != 0;
}

int32_t CSkyPresetsDialog::HandleKindMessage(CElementMessage& m) {
  if (m.NameIs("preview image")) {
    RestartPreview();
    return kResultHandled;
  }
  if (m.NameIs("scroll item")) return ScrollGrid(m.point1.y, !dragging_);
  return kResultNotHandled;
}

int32_t CSkyPresetsDialog::Open() {
  if (int32_t err = EnsureSetUp()) return err;
  if (int32_t err = PrepareFromDocument()) return err;
  PlaceAndShow(false);
  BringUpModal(false);
  PlaceAndShow(true);
  int32_t result = 0;  // a quick click: an ordinary modal dialog
  TrackIfHeld(result);
  return result;
}

int32_t CSkyPresetsDialog::PrepareFromDocument() {
  if (!AddDialog()) return kResultNotValid;
  if (!doc_ || !doc_->Sky() || !sky_) return kResultNotFound;
  preview_.Renderer().Settings().options = doc_->RenderSettings().options;
  preview_.SetSkyInUse(sky_.get());
  RestartPreview();
  if (int32_t err = sky_->CopyFrom(*doc_->Sky())) return err;
  if (doc_->Sun() && PreviewSun())
    if (int32_t err = PreviewSun()->CopyFrom(*doc_->Sun())) return err;
  return preview_.SetupSkyPreview();
}

int32_t CSkyPresetsDialog::PlaceAndShow(bool open) {
  PlaceBesideControlPalette();
  if (!open) return 0;
  const int32_t result = OpenPresetsFile();
  if (result == kResultOK) {
    HideDescription();
    FillGrid();
  }
  Show();
  ToFront();
  UpdateIfVisible();
  return result;
}

int32_t CSkyPresetsDialog::ApplyDragChoice() {
  const int32_t result = ApplyToDocument();
  if (result == 0 && doc_ && skyFog_) skyFog_->ReadSky(false);
  return result;
}

int32_t CSkyPresetsDialog::ApplyOnClose(bool ok) {
  if (!ok) return 0;
  const int32_t err = ApplyToDocument();
  if (skyFog_) skyFog_->ReadSky(false);
  return err;
}

int32_t CSkyPresetsDialog::ApplyToDocument() {
  if (!doc_ || !doc_->Sky() || !sky_) return kResultNotFound;
  // The preset has no undo of its own: the older edit goes, so Undo cannot take it back instead.
  if (int32_t err = doc_->ForgetUndo()) return err;
  C3dBaseSky& sky = *doc_->Sky();
  // A cloud layer the preset does not draw is no part of it: the document's texture for that layer
  // stays as it is, so that a preset without clouds leaves the user's clouds alone.
  CTxtData kept[2];
  bool keep[2] = {false, false};
  for (int32_t i = 0; i < 2; ++i) {
    const C3dTexture* own = sky.CloudTexture(i);
    keep[i] = own && !sky_->DrawsCloudLayer(i);
    if (keep[i]) kept[i] = own->TextureData();
  }
  if (int32_t err = sky.CopyFrom(*sky_)) return err;
  for (int32_t i = 0; i < 2; ++i)
    if (keep[i]) sky.CloudTexture(i)->TextureData() = kept[i];
  // The copy leaves the stars as they were: a preset brings its own, or its star flag draws none.
  if (sky.StarSeed() != sky_->StarSeed() || sky.StarCount() != sky_->StarCount() ||
      sky.CometCount() != sky_->CometCount()) {
    sky.DeleteStarTable();
    sky.SetStarSeed(sky_->StarSeed());
    sky.SetStarCounts(sky_->StarCount(), sky_->CometCount());
  }
  // The preset gives the sun its light; the document's sun stays the object it finds by name.
  if (doc_->Sun() && PreviewSun()) doc_->Sun()->CopyValuesFrom(*PreviewSun());
  CTimeContext& clock = doc_->Model().Clock();
  if (clock.autoKey) {
    clock.ExtendDuration();
    bool created = false, sunCreated = false;
    doc_->Sky()->SetKey(clock.documentTime, created, -1);
    if (doc_->Sun()) doc_->Sun()->SetKey(clock.documentTime, sunCreated, -1);
    if (created || sunCreated) doc_->AddedKey();
  }
  // The copy brought the preview's drift and turbulence, evaluated for another sky: the
  // document's sky takes its own at its time, as it would after a save and an open.
  if (int32_t err = sky.SettleWind(clock.documentTime)) return err;
  doc_->ObjInfoChanged(CEditedDocument::kChangeWholeDocument);
  return kResultOK;
}
