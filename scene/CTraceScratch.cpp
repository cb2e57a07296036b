#include "scene/CTraceScratch.h"

#include "scene/C3dObject.h"
#include "scene/CBooleanHits.h"

CTraceScratch::CTraceScratch() = default;

CTraceScratch::~CTraceScratch() = default;

bool CTraceScratch::Prepare(const std::vector<C3dObject*>& objects) {
  if (!crossings_) {
    crossings_.reset(new CBooleanHits(CBooleanHits::kGrowth));
    if (!crossings_ || !crossings_->IsValid()) {
      crossings_.reset();
      return false;
    }
  }
  if (objects.size() != count_) {
    count_ = 0;
    if (!slots_.Make(objects.size()) || !mailboxes_.Make(objects.size())) return false;
    count_ = uint32_t(objects.size());
  }
  // A mailbox or memo of an earlier ray never matches a later serial, so both may stay; the
  // counts and lists, which outlive a ray, start again. An object in the place of another (even
  // at its address) gets a memo of its own class.
  for (uint32_t i = 0; i < count_; ++i) {
    CObjectScratch& slot = slots_[i];
    slot.owner = objects[i];
    slot.insideCount = 0;
    slot.hits.Clear();
    if (!slot.hits.IsValid() || !objects[i]->NewTraceMemo(slot.memo)) {
      count_ = 0;
      slots_.Reset();
      mailboxes_.Reset();
      return false;
    }
  }
  return true;
}
