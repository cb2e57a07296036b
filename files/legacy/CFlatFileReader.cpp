/*
 * Reads scenes, material presets and sky presets from the older flat file format, out of memory or
 * an open file. Each public read first goes through CheckFile, which validates the header and
 * walks the chain of records once, keeping only where their blocks lie; the blocks are fetched
 * later, record by record. The bytes come through Read, which checks each span against the file
 * size and charges it to a budget. ImportScene converts all records and undoes its work on
 * failure, while the two preset readers step through the file one preset per call.
 */
#include "files/legacy/CFlatFileReader.h"

#include <algorithm>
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
#include "quorl/QuorlResults.h"
#include "materials/C3dBaseMaterial.h"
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
// Counts the records in the chain; each record gives the distance to the next one.
constexpr size_t kRecordCount = 28;
constexpr size_t kSkyPresets = 32;
constexpr size_t kSkyPresetCount = 36;

// Sky preset record offsets.
constexpr size_t kPresetSkyBlock = 64;
// Like the sky block, these count from the start of one preset, not of the file.
constexpr size_t kPresetHighCloud = 222;
constexpr size_t kPresetLowCloud = 454;

// Record header offsets.
constexpr size_t kNextDistance = 4;
// Any nonzero word means that a main block follows the fixed part of the record.
constexpr size_t kHasMain = 8;
constexpr size_t kMainLength = 12;
// Each of these four tables has one 32-bit word per slot: for slot 2 the texture offset is at 32 +
// 8 = 40 and its length at 48 + 8 = 56.
constexpr size_t kTextureOffsets = 32;
constexpr size_t kTextureLengths = 48;
constexpr size_t kPictureOffsets = 64;
constexpr size_t kPictureLengths = 80;
// Counts from the start of the body, which follows the record header, unlike the offsets above.
constexpr size_t kBodyType = 6;

}  // namespace

// Where the reader's bytes come from: a file it holds open, or a copy in memory.
class CFlatFileReader::Source {
 public:
  virtual ~Source() = default;
  virtual uint64_t Size() const = 0;
  // Exactly `count` bytes at `offset`, which the caller has checked lie inside Size().
  virtual bool ReadAt(uint64_t offset, uint8_t* out, size_t count) = 0;
};

// Keeps its own copy, so the caller's buffer may go once the reader is made.
class CFlatFileReader::MemorySource final : public Source {
 public:
  MemorySource(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(uint64_t offset, uint8_t* out, size_t count) override {
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count) std::memcpy(out, bytes_.data() + offset, count);
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Open must succeed before the source is used, since the size stays 0 until then.
class CFlatFileReader::FileSource final : public Source {
 public:
  explicit FileSource(const char* path) : file_(CFileSp(path)) {}
  int32_t Open() {
    const int32_t opened = file_.Open(CFile::kPermRead);
    if (opened != kResultOK) return opened;
    int64_t size = 0;
    if (file_.GetFSize(size) != kResultOK || size < 0) return kResultIOError;
    size_ = uint64_t(size);
    return kResultOK;
  }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, uint8_t* out, size_t count) override {
    // The count goes in as the bytes wanted and comes back as the bytes read, so a short read
    // counts as a failure.
    int64_t got = int64_t(count);
    return file_.SetFilePos(int64_t(offset)) == kResultOK && file_.Read(out, got) == kResultOK &&
           got == int64_t(count);
  }

 private:
  CFile file_;
  uint64_t size_ = 0;
};

CFlatFileReader::CFlatFileReader(const uint8_t* data, size_t size)
    : CFlatFileReader(std::make_unique<MemorySource>(data, size)) {}

// The size is taken from the source and the budget from the size, so the members must stay
// declared in the order source_, size_, budget_: that order, not this list, decides which is set
// first.
CFlatFileReader::CFlatFileReader(std::unique_ptr<Source> source)
    : source_(std::move(source)), size_(source_->Size()), budget_(size_ + kBudgetBeyondFile) {}

// Defined here, where Source is a complete type, because the unique_ptr needs that to delete it.
CFlatFileReader::~CFlatFileReader() = default;

int32_t CFlatFileReader::Open(const char* path, std::unique_ptr<CFlatFileReader>& out) {
  // Emptied first, so the caller holds no reader after a failure.
  out.reset();
  auto file = std::make_unique<FileSource>(path);
  if (const int32_t opened = file->Open()) return opened;
  // Every offset of the format is 32 bits wide: nothing past them can be used.
  if (file->Size() > kMaxFileBytes) return kResultTooLarge;
  out.reset(new (std::nothrow) CFlatFileReader(std::move(file)));
  return out ? 0 : kResultOutOfMemory;
}

// Fetches a checked span and replaces what was in the vector. The budget is spent for good over
// the life of the reader, so records that name the same large block again and again cannot make it
// read without limit. A length of 0 is valid and just empties the vector.
int32_t CFlatFileReader::Read(size_t offset, size_t length, std::vector<uint8_t>& out) {
  // Written as a subtraction so that it cannot overflow: with a size of 120, an offset of 100
  // leaves 20, and a length of 50 is refused.
  if (offset > size_ || length > size_ - offset) return kResultBadFormat;
  if (length > budget_) return kResultOutOfMemory;
  try {
    out.resize(length);
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  budget_ -= length;
  // Every span was checked against the size: a short read means the file changed under us.
  return source_->ReadAt(offset, out.data(), length) ? 0 : kResultIOError;
}

// The work is done once and its result kept, so later calls return the same code without reading
// again. It has to run before anything that uses the header, the world span or the record layouts.
int32_t CFlatFileReader::CheckFile() {
  if (checked_) return checkResult_;
  checked_ = true;
  if (size_ < sizeof kMagic) return checkResult_ = kResultNotResourceFile;
  // A file shorter than the header is read as far as it goes, so that the magic can be judged
  // first: a cut-off file of this format gives kResultEndOfFile, a foreign one
  // kResultNotResourceFile.
  if (const int32_t read = Read(0, size_t(std::min<uint64_t>(size_, kHeaderSize)), header_); read != 0)
    return checkResult_ = read;
  const uint8_t* header = header_.data();
  if (std::memcmp(header, kMagic, sizeof kMagic) != 0) return checkResult_ = kResultNotResourceFile;
  if (size_ < kHeaderSize) return checkResult_ = kResultEndOfFile;
  // Stands as the answer for the early returns below until the whole chain has passed.
  checkResult_ = kResultBadFormat;
  bool knownCode = false;
  for (const auto& code : kContentCodes) knownCode = knownCode || std::memcmp(header + 4, code, 4) == 0;
  if (!knownCode) return checkResult_;
  worldOffset_ = U32(header + kWorldOffset);
  worldLength_ = U32(header + kWorldLength);
  const size_t first = U32(header + kFirstRecord);
  const size_t count = U32(header + kRecordCount);
  // Each record needs at least kRecordSize bytes, so the space after the first one bounds the
  // count. Dividing avoids a product that could overflow.
  if (count > 0 && (first > size_ || count > (size_ - first) / kRecordSize)) return checkResult_;

  // Only what the records prove: a count the file cannot back is refused at its first bad record,
  // before room is made for all of them.
  std::vector<RecordLayout> records;
  size_t next = first;
  for (size_t i = 0; i < count; ++i) {
    RecordLayout layout;
    if (const int32_t checked = CheckRecord(next, layout, next); checked != 0) return checkResult_ = checked;
    if (budget_ < sizeof layout) return checkResult_ = kResultOutOfMemory;
    // The layouts kept in memory are charged to the same budget as the bytes read.
    budget_ -= sizeof layout;
    records.push_back(layout);
  }
  // Handed over only when every record passed, so a damaged file leaves no partial list.
  records_ = std::move(records);
  checkResult_ = 0;
  return checkResult_;
}

// Checks one record and notes where its blocks lie, without reading them. The start is passed by
// value, so the caller may use one variable for both start and next.
int32_t CFlatFileReader::CheckRecord(size_t start, RecordLayout& out, size_t& next) {
  if (start > size_ || size_ - start < kRecordSize) return kResultBadFormat;
  std::vector<uint8_t> head;
  if (const int32_t read = Read(start, kRecordHeaderSize, head); read != 0) return read;
  const uint8_t* header = head.data();
  if (std::memcmp(header, kRecordTag, 4) != 0) return kResultBadFormat;
  const size_t distance = U32(header + kNextDistance);
  // A distance of at least one record keeps the walk moving forward, so the chain cannot loop. It
  // may end exactly at the end of the file, which suits the last record; a further one would then
  // fail the size check above.
  if (distance < kRecordSize || distance > size_ - start) return kResultBadFormat;
  out.start = start;
  out.hasMain = U32(header + kHasMain) != 0;
  if (out.hasMain) {
    // The main block has no offset of its own: it begins right after the fixed part, which is
    // known to lie inside the file, so the subtraction below cannot wrap.
    out.main = {start + kRecordSize, U32(header + kMainLength)};
    if (out.main.length > size_ - out.main.offset) return kResultBadFormat;
  }
  for (int32_t slot = 0; slot < CFlatObjRecord::kSlots; ++slot) {
    Span texture{U32(header + kTextureOffsets + 4 * slot), U32(header + kTextureLengths + 4 * slot)};
    Span picture{U32(header + kPictureOffsets + 4 * slot), U32(header + kPictureLengths + 4 * slot)};
    // An offset of 0 means the slot has no block, whatever its length word says.
    if (texture.offset == 0) texture.length = 0;
    if (picture.offset == 0) picture.length = 0;
    // A texture block is absent, just a name that refers to a record stored elsewhere, or a full
    // record. No other length is accepted.
    if (texture.length != 0 && texture.length != kSharedNameSize && texture.length != kTextureRecordSize)
      return kResultBadFormat;
    // A picture block begins with its name, so it is at least that long; one of exactly that
    // length is only a reference.
    if (picture.length != 0 && picture.length < kSharedNameSize) return kResultBadFormat;
    for (const Span& block : {texture, picture})
      if (block.offset > size_ || block.length > size_ - block.offset) return kResultBadFormat;
    out.textures[slot] = texture;
    out.pictures[slot] = picture;
  }
  next = start + distance;
  return 0;
}

// Needs CheckFile first, which sets the world's offset and length. An offset of 0 means the file
// has no world, which is reported apart from a damaged one.
int32_t CFlatFileReader::CheckWorld() {
  if (worldOffset_ == 0) return kResultNotFound;
  if (worldLength_ != kWorldSize) return kResultBadFormat;
  if (worldOffset_ > size_ || size_ - worldOffset_ < kWorldSize) return kResultBadFormat;
  // Read once and kept, so a second call spends nothing from the budget.
  return world_.empty() ? Read(worldOffset_, kWorldSize, world_) : 0;
}

// The same record may be filled again and again: every block is either replaced or emptied, so
// nothing of the previous record stays behind.
int32_t CFlatFileReader::FillRecord(const RecordLayout& layout, CFlatObjRecord& record) {
  std::vector<uint8_t> body;
  if (const int32_t read = Read(layout.start + kRecordHeaderSize, CFlatObjRecord::kBodySize, body); read != 0)
    return read;
  std::memcpy(record.MutableBody().data(), body.data(), CFlatObjRecord::kBodySize);
  if (layout.hasMain) {
    if (const int32_t read = Read(layout.main.offset, layout.main.length, record.MainBlock()); read != 0)
      return read;
  } else {
    record.MainBlock().clear();
  }
  for (int32_t slot = 0; slot < CFlatObjRecord::kSlots; ++slot) {
    const Span& texture = layout.textures[slot];
    const Span& picture = layout.pictures[slot];
    // An absent block has length 0, and reading it empties the slot.
    if (const int32_t read = Read(texture.offset, texture.length, record.TextureBlock(slot)); read != 0)
      return read;
    if (const int32_t read = Read(picture.offset, picture.length, record.PictureBlock(slot)); read != 0)
      return read;
  }
  return 0;
}

int32_t CFlatFileReader::ImportObject(CFlatObjRecord& record, CElementTable& table, CFlatTextureList& shared,
                                      const FlatFamilyColours* families, C3dObject*& out) const {
  out = nullptr;
  // The type byte is signed: 0xFF is type -1, not 255.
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
  // Set once the table holds the object, before the conversion, so that ImportScene can remove it
  // even when the conversion fails.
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
  // Pictures from this index on are the ones added by the import.
  const int32_t picturesBefore = pictures ? pictures->Count() : 0;
  std::vector<C3dElement*> made;
  int32_t result = withWorld ? ImportFlatWorld(world_.data(), table, made) : 0;
  FlatFamilyColours families;
  if (withWorld) ReadFlatFamilyColours(world_.data(), families);
  // One list serves all records of the import, unlike the preset reader, which starts a new one
  // for each.
  CFlatTextureList shared;
  CFlatObjRecord record;
  for (const RecordLayout& layout : records_) {
    if (result != 0) break;
    result = FillRecord(layout, record);
    if (result != 0) break;
    C3dObject* object = nullptr;
    result = ImportObject(record, table, shared, withWorld ? &families : nullptr, object);
    // Noted before the result is looked at in the next turn of the loop, so an object whose
    // conversion failed is undone too.
    if (object) made.push_back(object);
  }
  if (result != 0) {
    // Undone in reverse, the newest element first.
    for (size_t i = made.size(); i-- > 0;) table.Remove(made[i], true, false);
    // Runs from the end down, so a release does not shift the pictures still to go: with 5 before
    // and 7 now, index 6 is released and then index 5.
    if (pictures)
      for (int32_t i = pictures->Count(); i-- > picturesBefore;) pictures->ReleaseImage(pictures->At(i));
  }
  return result;
}

int32_t CFlatFileReader::ReadMaterialPreset(CFlatObjRecord& record) {
  if (const int32_t result = CheckFile(); result != 0) return result;
  if (nextPreset_ >= records_.size()) return kResultNoMorePresets;
  // The position moves on before the record is read, so a preset that fails is passed over by the
  // next call.
  if (const int32_t read = FillRecord(records_[nextPreset_++], record); read != 0) return read;
  // Each preset is converted with an empty shared list, so a block that holds only a name must
  // first be replaced by the stored block of that name.
  if (const int32_t resolved = ResolveTextureNames(record); resolved != 0) return resolved;
  CFlatTextureList shared;
  return ConvertRecordMaterial(record, shared);
}

int32_t CFlatFileReader::IndexSharedNames() {
  if (namesIndexed_) return 0;
  // Each stored texture record and picture block by its name, in the order of the file (the
  // first of a name is the one found), each name read once.
  std::vector<uint8_t> name;
  for (const RecordLayout& layout : records_)
    for (int32_t slot = 0; slot < CFlatObjRecord::kSlots; ++slot) {
      const Span& texture = layout.textures[slot];
      const Span& picture = layout.pictures[slot];
      // Only full records are indexed; a block that is just a name has nothing to offer.
      if (texture.length == kTextureRecordSize) {
        if (const int32_t read = Read(texture.offset + kTextureNameOffset, kSharedNameSize, name); read != 0)
          return read;
        textureNames_.push_back({{}, texture});
        std::memcpy(textureNames_.back().name.data(), name.data(), kSharedNameSize);
      }
      if (picture.length > kSharedNameSize) {
        if (const int32_t read = Read(picture.offset, kSharedNameSize, name); read != 0) return read;
        pictureNames_.push_back({{}, picture});
        std::memcpy(pictureNames_.back().name.data(), name.data(), kSharedNameSize);
      }
    }
  namesIndexed_ = true;
  return 0;
}

int32_t CFlatFileReader::ResolveTextureNames(CFlatObjRecord& record) {
  if (const int32_t indexed = IndexSharedNames(); indexed != 0) return indexed;
  const auto find = [](const std::vector<NamedSpan>& names, const uint8_t* name) -> const Span* {
    // All kSharedNameSize bytes are compared, including whatever follows the text of the name, and
    // the first match in file order wins.
    for (const NamedSpan& named : names)
      if (std::memcmp(named.name.data(), name, kSharedNameSize) == 0) return &named.span;
    return nullptr;
  };
  for (int32_t slot = 0; slot < CFlatObjRecord::kSlots; ++slot) {
    for (const bool texture : {true, false}) {
      std::vector<uint8_t>& block = texture ? record.TextureBlock(slot) : record.PictureBlock(slot);
      // The size alone tells a reference from a stored block; an empty slot is passed over as
      // well.
      if (block.size() != kSharedNameSize) continue;
      const Span* found = find(texture ? textureNames_ : pictureNames_, block.data());
      if (!found) {
        // A name that nothing in the file answers leaves the slot empty, and the preset goes on
        // without it.
        block.clear();
        continue;
      }
      // The span found belongs to the index, not to the block, so the block can be overwritten
      // while it is in use.
      if (const int32_t read = Read(found->offset, found->length, block); read != 0) return read;
    }
  }
  return 0;
}

int32_t CFlatFileReader::ReadSkyPreset(C3dBaseSky& sky, C3dSunLight& sun) {
  if (const int32_t result = CheckFile(); result != 0) return result;
  const uint64_t offset = U32(header_.data() + kSkyPresets);
  const uint64_t count = U32(header_.data() + kSkyPresetCount);
  // The count is a 32-bit value widened to 64 bits, so the product does not wrap and a false count
  // is refused here.
  if (offset + count * kSkyPresetSize > size_) return kResultBadFormat;
  if (nextSkyPreset_ >= count) return kResultNoMorePresets;
  std::vector<uint8_t> preset;
  if (const int32_t read = Read(offset + nextSkyPreset_ * kSkyPresetSize, kSkyPresetSize, preset); read != 0)
    return read;
  // Moved on after the read but before the conversion: a failed read is tried again by the next
  // call, a preset that cannot be applied is not.
  ++nextSkyPreset_;
  if (const int32_t result = ApplyFlatSkyBlock(preset.data() + kPresetSkyBlock, sky, sun); result != 0)
    return result;
  return ImportFlatCloudTextures(preset.data() + kPresetHighCloud, preset.data() + kPresetLowCloud, sky);
}
