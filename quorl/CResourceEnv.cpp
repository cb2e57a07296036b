/*
 * Holds a resource file in memory: per type a table of fixed-size records, each pairing an id and
 * name with a reference to an entry's bytes in cmFile_. Opening reads the whole file through Load
 * and Parse; lookups and edits then work on the tables, and nothing reaches the disk until Save,
 * SaveAs or Close has WriteTo build a new image. Each type also has a map from id to record
 * position. Callers can get at the tables themselves through GetResTypeTable, so the map and the
 * references are checked when used.
 */
#include "quorl/CResourceEnv.h"

#include <algorithm>
#include <cstring>

#include "quorl/ByteOrder.h"
#include "quorl/CHolder.h"
#include "quorl/CMemBlock.h"
#include "quorl/CSafeSave.h"
#include "quorl/CSpoolTable.h"

namespace {
// On-disk layout (see ResourceFileFormat.md).
constexpr uint8_t kMagic[8] = {'Q', 'R', 'L', 'R', 'E', 'S', 'F', 0x1A};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kHeaderBytes = 32;
// A 56-byte key, then the data's offset at byte 56 and its length at byte 60.
constexpr uint32_t kIndexRecordBytes = 72;
constexpr uint64_t kMaxFileBytes = 0x7fffffff;
constexpr uint32_t kMinTableCapacity = 4;

// Fields of a type-table record.
constexpr uint32_t kRecId = 0;
constexpr uint32_t kRecReference = 4;
constexpr uint32_t kRecName = 8;
constexpr uint32_t kRecOptions = 40;

// Table records keep their numbers in the machine's own byte order, and memcpy reads them whatever
// the alignment. The file's little-endian form is made separately in WriteTo.
int32_t RecordId(const uint8_t* r) {
  int32_t v;
  std::memcpy(&v, r + kRecId, 4);
  return v;
}
uint32_t RecordReference(const uint8_t* r) {
  uint32_t v;
  std::memcpy(&v, r + kRecReference, 4);
  return v;
}
void FillRecord(uint8_t* r, const CResRef& key, uint32_t reference) {
  std::memset(r, 0, CResourceEnv::kTypeRecordBytes);
  std::memcpy(r + kRecId, &key.id, 4);
  std::memcpy(r + kRecReference, &reference, 4);
  std::memcpy(r + kRecName, key.name, strnlen(key.name, CResRef::kNameBytes - 1));
  r[kRecOptions] = key.option[0];
  r[kRecOptions + 1] = key.option[1];
}
void RecordKey(const uint8_t* r, const char* type, CResRef& key) {
  key.SetType(type);
  key.id = RecordId(r);
  char name[CResRef::kNameBytes] = {};
  // At most 31 bytes are taken, so the name ends even when a caller has overwritten the record's
  // last name byte.
  std::memcpy(name, r + kRecName, CResRef::kNameBytes - 1);
  key.SetName(name);
  key.option[0] = r[kRecOptions];
  key.option[1] = r[kRecOptions + 1];
}
// A type name as the index keys it: cut to the 15 characters that are stored.
std::string TypeKey(const char* type) { return std::string(type, strnlen(type, CResRef::kTypeBytes - 1)); }
}  // namespace

// Reads the file whole and closes it again, so no file stays open while the object lives. A
// missing file is an error for a reader but an empty new file for a writer. On failure valid_
// stays false and the error is kept.
CResourceEnv::CResourceEnv(const CFileSp& spec, int32_t permission, int32_t, FourCC creator, FourCC type,
                           CMemPool*, int32_t, int32_t, CFEntryProc, int32_t)
    : spec_(spec), creator_(creator), type_(type) {
  bool writing = (permission & CFile::kPermWrite) != 0;
  cmFile_.SetWritable(writing);
  CFile file(spec);
  int32_t err = file.Open(CFile::kPermRead);
  if (err == kResultOK) {
    err = Load(file);
    file.Close();
    if (err) {
      // Parse may have added types before it failed; a half-read file must not leave them behind.
      Clear();
      SetError(err);
      return;
    }
    exists_ = true;
  } else if (err == kResultFileNotFound && writing) {
    changed_ = true;  // a new file is written on Save even when it stays empty
  } else {
    SetError(err);
    return;
  }
  // Loading fills cmFile_ with entries, so its changed mark starts afresh here and loading alone
  // is not taken for a change.
  cmFile_.SetChanged(false);
  valid_ = true;
}

// Starts empty, with no file named. While spec_ is empty, Save answers kResultBadName and Close
// skips saving; SaveAs supplies the name.
CResourceEnv::CResourceEnv(FourCC creator, FourCC type) : creator_(creator), type_(type) {
  cmFile_.SetWritable(true);
  changed_ = true;
  valid_ = true;
}

CResourceEnv::CResourceEnv(const uint8_t* bytes, size_t length, int32_t permission) {
  cmFile_.SetWritable((permission & CFile::kPermWrite) != 0);
  int32_t err = Parse(bytes, length);
  if (err) {
    Clear();
    SetError(err);
    return;
  }
  cmFile_.SetChanged(false);
  valid_ = true;
}

CResourceEnv::~CResourceEnv() {
  // Close may still save, and WriteTo needs the tables, so it comes before Clear. An error from
  // that save is lost here; a caller who must know of it calls Close first.
  Close();
  Clear();
}

// The slots hold plain pointers to tables owned by this object. typeIndex_ holds positions in
// types_, so the two are emptied together.
void CResourceEnv::Clear() {
  for (TypeSlot& slot : types_) delete slot.table;
  types_.clear();
  typeIndex_.clear();
}

bool CResourceEnv::Fail(int32_t error) {
  SetError(error);
  return false;
}

bool CResourceEnv::CheckWritable() {
  if (!IsOpen()) return Fail(kResultNotHandled);
  if (!cmFile_.IsWritable()) return Fail(kResultWriteDenied);
  return true;
}

// The answer points into types_, so it holds only until the next AddType, which may move the
// slots.
CResourceEnv::TypeSlot* CResourceEnv::FindType(const char* type) {
  if (!type || !*type) return nullptr;
  auto it = typeIndex_.find(TypeKey(type));
  return it == typeIndex_.end() ? nullptr : &types_[it->second];
}

// Does not look for an existing slot: the caller must have had null from FindType, or the type
// would get a second table.
CResourceEnv::TypeSlot* CResourceEnv::AddType(const char* type) {
  auto* table = new CSpoolTable(CStCreation(this, kTypeRecordBytes, 0));
  if (!table || !table->IsValid()) {
    delete table;
    return nullptr;
  }
  TypeSlot slot{};
  const std::string key = TypeKey(type);
  std::memcpy(slot.type, key.data(), key.size());
  slot.table = table;
  types_.push_back(std::move(slot));
  // A position rather than a pointer, as growing types_ moves its slots.
  typeIndex_[key] = types_.size() - 1;
  return &types_.back();
}

// Makes room for count records, growing by half to keep repeated adding cheap. From capacity 4,
// asking for 5 gives max(5, 4, 6) = 6; from 0, asking for 100 gives exactly 100.
bool CResourceEnv::Reserve(CSpoolTable* table, uint32_t count) {
  if (count <= table->Capacity()) return true;
  const uint64_t grown =
      std::max<uint64_t>({count, kMinTableCapacity, table->Capacity() + table->Capacity() / 2});
  return grown <= UINT32_MAX && table->Resize(kTypeRecordBytes, uint32_t(grown), true, false);
}

void CResourceEnv::IndexRecords(TypeSlot& slot) {
  // Emptied first, so that a table that cannot be held leaves no outdated positions.
  slot.records.clear();
  CHolder hold(slot.table);
  if (!hold.IsHeld()) return;
  // With ids repeated by a caller, the first in file order is found, as a search would find it.
  for (uint32_t i = 0; i < slot.table->Count(); ++i) slot.records.emplace(RecordId(slot.table->Item(i)), i);
}

// The record's position, or -1; 64 bits let any uint32_t position stand beside -1. The map's
// answer is compared with the table, and on a mismatch the map is rebuilt once and asked again.
int64_t CResourceEnv::FindRecord(TypeSlot* slot, int32_t id) {
  if (!slot) return -1;
  CHolder hold(slot->table);
  if (!hold.IsHeld()) return -1;
  auto agrees = [slot, id](uint32_t i) {
    return i < slot->table->Count() && RecordId(slot->table->Item(i)) == id;
  };
  auto it = slot->records.find(id);
  if (it == slot->records.end()) return -1;
  if (agrees(it->second)) return it->second;
  IndexRecords(*slot);  // the caller reordered the records
  it = slot->records.find(id);
  return it != slot->records.end() && agrees(it->second) ? it->second : -1;
}

uint32_t CResourceEnv::EntryCount() const {
  uint32_t n = 0;
  for (const TypeSlot& slot : types_) n += slot.table->Count();
  return n;
}

// Sums the lengths of the entries the records refer to. A reference that cmFile_ does not know
// adds nothing, nor does a table that cannot be held.
uint64_t CResourceEnv::EntryBytes() {
  uint64_t bytes = 0;
  for (TypeSlot& slot : types_) {
    CHolder hold(slot.table);
    if (!hold.IsHeld()) continue;
    for (uint32_t i = 0; i < slot.table->Count(); ++i) {
      uint32_t length = 0;
      if (cmFile_.EntryLength(RecordReference(slot.table->Item(i)), length) == kResultOK) bytes += length;
    }
  }
  return bytes;
}

CResourceEnv::BudgetedRead::BudgetedRead(CResourceEnv& file) : file_(file) {
  // The allowance is a floor plus an amount for each stored byte. Several records may name one
  // entry and swell the sum, so it is capped at the largest file size first.
  const uint64_t stored = std::min<uint64_t>(file.EntryBytes(), kMaxFileBytes);
  file_.SetReadBudget(kReadBudgetFloor + stored * kReadBudgetPerStoredByte);
}

// Room in the table and a new entry are obtained before any record is written, so a failure leaves
// the existing records as they were. A type added on the way may stay with an empty table, which
// TypeNames and GetResTypeTable pass over.
bool CResourceEnv::AddResEntry(const CResRef& key) {
  if (!CheckWritable()) return false;
  if (!key.HasType()) return Fail(kResultNotHandled);
  TypeSlot* slot = FindType(key.type);
  // The slot may be null for a new type; FindRecord then answers -1.
  if (FindRecord(slot, key.id) >= 0) return Fail(kResultExists);
  if (!slot && !(slot = AddType(key.type))) return Fail(kResultOutOfMemory);
  CSpoolTable* table = slot->table;
  if (!Reserve(table, table->Count() + 1)) return Fail(kResultOutOfMemory);
  uint32_t reference = cmFile_.NewEntry();
  if (!reference) return Fail(kResultOutOfMemory);
  CHolder hold(table, true);
  if (!hold.IsHeld()) {
    // Without a record nothing would refer to the new entry, so it is given back.
    cmFile_.FreeEntry(reference);
    return Fail(kResultOutOfMemory);
  }
  // Writes one place past the last record, which Reserve made room for. The count goes up after
  // the record is filled.
  FillRecord(table->Item(table->Count()), key, reference);
  slot->records[key.id] = table->Count();
  table->SetCount(table->Count() + 1);
  changed_ = true;
  SetError(kResultOK);
  return true;
}

// Frees the entry's bytes and closes the gap in the table. The type's slot stays even when its
// last record goes, so the positions in typeIndex_ remain right.
bool CResourceEnv::RemoveResEntry(const CResRef& key) {
  if (!CheckWritable()) return false;
  TypeSlot* slot = FindType(key.type);
  int64_t index = FindRecord(slot, key.id);
  if (index < 0) return Fail(kResultNotFound);
  CSpoolTable* table = slot->table;
  CHolder hold(table, true);
  if (!hold.IsHeld()) return Fail(kResultOutOfMemory);
  cmFile_.FreeEntry(RecordReference(table->Item(uint32_t(index))));
  // Records behind the removed one: with 5 records and index 1, the 3 at positions 2 to 4 move
  // down by one.
  uint32_t after = table->Count() - uint32_t(index) - 1;
  if (after) {
    std::memmove(table->Item(uint32_t(index)), table->Item(uint32_t(index) + 1),
                 size_t(after) * kTypeRecordBytes);
  }
  table->SetCount(table->Count() - 1);
  // The records after it moved down one place, as the memmove already cost.
  slot->records.erase(key.id);
  for (uint32_t i = uint32_t(index); i < table->Count(); ++i) slot->records[RecordId(table->Item(i))] = i;
  changed_ = true;
  SetError(kResultOK);
  return true;
}

// Answers the key as stored, with its name and options, whatever name the caller passed. This
// needs an open file but not a writable one.
bool CResourceEnv::GetResEntry(const CResRef& key, CResEntry& entry) {
  if (!IsOpen()) return Fail(kResultNotHandled);
  TypeSlot* slot = FindType(key.type);
  int64_t index = FindRecord(slot, key.id);
  if (index < 0) return Fail(kResultNotFound);
  // An index of 0 or more means that a slot was found, so slot is not null here.
  CHolder hold(slot->table);
  if (!hold.IsHeld()) return Fail(kResultOutOfMemory);
  const uint8_t* r = slot->table->Item(uint32_t(index));
  uint32_t reference = RecordReference(r);
  if (!cmFile_.IsEntry(reference)) return Fail(kResultNotFound);  // a record damaged by a caller
  CResRef stored;
  RecordKey(r, slot->type, stored);
  entry.SetKey(stored);
  entry.SetReference(reference);
  SetError(kResultOK);
  return true;
}

// The lookup of GetResEntry with an error code as its result; reference is left alone on failure.
int32_t CResourceEnv::FindEntry(const CResRef& key, uint32_t& reference) {
  CResEntry entry;
  if (!GetResEntry(key, entry)) return Error();
  reference = entry.Reference();
  return kResultOK;
}

// Hands out the live table, which stays owned here. A caller may reorder or change its records,
// which is why FindRecord, GetResEntry and WriteTo check what they read.
CSpoolTable* CResourceEnv::GetResTypeTable(const char* type) {
  TypeSlot* slot = IsOpen() ? FindType(type) : nullptr;
  if (!slot || slot->table->Count() == 0) {
    Fail(kResultNotFound);
    return nullptr;
  }
  SetError(kResultOK);
  return slot->table;
}

std::vector<std::string> CResourceEnv::TypeNames() const {
  std::vector<std::string> names;
  if (!IsOpen()) return names;
  for (const TypeSlot& slot : types_) {
    // A type whose records have been removed still has its slot but is not listed.
    if (slot.table && slot.table->Count() > 0)
      names.emplace_back(slot.type, strnlen(slot.type, sizeof slot.type));
  }
  return names;
}

// Ids in table order. An unknown type, a closed file and a table that cannot be held give an empty
// list without setting an error.
std::vector<int32_t> CResourceEnv::ResTypeIds(const char* type) {
  std::vector<int32_t> ids;
  TypeSlot* slot = IsOpen() ? FindType(type) : nullptr;
  if (!slot) return ids;
  CHolder hold(slot->table);
  if (!hold.IsHeld()) return ids;
  for (uint32_t i = 0; i < slot->table->Count(); ++i) ids.push_back(RecordId(slot->table->Item(i)));
  return ids;
}

// Searches the records in order, and the first match wins. The comparison stops after 31
// characters, so a longer name still finds the record that was stored with it cut. An empty name
// finds the first record without one.
bool CResourceEnv::NameToIdentity(const char* type, const char* name, int32_t& id) {
  TypeSlot* slot = IsOpen() ? FindType(type) : nullptr;
  if (slot && name) {
    CHolder hold(slot->table);
    if (!hold.IsHeld()) return Fail(kResultOutOfMemory);
    for (uint32_t i = 0; i < slot->table->Count(); ++i) {
      const uint8_t* r = slot->table->Item(i);
      if (std::strncmp(reinterpret_cast<const char*>(r + kRecName), name, CResRef::kNameBytes - 1) == 0) {
        id = RecordId(r);
        SetError(kResultOK);
        return true;
      }
    }
  }
  return Fail(kResultNotFound);
}

bool CResourceEnv::PutEntryBytes(const CResRef& key, const void* bytes, uint32_t length) {
  CResEntry entry;
  // Any failed lookup leads to an attempt to add, which then reports its own error. A key that
  // exists keeps its stored name and options; just its bytes are replaced.
  if (!GetResEntry(key, entry)) {
    if (!AddResEntry(key) || !GetResEntry(key, entry)) return false;
  }
  int32_t err = cmFile_.AllocateEntry(entry.Reference(), length);
  if (!err) err = cmFile_.WriteEntryPartial(entry.Reference(), bytes, 0, length);
  return err ? Fail(err) : true;
}

// When the key is missing, bytes is left alone; when reading fails it has already been resized, so
// its contents count only on true.
bool CResourceEnv::GetEntryBytes(const CResRef& key, std::vector<uint8_t>& bytes) {
  CResEntry entry;
  if (!GetResEntry(key, entry)) return false;
  uint32_t length = 0;
  int32_t err = cmFile_.EntryLength(entry.Reference(), length);
  if (!err) {
    bytes.resize(length);
    err = cmFile_.ReadEntryPartial(entry.Reference(), bytes.data(), 0, length);
  }
  return err ? Fail(err) : true;
}

int32_t CResourceEnv::Load(CFile& file) {
  int64_t size = 0;
  int32_t err = file.GetFSize(size);
  if (err) return err;
  if (size < int64_t(sizeof kMagic)) return kResultNotResourceFile;
  uint8_t magic[sizeof kMagic];
  int64_t n = sizeof magic;
  // The first 8 bytes are checked before the whole is read, so a large file of another kind is
  // turned down without allocating its size.
  if ((err = file.Read(magic, n)) != kResultOK) return err;
  if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) return kResultNotResourceFile;
  if (size < kHeaderBytes) return kResultEndOfFile;
  if (uint64_t(size) > kMaxFileBytes) return kResultTooLarge;

  CMemBlock image{size_t(size)};
  if (!image.IsValid()) return kResultOutOfMemory;
  // Parse expects the image to begin with the header, so the bytes already read are read again.
  if ((err = file.SetFilePos(0)) != kResultOK) return err;
  n = size;
  if ((err = file.Read(image.Bytes(), n)) != kResultOK) {
    // The size was asked just before, so running out of bytes early is reported as a damaged file.
    return err == kResultEndOfFile ? kResultBadFormat : err;
  }
  return Parse(image.Bytes(), size_t(size));
}

// Builds the tables from a complete image. It repeats Load's checks because the constructor that
// takes bytes comes here directly. It expects types_ to be empty, and on an error the caller
// clears what was added.
int32_t CResourceEnv::Parse(const uint8_t* bytes, size_t size) {
  if (!bytes || size < sizeof kMagic || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
    return kResultNotResourceFile;
  }
  if (size < kHeaderBytes) return kResultEndOfFile;
  if (uint64_t(size) > kMaxFileBytes) return kResultTooLarge;
  const uint32_t length = uint32_t(size);

  CByteReader header(bytes, length, Endian::Little);
  header.Skip(sizeof kMagic);
  uint32_t version = header.U32();
  // Creator and type are stored big-endian between little-endian fields, hence the switch and the
  // switch back.
  header.SetEndian(Endian::Big);
  FourCC creator = header.U32();
  FourCC type = header.U32();
  header.SetEndian(Endian::Little);
  uint32_t count = header.U32();
  uint32_t indexOffset = header.U32();
  uint32_t storedLength = header.U32();
  if (header.Failed()) return kResultBadFormat;
  // A later version of the container is not read as this one: it says so, unlike damage.
  if (version > kVersion) return kResultNewerVersion;
  if (version != kVersion) return kResultBadFormat;
  // An image shorter than its header says has been cut off; one that is longer is damaged. The two
  // get different errors.
  if (storedLength > length) return kResultEndOfFile;
  if (storedLength != length) return kResultBadFormat;
  if (indexOffset < kHeaderBytes || indexOffset > length) return kResultBadFormat;
  // The index must fill the rest of the image exactly. The product is taken in 64 bits, as a count
  // of 0x10000000 times 72 would wrap in 32. This also ties count to the real size before slotOf
  // is allocated from it.
  if (uint64_t(count) * kIndexRecordBytes != uint64_t(length - indexOffset)) return kResultBadFormat;

  auto readRecord = [&](uint32_t i, CResRef& key, uint32_t& offset, uint32_t& dataLength) {
    const uint8_t* rec = bytes + indexOffset + size_t(i) * kIndexRecordBytes;
    key.Read(rec);
    byteorder::Get(rec, kIndexRecordBytes, 56, Endian::Little, offset);
    byteorder::Get(rec, kIndexRecordBytes, 60, Endian::Little, dataLength);
  };
  // First every record is checked and its type found, so that each type table is sized once;
  // then the records are added in file order.
  std::vector<uint32_t> slotOf(count);
  std::vector<uint32_t> perType;
  CResRef key;
  uint32_t offset = 0, dataLength = 0;
  for (uint32_t i = 0; i < count; ++i) {
    readRecord(i, key, offset, dataLength);
    // The offset is compared with indexOffset first, so the subtraction cannot wrap. With the
    // index at 100, data at 32 may be up to 68 bytes long; an empty entry may lie right at the
    // index.
    if (!key.HasType() || offset < kHeaderBytes || offset > indexOffset ||
        dataLength > indexOffset - offset) {
      return kResultBadFormat;
    }
    TypeSlot* slot = FindType(key.type);
    if (!slot && !(slot = AddType(key.type))) return kResultOutOfMemory;
    // Kept as a position, since a later AddType may move the slots.
    slotOf[i] = uint32_t(slot - types_.data());
    // Slots are numbered in order of first appearance, so a new type's number equals the size of
    // perType. Types A, B, A give slotOf 0, 1, 0 and perType 2, 1.
    if (slotOf[i] == perType.size()) perType.push_back(0);
    ++perType[slotOf[i]];
  }
  for (size_t t = 0; t < types_.size(); ++t) {
    if (!Reserve(types_[t].table, perType[t])) return kResultOutOfMemory;
    types_[t].records.reserve(perType[t]);
  }
  for (uint32_t i = 0; i < count; ++i) {
    readRecord(i, key, offset, dataLength);
    TypeSlot& slot = types_[slotOf[i]];
    CSpoolTable* table = slot.table;
    // One key twice.
    if (!slot.records.emplace(key.id, table->Count()).second) return kResultBadFormat;
    uint32_t reference = cmFile_.NewEntryWith(bytes + offset, dataLength);
    if (!reference) return kResultOutOfMemory;
    CHolder hold(table, true);
    if (!hold.IsHeld()) return kResultOutOfMemory;
    FillRecord(table->Item(table->Count()), key, reference);
    table->SetCount(table->Count() + 1);
  }
  // Taken over after the records are in, so a failed parse leaves creator_ and type_ unchanged.
  creator_ = creator;
  type_ = type;
  return kResultOK;
}

// Builds the complete image in memory and passes it on in one piece, so a failure while collecting
// or reading entries leaves the target untouched. The layout is header, data, index.
int32_t CResourceEnv::WriteTo(const CFileSp& target) {
  // Gather the entries in file order: types in order, each type's records in table order. A
  // record whose reference is not an entry, or repeats one, is skipped rather than trusted.
  struct Item {
    CResRef key;
    uint32_t reference;
    uint32_t length;
  };
  std::vector<Item> items;
  std::vector<bool> seen;
  uint64_t dataBytes = 0;
  for (TypeSlot& slot : types_) {
    CHolder hold(slot.table);
    if (!hold.IsHeld()) return kResultOutOfMemory;
    for (uint32_t i = 0; i < slot.table->Count(); ++i) {
      const uint8_t* r = slot.table->Item(i);
      uint32_t reference = RecordReference(r);
      uint32_t length = 0;
      // The length query doubles as the test that the reference names an entry.
      if (cmFile_.EntryLength(reference, length) != kResultOK) continue;
      if (reference >= seen.size()) seen.resize(size_t(reference) + 1, false);
      // Of several records with one reference the first is written, so its bytes go into the file
      // once.
      if (seen[reference]) continue;
      seen[reference] = true;
      Item item;
      RecordKey(r, slot.type, item.key);
      item.reference = reference;
      item.length = length;
      items.push_back(item);
      dataBytes += length;
    }
  }
  // Entries of 10 and 20 bytes put the index at 32 + 30 = 62 and make a total of 62 + 2 * 72 =
  // 206. The sum is in 64 bits so that the limit is tested before anything is narrowed to 32.
  uint64_t total = kHeaderBytes + dataBytes + uint64_t(items.size()) * kIndexRecordBytes;
  if (total > kMaxFileBytes) return kResultOutOfMemory;

  CMemBlock image{size_t(total)};
  if (!image.IsValid()) return kResultOutOfMemory;
  uint8_t* out = image.Bytes();
  uint32_t indexOffset = uint32_t(kHeaderBytes + dataBytes);
  CByteWriter w(out, size_t(total), Endian::Little);
  w.Bytes(kMagic, sizeof kMagic);
  w.U32(kVersion);
  w.Zeros(8);  // creator and type, written big-endian below so that they read as text
  // Bytes 12 to 19 were passed over by the writer, so the count that follows lands at byte 20.
  byteorder::Put(out, size_t(total), 12, Endian::Big, creator_);
  byteorder::Put(out, size_t(total), 16, Endian::Big, type_);
  w.U32(uint32_t(items.size()));
  w.U32(indexOffset);
  w.U32(uint32_t(total));
  uint32_t offset = kHeaderBytes;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    if (item.length && cmFile_.ReadEntryPartial(item.reference, out + offset, 0, item.length) != kResultOK) {
      return kResultIOError;
    }
    // Data and index are filled side by side: the record goes to its fixed place while offset
    // moves along the data.
    uint8_t* rec = out + indexOffset + i * kIndexRecordBytes;
    item.key.Write(rec);
    byteorder::Put(rec, kIndexRecordBytes, 56, Endian::Little, offset);
    byteorder::Put(rec, kIndexRecordBytes, 60, Endian::Little, item.length);
    offset += item.length;
  }
  // The writer keeps note of a failed write, so one test after the header covers its fields.
  if (w.Failed()) return kResultIOError;

  return CSafeSave::WriteReplacing(target, out, int64_t(total), creator_, type_);
}

// Writes whether or not anything has changed. The changed marks are cleared after success alone,
// so a failed save leaves the changes for a later attempt or for Close.
int32_t CResourceEnv::Save() {
  if (!IsOpen()) return kResultNotHandled;
  if (!cmFile_.IsWritable()) return kResultWriteDenied;
  if (spec_.IsEmpty()) return kResultBadName;
  int32_t err = WriteTo(spec_);
  if (err) {
    SetError(err);
    return err;
  }
  exists_ = true;
  changed_ = false;
  cmFile_.SetChanged(false);
  return kResultOK;
}

// Save writes to spec_, so the new name is put in first and the old one restored on failure. After
// success, later saves go to the new file.
int32_t CResourceEnv::SaveAs(const CFileSp& spec) {
  CFileSp previous = spec_;
  spec_ = spec;
  int32_t err = Save();
  if (err) spec_ = previous;
  return err;
}

// Saves when the file is writable, changed and named; a second call does nothing and answers
// kResultOK.
int32_t CResourceEnv::Close() {
  if (!valid_ || closed_) return kResultOK;
  int32_t err = kResultOK;
  if (cmFile_.IsWritable() && IsChanged() && !spec_.IsEmpty()) err = Save();
  // Set after the save, because Save turns down a file that is not open. It is set after a failed
  // save too, so the error returned here is the caller's one notice.
  closed_ = true;
  return err;
}
