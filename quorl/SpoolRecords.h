#pragma once
// The small records that create spooled blocks and tie them to resource entries, and the message
// record that storage procedures receive.
#include <cstdint>

#include "quorl/CResRef.h"

class CSpoolSys;
class CSpoolMem;
class CCmFile;

// Storage procedure of a block: (block, message, parameter) -> success. The parameter is a
// CStorageMsg. Procedures answer the messages they know and hand the rest to CSpoolMem::StorageP.
using StorageProc = bool (*)(CSpoolMem* block, int32_t message, void* parameter);
// Compound-file entry procedure of a resource entry's attachment. Kept with the attachment for
// callers that pass one; entries here are always read and written whole through the storage
// procedure, so it is never called.
using CFEntryProc = int32_t (*)(CSpoolSys* system, int32_t message, void* parameter);

// Storage messages.
enum : int32_t {
  kStorageRead = 0,         // load the block from its entry (file, reference, entryLength given)
  kStorageWrite = 1,        // store the block into its entry (file, reference given)
  kStorageParseHeader = 8,  // the stored header is in `header`; size the block for dataLength bytes
  kStorageBuildHeader = 9,  // fill `header` (headerSize bytes, zeroed) from the block
  kStorageHeaderSize = 10,  // answer the header size in headerSize
};

// What a storage procedure is handed. An entry is stored as headerSize header bytes followed by
// the block's bytes. The first word is the answer to kStorageHeaderSize.
struct CStorageMsg {
  int32_t headerSize = 0;
  uint8_t* header = nullptr;  // kStorageParseHeader, kStorageBuildHeader
  uint32_t dataLength = 0;    // kStorageParseHeader: stored bytes after the header
  CCmFile* file = nullptr;    // kStorageRead, kStorageWrite
  uint32_t reference = 0;     // the entry in that file
  uint32_t entryLength = 0;   // kStorageRead: the entry's whole length
};

// A spooled-memory reference; (-1, -1) means none.
struct CSmRef {
  int32_t a = -1;
  int32_t b = -1;
  bool IsNone() const { return a == -1 && b == -1; }
};

// Attachment parameters of a subscriber. flag bit 0 set: load the entry on subscribing.
struct CSuParms {
  uint8_t flag = 0;
  CResRef resRef;
  CSmRef smRef;
  StorageProc storage = nullptr;  // null: CSpoolMem::StorageP
  CFEntryProc entryProc = nullptr;
  int32_t limit = 0x3fffffff;

  CSuParms() = default;
  CSuParms(uint8_t f, const CResRef& ref, const CSmRef& sm, StorageProc proc, CFEntryProc entry, int32_t lim)
      : flag(f), resRef(ref), smRef(sm), storage(proc), entryProc(entry), limit(lim) {}
};

// Creation of a spooled block: its spool system and length in bytes.
struct CSuCreation {
  CSpoolSys* system = nullptr;
  uint32_t length = 0;
  uint32_t flag = 0;
  CSuCreation() = default;
  CSuCreation(CSpoolSys* sys, uint32_t bytes, uint32_t f = 0) : system(sys), length(bytes), flag(f) {}
};

// Creation of a spool table: its spool system, item size and initial capacity in items.
struct CStCreation {
  CSpoolSys* system = nullptr;
  uint32_t itemSize = 0;
  uint32_t count = 0;
  CStCreation() = default;
  CStCreation(CSpoolSys* sys, uint32_t size, uint32_t n) : system(sys), itemSize(size), count(n) {}
};

// Creation of a spool grid: spool system, bytes per cell, width and height in cells.
struct CSgCreation {
  CSpoolSys* system = nullptr;
  uint32_t bytesPerCell = 1;
  uint32_t width = 0;
  uint32_t height = 0;
  CSgCreation() = default;
  CSgCreation(CSpoolSys* sys, uint32_t cellBytes, uint32_t w, uint32_t h)
      : system(sys), bytesPerCell(cellBytes), width(w), height(h) {}
};

// Entry data of a compound file: four words that callers build as zeros.
struct CCFEntryData {
  uint32_t words[4] = {0, 0, 0, 0};
};
