#include "scene/animation/ElementIds.h"

#include <unordered_map>

namespace {

struct IdState {
  std::unordered_map<int32_t, uint32_t> holds;  // live id -> number of holders
  uint32_t next = 1;                            // next candidate, as unsigned so it wraps
  bool uniqueEntryIds = false;
};

IdState& IdTable() {
  static IdState state;
  return state;
}

}  // namespace

int32_t ElementIds::Allocate() {
  IdState& s = IdTable();
  // The counter walks the whole 32-bit range; a candidate that is 0 or still live is skipped.
  // With fewer than 2^32 - 1 live ids this always ends.
  for (;;) {
    const int32_t id = static_cast<int32_t>(s.next++);
    if (id == 0 || s.holds.count(id)) continue;
    s.holds[id] = 1;
    return id;
  }
}

void ElementIds::Claim(int32_t id) {
  if (id == 0) return;
  ++IdTable().holds[id];
}

void ElementIds::Release(int32_t id) {
  if (id == 0) return;
  auto& holds = IdTable().holds;
  auto it = holds.find(id);
  if (it == holds.end()) return;
  if (--it->second == 0) holds.erase(it);
}

bool ElementIds::IsLive(int32_t id) { return id != 0 && IdTable().holds.count(id) != 0; }

uint32_t ElementIds::LiveCount() { return static_cast<uint32_t>(IdTable().holds.size()); }

bool ElementIds::UniqueEntryIds() { return IdTable().uniqueEntryIds; }

void ElementIds::SetUniqueEntryIds(bool on) { IdTable().uniqueEntryIds = on; }
