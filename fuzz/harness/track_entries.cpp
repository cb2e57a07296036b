// Reads arbitrary bytes as a track entry of every key kind. The first byte picks the reader; the
// rest is stored as the entry. A track that was read is evaluated, written and read again.
#include "fuzz/FuzzHarness.h"

#include "quorl/CResourceEnv.h"
#include "quorl/CSubscriber.h"
#include "scene/animation/CColorTrack.h"
#include "scene/animation/COrientTrack.h"
#include "scene/animation/CPointTrack.h"
#include "scene/animation/CScalarTracks.h"
#include "scene/animation/CVectorTrack.h"
#include "scene/animation/TrackEntries.h"

namespace {

using Reader = int32_t (*)(CTrackReadRecord&);
using Writer = int32_t (*)(CTrackWriteRecord&);

// Takes one track type through reading, evaluation, writing and a second reading. The reader and
// writer are passed in because several kinds share a track class or a writer and differ only in
// the other function.
template <class Track>
void ReadEntry(CResourceEnv& env, const CResRef& key, Reader read, Writer write) {
  CSubscriber buffer(CSuCreation(&env, 0));
  Track track;
  CTrackReadRecord in;
  in.track = &track;
  in.system = &env;
  in.buffer = &buffer;
  in.key = key;
  if (read(in) != kResultOK) return;
  typename Track::Value value{};
  // The track is given the address of value, so value has to stay in scope while Evaluate runs.
  track.SetLiveValue(&value);
  int32_t changed = 0;
  // Ten times from -1.0 to 3.5 in half steps, so negative and fractional times are tried as well
  // as whole ones.
  for (double t = -1.0; t < 4.0; t += 0.5) track.Evaluate(t, changed);
  CTrackWriteRecord out;
  out.track = &track;
  out.environment = &env;
  out.buffer = &buffer;
  // The copy goes under the next id, 2 for the key used here, which keeps the input entry from
  // being overwritten.
  out.key = CResRef(key.type, key.id + 1);
  if (write(out) != kResultOK) return;
  Track again;
  // The read record is reused with a fresh track and the new key; system and buffer stay the same.
  // The result is ignored, so this pass only has to finish.
  in.track = &again;
  in.key = out.key;
  read(in);
}

}  // namespace

int FuzzHarness_track_entries(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  CResourceEnv env(MakeFourCC("Tnv3"), MakeFourCC("TFil"));
  const CResRef key("Obj_eFuzz", 1);
  env.AddResEntry(key);
  if (!env.PutEntryBytes(key, data + 1, uint32_t(size - 1))) return 0;
  // Taking the remainder gives every first byte a reader: 7 reaches the default case and 10
  // selects case 2.
  switch (data[0] % 8) {
    case 0:
      ReadEntry<CIntTrack>(env, key, &ReadIntTrackEntry, &WriteTrackEntry32);
      break;
    case 1:
      ReadEntry<CFloatTrack>(env, key, &ReadTrackEntry32, &WriteTrackEntry32);
      break;
    case 2:
      ReadEntry<CDoubleTrack>(env, key, &ReadScalarTrackEntry, &WriteScalarTrackEntry);
      break;
    case 3:
      ReadEntry<CColorTrack>(env, key, &ReadColorTrackEntry, &WriteColorTrackEntry);
      break;
    case 4:
      ReadEntry<CVectorTrack>(env, key, &ReadVectorTrackEntry, &WriteVectorTrackEntry);
      break;
    case 5:
      ReadEntry<COrientTrack>(env, key, &ReadOrientTrackEntry, &WriteOrientTrackEntry);
      break;
    case 6:
      ReadEntry<COrientTrack>(env, key, &ReadOrientTrackEntry80, &WriteOrientTrackEntry);
      break;
    default:
      ReadEntry<CPointTrack>(env, key, &ReadPositionTrackEntry, &WritePositionTrackEntry);
      break;
  }
  return 0;
}
