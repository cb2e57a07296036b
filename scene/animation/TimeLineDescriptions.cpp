/*
 * Keeps the parameter description texts in one file-wide resource environment and an array of text
 * lists opened on it. Both loaders free the old state first; the one that takes a folder only
 * resolves the path and then passes on to the other. Lookups go through the array alone, so a list
 * that failed to load is simply a null slot.
 */
#include "scene/animation/TimeLineDescriptions.h"

#include <cstring>
#include <string>

#include "quorl/CAppl.h"
#include "quorl/CFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CIxText.h"
#include "quorl/CMemBlock.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSpoolSys.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlTypes.h"

namespace {

constexpr const char* kFileName = "tldescriptions.dat";

CResourceEnv* gEnv = nullptr;
CIxText* gLists[kParamDescriptionLists] = {};

}  // namespace

int32_t LoadParamDescriptions(const char* folder) {
  FreeParamDescriptions();
  CAppl* appl = CAppl::Appl();
  if (!appl) return kResultNotHandled;
  CFileSp spec;
  const std::string relative = std::string(folder ? folder : "") + kFileName;
  if (int32_t err = appl->ResolveApplRelative(relative.c_str(), spec)) return err;
  return LoadParamDescriptionsFrom(spec);
}

int32_t LoadParamDescriptionsFrom(const CFileSp& spec) {
  FreeParamDescriptions();
  gEnv = new CResourceEnv(spec, CFile::kPermRead, CResourceEnv::DefFormat, CResourceEnv::DefCreator,
                          CResourceEnv::DefType, nullptr, 0, 1, &CSpoolSys::MRCFProc, 0x3fffffff);
  if (!gEnv) return kResultOutOfMemory;
  if (!gEnv->IsValid()) return QuorlError_(gEnv->Error());

  for (int32_t i = 0; i < kParamDescriptionLists; ++i) {
    CIxText* list = new CIxText(gEnv, i);
    if (!list) return kResultOutOfMemory;
    if (!list->IsValid()) {
      const int32_t err = list->Error();
      delete list;
      return QuorlError_(err);
    }
    // Only a valid list reaches its slot: after a failure at list 3, slots 0 to 2 stay usable and
    // 3 to 14 stay null.
    gLists[i] = list;
  }
  return kResultOK;
}

int32_t FreeParamDescriptions() {
  // The lists were built on gEnv, so they go before it. Nulling the slots lets a second call run
  // without deleting anything twice.
  for (CIxText*& list : gLists) {
    delete list;
    list = nullptr;
  }
  delete gEnv;
  gEnv = nullptr;
  return kResultOK;
}

int32_t GetParamDescription(int32_t list, int32_t item, CMemBlock& out) {
  if (list < 0 || list >= kParamDescriptionLists) return kResultOutOfRange;
  CIxText* texts = gLists[list];
  if (!texts) return kResultNotFound;
  // The hold spans the count, the text pointer and the copy below.
  CIxTxHolder hold(texts);
  if (!hold.IsHeld()) return QuorlError_(texts->Error());
  if (item < 0 || item >= texts->Count()) return kResultNotFound;
  const char* text = texts->Text(item);
  const size_t length = std::strlen(text);
  if (!out.Resize(length + 1, false)) return kResultOutOfMemory;
  std::memcpy(out.Bytes(), text, length + 1);
  return kResultOK;
}
