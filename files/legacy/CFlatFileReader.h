#pragma once
// Import of the oldest scene and preset files: flat big-endian files of an 88-byte header, an
// optional 6310-byte world record and a chain of object records. The reader works on the file's
// bytes in memory; every offset, length and count is checked against them before anything is
// made, so a malformed file is refused with 2 and leaves the destination as it was.
#include <cstddef>
#include <cstdint>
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
  // Results beyond the framework's: no world record; no more presets. A file without the
  // format's mark is not one of ours (100); one shorter than its header is cut short (-39).
  static constexpr int32_t kResultMalformed = 2;
  static constexpr int32_t kResultNoWorld = 6;
  static constexpr int32_t kResultNoMorePresets = 25;

  // Keeps a copy of the file's bytes.
  CFlatFileReader(const uint8_t* data, size_t size);
  // The largest file the format can address.
  static constexpr uint64_t kMaxFileBytes = UINT32_MAX;

  // Reads the whole file; a file that cannot be opened gives the reason (-43 missing, -5000 no
  // permission, -1302 a folder, pipe or device, at once), one that cannot be read -36, a file
  // larger than the format can address 104.
  static int32_t ReadFile(const char* path, std::vector<uint8_t>& out);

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

  const uint8_t* At(size_t offset) const { return bytes_.data() + offset; }
  // The header, then the whole chain of object records; the answer is kept.
  int32_t CheckFile();
  int32_t CheckRecord(size_t start, RecordLayout& out, size_t& next) const;
  int32_t CheckWorld() const;
  void FillRecord(const RecordLayout& layout, CFlatObjRecord& record) const;
  int32_t ImportObject(CFlatObjRecord& record, CElementTable& table, CFlatTextureList& shared,
                       const FlatFamilyColours* families, C3dObject*& out) const;
  // Replaces each 32-byte texture block (a name) by the 232-byte record of that name stored with
  // some record of the file, and each 32-byte picture block by the picture block of that name, or
  // empties the block when there is none.
  void ResolveTextureNames(CFlatObjRecord& record) const;

  std::vector<uint8_t> bytes_;
  bool checked_ = false;
  int32_t checkResult_ = 0;
  size_t worldOffset_ = 0;
  size_t worldLength_ = 0;
  std::vector<RecordLayout> records_;
  size_t nextPreset_ = 0;
  size_t nextSkyPreset_ = 0;
};
