#pragma once
// Animation tracks as entries of scene documents. Every track with keys is one entry, typed by
// its parameter's name, whose id the owning element keeps in its own record. An entry is a
// 148-byte header, the keys (a 44-byte head and the value, one record size per kind) and, when the
// track has a velocity curve, the curve's block. Records are written in our byte order with a
// byte-order word of 1 and read in either order.
#include <cstdint>

#include "quorl/CResRef.h"

class CAnimTrack;
class CResourceEnv;
class CSpoolMem;
class CSpoolSys;
class CSubscriber;
struct CSuParms;

namespace trackentry {
constexpr uint32_t kHeaderSize = 148;
constexpr uint32_t kKeyHeadSize = 44;
constexpr uint32_t kEaseHeadSize = 44;
constexpr uint32_t kEasePointSize = 28;
constexpr uint32_t kBlockKeyHeadSize = 60;
// Whole key records by kind.
constexpr uint32_t kInt32Record = 48;
constexpr uint32_t kScalarRecord = 52;
constexpr uint32_t kColorRecord = 56;
constexpr uint32_t kVectorRecord = 68;
constexpr uint32_t kOrientRecord76 = 76;
constexpr uint32_t kOrientRecord = 80;
constexpr uint32_t kPointRecord = 92;
}  // namespace trackentry

// What a reader is given: the track to fill, the document (a resource file's spool system), a
// buffer to load the entry into and the entry's key.
struct CTrackReadRecord {
  CAnimTrack* track = nullptr;
  CSpoolSys* system = nullptr;
  CSubscriber* buffer = nullptr;
  CResRef key;
};

// What a writer is given. A writer that must draw another id (unique ids on, id taken) leaves it
// in the key and in the track's entry id.
struct CTrackWriteRecord {
  CAnimTrack* track = nullptr;
  CResourceEnv* environment = nullptr;
  CSubscriber* buffer = nullptr;
  CResRef key;
};

// Readers: 0, 2 when the entry is not in the expected layout (the track is left without new keys
// and with its repeat mode), 9 when keys cannot be added, or the framework's error. The track
// must be of the reader's kind (1 otherwise).
int32_t ReadIntTrackEntry(CTrackReadRecord& record);     // 32-bit integer keys
int32_t ReadTrackEntry32(CTrackReadRecord& record);      // float keys
int32_t ReadScalarTrackEntry(CTrackReadRecord& record);  // double keys
int32_t ReadColorTrackEntry(CTrackReadRecord& record);
int32_t ReadVectorTrackEntry(CTrackReadRecord& record);
// The older orientation layout without spin counts, falling back to the current one.
int32_t ReadOrientTrackEntry(CTrackReadRecord& record);
int32_t ReadOrientTrackEntry80(CTrackReadRecord& record);
int32_t ReadPositionTrackEntry(CTrackReadRecord& record);  // spline points, read whole

// Writers: 0, 9 when the buffer cannot be sized, or the error of storing the entry.
int32_t WriteTrackEntry32(CTrackWriteRecord& record);  // float or 32-bit integer keys
int32_t WriteScalarTrackEntry(CTrackWriteRecord& record);
int32_t WriteColorTrackEntry(CTrackWriteRecord& record);
int32_t WriteVectorTrackEntry(CTrackWriteRecord& record);
int32_t WriteOrientTrackEntry(CTrackWriteRecord& record);
int32_t WritePositionTrackEntry(CTrackWriteRecord& record);

// The velocity curve block at `offset` of the loaded (held) buffer: the track gets a new curve of
// its own. 2 when the block is not in the expected layout, 9 out of memory.
int32_t ReadTrackEaseCurve(CTrackReadRecord& record, uint32_t offset);
// Appends the track's curve block to the buffer (held or not); nothing without points.
int32_t WriteTrackEaseCurve(CTrackWriteRecord& record);
// 44 + 28 per point for a curve with points, else 0.
uint32_t EaseBlockLength(const CAnimTrack& track);

// Adds the entry and stores the buffer's bytes under it. With unique ids on, a taken id draws
// random free ids (the key keeps the one used). A failure leaves the document as it was: an
// entry added here is removed again and an entry that was there keeps its bytes.
int32_t WriteDocEntry(CResourceEnv* environment, CSubscriber* buffer, CResRef& key);
// How a buffer subscribes to a document entry: flag 0 writes it, 1 reads it.
CSuParms DocEntryParms(uint8_t flag, const CResRef& key);
// Loads the entry's bytes into the buffer (which moves into the document's spool system).
int32_t ReadDocEntry(CSpoolSys* system, CSubscriber* buffer, const CResRef& key);

// Adds the entry's key to the document. With unique ids on, a taken id draws random free ids (the
// key keeps the one used). `added` tells whether this call made the entry (false: it was there).
// 0, or the document's error when the entry neither exists nor can be made.
int32_t AddDocEntry(CResourceEnv* environment, CResRef& key, bool& added);
