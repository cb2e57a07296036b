#pragma once
// Import of the oldest scene and preset files: flat big-endian files of an 88-byte header, an
// optional 6310-byte world record and a chain of object records. The reader reads the header and
// the records' headers first and then only the bytes they name, never the file as a whole, and
// no more than its budget in all; every offset, length and count is checked against the file's
// size before anything is read or made, so a malformed file is refused with 2 and leaves the
// destination as it was.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "files/legacy/CFlatObjRecord.h"
#include "files/legacy/FlatObjectImport.h"

class C3dBaseMaterial;
class C3dBaseSky;
class C3dSunLight;
class C3dObject;
class CElementTable;
class CFlatTextureList;

class CFlatFileReader {
 public:
  static constexpr size_t kHeaderSize = 88;
  static constexpr size_t kWorldSize = 6310;
  static constexpr size_t kRecordSize = 518;
  static constexpr size_t kRecordHeaderSize = 112;
  static constexpr size_t kSkyPresetSize = 694;
  static constexpr size_t kTextureRecordSize = 232;
  static constexpr size_t kSharedNameSize = 32;
  static constexpr size_t kTextureNameOffset = 198;
  // Its results: kResultBadFormat for a damaged record table, kResultNotFound without a world
  // record, kResultNoMorePresets past the last preset, kResultNotResourceFile without the
  // format's mark and kResultEndOfFile for a file shorter than its header.

  // Reads from a copy of bytes in memory.
  CFlatFileReader(const uint8_t* data, size_t size);
  ~CFlatFileReader();
  CFlatFileReader(const CFlatFileReader&) = delete;
  CFlatFileReader& operator=(const CFlatFileReader&) = delete;
  // The largest file the format can address.
  static constexpr uint64_t kMaxFileBytes = UINT32_MAX;
  // What one reader may read in all beyond the file's own size (a texture or picture stored once
  // is read again for every preset that names it).
  static constexpr uint64_t kBudgetBeyondFile = uint64_t(128) << 20;

  // A reader of the file at the path, which stays open while the reader lives. A file that
  // cannot be opened gives the reason (-43 missing, -5000 no permission, -1302 a folder, pipe or
  // device, at once), one whose size cannot be read -36, a file larger than the format can
  // address 104.
  static int32_t Open(const char* path, std::unique_ptr<CFlatFileReader>& out);

  // Imports every object of the file into the table; with world the file must have a world
  // record (6 when it has none), which gives the main camera, the sun and the sky first. Objects keep the
  // link ids of their records in their read states for ResolveGroupLinks. On any failure the table is left as
  // it was.
  int32_t ImportScene(CElementTable& table, bool withWorld);
  // Converts the material of the next object record into the record buffer (its blocks are
  // filled too); 25 once every record has been read.
  int32_t ReadMaterialPreset(CFlatObjRecord& record);
  // Fills the sky and the sun from the next sky preset record; 25 once every record has been
  // read, 2 when the records do not fit in the file.
  int32_t ReadSkyPreset(C3dBaseSky& sky, C3dSunLight& sun);
  // The header, then the headers of the whole chain of object records; the answer is kept. A
  // caller asks before it changes anything for the file, so a file that is none changes nothing.
  int32_t CheckFile();
  // Whether the file has a world record (its main camera, sun and sky); known once CheckFile
  // answered 0.
  bool HasWorld() const { return worldOffset_ != 0; }

 private:
  struct Span {
    size_t offset = 0;
    size_t length = 0;
  };
  struct RecordLayout {
    size_t start = 0;
    bool hasMain = false;
    Span main;
    Span textures[CFlatObjRecord::kSlots];
    Span pictures[CFlatObjRecord::kSlots];
  };

  class Source;
  class MemorySource;
  class FileSource;
  explicit CFlatFileReader(std::unique_ptr<Source> source);

  // Reads `length` bytes at `offset` into `out` (resized to them) and charges them to the budget:
  // 0, 2 when they are not all in the file, 9 beyond the budget, 6 when they cannot be read.
  int32_t Read(size_t offset, size_t length, std::vector<uint8_t>& out);
  int32_t CheckRecord(size_t start, RecordLayout& out, size_t& next);
  // Reads the world record, once.
  int32_t CheckWorld();
  int32_t FillRecord(const RecordLayout& layout, CFlatObjRecord& record);
  int32_t ImportObject(CFlatObjRecord& record, CElementTable& table, CFlatTextureList& shared,
                       const FlatFamilyColours* families, C3dObject*& out) const;
  // Replaces each 32-byte texture block (a name) by the 232-byte record of that name stored with
  // some record of the file, and each 32-byte picture block by the picture block of that name, or
  // empties the block when there is none.
  int32_t ResolveTextureNames(CFlatObjRecord& record);
  // The names of the stored texture records and picture blocks, read once at the first search.
  int32_t IndexSharedNames();

  std::unique_ptr<Source> source_;
  uint64_t size_ = 0;
  uint64_t budget_ = 0;  // what may still be read
  std::vector<uint8_t> header_;
  bool checked_ = false;
  int32_t checkResult_ = 0;
  size_t worldOffset_ = 0;
  size_t worldLength_ = 0;
  std::vector<uint8_t> world_;
  std::vector<RecordLayout> records_;
  struct NamedSpan {
    std::array<uint8_t, kSharedNameSize> name;
    Span span;
  };
  bool namesIndexed_ = false;
  std::vector<NamedSpan> textureNames_;
  std::vector<NamedSpan> pictureNames_;
  size_t nextPreset_ = 0;
  size_t nextSkyPreset_ = 0;
};
