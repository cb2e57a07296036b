// The light editor's work on the lights: reading the selection, the live writes, the gels, the
// options menu, and what "cancel" and "ok" leave behind.
#include <memory>
#include <new>

#include "app/CMenuBar.h"
#include "app/CMenuTable.h"
#include "docwindow/CEditedDocument.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "editing/CLightUndo.h"
#include "editors/CEditorPeers.h"
#include "editors/CLightEditor.h"
#include "materials/C3dCImage.h"
#include "materials/CPictTexture.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "quorl/CAppl.h"
#include "quorl/QuorlResults.h"
#include "materials/C3dBaseMaterial.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/C3dLight.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CAnimTrack.h"
#include "scene/animation/CTimeContext.h"

namespace {
// Suns are passed over twice: when the selection is read, and again at each write in
// ApplyToLights.
constexpr FourCC kSunKind = MakeFourCC("sunl");
// The driver word of a channel driven by tray A.

bool Restorable(FourCC kind) {
  // The kinds that RestoreLights copies back from their saved state.
  return kind == MakeFourCC("cone") || kind == MakeFourCC("cube") || kind == MakeFourCC("cyln") ||
         kind == MakeFourCC("pyrm") || kind == MakeFourCC("sphr");
}

// A light's own material, made when it has none, so that a gel always has a place.
C3dBaseMaterial* MaterialOf(C3dLight& light) {
  // Making the material can fail, so the result may still be null; ApplyToLights checks for that
  // before it writes a gel.
  if (!light.Material())
    if (C3dBaseMaterial* made = C3dBaseMaterial::Create()) light.SetMaterial(made);
  return light.Material();
}
}  // namespace

// Earlier copies and the earlier preview light go first, so a second call starts from the present
// selection. A failure returns at once and leaves the lights read so far in edited_.
int32_t CLightEditor::ReadSelectedLights() {
  edited_.clear();
  RemovePreviewLight();
  CEditedDocument* window = Window();
  if (!window) return kResultOK;
  CDynArray<C3dObject*>& selected = window->Model().Selection();
  for (uint32_t i = 0; i < selected.Count(); ++i) {
    auto* light = dynamic_cast<C3dLight*>(selected[i]);
    if (!light || light->GetKind() == kSunKind) continue;
    // The copy must be taken before any live write reaches the light, because both RestoreLights
    // and the undo treat it as the state before the edit.
    std::unique_ptr<C3dLight> saved(dynamic_cast<C3dLight*>(light->Clone(nullptr, false, true, true)));
    if (!saved || !saved->IsValid()) return kResultOutOfMemory;
    edited_.push_back({light, std::move(saved)});
    // The first light taken sets the dials and the preview. With three lights selected whose
    // intensities are 40, 70 and 90, the dial shows 40, and the other two keep their values until
    // the user changes the intensity.
    if (edited_.size() == 1)
      if (int32_t err = StartPreviewFor(light)) return err;
  }
  return kResultOK;
}

int32_t CLightEditor::StartPreviewFor(C3dLight* first) {
  if (int32_t err = preview_.SetPreviewObject(CPreviewScene::kLight, first)) return err;
  // The preview light gets a fixed place, rotation and size and loses its tracks, so the preview
  // does not depend on where the document's light stands or how it is animated.
  if (C3dLight* light = PreviewLight()) {
    light->SetWorldPosition(C3dVector(0.0, 2.0, 0.0));
    light->SetWorldRotation(C3dVector(0.0, 0.0, 0.0));
    light->SetSize(C3dVector(2.0, 2.0, 2.0));
    light->DeleteAllTracks(true);
  }
  // Both sets start equal, so DifferenceFrom reports nothing until the user changes a setting.
  settings_ = ReadLightSettings(*first);
  baseline_ = settings_;
  ShowDial("light intensity", settings_.intensity);
  ShowDial("light softness", settings_.softness);
  ShowSwatch(settings_.colour);
  return kResultOK;
}

// The preview is pointed at the document's own objects, lights and sky rather than at copies of
// them. Those pointers are valid only while the document lives, which is why LetGoOfDocument has
// to undo them.
int32_t CLightEditor::UseScenePreview() {
  CEditedDocument* window = Window();
  if (!window) return kResultOK;
  document_.objects = &window->Model().Objects();
  document_.sky = window->Sky();
  document_.sun = window->Sun();
  preview_.Job().objects = &window->Model().Objects();
  // The document's lights, the edited ones among them, light the document's objects.
  preview_.Job().lights = &window->LightTable();
  C3dBaseCamera* camera = window->Camera(CEditedDocument::kMainCamera);
  // When the view does not look through the main camera, the director camera is the one copied.
  if (window->ViewCamera() != camera) camera = window->Camera(CEditedDocument::kDirectorCamera);
  if (camera) preview_.CopyCameraFrom(*camera);
  // This follows the camera copy so that the camera is fitted to the preview rectangle and not
  // left with the document window's proportions.
  preview_.UpdateCamera(previewRect_.right - previewRect_.left, previewRect_.bottom - previewRect_.top);
  preview_.SetSkyInUse(window->Sky());
  if (preview_.Sun() && window->Sun()) preview_.Sun()->CopyFrom(*window->Sun());
  return preview_.PrepareSky();
}

void CLightEditor::LetGoOfDocument() {
  document_ = CPreviewDocument{};
  preview_.Job().objects = &preview_.Objects();
  preview_.Job().lights = &preview_.Lights();
  preview_.SetSkyInUse(preview_.OwnSky());
}

void CLightEditor::WriteLightSettings(C3dLight* light, bool preview) {
  if (!light || !light->IsValid()) return;
  // Only what the user changed reaches the edited lights, so lights that differ keep what was
  // not touched; the preview light shows every setting.
  WriteLightFields(*light, settings_, preview ? LightEditorSettings::kAll : touched_);
}

void CLightEditor::ApplyToLights(int32_t mode, const C3dBaseMaterial* material) {
  // The mask only grows here. If intensity goes from 50 to 60 and back to 50, the difference from
  // the baseline is empty again, but the bit stays set, so 50 is written and the lights do not
  // stay at 60.
  touched_ |= settings_.DifferenceFrom(baseline_);
  auto apply = [&](C3dLight* light, bool preview) {
    if (!light || !light->IsValid() || light->GetKind() == kSunKind) return;
    if (mode == 0) {
      WriteLightSettings(light, preview);
      return;
    }
    C3dBaseMaterial* own = MaterialOf(*light);
    if (!own) return;
    if (material) {
      // The gel is copied into each light's own material, so the lights do not share one and the
      // caller may drop its gel afterwards.
      own->CopyFrom(*material);
      return;
    }
    // A reset gel is the default material with a white diffuse colour. The gel mode is applied
    // last so that the defaults cannot overwrite it.
    own->SetDefaults();
    float* diffuse = own->ColorChannel(0).value;
    diffuse[0] = diffuse[1] = diffuse[2] = 1.0f;
    ApplyGelMode(*own, settings_.gel);
  };
  apply(PreviewLight(), true);
  for (EditedLight& e : edited_) apply(e.light, false);
  RestartPreview();
}

void CLightEditor::RestartPreview() {
  const int32_t width = previewRect_.right - previewRect_.left;
  const int32_t height = previewRect_.bottom - previewRect_.top;
  // Without a preview rectangle of some size there is nothing to render, and no frame is marked as
  // pending.
  if (width <= 0 || height <= 0) return;
  CPreviewRenderer& renderer = preview_.Renderer();
  renderer.BeginFrame(width, height);
  if (renderer.ResetRayTree()) {
    // This only starts the frame and marks it; the drawing is left to RenderPreview.
    renderer.Restart(true);
    previewPending_ = true;
  }
}

int32_t CLightEditor::UsePictureGel() {
  C3dCImage* picture = peers_->CurrentPicture();
  // Having no current picture is not an error: the command counts as handled and the lights stay
  // as they are.
  if (!picture) return kResultHandled;
  CPictTexture* texture = nullptr;
  if (int32_t err = CPictTexture::CreateWithImage(texture, picture)) return err;
  C3dBaseMaterial* gel = C3dBaseMaterial::Create();
  if (!gel) {
    delete texture;
    return kResultOutOfMemory;
  }
  // This use keeps the gel alive through ApplyToLights; the DropUse at the end deletes it only if
  // no other use remains.
  gel->AddUse();
  gel->SetDefaults();
  // One texture serves both channels, so the picture drives the diffuse colour and the kTrans
  // channel alike.
  for (CMatChannel* channel : {static_cast<CMatChannel*>(&gel->ColorChannel(C3dBaseMaterial::kDiffuseColor)),
                               static_cast<CMatChannel*>(&gel->Channel(C3dBaseMaterial::kTrans))}) {
    channel->SetTexture(texture, 0);
    channel->SetMode(CMatChannel::kTrayA);
  }
  ApplyGelMode(*gel, settings_.gel);
  gel->UpdateTexturedFlag();
  gel->BuildTextureCache();
  ApplyToLights(1, gel);
  if (gel->DropUse() <= 0) delete gel;
  return kResultHandled;
}

int32_t CLightEditor::RunOptionsMenu(QPoint desktop) {
  const CAppl* appl = CAppl::Appl();
  std::unique_ptr<CMenuTable> menu;
  const int32_t number = appl && appl->OptionDown() ? kOptionsMenuAlt : kOptionsMenu;
  if (int32_t err = LoadMenuResource(Environment(), number, menu, nullptr)) return err;
  auto check = [&](FourCC code, bool on) {
    if (const int32_t item = menu->FindCommand(code)) menu->CheckItem(item, on, nullptr, true);
  };
  // A gel code of 0 means no mode is chosen, so neither gel item gets a check mark.
  if (settings_.gel) check(settings_.gel, true);
  check(kNoShadowCode, settings_.noShadow != 0);
  check(previewMode_ ? kScenePreviewCode : kNeutralPreviewCode, true);
  check(kUnboundedCode, settings_.unbounded != 0);
  check(settings_.falloff, true);
  int32_t item = 0;
  intptr_t code = 0;
  if (!menu->PopUp(desktop, item) || !menu->GetItemCommand(item, code)) return kResultHandled;
  ChooseOption(FourCC(code));
  return kResultHandled;
}

void CLightEditor::ChooseOption(FourCC code) {
  using S = LightEditorSettings;
  if (code == kNoShadowCode) {
    settings_.noShadow = settings_.noShadow ? 0 : 1;
  } else if (code == kUnboundedCode) {
    settings_.unbounded = settings_.unbounded ? 0 : 1;
  } else if (code == S::kLinearFalloff || code == S::kNoFalloff || code == S::kSquareFalloff) {
    settings_.falloff = code;
  } else if (code == kResetGelCode) {
    ApplyToLights(1, nullptr);
  } else if (code == kNeutralPreviewCode) {
    previewMode_ = 0;
    preview_.SetupLightPreview();
  } else if (code == kScenePreviewCode) {
    previewMode_ = 1;
    UseScenePreview();
  } else if (code == S::kSurfaceGel || code == S::kVolumeGel) {
    // Choosing the mode that is already set switches it off (0); choosing the other one replaces
    // it.
    settings_.gel = settings_.gel == code ? 0 : code;
  }
  // This runs after the preview choices too, because ApplyToLights ends by restarting the preview
  // frame.
  ApplyToLights(0, nullptr);
}

void CLightEditor::RestoreLights() {
  // A light whose copy has been handed to the undo has no saved state left and is skipped.
  for (EditedLight& e : edited_)
    if (e.light && e.saved && Restorable(e.light->GetKind())) e.saved->CopyTo(e.light);
}

void CLightEditor::KeyStateBeforeEdit(C3dLight& light, C3dLight& saved, int32_t parameter, double now) {
  // A lone key holds its value over the whole animation: keyed first at a later time, the edit
  // would also change the light at 0 s. The value from before the edit is kept there instead.
  if (now <= CAnimTrack::kKeyTolerance) return;
  // A track that already has a key is left alone.
  if (const CAnimTrack* track = light.Tracks().GetTrack(parameter); track && track->KeyCount() > 0) return;
  bool changed = false;
  // The key is made on the saved copy because the light already holds the edited value. For an
  // intensity changed from 40 to 70 at 2 s, the light receives 40 at 0 s here, and CommitWithUndo
  // then adds 70 at 2 s.
  if (saved.SetKey(0.0, changed, parameter) == kResultOK)
    saved.CopyTrackRangeTo(&light, parameter, parameter);
  // The copy the undo keeps stays as the light was.
  saved.Tracks().DeleteTrack(parameter);
}

int32_t CLightEditor::CommitWithUndo() {
  CEditedDocument* window = Window();
  if (!window) return kResultOK;
  CTimeContext& clock = window->Model().Clock();
  const double now = clock.documentTime;
  const bool autoKey = clock.autoKey;
  std::unique_ptr<CLightUndo> undo(new (std::nothrow) CLightUndo());
  if (!undo) return kResultOutOfMemory;
  if (autoKey) clock.ExtendDuration();
  const uint32_t changed = settings_.DifferenceFrom(baseline_);
  bool keyMade = false;
  for (EditedLight& e : edited_) {
    if (!e.light || !e.light->IsValid()) continue;
    C3dLight* light = e.light;
    // The undo owns the copy from here; one it could not record is gone.
    C3dLight* saved = e.saved.get();
    if (undo->AddLight(light, std::move(e.saved)) != kResultOK) saved = nullptr;
    if (!autoKey) continue;
    std::vector<int32_t> parameters;
    if (changed & LightEditorSettings::kIntensity) parameters.push_back(C3dLight::kParamIntensity);
    if (changed & LightEditorSettings::kColour) parameters.push_back(C3dLight::kParamColor);
    if (changed & LightEditorSettings::kSoftness) {
      // Softness is keyed under the parameters that start at kLightParamCount: one for cone and
      // cyln, two for cube and pyrm, none for other kinds.
      const FourCC kind = light->GetKind();
      if (kind == MakeFourCC("cone") || kind == MakeFourCC("cyln"))
        parameters.push_back(C3dLight::kLightParamCount);
      if (kind == MakeFourCC("cube") || kind == MakeFourCC("pyrm")) {
        parameters.push_back(C3dLight::kLightParamCount);
        parameters.push_back(C3dLight::kLightParamCount + 1);
      }
    }
    for (int32_t parameter : parameters) {
      // This has to precede the key at the current time, since afterwards the track would have a
      // key and the call would return early.
      if (saved) KeyStateBeforeEdit(*light, *saved, parameter, now);
      bool keyChanged = false;
      if (light->SetKey(now, keyChanged, parameter) == kResultOK) keyMade = true;
    }
  }
  if (int32_t err = window->PushUndo(std::move(undo))) return err;
  if (keyMade) window->AddedKey();
  window->ObjInfoChanged(CEditedDocument::kChangeProperties);
  if (CRealtimeView::IsActive()) CRealtimeView::RenderFrame(false);
  return kResultOK;
}

void CLightEditor::RemovePreviewLight() {
  if (preview_.Clone()) preview_.FreeCachedObjects();
}
