#pragma once
// A picture set with the index of the picture shown. Pictures are shared, so copying a set out of
// a resource file costs no pixels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quorl/CImage.h"

class CIxImage {
 public:
  CIxImage() = default;
  CIxImage(std::string name, std::vector<std::shared_ptr<CImage>> pictures)
      : name_(std::move(name)), pictures_(std::move(pictures)) {}

  const std::string& Name() const { return name_; }
  int32_t Count() const { return int32_t(pictures_.size()); }
  int32_t Index() const { return index_; }
  // 0, or 16 when there is no such picture (the index stays).
  int32_t SetIndex(int32_t index);
  // Picture `index`, or the current one for -1; null when there is none.
  CImage* Image(int32_t index = -1) const;
  void Add(std::shared_ptr<CImage> picture) { pictures_.push_back(std::move(picture)); }

 private:
  std::string name_;
  std::vector<std::shared_ptr<CImage>> pictures_;
  int32_t index_ = 0;
};
