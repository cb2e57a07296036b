#pragma once
// The process-wide allocator of element and track-entry ids. Ids are 32-bit, never 0, and unique
// among the ids currently live: an id handed out or claimed stays taken until it is released.
// Ids read from a document are claimed as they stand (an entry keeps its id); two holders of the
// same claimed id are counted, so the id becomes free only when both let go.
#include <cstdint>

class ElementIds {
 public:
  // A fresh id that no live holder has.
  static int32_t Allocate();
  // Registers an id that came from elsewhere (a document entry, a random redraw). 0 is ignored.
  static void Claim(int32_t id);
  // Lets go of one hold on the id; it becomes free when its last holder releases it. 0 is ignored.
  static void Release(int32_t id);
  static bool IsLive(int32_t id);
  static uint32_t LiveCount();

  // The unique entry ids switch: off at start; the scene save turns it off and the preset savers
  // turn it on. While on, an entry whose type and id are already taken in the target file draws
  // random ids until one is free.
  static bool UniqueEntryIds();
  static void SetUniqueEntryIds(bool on);
};
