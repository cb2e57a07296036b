/*
 * Keeps pictures alive by holding one use of each, and moves them between memory and file entries.
 * LoadImage checks an entry's head, builds the picture and appends it; StoreImage writes the same
 * layout back. While a FileRead stands, pictures loaded from its file are also remembered by the
 * id that file uses, and FindForFile answers from that record alone. Two file-level pointers hold
 * the shared list and the one set aside during a document opening, so BeginReplacingShared must be
 * followed by FinishReplacingShared before another opening starts.
 */
#include "materials/C3dCImageList.h"

#include <algorithm>
#include <new>
#include <vector>

#include "materials/C3dCImage.h"
#include "math/CMath.h"
#include "quorl/ByteOrder.h"
#include "quorl/CCmFile.h"
#include "quorl/CResEntry.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSpoolSys.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlTypes.h"

namespace {
C3dCImageList* gShared = nullptr;
C3dCImageList* gSetAside = nullptr;
}  // namespace

C3dCImageList* C3dCImageList::Shared() { return gShared; }

int32_t C3dCImageList::CreateShared() {
  // The old list goes first, so a failed creation leaves no shared list at all.
  DeleteShared();
  C3dCImageList* list = nullptr;
  const int32_t result = Create(list);
  if (result != kResultOK) return result;
  gShared = list;
  return kResultOK;
}

void C3dCImageList::DeleteShared() {
  delete gShared;
  gShared = nullptr;
}

int32_t C3dCImageList::Create(C3dCImageList*& out) {
  out = new C3dCImageList;
  if (!out) return kResultOutOfMemory;
  if (!out->IsValid()) {
    delete out;
    out = nullptr;
    return kResultOutOfMemory;
  }
  return kResultOK;
}

int32_t C3dCImageList::BeginReplacingShared() {
  if (gSetAside) return kResultNotHandled;  // one opening at a time
  C3dCImageList* old = gShared;
  // Clearing the pointer keeps CreateShared, which deletes the current shared list, from
  // destroying the one that may have to be restored.
  gShared = nullptr;  // set aside, not deleted
  const int32_t result = CreateShared();
  if (result != kResultOK) {
    gShared = old;
    return result;
  }
  gSetAside = old;
  return kResultOK;
}

void C3dCImageList::FinishReplacingShared(bool opened) {
  if (!opened) {
    delete gShared;
    gShared = gSetAside;
    gSetAside = nullptr;
    return;
  }
  // Pictures of the old document that a texture still shows outlive this, because the list gives
  // up just its own use.
  delete gSetAside;
  gSetAside = nullptr;
  if (gShared)
    for (int32_t i = 0; i < gShared->Count(); ++i) gShared->At(i)->ResetResourceId();
}

C3dCImageList::C3dCImageList() : pictures_(CDynParms(0, kGrowth)) {}

C3dCImageList::~C3dCImageList() {
  for (uint32_t i = 0; i < pictures_.Count(); ++i) C3dCImage::DropUse(pictures_[i]);
  pictures_.Remove(0, pictures_.Count());
}

// list_ stays null for a nested read, which makes its destructor leave the outer read's records
// alone.
C3dCImageList::FileRead::FileRead(C3dCImageList* list, const CSpoolSys* file)
    : list_(list && !list->readFile_ ? list : nullptr) {
  if (!list_) return;  // reads do not nest: the outer one goes on
  list_->readFile_ = file;
  list_->readPictures_.clear();
}

C3dCImageList::FileRead::~FileRead() {
  if (!list_) return;
  list_->readFile_ = nullptr;
  list_->readPictures_.clear();
}

C3dCImage* C3dCImageList::FindForFile(const CSpoolSys* file, int32_t id) const {
  if (!readFile_ || file != readFile_) return nullptr;
  for (const auto& [stored, picture] : readPictures_)
    if (stored == id) return picture;
  return nullptr;
}

C3dCImage* C3dCImageList::FindById(int32_t id) const {
  for (uint32_t i = 0; i < pictures_.Count(); ++i)
    if (pictures_[i]->ResourceId() == id) return pictures_[i];
  return nullptr;
}

int32_t C3dCImageList::AddImage(C3dCImage* picture) {
  if (!picture) return kResultNotHandled;
  if (!pictures_.Append(&picture, 1)) return kResultOutOfMemory;
  // The use is counted only once the list holds the picture, so a failed append leaves the count
  // untouched and NewImage can delete the picture directly.
  picture->AddUse();
  for (uint32_t i = 0; i < pictures_.Count(); ++i) pictures_[i]->ResetResourceId();
  return kResultOK;
}

int32_t C3dCImageList::NewImage(C3dCImage*& out, int32_t width, int32_t height) {
  out = new C3dCImage;
  if (!out) return kResultOutOfMemory;
  const int32_t made = out->Create(width, height);
  const int32_t result = made == kResultOK ? AddImage(out) : made;
  if (result != kResultOK) {
    delete out;
    out = nullptr;
  }
  return result;
}

int32_t C3dCImageList::ReleaseImage(C3dCImage* picture) {
  for (uint32_t i = 0; i < pictures_.Count(); ++i) {
    if (pictures_[i] != picture) continue;
    // Removal comes before the drop, which may delete the picture, so the list is not left with a
    // dead pointer. Only the first match goes: a picture added twice keeps its second use.
    pictures_.Remove(i, 1);
    C3dCImage::DropUse(picture);
    return kResultOK;
  }
  return kResultNotFound;
}

int32_t C3dCImageList::LoadImage(CSpoolSys* system, int32_t id) {
  CCmFile* file = system ? system->CompoundFile() : nullptr;
  if (!file) return kResultNotHandled;
  const CResRef key(kEntryType, id);
  uint32_t reference = 0;
  int32_t result = system->FindEntry(key, reference);
  if (result != kResultOK) return result;
  uint32_t length = 0;
  result = file->EntryLength(reference, length);
  if (result != kResultOK) return result;
  if (length < kEntryHeadSize) return kResultBadFormat;
  uint8_t head[kEntryHeadSize];
  result = file->ReadEntryPartial(reference, head, 0, kEntryHeadSize);
  if (result != kResultOK) return result;
  uint32_t word = 0;
  // The first word is 1 in the writer's byte order. A big-endian entry read as little-endian gives
  // 0x01000000, so anything but 1 selects big-endian; a corrupt word then still has to pass the
  // version check below.
  byteorder::Get(head, kEntryHeadSize, 0, Endian::Little, word);
  const Endian order = word == 1 ? Endian::Little : Endian::Big;
  CByteReader in(head, kEntryHeadSize, order);
  in.U32();
  const uint32_t version = in.U32();
  const int32_t width = in.I32();
  const int32_t height = in.I32();
  if (version != 1 || width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
    return kResultBadFormat;
  const uint64_t count = uint64_t(width) * uint64_t(height);
  // The length must match exactly: a 2 x 3 picture needs 16 + 6 * 4 = 40 bytes. With sides up to
  // 16384 the pixels take at most 2^30 bytes, which fits the 32-bit cast below.
  if (kEntryHeadSize + count * 4 != length) return kResultBadFormat;

  // The budget is charged before the pixels are allocated, so a large picture can be refused
  // without taking memory for it.
  if (!system->TakeFromReadBudget(count * 4)) return kResultOutOfMemory;
  auto* picture = new C3dCImage;
  if (!picture) return kResultOutOfMemory;
  auto fail = [&](int32_t error) {
    delete picture;
    return error;
  };
  if (count > 0 && picture->Create(width, height) != kResultOK) return fail(kResultOutOfMemory);
  if (count > 0) {
    std::vector<uint8_t> bytes(size_t(count) * 4);
    result = file->ReadEntryPartial(reference, bytes.data(), kEntryHeadSize, uint32_t(bytes.size()));
    if (result != kResultOK) return fail(result);
    CByteReader pixels(bytes.data(), bytes.size(), order);
    uint32_t* out = picture->Pixels();
    for (uint64_t i = 0; i < count; ++i) out[i] = pixels.U32();
  }
  CResEntry entry;
  if (CResourceEnv* env = dynamic_cast<CResourceEnv*>(system); env && env->GetResEntry(key, entry))
    picture->SetName(entry.Key().name);
  picture->SetEditorFlags(0);
  const bool remembered = readFile_ && readFile_ == system;
  if (remembered) {
    try {
      // Remembered before the append so that either failure can be undone: fail deletes the
      // picture, and pop_back below drops the pointer to it.
      readPictures_.emplace_back(id, picture);
    } catch (const std::bad_alloc&) {
      return fail(kResultOutOfMemory);
    }
  }
  if (!pictures_.Append(&picture, 1)) {
    if (remembered) readPictures_.pop_back();
    return fail(kResultOutOfMemory);
  }
  picture->AddUse();
  if (!remembered) picture->SetResourceId(id);  // else it keeps its own identity
  return kResultOK;
}

int32_t C3dCImageList::StoreImage(CResourceEnv* environment, const C3dCImage& picture) {
  if (!environment) return kResultNotHandled;
  const CResRef key(kEntryType, picture.ResourceId(), picture.Name());
  CResEntry existing;
  // A found entry ends the call without comparing pixels, so a changed picture is written only
  // under an id the file does not use yet.
  if (environment->GetResEntry(key, existing)) return kResultOK;
  const uint64_t count = uint64_t(std::max(picture.Width(), 0)) * uint64_t(std::max(picture.Height(), 0));
  const uint64_t length = kEntryHeadSize + count * 4;
  // Entry lengths are 32-bit, so the total is computed in 64 bits and checked before the cast.
  if (length > UINT32_MAX) return kResultOutOfMemory;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  CByteWriter out(bytes.data(), bytes.size(), Endian::Little);
  out.U32(1);
  out.U32(1);
  out.I32(picture.Width());
  out.I32(picture.Height());
  const uint32_t* pixels = picture.Pixels();
  for (uint64_t i = 0; i < count; ++i) out.U32(pixels[i]);
  if (!environment->PutEntryBytes(key, bytes.data(), uint32_t(bytes.size())))
    return QuorlError_(environment->Error());
  return kResultOK;
}

void C3dCImageList::AssignImageIds(CResourceEnv* environment) {
  const std::vector<int32_t> taken =
      environment ? environment->ResTypeIds(kEntryType) : std::vector<int32_t>();
  for (uint32_t i = 0; i < pictures_.Count(); ++i) {
    int32_t id = 0;
    // A file that uses every number the generator gives cannot stop the draw: past a bound the
    // id is taken above the file's largest.
    for (int attempts = 0; attempts < (1 << 20); ++attempts) {
      id = CMath::random_(CMath::gs());
      if (id != 0 && std::find(taken.begin(), taken.end(), id) == taken.end()) break;
      // Back to 0, so that running out of draws can be told from success after the loop.
      id = 0;
    }
    if (id == 0) id = std::max(*std::max_element(taken.begin(), taken.end()), 0) + 1;
    pictures_[i]->SetResourceId(id);
  }
}
