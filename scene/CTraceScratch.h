#pragma once
// The object scratch of one tracing worker: its ray serials (the base), one mailbox (the serial
// of the last ray known to miss the object or tested against it) and one CObjectScratch per object
// of the render (both found through the object's trace index; the mailboxes apart, since the
// accelerator reads them for every candidate) and the crossing lists of the boolean groups.
// The serials count per worker: a mailbox or memo is only ever compared with serials of the
// worker that wrote it. The slots and the mailboxes keep to cache lines of their own, so that no
// other worker's writes take their lines away while this one traces.
#include <cstdint>
#include <memory>
#include <vector>

#include "math/CRayScratch.h"
#include "math/CacheLine.h"
#include "scene/CObjectScratch.h"

class C3dObject;
class CBooleanHits;

class CTraceScratch final : public CRayScratch {
 public:
  CTraceScratch();
  ~CTraceScratch();
  CTraceScratch(const CTraceScratch&) = delete;
  CTraceScratch& operator=(const CTraceScratch&) = delete;

  // One slot per object, in order, each with its class's memo and no inside count or hits; the
  // objects' trace indices must be their places in the list. False when memory fails.
  bool Prepare(const std::vector<C3dObject*>& objects);
  uint32_t Count() const { return count_; }
  CObjectScratch& Slot(uint32_t index) { return slots_[index]; }
  uint64_t* Mailboxes() { return mailboxes_.Items(); }
  // The boolean groups' crossing lists; null when they could not be made.
  CBooleanHits* Crossings() { return crossings_.get(); }

 private:
  uint32_t count_ = 0;
  CLineArray<CObjectScratch> slots_;
  CLineArray<uint64_t> mailboxes_;
  std::unique_ptr<CBooleanHits> crossings_;
};
