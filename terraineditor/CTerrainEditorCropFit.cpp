// The crop frame over the 2D preview: dragging and resizing it, drawing it, and the two
// operations on the framed square ("crop" blows it up to the whole terrain, "fit" shrinks the
// whole terrain into it).
#include <algorithm>
#include <cstdint>

#include "app/ButtonBehaviours.h"
#include "app/ElementBinding.h"
#include "quorl/CAppl.h"
#include "quorl/CBackend.h"
#include "quorl/CBusyPointer.h"
#include "quorl/CConsole.h"
#include "quorl/CElement.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/QGeometry.h"
#include "quorl/QuorlResults.h"
#include "scene/animation/CSharedSpool.h"
#include "terrain/C3dHeightField.h"
#include "terrain/HeightMapPictures.h"
#include "terrain/TerrainGridOps.h"
#include "terraineditor/CHeightGridHolder.h"
#include "terraineditor/CIndexedImageGrid.h"
#include "terraineditor/CTerrainEditor.h"
#include "terraineditor/CropFrameGeometry.h"
#include "terraineditor/TerrainPreviewGeometry.h"

namespace {

// The 2D preview's word where the pointer's tracking leaves the part of the frame under it.
constexpr int32_t kFramePartWord = 3;
// Below this the frame's border has no room for its dotted line.
constexpr int32_t kSmallestFramedSpan = 10;
// XOR with this mask flips the low 24 bits of a pixel and leaves its top byte alone: 0xFF102030
// becomes 0xFFEFDFCF, and a second XOR brings back the first value.
constexpr uint32_t kColourBits = 0x00FFFFFFu;

}  // namespace

// The crop frame gets the press first, and PaintPreview receives it when the frame declines it
// without an error.
int32_t CTerrainEditor::PressOn2dPreview(QPoint press) {
  if (CropShown() && preview2d_) {
    const QPoint local = QuorlDesktopToLocal(press);
    const QPoint p{local.x - rect2d_.left, local.y - rect2d_.top};
    int32_t result = kResultOK;
    if (DragCropFrame(p, Preview2dWidth(), result)) return result;
    // DragCropFrame also returns false when a redraw failed during the drag. Without this test
    // such a press would go on to paint.
    if (result != kResultOK) return result;
  }
  return PaintPreview(press);
}

// Follows the pointer in its own loop until the button is released. True means the press belonged
// to the frame, even if nothing moved, so it must not paint as well. False with kResultOK means it
// was not for the frame, and false with another result means a redraw failed.
bool CTerrainEditor::DragCropFrame(QPoint press, int32_t previewSize, int32_t& result) {
  result = kResultOK;
  if (!preview2d_ || !cropItem_) return false;
  const int32_t part = int32_t(preview2d_->Value(kFramePartWord));
  // The part is used up by this press, so a later press needs the tracking to set it again.
  preview2d_->SetValue(kFramePartWord, cropframe::kNone);
  if (part < cropframe::kInside || part > cropframe::kBottomLeft) return false;
  CAppl* appl = CAppl::Appl();
  if (!appl) return false;
  const QRect start = cropItem_->Location();
  // Moving keeps this distance between pointer and frame corner. With the frame's left at 40 and a
  // press at 55 the offset is 15, so a pointer at 70 asks for a left of 55.
  const QPoint offset{press.x - start.left, press.y - start.top};
  QPoint last = press;
  bool movedAtAll = false;
  while (ButtonStillHeld(CConsole::Console())) {
    const QPoint p = PointerIn2d();
    bool moved = false;
    if (!(p == last)) {
      const QRect old = cropItem_->Location();
      QRect frame = old;
      if (part == cropframe::kInside) {
        frame = cropframe::MoveFrameTo(old, QPoint{p.x - offset.x, p.y - offset.y});
      } else {
        QPoint corner{};
        if (cropframe::DragCorner(frame, part, p, corner))
          appl->MoveCursorTo(LocalToQuorlDesktop({rect2d_.left + corner.x, rect2d_.top + corner.y}));
      }
      frame = cropframe::KeepInside(frame, previewSize);
      // A frame pushed against the preview's edge can come out unchanged, and then nothing is
      // invalidated or counted as a move.
      if (!(frame == old)) {
        cropItem_->SetLocation(frame, false);
        // The union covers the old place too, where the previous dots must be wiped. The shift
        // goes from preview coordinates to those of rect2d_.
        const QRect changed = QOffset(QUnion(old, frame), rect2d_.left, rect2d_.top);
        Invalidate(&changed);
        moved = movedAtAll = true;
      }
      last = p;
    }
    const bool renderNow = spin_ || ((appl->ControlDown() || livePreview_) && moved);
    if (int32_t err = Redraw(renderNow, false, false, nullptr, nullptr)) {
      result = err;
      return false;
    }
  }
  if (movedAtAll) result = Redraw(true, !spin_, false, nullptr, nullptr);
  return true;
}

// Returns 0 when the dots were drawn and 1 when the picture is too small. A side of 11 pixels is
// refused, since 11 - 1 is not above 10, and 12 is the smallest accepted.
int32_t CTerrainEditor::DrawCropFrame(CImage& picture) {
  const int32_t w = picture.Width(), h = picture.Height();
  if (w - 1 <= kSmallestFramedSpan || h - 1 <= kSmallestFramedSpan) return 1;
  uint32_t* pixels = picture.Pixels();
  auto invert = [pixels, w](int32_t x, int32_t y) {
    pixels[size_t(y) * size_t(w) + size_t(x)] ^= kColourBits;
  };
  for (int32_t x = 0; x < w; x += 2) {
    invert(x, 0);
    invert(x, h - 1);
  }
  // Starting at 1 keeps the top corners out of this loop. A second flip at (0, 0) would cancel the
  // one made by the row loop.
  for (int32_t y = 1; y < h; y += 2) {
    invert(0, y);
    invert(w - 1, y);
  }
  return 0;
}

// The frame is drawn over what the canvas picture already holds: its square is taken out,
// framed, and the part inside the redrawn area put back.
int32_t CTerrainEditor::CropFrameDrawProc(CElement* element, CImage& dest, const QRect& area) {
  if (!element) return kResultOK;
  const QRect frame = element->PhLocation();
  CImage square(frame.right - frame.left, frame.bottom - frame.top);
  if (!square.IsValid()) return kResultOutOfMemory;
  square.Blit(dest, frame, 0, 0);
  if (DrawCropFrame(square) != 0) return kResultOK;
  // The dots are made by inversion, so a pixel outside the area that still shows an earlier dot
  // would lose it if it were written back.
  const QRect shown = QIntersect(QIntersect(frame, area), dest.Bounds());
  if (QIsEmpty(shown)) return kResultOK;
  dest.Blit(square, QOffset(shown, -frame.left, -frame.top), shown.left, shown.top);
  return kResultOK;
}

// Resamples from the undo copy into the live one, so that no sample is read after it was
// overwritten. TakeUndoCopy therefore supplies the source as well as the way back.
int32_t CTerrainEditor::CropOrFit(bool fit) {
  if (!liveCopy_ || !undoCopy_ || !grid2d_) return kResultNotHandled;
  if (TakeUndoCopy() != kResultOK) return kResultNotHandled;
  {
    CHeightGridHolder undo(undoCopy_.get());
    CHeightGridHolder live(liveCopy_.get());
    if (!undo.Held() || !live.Held()) return kResultOutOfMemory;
    CBusyPointer busy;
    const int32_t w = Preview2dWidth();
    const QRect r = cropItem_->Location();
    // The fields are filled in the order top, left, bottom, right. With a preview 256 wide, a left
    // of -5 becomes 0 and a right of 260 becomes 256.
    const CiRect clipped{std::max(r.top, 0), std::max(r.left, 0), std::min(r.bottom, w),
                         std::min(r.right, w)};
    const int32_t n = live.Side();
    const TerrainRegion region = terrainpreview::CropRectToGrid(clipped, n);
    const bool done = fit ? ShrinkToRegion(undo.Samples(), live.Samples(), n, region)
                          : StretchRegion(undo.Samples(), live.Samples(), n, region);
    if (!done) return kResultNotHandled;
  }
  if (!fit) {
    // The kept square now fills the map: a frame left over it would frame nothing that was kept.
    if (auto* on = dynamic_cast<CImElement*>(on_)) SetElementImageIndex(on, 0, true);
    if (auto* off = dynamic_cast<CImElement*>(off_)) SetElementImageIndex(off, 1, true);
    cropItem_->Hide();
  }
  if (DrawLiveTo2d()) return kResultOutOfMemory;
  if (int32_t err = Redraw(true, !spin_, true, nullptr, nullptr)) return err;
  if (int32_t err = RefreshShownPanel()) return err;
  // The key comes last, so a failure in a step before it records none.
  return AutoKey(C3dHeightField::kParamHeightMap);
}

int32_t CTerrainEditor::TakeUndoCopy() {
  if (!liveCopy_ || !undoCopy_) return kResultNotHandled;
  // ElevationCommand ignores its undo button until this is set.
  edited_ = true;
  CSharedSpool& liveMap = liveCopy_->HeightMap();
  // A count of 2 or more means that another holder uses the same block. The live map takes its own
  // copy first, so that edits in place do not reach that holder.
  if (liveMap.ShareCount() >= 2)
    if (int32_t err = liveMap.CopyFrom(liveMap.Block())) return err;
  return undoCopy_->CopyFrom(*liveCopy_, 0);
}

// The shown filtering or pictures panel takes the changed terrain as its source.
int32_t CTerrainEditor::RefreshShownPanel() {
  if (panel_ == 1) {
    if (!gridFilter_ || !grid2d_ || !gridFilter_->ResampleFrom(*grid2d_, 0)) return kResultNotHandled;
    filterDestImage_->Invalidated();
    return kResultOK;
  }
  if (panel_ != 2) return kResultOK;
  auto* src0 = dynamic_cast<CImElement*>(imageSrc0_);
  auto* src1 = dynamic_cast<CImElement*>(imageSrc1_);
  auto* dest = dynamic_cast<CImElement*>(imageDest_);
  if (!src0 || !src1 || !dest || !src0->Image() || !src1->Image() || !dest->Image()) return kResultNotHandled;
  // Both results are built in local copies and handed over after both steps succeeded, so a
  // failure leaves the shown pictures as they were.
  CImage first(*src0->Image()), blended(*dest->Image());
  // The two calls report success differently: CopyGridToImage with 1, BlendIVs with 0.
  if (CopyGridToImage(*grid2d_, first) != 1) return kResultNotHandled;
  if (blended.BlendIVs(kDefaultBlendAmount, first, *src1->Image()) != 0) return kResultNotHandled;
  SetElementImage(src0, first, false);
  SetElementImage(dest, blended, false);
  picturesPanel_->Invalidated();
  return kResultOK;
}
