/*
 * Refuses an index outside the set, and looks pictures up by index, any negative one meaning the
 * current picture.
 */
#include "quorl/CIxImage.h"

#include "quorl/QuorlTypes.h"

int32_t CIxImage::SetIndex(int32_t index) {
  if (index < 0 || index >= Count()) return kResultOutOfRange;
  index_ = index;
  return kResultOK;
}

CImage* CIxImage::Image(int32_t index) const {
  if (index < 0) index = index_;
  if (index < 0 || index >= Count()) return nullptr;
  return pictures_[size_t(index)].get();
}
