// The three entries of a preset: writing the preview and description, copying them between files,
// and reading presets back for display.
#include <vector>

#include "files/documents/CPresetDescr.h"
#include "mateditors/presets/CPresetCategory.h"
#include "quorl/CFailedFile.h"
#include "mateditors/presets/CPresetFilesPeer.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/presets/PresetPreview.h"
#include "mateditors/presets/PresetScopes.h"
#include "materials/C3dTexture.h"
#include "quorl/CImage.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"
#include "materials/C3dBaseMaterial.h"

// Everything goes under the preset's own id: the preview first, then, if asked for, the name and
// text typed into the add preset dialog. The peer shows the description only once it is stored. An
// error partway leaves the entries already written in `file`.
int32_t CPresetCategory::WritePreviewAndDescription(int32_t id, CResourceEnv& file, bool withDescription) {
  const PresetKindNames& names = PresetKindNamesOf(kind_);
  const CImage* preview = peer_.PreviewPicture();
  // A peer without a usable picture ends the call here, before anything is written.
  if (!preview || !preview->IsValid()) return kResultOutOfMemory;
  if (int32_t err = WritePresetPreview(file, names.previewType, id, *preview)) return QuorlError_(err);
  if (!withDescription) return kResultOK;
  std::string name, text;
  if (int32_t err = peer_.NewPresetTexts(name, text)) return err;
  CPresetDescr description;
  description.SetName(name.c_str());
  description.SetDescription(text.c_str());
  if (int32_t err = description.Write(file, names.descriptionType, id)) return QuorlError_(err);
  peer_.ShowDescription(description.Name(), description.Description());
  return kResultOK;
}

// Moves the raw bytes without decoding them, so only the id changes: preset 5 of the source can
// land as 9 in the target. The preview goes first and stays in the target if the description then
// fails.
int32_t CPresetCategory::CopyPreviewAndDescription(CResourceEnv& source, CResourceEnv& target,
                                                   int32_t sourceId, int32_t targetId) {
  const PresetKindNames& names = PresetKindNamesOf(kind_);
  for (const char* type : {names.previewType, names.descriptionType}) {
    std::vector<uint8_t> bytes;
    if (!source.GetEntryBytes(CResRef(type, sourceId), bytes)) continue;  // a missing one is no failure
    if (!target.PutEntryBytes(CResRef(type, targetId), bytes.data(), uint32_t(bytes.size())))
      return QuorlError_(target.Error());
  }
  return kResultOK;
}

// Stores a description with just a name set. CopyTexturePresets uses it when the source file holds
// no descriptions at all.
int32_t CPresetCategory::WriteNamedDescription(int32_t id, CResourceEnv& file, const std::string& name) {
  CPresetDescr description;
  description.SetName(name.c_str());
  if (int32_t err = description.Write(file, PresetKindNamesOf(kind_).descriptionType, id))
    return QuorlError_(err);
  peer_.ShowDescription(description.Name(), description.Description());
  return kResultOK;
}

int32_t CPresetCategory::ReadDescription(int32_t id, CPresetDescr& out) const {
  if (!file_) return kResultNotFound;
  return out.Read(*file_, PresetKindNamesOf(kind_).descriptionType, id);
}

// kResultOK alone does not mean that a preset was read: with no open file, or an id of 0, the
// material is left as it was.
int32_t CPresetCategory::ReadMaterialPreset(C3dBaseMaterial& material, int32_t index, int32_t& id) {
  id = IdAt(index);
  if (!file_ || id == 0) return kResultOK;
  CSubscriber buffer{CSuCreation(file_.get(), 0)};
  if (!buffer.IsValid()) return kResultOutOfMemory;
  // Reset only once the buffer is there, so a lack of memory keeps the old material. After a
  // failed read the old values are gone.
  material.SetDefaults();
  // The preset's pictures are the material's alone: they never join the document's list.
  CPresetPictureScope own;
  C3dCImageList::FileRead pictures(C3dCImageList::Shared(), file_.get());
  CResourceEnv::BudgetedRead budget(*file_);
  return NoteUnread(material.ReadElement(file_.get(), &buffer, id));
}

int32_t CPresetCategory::ReadTexturePreset(C3dTexture& texture, int32_t index, int32_t& id) {
  id = IdAt(index);
  if (!file_ || id == 0) return kResultOK;
  CSubscriber buffer{CSuCreation(file_.get(), 0)};
  if (!buffer.IsValid()) return kResultOutOfMemory;
  texture.SetDefaults();
  {
    // The block ends the read budget before Prepare and the description read below.
    CResourceEnv::BudgetedRead budget(*file_);
    if (int32_t err = texture.ReadElement(file_.get(), &buffer, id)) return NoteUnread(err);
  }
  texture.Prepare(false);
  CPresetDescr description;
  // A stored name wins over the one read with the texture. A missing description or an empty name
  // is no failure: the texture then keeps the name it has.
  if (ReadDescription(id, description) == kResultOK && !description.Name().empty())
    texture.SetName(description.Name().c_str());
  return kResultOK;
}
