#include "files/legacy/CFlatFileReader.h"

#include <cstring>
#include <new>

#include "files/legacy/FlatBytes.h"
#include "files/legacy/FlatObjectImport.h"
#include "files/legacy/FlatSkyImport.h"
#include "files/legacy/FlatTextureImport.h"
#include "files/legacy/FlatWorldImport.h"
#include "materials/C3dCImageList.h"
#include "quorl/CFile.h"
#include "quorl/CFileSp.h"
#include "scene/C3dBaseMaterial.h"
#include "scene/C3dObject.h"
#include "scene/CElementTable.h"

using namespace flatbytes;

namespace {

constexpr char kMagic[4] = {'0', '.', '0', '2'};
constexpr char kContentCodes[5][4] = {{'_', '_', 'o', 't'},
                                      {'w', '_', '_', 't'},
                                      {'w', '_', 'o', 't'},
                                      {'w', 'a', 'o', 't'},
                                      {'w', '_', '_', '_'}};
constexpr char kRecordTag[4] = {'o', 'b', 'T', 'c'};

// Header offsets.
constexpr size_t kWorldOffset = 8;
constexpr size_t kWorldLength = 12;
constexpr size_t kFirstRecord = 24;
constexpr size_t kRecordCount = 28;
constexpr size_t kSkyPresets = 32;
constexpr size_t kSkyPresetCount = 36;

// Sky preset record offsets.
constexpr size_t kPresetSkyBlock = 64;
constexpr size_t kPresetHighCloud = 222;
constexpr size_t kPresetLowCloud = 454;

// Record header offsets.
constexpr size_t kNextDistance = 4;
constexpr size_t kHasMain = 8;
constexpr size_t kMainLength = 12;
constexpr size_t kTextureOffsets = 32;
constexpr size_t kTextureLengths = 48;
constexpr size_t kPictureOffsets = 64;
constexpr size_t kPictureLengths = 80;
constexpr size_t kBodyType = 6;

}  // namespace

CFlatFileReader::CFlatFileReader(const uint8_t* data, size_t size) : bytes_(data, data + size) {}

int32_t CFlatFileReader::ReadFile(const char* path, std::vector<uint8_t>& out) {
  CFile file{CFileSp(path)};
  if (const int32_t opened = file.Open(CFile::kPermRead)) return opened;
  int64_t size = 0;
  if (file.GetFSize(size) != kResultOK) return kResultIOError;
  // Every offset of the format is 32 bits wide: nothing past them can be used.
  if (uint64_t(size) > kMaxFileBytes) return kResultTooLarge;
  try {
    out.resize(size_t(size));
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  int64_t count = size;
  const int32_t read = file.Read(out.data(), count);
  return read == kResultEndOfFile ? kResultEndOfFile : read == kResultOK ? 0 : kResultIOError;
}

int32_t CFlatFileReader::CheckFile() {
  if (checked_) return checkResult_;
  checked_ = true;
  const size_t size = bytes_.size();
  checkResult_ = kResultNotResourceFile;
  if (size < sizeof kMagic || std::memcmp(At(0), kMagic, sizeof kMagic) != 0) return checkResult_;
  checkResult_ = kResultEndOfFile;
  if (size < kHeaderSize) return checkResult_;
  checkResult_ = kResultMalformed;
  bool knownCode = false;
  for (const auto& code : kContentCodes) knownCode = knownCode || std::memcmp(At(4), code, 4) == 0;
  if (!knownCode) return checkResult_;
  worldOffset_ = U32(At(kWorldOffset));
  worldLength_ = U32(At(kWorldLength));
  const size_t first = U32(At(kFirstRecord));
  const size_t count = U32(At(kRecordCount));
  if (count > 0 && (first > size || count > (size - first) / kRecordSize)) return checkResult_;

  std::vector<RecordLayout> records(count);
  size_t next = first;
  for (size_t i = 0; i < count; ++i)
    if (CheckRecord(next, records[i], next) != 0) return checkResult_;
  records_ = std::move(records);
  checkResult_ = 0;
  return checkResult_;
}

int32_t CFlatFileReader::CheckRecord(size_t start, RecordLayout& out, size_t& next) const {
  const size_t size = bytes_.size();
  if (start > size || size - start < kRecordSize) return kResultMalformed;
  const uint8_t* header = At(start);
  if (std::memcmp(header, kRecordTag, 4) != 0) return kResultMalformed;
  const size_t distance = U32(header + kNextDistance);
  if (distance < kRecordSize || distance > size - start) return kResultMalformed;
  out.start = start;
  out.hasMain = U32(header + kHasMain) != 0;
  if (out.hasMain) {
    out.main = {start + kRecordSize, U32(header + kMainLength)};
    if (out.main.length > size - out.main.offset) return kResultMalformed;
  }
  for (int32_t slot = 0; slot < CFlatObjRecord::kSlots; ++slot) {
    Span texture{U32(header + kTextureOffsets + 4 * slot), U32(header + kTextureLengths + 4 * slot)};
    Span picture{U32(header + kPictureOffsets + 4 * slot), U32(header + kPictureLengths + 4 * slot)};
    if (texture.offset == 0) texture.length = 0;
    if (picture.offset == 0) picture.length = 0;
    if (texture.length != 0 && texture.length != kSharedNameSize && texture.length != kTextureRecordSize)
      return kResultMalformed;
    if (picture.length != 0 && picture.length < kSharedNameSize) return kResultMalformed;
    for (const Span& block : {texture, picture})
      if (block.offset > size || block.length > size - block.offset) return kResultMalformed;
    out.textures[slot] = texture;
    out.pictures[slot] = picture;
  }
  next = start + distance;
  return 0;
}

int32_t CFlatFileReader::CheckWorld() const {
  if (worldOffset_ == 0) return kResultNoWorld;
  if (worldLength_ != kWorldSize) return kResultMalformed;
  if (worldOffset_ > bytes_.size() || bytes_.size() - worldOffset_ < kWorldSize) return kResultMalformed;
  return 0;
}

void CFlatFileReader::FillRecord(const RecordLayout& layout, CFlatObjRecord& record) const {
  std::memcpy(record.MutableBody().data(), At(layout.start + kRecordHeaderSize), CFlatObjRecord::kBodySize);
  const auto fill = [this](std::vector<uint8_t>& block, const Span& span) {
    block.assign(At(span.offset), At(span.offset) + span.length);
  };
  if (layout.hasMain)
    fill(record.MainBlock(), layout.main);
  else
    record.MainBlock().clear();
  for (int32_t slot = 0; slot < CFlatObjRecord::kSlots; ++slot) {
    fill(record.TextureBlock(slot), layout.textures[slot]);
    fill(record.PictureBlock(slot), layout.pictures[slot]);
  }
}

int32_t CFlatFileReader::ImportObject(CFlatObjRecord& record, CElementTable& table, CFlatTextureList& shared,
                                      const FlatFamilyColours* families, C3dObject*& out) const {
  out = nullptr;
  const int32_t type = static_cast<int8_t>(record.Body()[kBodyType]);
  C3dObject* object = CreateFlatObject(type);
  if (!object) return 0;  // a type this version does not import: skipped
  if (!object->IsValid()) {
    delete object;
    return 13;
  }
  if (const int32_t added = table.Add(object); added != 0) {
    delete object;
    return added;
  }
  out = object;
  return ConvertFlatObject(*object, type, record, shared, families);
}

int32_t CFlatFileReader::ImportScene(CElementTable& table, bool withWorld) {
  if (const int32_t result = CheckFile(); result != 0) return result;
  if (withWorld)
    if (const int32_t result = CheckWorld(); result != 0) return result;

  // Everything made here goes again on failure, so that the table and the document's picture
  // list are left as they were.
  C3dCImageList* pictures = C3dCImageList::Shared();
  const int32_t picturesBefore = pictures ? pictures->Count() : 0;
  std::vector<C3dElement*> made;
  int32_t result = withWorld ? ImportFlatWorld(At(worldOffset_), table, made) : 0;
  FlatFamilyColours families;
  if (withWorld) ReadFlatFamilyColours(At(worldOffset_), families);
  CFlatTextureList shared;
  CFlatObjRecord record;
  for (const RecordLayout& layout : records_) {
    if (result != 0) break;
    FillRecord(layout, record);
    C3dObject* object = nullptr;
    result = ImportObject(record, table, shared, withWorld ? &families : nullptr, object);
    if (object) made.push_back(object);
  }
  if (result != 0) {
    for (size_t i = made.size(); i-- > 0;) table.Remove(made[i], true, false);
    if (pictures)
      for (int32_t i = pictures->Count(); i-- > picturesBefore;) pictures->ReleaseImage(pictures->At(i));
  }
  return result;
}

int32_t CFlatFileReader::ReadMaterialPreset(CFlatObjRecord& record) {
  if (const int32_t result = CheckFile(); result != 0) return result;
  if (nextPreset_ >= records_.size()) return kResultNoMorePresets;
  FillRecord(records_[nextPreset_++], record);
  ResolveTextureNames(record);
  CFlatTextureList shared;
  return ConvertRecordMaterial(record, shared);
}

void CFlatFileReader::ResolveTextureNames(CFlatObjRecord& record) const {
  const auto find = [this](const uint8_t* name) -> const uint8_t* {
    for (const RecordLayout& layout : records_)
      for (const Span& texture : layout.textures)
        if (texture.length == kTextureRecordSize &&
            std::memcmp(At(texture.offset + kTextureNameOffset), name, kSharedNameSize) == 0)
          return At(texture.offset);
    return nullptr;
  };
  const auto findPicture = [this](const uint8_t* name) -> const Span* {
    for (const RecordLayout& layout : records_)
      for (const Span& picture : layout.pictures)
        if (picture.length > kSharedNameSize && std::memcmp(At(picture.offset), name, kSharedNameSize) == 0)
          return &picture;
    return nullptr;
  };
  for (int32_t slot = 0; slot < CFlatObjRecord::kSlots; ++slot) {
    std::vector<uint8_t>& block = record.TextureBlock(slot);
    if (block.size() == kSharedNameSize) {
      const uint8_t* found = find(block.data());
      if (found)
        block.assign(found, found + kTextureRecordSize);
      else
        block.clear();
    }
    std::vector<uint8_t>& picture = record.PictureBlock(slot);
    if (picture.size() == kSharedNameSize) {
      const Span* found = findPicture(picture.data());
      if (found)
        picture.assign(At(found->offset), At(found->offset) + found->length);
      else
        picture.clear();
    }
  }
}

int32_t CFlatFileReader::ReadSkyPreset(C3dBaseSky& sky, C3dSunLight& sun) {
  if (const int32_t result = CheckFile(); result != 0) return result;
  const uint64_t offset = U32(At(kSkyPresets));
  const uint64_t count = U32(At(kSkyPresetCount));
  if (offset + count * kSkyPresetSize > bytes_.size()) return kResultMalformed;
  if (nextSkyPreset_ >= count) return kResultNoMorePresets;
  const uint8_t* preset = At(offset + nextSkyPreset_ * kSkyPresetSize);
  ++nextSkyPreset_;
  if (const int32_t result = ApplyFlatSkyBlock(preset + kPresetSkyBlock, sky, sun); result != 0)
    return result;
  return ImportFlatCloudTextures(preset + kPresetHighCloud, preset + kPresetLowCloud, sky);
}
