#include "mateditors/skypresets/SkyPresetEntries.h"

#include "app/CObjectGuard.h"
#include "mateditors/presets/PresetScopes.h"
#include "mateditors/skypresets/CSkyPresetsDialog.h"
#include "materials/C3dTexture.h"
#include "objects/C3dSunLight.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/animation/ElementIds.h"

namespace {
void DeleteScratchSky(C3dBaseSky* sky) { delete sky; }
void DeleteScratchObject(C3dObject* object) { DeleteElement(object); }
}  // namespace

int32_t ReadSkyPresetEntries(CResourceEnv& file, int32_t id, C3dBaseSky& sky, C3dSunLight& sun) {
  CSubscriber buffer{CSuCreation(&file, 0)};
  if (!buffer.IsValid()) return kResultOutOfMemory;
  CResourceEnv::BudgetedRead budget(file);
  // A read adds the stored keys to the tracks there are: the preset's keys replace those of
  // whatever the sky and sun showed before (the dialog reads every preset into the same two).
  sky.DeleteAllTracks(false);
  sun.DeleteAllTracks(false);
  if (int32_t err = sky.ReadElement(&file, &buffer, id)) return err;
  if (int32_t err = sun.ReadElement(&file, &buffer, id)) return err;
  sun.ClearRenderFlags();
  sun.SetRenderFlags(CSkyPresetsDialog::kPresetSunFlags, true);
  return kResultOK;
}

int32_t WriteSkyPresetEntries(C3dBaseSky& sky, C3dSunLight& sun, CResourceEnv& file) {
  CSubscriber buffer{CSuCreation(&file, 0)};
  if (!buffer.IsValid()) return kResultOutOfMemory;
  CUniqueEntryIdsOn unique;
  // A starting id unique in the running program; a taken one is redrawn by the write.
  const int32_t start = ElementIds::Allocate();
  sky.SetId(start);
  ElementIds::Release(start);
  if (int32_t err = sky.WriteElement(&file, &buffer)) return err;
  // The sun goes under the sky's id, which no other preset has; a sun entry left there by a
  // preset that went half-written is not one to keep. Its material and tracks take ids free in
  // the file, like the sky's: every preset is written from the one preview sun, whose entries
  // would otherwise be the same ones each time, so that every preset read the sun written last.
  file.RemoveResEntry(CResRef(sun.GetClassName(), sky.Id()));
  sun.SetId(sky.Id());
  return sun.WriteElement(&file, &buffer);
}

CScratchSkyPreset::CScratchSkyPreset() {
  C3dBaseSky* made = C3dBaseSky::Create();
  CObjectGuard<C3dBaseSky> skyGuard(&made, &DeleteScratchSky);
  if (!made) return;
  made->SetDefaults();
  for (int32_t i = 0; i < 2; ++i) {
    C3dTexture* texture = C3dTexture::Create();
    if (!texture) return;
    made->SetCloudTexture(i, texture);
  }
  C3dObject* light = C3dSunLight::Create();
  CObjectGuard<C3dObject> lightGuard(&light, &DeleteScratchObject);
  auto* madeSun = dynamic_cast<C3dSunLight*>(light);
  if (!madeSun) return;
  lightGuard.Disarm();
  skyGuard.Disarm();
  sky = made;
  sun = madeSun;
}

CScratchSkyPreset::~CScratchSkyPreset() {
  delete sky;
  if (sun) DeleteElement(sun);
}
