#pragma once
// An element that shows a picture of its picture set, at an opacity (1 on look, 0.5 greyed,
// 0 hidden) and a logical origin (the picture point drawn at the element's top-left).
#include "quorl/CElement.h"
#include "quorl/CIxImage.h"

class CImElement : public CElement {
 public:
  CImElement(const std::string& name, const QRect& location = {}, char cls = 'i')
      : CElement(name, cls, location) {}

  CIxImage& Pictures() { return set_; }
  void SetPictures(const CIxImage& set, bool redraw = true);
  // Shows this picture until the index is next set.
  void SetImage(const CImage& image, bool redraw = true);
  // 0, or 16 for an index outside the set.
  int32_t SetIndex(int32_t index, bool redraw = true);
  int32_t Index() const { return set_.Index(); }
  // The picture shown now, or null.
  const CImage* Image() const;
  int32_t PictureCount() const { return set_.Count(); }

  double ImOpacity() const { return opacity_; }
  void SetImOpacity(double opacity, bool redraw = true);
  QPoint ImLogicalOrigin() const { return logicalOrigin_; }
  void SetImLogicalOrigin(QPoint origin, bool redraw = true);
  // Whether the picture's alpha under a canvas point reaches `threshold`.
  bool TestOpacity(QPoint canvas, int32_t threshold) const;

 protected:
  void DrawSelf(CImage& dest, const QRect& area) override;

 private:
  CIxImage set_;
  std::unique_ptr<CImage> shown_;
  CImage scratch_;  // what the image procedure fills before a draw
  double opacity_ = 1.0;
  QPoint logicalOrigin_{};
};
