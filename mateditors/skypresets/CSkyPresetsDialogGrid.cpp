// A click on a well of the sky presets: the preset read into the previewed sky and sun and shown,
// or (Command+Shift) re-captured.
#include "app/CElementMessage.h"
#include "app/CharacterSets.h"
#include "files/documents/CPresetDescr.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/skypresets/CSkyPresetsDialog.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlResults.h"

int32_t CSkyPresetsDialog::ShowClickedPreset(int32_t index, bool recapture) {
  int32_t id = 0;
  const int32_t loaded = sky_ ? LoadPreset(*sky_, index, id) : kResultOutOfMemory;
  int32_t result = kResultHandled;
  if (recapture && id != 0) {
    result = Recapture(id);
    FillGrid();
  }
  CPresetDescr record;
  if (loaded != kResultOK || id == 0 || !category_->File() ||
      record.Read(*category_->File(), PresetKindNamesOf(kPresetSky).descriptionType, id) != kResultOK) {
    category_->SetDescriptionEdited(false);
    HideDescription();
    return loaded != kResultOK ? loaded : result;
  }
  // Without a stored picture the preview renders the preset.
  if (!ShowStoredPreview(id)) RestartPreview();
  category_->SetShownId(id);
  ShowDescription(record.Name(), record.Description());
  return result;
}

// Command+Shift on a well: the preset keeps its sky and sun but takes the picture shown now and
// the add preset dialog's texts. They are written over the old entries, so a failed write keeps
// them, and the failure is answered.
int32_t CSkyPresetsDialog::Recapture(int32_t id) {
  if (int32_t err = MakeWritable()) return err;
  return WritePreviewAndDescription(id, *category_->File());
}
