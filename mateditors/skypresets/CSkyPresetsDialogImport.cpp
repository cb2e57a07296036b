// Importing sky presets: from ".sky" files (each preset stored under an id free in the presets
// file, inserted at the highest marked preset), and from older flat files.
#include <cstring>
#include <memory>
#include <vector>

#include "app/CUICommandFunction.h"
#include "app/PaintPump.h"
#include "files/legacy/CFlatFileReader.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/PresetEntries.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/skypresets/CSkyPresetsDialog.h"
#include "mateditors/skypresets/SkyPresetEntries.h"
#include "objects/C3dSunLight.h"
#include "quorl/CAppl.h"
#include "quorl/CBusyPointer.h"
#include "quorl/CFailedFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CHolder.h"
#include "quorl/CIxText.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSpoolTable.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"

namespace {
// Moves the last record of the table to `index`, the records from there on one place back.
void MoveLastRecordTo(CResourceEnv& file, CSpoolTable& table, int32_t index) {
  const int32_t count = int32_t(table.Count());
  if (index < 0 || index >= count - 1) return;
  CHolder hold(&table, true);
  if (!hold.IsHeld()) return;
  const uint32_t size = table.ItemSize();
  const std::vector<uint8_t> record(table.Item(uint32_t(count - 1)), table.Item(uint32_t(count - 1)) + size);
  uint8_t* base = table.Item(0);
  std::memmove(base + size_t(index + 1) * size, base + size_t(index) * size,
               size_t(count - 1 - index) * size);
  CSkyPresetsDialog::SetTableEntries(table, index, record.data(), 1);
  file.SetChanged();
}
}  // namespace

int32_t CSkyPresetsDialog::Import() {
  if (!category_->File()) return kResultNotFound;
  auto* appl = dynamic_cast<CWinAppl*>(CAppl::Appl());
  if (!appl) return kResultCancelled;
  std::string filter = PresetFileFilter(Environment(), PresetKindNamesOf(kPresetSky).filterList);
  if (filter.empty() && !CIxText(Environment(), PresetKindNamesOf(kPresetSky).filterList).IsValid())
    filter = PresetKindNamesOf(kPresetSky).extension;
  CFileSp chosen;
  Function().RaiseModalLevel();
  const int32_t result = appl->GetFile(chosen, filter);
  Function().LowerModalLevel();
  if (result) return result;
  // The windows under the closed dialog show again before the import, which can take long.
  PumpPaintMessages();
  return NoteFailedFile(ImportFile(chosen.PathString()), chosen.PathString(), EFileUse::kImport);
}

int32_t CSkyPresetsDialog::ImportFile(const std::string& path) {
  if (!category_->File()) return kResultNotFound;
  const PresetKindNames& names = PresetKindNamesOf(kPresetSky);
  CResourceEnv source(CFileSp(path), CFile::kPermRead, CResourceEnv::DefFormat, kPresetCreator,
                      names.fileType);
  if (!source.IsValid()) {
    if (source.Error() != kResultNotResourceFile)
      return QuorlError_(source.Error() ? source.Error() : kResultOutOfMemory);
    // Neither ours nor a flat file: no sky preset file, not "no document".
    const int32_t err = ImportFlatFile(path);
    return err == kResultNotResourceFile ? names.notOfKind : err;
  }
  // A file of ours of another kind holds no sky preset: taken, it imported nothing as if it had.
  if (source.FileType() != names.fileType) return QuorlError_(names.notOfKind);
  if (int32_t err = MakeWritable()) return err;
  CBusyPointer busy;
  const int32_t err = ImportPresets(source);
  if (err == kResultOK) RefreshAfterImport();
  return err ? err : kResultHandled;
}

int32_t CSkyPresetsDialog::ImportPresets(CResourceEnv& source) {
  CResourceEnv* file = category_->File();
  if (!file) return kResultNotFound;
  const PresetKindNames& names = PresetKindNamesOf(kPresetSky);
  // Imports go in at the highest marked preset, the marks cleared.
  int32_t insertAt = -1;
  for (int32_t i = category_->Count() - 1; i >= 0; --i) {
    if (insertAt < 0 && category_->MarkAt(i) > 0) insertAt = i;
    category_->SetMark(i, 0);
  }
  CScratchSkyPreset preset;
  if (!preset.IsValid()) return kResultOutOfMemory;
  for (int32_t sourceId : source.ResTypeIds(names.presetType)) {
    if (int32_t err = ReadSkyPresetEntries(source, sourceId, *preset.sky, *preset.sun)) return err;
    if (int32_t err = WriteSkyPresetEntries(*preset.sky, *preset.sun, *file)) return QuorlError_(err);
    const int32_t id = preset.sky->Id();
    if (int32_t err = CopyPreviewAndDescription(source, *file, sourceId, id)) return err;
    if (insertAt > 0)
      if (CSpoolTable* table = file->GetResTypeTable(names.presetType))
        MoveLastRecordTo(*file, *table, insertAt);
  }
  return kResultOK;
}

void CSkyPresetsDialog::RefreshAfterImport() {
  HideDescription();
  UpdateScrollItem();
  FillGrid();
}

int32_t CSkyPresetsDialog::ImportFlatFile(const std::string& path) {
  std::unique_ptr<CFlatFileReader> opened;
  if (int32_t err = CFlatFileReader::Open(path.c_str(), opened)) return err;
  if (int32_t err = MakeWritable()) return err;
  CFlatFileReader& reader = *opened;
  C3dSunLight* sun = PreviewSun();
  if (!sun || !sky_) return kResultOutOfMemory;
  BlankPreview();
  const PresetKindNames& names = PresetKindNamesOf(kPresetSky);
  CIxText list(Environment(), "names");
  SetNewPresetName(list.IsValid() && list.Count() > 0 && list.Text(0) ? list.Text(0) : names.defaultName);
  CBusyPointer busy;
  CResourceEnv& file = *category_->File();
  int32_t err = kResultOK;
  for (;;) {
    const int32_t read = reader.ReadSkyPreset(*sky_, *sun);
    if (read == kResultNoMorePresets) break;
    if (read) {
      err = read;
      break;
    }
    if ((err = WritePreset(*sky_, file)) || (err = WritePreviewAndDescription(sky_->Id(), file))) break;
  }
  RefreshAfterImport();
  return err ? err : kResultHandled;
}
