#pragma once
// A resource file: entries of bytes keyed by (type name, id), each with a name, kept in memory in
// a compound file and written to disk as one container (ResourceFileFormat.md). It is also a
// spool system: subscribers moved into it can be tied to its entries.
//
// Opening reads and checks the whole file; a file that is not ours answers 100, a damaged one 2,
// and neither is ever trusted further. Changes stay in memory until Save (or Close, which saves a
// changed writable file); saving writes a temporary file beside the target and swaps it in, so a
// failed save leaves the previous file as it was.
//
// The entries of one type form a type table: a spool table of 60-byte records in file order,
// word 0 the id, word 1 the compound-file reference, bytes 8-39 the name, 40-41 the option bytes,
// word 11 a mark that callers may use (not stored). Callers may reorder the records of a held
// table (then SetChanged): the file keeps the new order. Adding an entry may move a table's
// records, so a holder takes Item() again after adding.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "quorl/CCmFile.h"
#include "quorl/CFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CResEntry.h"
#include "quorl/CResRef.h"
#include "quorl/CSpoolSys.h"
#include "quorl/QuorlTypes.h"
#include "quorl/SpoolRecords.h"

class CSpoolTable;

class CResourceEnv : public CSpoolSys {
 public:
  static constexpr int32_t DefFormat = 1;
  static constexpr FourCC DefCreator = MakeFourCC("Qrlf");
  static constexpr FourCC DefType = MakeFourCC("Qres");
  static constexpr uint32_t kTypeRecordBytes = 60;
  static constexpr uint32_t kTypeRecordMarkOffset = 44;
  // What one read of a document or preset may allocate: a floor that the largest document of
  // little stored data fits in, and a share for every stored byte far above what any packing
  // gains on real data.
  static constexpr uint64_t kReadBudgetFloor = uint64_t(128) << 20;
  static constexpr uint64_t kReadBudgetPerStoredByte = 1024;

  // One read of the file's contents as a whole (a document, a preset): while it lasts, the read
  // budget is the floor and the share of the bytes the file holds; afterwards there is no limit.
  class BudgetedRead {
   public:
    explicit BudgetedRead(CResourceEnv& file);
    ~BudgetedRead() { file_.SetReadBudget(UINT64_MAX); }
    BudgetedRead(const BudgetedRead&) = delete;
    BudgetedRead& operator=(const BudgetedRead&) = delete;

   private:
    CResourceEnv& file_;
  };

  // Opens the file at spec. Read permission needs an existing file; write permission opens an
  // existing file or starts a new one (written on Save) with the creator and type given.
  // Pool, sort, flag, entry procedure and limit are accepted for callers that pass them.
  CResourceEnv(const CFileSp& spec, int32_t permission, int32_t format = DefFormat,
               FourCC creator = DefCreator, FourCC type = DefType, CMemPool* pool = nullptr, int32_t sort = 0,
               int32_t flag = 0, CFEntryProc entryProc = nullptr, int32_t limit = 0x3fffffff);
  // An empty container in memory, written with SaveAs.
  CResourceEnv(FourCC creator, FourCC type);
  // A container read from bytes in memory (checked like a file), written with SaveAs.
  CResourceEnv(const uint8_t* bytes, size_t length, int32_t permission);
  ~CResourceEnv() override;

  bool IsValid() const { return valid_; }
  bool IsOpen() const { return valid_ && !closed_; }
  bool IsWritable() const { return cmFile_.IsWritable(); }
  FourCC Creator() const { return creator_; }
  FourCC FileType() const { return type_; }
  const CFileSp& Spec() const { return spec_; }

  // Entries. Each answers false and sets Error() on failure.
  bool AddResEntry(const CResRef& key);     // 7 when the type and id exist
  bool RemoveResEntry(const CResRef& key);  // 6 when there is none
  bool GetResEntry(const CResRef& key, CResEntry& entry);
  // The type table of a type, or null (error 6) when the file holds no entry of it.
  CSpoolTable* GetResTypeTable(const char* type);
  // The ids of a type's entries in file order (empty when none).
  std::vector<int32_t> ResTypeIds(const char* type);
  // The type names of the file's entries, in file order.
  std::vector<std::string> TypeNames() const;
  // The id of the entry of that type with that name (the first in file order).
  bool NameToIdentity(const char* type, const char* name, int32_t& id);
  uint32_t EntryCount() const;
  // The bytes that the entries hold, together.
  uint64_t EntryBytes();

  // Convenience for whole entries: a new entry (or a replaced one) holding the bytes, and the
  // bytes of an entry.
  bool PutEntryBytes(const CResRef& key, const void* bytes, uint32_t length);
  bool GetEntryBytes(const CResRef& key, std::vector<uint8_t>& bytes);

  CCmFile& CmFile() { return cmFile_; }
  CCmFile* CompoundFile() override { return valid_ && !closed_ ? &cmFile_ : nullptr; }
  int32_t FindEntry(const CResRef& key, uint32_t& reference) override;

  // Marks the file changed (after reordering a type table).
  void SetChanged() { changed_ = true; }
  bool IsChanged() const { return changed_ || cmFile_.IsChanged(); }

  // Writes the container to its file (0 or an error); a failure leaves the old file intact.
  int32_t Save();
  int32_t SaveAs(const CFileSp& spec);
  // Saves a changed writable file, then refuses further use. 0 or the save's error.
  int32_t Close();

 private:
  // A type's table and an index of its records by id. The index is only a hint: callers may
  // reorder a table's records, so a record found through it is checked, and the index built again
  // from the table when it no longer agrees.
  struct TypeSlot {
    char type[CResRef::kTypeBytes];
    CSpoolTable* table;
    std::unordered_map<int32_t, uint32_t> records;
  };
  TypeSlot* FindType(const char* type);
  TypeSlot* AddType(const char* type);
  // Index of the key's record in its type table, -1 when none (the table is held meanwhile).
  int64_t FindRecord(TypeSlot* slot, int32_t id);
  static void IndexRecords(TypeSlot& slot);
  // Room for `count` records; a table grows by at least half its size, so adding n records one
  // by one costs O(n).
  static bool Reserve(CSpoolTable* table, uint32_t count);
  bool Fail(int32_t error);
  bool CheckWritable();
  int32_t Load(CFile& file);
  int32_t Parse(const uint8_t* bytes, size_t length);
  int32_t WriteTo(const CFileSp& target);
  void Clear();

  CFileSp spec_;
  CCmFile cmFile_;
  std::vector<TypeSlot> types_;                        // in file order
  std::unordered_map<std::string, size_t> typeIndex_;  // type name -> its place in types_
  FourCC creator_ = DefCreator;
  FourCC type_ = DefType;
  bool valid_ = false;
  bool closed_ = false;
  bool changed_ = false;
  bool exists_ = false;  // the file is on disk
};
