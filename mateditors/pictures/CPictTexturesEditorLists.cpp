// Picture list files: every picture of the shared list as one "C3dCImage" entry of a resource
// file of our own, written whole beside the old file and swapped in.
#include <cstring>

#include "app/CUICommandFunction.h"
#include "app/PaintPump.h"
#include "mateditors/pictures/CPictTexturesEditor.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "quorl/CAppl.h"
#include "quorl/CFailedFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"

uint32_t CPictTexturesEditor::ListType() const {
  char code[5] = {' ', ' ', ' ', ' ', 0};
  std::memcpy(code, listFilter_.data(), listFilter_.size() < 4 ? listFilter_.size() : 4);
  return MakeFourCC(code);
}

int32_t CPictTexturesEditor::SaveList() {
  auto* appl = dynamic_cast<CWinAppl*>(CAppl::Appl());
  if (!appl) return 0;
  CFileSp spec;
  bool exists = false;
  const int32_t chosen = appl->PutFile(spec, exists, kListExtension, "lst", listDefaultName_);
  if (chosen == kResultCancelled) return 0;
  if (chosen) return chosen;
  PumpPaintMessages();
  return SaveListTo(spec.Path());
}

int32_t CPictTexturesEditor::SaveListTo(const std::string& chosen) {
  std::string path = chosen;
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    path.replace(dot, std::string::npos, kListExtension);
  else
    path += kListExtension;
  C3dCImageList* list = C3dCImageList::Shared();
  if (!list) return kResultOutOfMemory;
  CResourceEnv file(kCreator, ListType());
  if (!file.IsValid()) return kResultOutOfMemory;
  for (int32_t i = 0; i < list->Count(); ++i)
    if (C3dCImage* picture = list->At(i)) picture->ResetResourceId();
  for (int32_t i = 0; i < list->Count(); ++i) {
    const C3dCImage* picture = list->At(i);
    if (!picture) return kResultOutOfMemory;
    if (int32_t err = C3dCImageList::StoreImage(&file, *picture)) return err;
  }
  // Written beside the old list and swapped in: a failed save leaves the old list whole.
  return NoteFailedFile(file.SaveAs(CFileSp(path)), path, EFileUse::kWrite);
}

int32_t CPictTexturesEditor::OpenList() {
  auto* appl = dynamic_cast<CWinAppl*>(CAppl::Appl());
  if (!appl) return 0;
  CFileSp spec;
  Function().RaiseModalLevel();
  const int32_t chosen = appl->GetFile(spec, kListExtension);
  Function().LowerModalLevel();
  if (chosen == kResultCancelled) return 0;
  if (chosen) return chosen;
  PumpPaintMessages();
  return NoteFailedFile(OpenListFrom(spec.Path()), spec.PathString(), EFileUse::kRead);
}

int32_t CPictTexturesEditor::OpenListFrom(const std::string& path) {
  CResourceEnv file(CFileSp(path), CFile::kPermRead, CResourceEnv::DefFormat, kCreator, ListType());
  if (!file.IsValid()) {
    // A file that is no list is told, as every other failure, with its reason; nothing is added.
    return QuorlError_(file.Error() ? file.Error() : kResultNotResourceFile);
  }
  const int32_t err = ReadList(file);
  file.Close();
  return err;
}

int32_t CPictTexturesEditor::ReadList(CResourceEnv& file) {
  const std::vector<int32_t> ids = file.ResTypeIds(C3dCImageList::kEntryType);
  if (ids.empty()) return 0;
  C3dCImageList* list = C3dCImageList::Shared();
  if (!list) return kResultOutOfMemory;
  {
    // Each picture read takes a fresh id: the list's ids may repeat those already here.
    C3dCImageList::FileRead read(list, &file);
    for (int32_t id : ids)
      if (int32_t err = list->LoadImage(&file, id)) return err;
  }
  return ShowPictures(nullptr);
}
