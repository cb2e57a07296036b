// The sky presets file: opening it by the preset folders' rule, reading a preset into the
// previewed sky and sun, writing them as a new preset, deleting presets with every entry they
// wrote, and exporting presets into a ".sky" file of their own.
#include <cstring>
#include <filesystem>
#include <vector>

#include "files/documents/CPresetDescr.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetGrid.h"
#include "mateditors/presets/PresetEntries.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/presets/PresetScopes.h"
#include "mateditors/skypresets/CSkyPresetsDialog.h"
#include "mateditors/skypresets/SkyPresetEntries.h"
#include "objects/C3dSunLight.h"
#include "quorl/CAppl.h"
#include "quorl/CBusyPointer.h"
#include "quorl/CFileSp.h"
#include "quorl/CHolder.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSpoolTable.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"
#include "scene/animation/ElementIds.h"

int32_t CSkyPresetsDialog::OpenPresetsFile() {
  ClosePresetsFile();
  category_->SetKind(kPresetSky);
  // The user's file when there is one; else the shipped one, read until the first change copies
  // it; else a new empty file.
  int32_t unreadUser = kResultOK;
  if (int32_t err = category_->OpenToBrowse(fileName_, true, unreadUser)) return err;
  const std::string user = category_->UserPath(fileName_);
  std::error_code ec;
  if (category_->File()->IsWritable() && !std::filesystem::exists(user, ec))
    if (int32_t err = category_->File()->Save()) {
      category_->CloseCategory();
      return QuorlError_(err);
    }
  UpdateScrollItem();
  // The shipped presets show; the user's own file is reported by name.
  if (unreadUser != kResultOK)
    if (CAppl* appl = CAppl::Appl()) appl->Tell(unreadUser);
  return kResultOK;
}

void CSkyPresetsDialog::ClosePresetsFile() {
  if (category_) category_->CloseCategory();
}

int32_t CSkyPresetsDialog::MakeWritable() { return category_->MakeWritable(); }

int32_t CSkyPresetsDialog::LoadPreset(C3dBaseSky& sky, int32_t index, int32_t& id) {
  id = 0;
  CResourceEnv* file = category_->File();
  if (!file) return kResultNotFound;
  if (index < 0 || index >= category_->Count()) return kResultOK;
  C3dSunLight* sun = PreviewSun();
  if (!sun) return kResultOutOfMemory;
  id = category_->IdAt(index);
  if (int32_t err = ReadSkyPresetEntries(*file, id, sky, *sun)) return category_->NoteUnread(err);
  return preview_.SetupSkyPreview();
}

int32_t CSkyPresetsDialog::WritePreset(C3dBaseSky& sky, CResourceEnv& file) {
  C3dSunLight* sun = PreviewSun();
  if (!sun) return kResultOutOfMemory;
  return WriteSkyPresetEntries(sky, *sun, file);
}

int32_t CSkyPresetsDialog::WritePreviewAndDescription(int32_t id, CResourceEnv& file) {
  return category_->WritePreviewAndDescription(id, file, true);
}

int32_t CSkyPresetsDialog::CopyPreviewAndDescription(CResourceEnv& source, CResourceEnv& target,
                                                     int32_t sourceId, int32_t targetId) {
  return category_->CopyPreviewAndDescription(source, target, sourceId, targetId);
}

int32_t CSkyPresetsDialog::AddPreset() {
  if (!category_->File()) return kResultFileNotFound;
  if (int32_t err = MakeWritable()) return err;
  CResourceEnv& file = *category_->File();
  const PresetKindNames& names = PresetKindNamesOf(kPresetSky);
  int32_t err = WritePreset(*sky_, file);
  if (err == kResultOK && (err = WritePreviewAndDescription(sky_->Id(), file)) != kResultOK) {
    // No half preset stays.
    DeletePreset(sky_->Id(), file);
    file.RemoveResEntry(CResRef(names.presetType, sky_->Id()));
    HideDescription();
  }
  if (err) return QuorlError_(err);
  category_->ClearMarks();
  const int32_t count = category_->Count();
  if (count > 0) category_->SetMark(count - 1, 1);
  // The new preset comes into view.
  if (count > WellCount()) category_->SetFirstShown(count - WellCount());
  UpdateScrollItem();
  FillGrid();
  return kResultHandled;
}

int32_t CSkyPresetsDialog::DeletePreset(int32_t id, CResourceEnv& file) {
  CScratchSkyPreset preset;
  if (!preset.IsValid()) return kResultOutOfMemory;
  const PresetKindNames& names = PresetKindNamesOf(kPresetSky);
  // Read first, so that its cloud textures, tracks and the sun's material and tracks go too; in
  // files written before each preset's sun had entries of its own, the presets written from one
  // sun share that sun's material and track entries, so what another preset uses stays.
  if (ReadSkyPresetEntries(file, id, *preset.sky, *preset.sun) == kResultOK) {
    PresetEntryKeys kept;
    for (int32_t i = 0; i < category_->Count(); ++i) {
      const int32_t other = category_->IdAt(i);
      CScratchSkyPreset read;
      if (other == id || !read.IsValid() ||
          ReadSkyPresetEntries(file, other, *read.sky, *read.sun) != kResultOK)
        continue;
      CollectElementEntries(file, *read.sky, kept);
      CollectElementEntries(file, *read.sun, kept);
    }
    RemoveElementEntries(file, *preset.sun, &kept);
    if (int32_t err = RemoveElementEntries(file, *preset.sky, &kept)) return err;
  }
  for (const char* type : {names.presetType, names.previewType, "C3dSunLight", names.descriptionType})
    file.RemoveResEntry(CResRef(type, id));
  return kResultOK;
}

int32_t CSkyPresetsDialog::DeleteMarkedPresets() {
  CResourceEnv* file = category_->File();
  if (!file) return kResultNotFound;
  if (int32_t err = MakeWritable()) return err;
  file = category_->File();
  CBusyPointer busy;
  int32_t deleted = 0;
  int32_t err = kResultOK;
  for (int32_t i = category_->Count() - 1; i >= 0 && err == kResultOK; --i) {
    if (category_->MarkAt(i) <= 0) continue;
    if ((err = DeletePreset(category_->IdAt(i), *file)) == kResultOK) ++deleted;
  }
  if (deleted > 0) {
    category_->SetFirstShown(std::max(category_->FirstShown() - deleted, 0));
    if (category_->FirstShown() > 0 && category_->Count() <= WellCount()) category_->SetFirstShown(0);
    category_->SetShownId(0);
    HideDescription();
    UpdateScrollItem();
    FillGrid();
  }
  return err;
}

void CSkyPresetsDialog::SetTableEntries(CSpoolTable& table, int32_t index, const uint8_t* record, int32_t n) {
  const int32_t count = int32_t(table.Count());
  for (int32_t i = index; i >= 0 && i < std::min(index + n, count); ++i)
    std::memcpy(table.Item(uint32_t(i)), record, table.ItemSize());
}

int32_t CSkyPresetsDialog::Export() {
  return category_->ExportWith([this](const std::string& path) { return ExportTo(path); });
}

int32_t CSkyPresetsDialog::ExportTo(const std::string& path) {
  CResourceEnv* file = category_->File();
  if (!file || category_->Count() == 0) return kResultNotFound;
  CBusyPointer busy;
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < category_->Count(); ++i)
    if (category_->MarkAt(i) > 0) ids.push_back(category_->IdAt(i));
  if (ids.empty())
    for (int32_t i = 0; i < category_->Count(); ++i) ids.push_back(category_->IdAt(i));
  const PresetKindNames& names = PresetKindNamesOf(kPresetSky);
  // Made in memory and written as a whole: a failure leaves any file at `path` alone.
  CResourceEnv target(kPresetCreator, names.fileType);
  if (!target.IsValid()) return kResultOutOfMemory;
  for (int32_t id : ids) {
    CScratchSkyPreset preset;
    if (!preset.IsValid()) return kResultOutOfMemory;
    if (int32_t err = ReadSkyPresetEntries(*file, id, *preset.sky, *preset.sun)) return err;
    if (int32_t err = WriteSkyPresetEntries(*preset.sky, *preset.sun, target)) return QuorlError_(err);
    if (int32_t err = CopyPreviewAndDescription(*file, target, id, preset.sky->Id())) return err;
  }
  if (int32_t err = target.SaveAs(CFileSp(path))) return QuorlError_(err);
  return kResultOK;
}
