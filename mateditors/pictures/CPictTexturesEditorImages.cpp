// The image operations on the current picture: the previews, colour and alpha replaced, filled
// or inverted, pictures loaded from files and moved over the clipboard.
#include <memory>

#include "app/CUICommandFunction.h"
#include "app/CImageClipboard.h"
#include "app/CUIController.h"
#include "app/CharacterSets.h"
#include "app/PaintPump.h"
#include "files/pictures/CImageFile.h"
#include "files/pictures/ReadImageFile.h"
#include "mateditors/pictures/CPictTexturesEditor.h"
#include "mateditors/pictures/PictureFileName.h"
#include "mateditors/pictures/PictureImageOps.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "math/CMath.h"
#include "quorl/CAppl.h"
#include "quorl/CFailedFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CImElement.h"
#include "quorl/CImVector.h"
#include "quorl/QuorlBeep.h"
#include "quorl/QuorlResults.h"

namespace {
// Alpha 0 over the whole picture, 255 inside the rectangle.
void MaskOutside(CImage& image, const QRect& inside) {
  // Alpha is cleared everywhere first, then set back inside, so an empty rectangle leaves the
  // whole image transparent. Only the top byte changes, and the colour beneath stays readable.
  image.SetIVsA(0);
  // Clipping to the bounds keeps the pixel loop inside the image even if the rectangle reaches
  // beyond it.
  const QRect r = QIntersect(inside, image.Bounds());
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) image.SetPixel(x, y, image.Pixel(x, y) | 0xFF000000u);
}

// The clipboard's bitmap of a picture: 40-byte header, 32 bits a pixel, rows bottom-up.
std::vector<uint8_t> PackForClipboard(const CImage& picture, int32_t kind) {
  // At four bytes a pixel each row is already a multiple of four, so no padding is needed. A 3 x 2
  // picture has 12-byte rows and takes 40 + 24 = 64 bytes.
  const uint32_t rowBytes = uint32_t(picture.Width()) * 4;
  std::vector<uint8_t> out(CImageClipboard::kHeaderBytes + size_t(rowBytes) * size_t(picture.Height()), 0);
  auto put32 = [&out](size_t at, uint32_t v) {
    // Header fields and pixels are stored low byte first, whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  put32(0, CImageClipboard::kHeaderBytes);
  put32(4, uint32_t(picture.Width()));
  put32(8, uint32_t(picture.Height()));
  // One plane and 32 bits a pixel, both 16-bit fields. Their high bytes, the compression field and
  // the rest of the header rely on the vector being zero-filled.
  out[12] = 1;
  out[14] = 32;
  put32(20, rowBytes * uint32_t(picture.Height()));
  for (int32_t y = 0; y < picture.Height(); ++y) {
    // A positive height in the header means bottom-up rows. In the 3 x 2 picture the top row goes
    // to 40 + 12 = 52 and the bottom row to 40.
    const size_t row = CImageClipboard::kHeaderBytes + size_t(rowBytes) * size_t(picture.Height() - 1 - y);
    for (int32_t x = 0; x < picture.Width(); ++x) {
      uint32_t p = picture.Pixel(x, y);
      // The colour copy drops the alpha byte, the alpha copy becomes a grey of 255 - alpha (alpha
      // 55 gives 200, so 0x00C8C8C8), and the total copy keeps the pixel as it is.
      if (kind == CPictTexturesEditor::kPict) p &= 0x00FFFFFFu;
      if (kind == CPictTexturesEditor::kAlpha) p = (255u - (p >> 24)) * 0x010101u;
      put32(row + 4 * size_t(x), p);
    }
  }
  return out;
}
}  // namespace

int32_t CPictTexturesEditor::ResampleFitted(CImage& target, const CImage& source) {
  // The active area is narrowed to the fitted rectangle only for the resampling. It is put back
  // before the error is looked at, so a failure does not leave the target narrowed.
  const QRect saved = target.ActiveArea();
  const QRect fitted = FitRect(target.Bounds(), source.Bounds());
  if (QIsEmpty(fitted)) return 0;
  target.SetActiveArea(fitted);
  const int32_t err = target.Resample(source, 0);
  target.SetActiveArea(saved);
  return err ? kResultOutOfMemory : 0;
}

void CPictTexturesEditor::PushPreviews() {
  // The order must match previews_: colour, alpha, total.
  const CImage* pictures[3] = {colourPreview_.get(), alphaPreview_.get(), totalPreview_.get()};
  for (int i = 0; i < 3; ++i)
    if (previews_[i]) {
      previews_[i]->SetImage(*pictures[i], false);
      previews_[i]->Invalidated();
    }
}

int32_t CPictTexturesEditor::ShowInPreviews(C3dCImage* picture) {
  if (!picture || !picture->IsValid()) return 1;
  // The resampling fills only the fitted rectangle, so the margins must be cleared or the previous
  // picture would show there.
  colourPreview_->SetIVs(0, nullptr);
  if (int32_t err = ResampleFitted(*colourPreview_, *picture)) return err;
  // The grey is taken from the preview's alpha now, because UpdatePreviews later overwrites that
  // alpha with the margin mask.
  if (AlphaToGrey(*colourPreview_, *alphaPreview_)) return kResultOutOfMemory;
  picture->SetEditorFlags(1);
  // The picture becomes current only after both previews are built, and before UpdatePreviews,
  // which composes nothing without a current picture.
  current_ = picture;
  return UpdatePreviews();
}

int32_t CPictTexturesEditor::UpdatePreviews() {
  ShowPreviewElements(true);
  SetPictureButtonsHidden(false);
  if (!colourPreview_->IsValid() || !current_) return 0;
  // The total starts as the bare checkerboard, and the colour is blended over it below.
  TileChecker(*checker_, *totalPreview_);
  const int32_t w = totalPreview_->Width(), h = totalPreview_->Height();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // The alpha preview holds 255 - alpha, so this gives the alpha back: alpha 200 is shown as
      // grey 55 and weighs 200. At weight 0 the checkerboard stays untouched.
      const int32_t weight = 255 - int32_t((alphaPreview_->Pixel(x, y) >> 16) & 0xFFu);
      if (weight == 0) continue;
      CImVector total(totalPreview_->Pixel(x, y));
      total.Blend255_(weight, CImVector(colourPreview_->Pixel(x, y)));
      totalPreview_->SetPixel(x, y, total.v);
    }
  // The margins are masked only after blending. The blend reads the grey from the alpha preview's
  // colour bytes, which the mask leaves alone, so this method can run repeatedly on the same
  // previews.
  const QRect fitted = FitRect(colourPreview_->Bounds(), current_->Bounds());
  MaskOutside(*colourPreview_, fitted);
  MaskOutside(*alphaPreview_, fitted);
  MaskOutside(*totalPreview_, fitted);
  PushPreviews();
  return 0;
}

int32_t CPictTexturesEditor::ReplaceColour(const CImage& image) {
  C3dCImage* picture = GetCurrentPicture();
  if (!picture) return QuorlBeep_(), kResultHandled;
  if (!image.IsValid()) return kResultOutOfMemory;
  const int32_t w = image.Width(), h = image.Height();
  // The new colour decides the size. With a 64 x 64 picture and a 256 x 128 image, the scratch is
  // 256 x 128 and the old alpha is stretched to it.
  if (scratch_->Create(w, h) != 0) return kResultOutOfMemory;
  scratch_->SetActiveArea(scratch_->Bounds());
  // The order matters: resampling the picture brings its colour and alpha, then the image's colour
  // replaces only the former.
  if (scratch_->Resample(*picture, 0) != 0 || scratch_->CopyIVsRGB(image) != 0) {
    scratch_->Create(kScratchSide, kScratchSide);
    return kResultOutOfMemory;
  }
  // The picture takes the new size and colour; its alpha, scaled, stays.
  if (picture->CopyIVs(*scratch_) != 0) return kResultOutOfMemory;
  // The picture may have changed size, so its active area must be set to the new bounds.
  picture->SetActiveArea(picture->Bounds());
  // The scratch image is kept between operations, so it is shrunk again rather than holding on to
  // a large buffer.
  scratch_->Create(kScratchSide, kScratchSide);
  colourPreview_->SetIVs(0, nullptr);
  if (int32_t err = ResampleFitted(*colourPreview_, *picture)) return err;
  if (AlphaToGrey(*colourPreview_, *alphaPreview_)) return kResultOutOfMemory;
  if (currentWell_ >= 0) DrawWell(currentWell_, true);
  return UpdatePreviews();
}

int32_t CPictTexturesEditor::ReplaceAlpha(const CImage& image) {
  C3dCImage* picture = GetCurrentPicture();
  if (!picture) return QuorlBeep_(), kResultHandled;
  if (!image.IsValid()) return kResultOutOfMemory;
  // Unlike a new colour, a new alpha is scaled to the picture, whose size stays as it was.
  if (scratch_->Create(picture->Width(), picture->Height()) != 0) return kResultOutOfMemory;
  scratch_->SetActiveArea(scratch_->Bounds());
  if (scratch_->Resample(image, 0) != 0) {
    scratch_->Create(kScratchSide, kScratchSide);
    return kResultOutOfMemory;
  }
  // The alpha is made from brightness, so colours are reduced to grey first. White ends as alpha 0
  // and black as 255.
  scratch_->DesaturateIVs();
  GreyToAlpha(*scratch_, *scratch_);
  // The alpha preview shows the grey: 255 - the new alpha.
  alphaPreview_->SetIVs(0, nullptr);
  ResampleFitted(*alphaPreview_, *scratch_);
  picture->SetActiveArea(picture->Bounds());
  picture->SetOrigin({0, 0});
  // The error is kept until the scratch image has been shrunk.
  const int32_t err = picture->CopyIVsA(*scratch_);
  scratch_->Create(kScratchSide, kScratchSide);
  if (err) return kResultOutOfMemory;
  return UpdatePreviews();
}

int32_t CPictTexturesEditor::FillColour(uint32_t value) {
  C3dCImage* picture = GetCurrentPicture();
  if (!picture) return QuorlBeep_(), kResultHandled;
  // The fill covers the margins too; UpdatePreviews masks them again.
  colourPreview_->SetIVs(value, nullptr);
  picture->SetActiveArea(picture->Bounds());
  picture->SetIVsRGB(value);
  if (currentWell_ >= 0) DrawWell(currentWell_, true);
  return UpdatePreviews();
}

int32_t CPictTexturesEditor::FillAlpha(uint32_t value) {
  C3dCImage* picture = GetCurrentPicture();
  if (!picture) return QuorlBeep_(), kResultHandled;
  // White makes the picture transparent and its preview white; black opaque and black: the
  // preview always shows 255 - alpha.
  const bool white = value != 0;
  // Only zero and non-zero are told apart, so a mid grey counts as white here.
  picture->SetIVsA(white ? 0 : 255);
  alphaPreview_->SetIVs(white ? 0x00FFFFFFu : 0, nullptr);
  return UpdatePreviews();
}

int32_t CPictTexturesEditor::InvertAlpha() {
  C3dCImage* picture = GetCurrentPicture();
  if (!picture) return QuorlBeep_(), kResultHandled;
  // Negating both sides keeps the preview at 255 - alpha without resampling: alpha 200 with grey
  // 55 becomes alpha 55 with grey 200.
  alphaPreview_->SetActiveArea(alphaPreview_->Bounds());
  alphaPreview_->NegateIVsRGB();
  picture->SetActiveArea(picture->Bounds());
  picture->NegateIVsA();
  UpdatePreviews();
  return kResultHandled;
}

int32_t CPictTexturesEditor::LoadPictureFile(int32_t kind) {
  CImageFile chooser;
  CFileSp spec;
  int32_t type = 0;
  bool cancelled = false;
  Function().RaiseModalLevel();
  const int32_t chosen = chooser.ChooseForOpen(spec, type, cancelled);
  // Lowered before the result is examined, so cancel and failure also leave the modal level
  // balanced.
  Function().LowerModalLevel();
  if (cancelled || chosen == kResultCancelled) return 0;
  if (chosen) return chosen;
  PumpPaintMessages();
  return NoteFailedFile(LoadChosenFile(kind, spec, type), spec.PathString(), EFileUse::kReadPicture);
}

int32_t CPictTexturesEditor::LoadChosenFile(int32_t kind, const CFileSp& spec, int32_t type) {
  C3dCImageList* list = C3dCImageList::Shared();
  if (kind == kTotal) {
    if (!list) return kResultOutOfMemory;
    C3dCImage* picture = nullptr;
    // The list entry is made first, at a placeholder size, and takes the file's size when the
    // pixels are copied in. Each failure after this must release it, or a blank picture would stay
    // in the list.
    if (int32_t err = list->NewImage(picture, 8, 8)) return err;
    std::unique_ptr<CImage> read;
    int32_t err = ReadImageFile(spec, type, read);
    // A reader that reports success without a usable image is treated as a bad format.
    if (err == 0 && (!read || !read->IsValid())) err = kResultBadFormat;
    if (err == 0 && picture->CopyIVs(*read) != 0) err = kResultOutOfMemory;
    if (err) {
      list->ReleaseImage(picture);
      return err;
    }
    picture->SetActiveArea(picture->Bounds());
    EnsureOpaqueWithoutAlpha(*picture, CMath::gs());
    picture->SetName(PictureNameOfFile(spec.PathString()).c_str());
    return ShowNewPicture(picture);
  }
  std::unique_ptr<CImage> read;
  int32_t err = ReadImageFile(spec, type, read);
  if (err == 0 && (!read || !read->IsValid())) err = kResultBadFormat;
  if (err) return err;
  EnsureOpaqueWithoutAlpha(*read, CMath::gs());
  // The replacing methods only borrow the image, which is freed on return.
  return kind == kPict ? ReplaceColour(*read) : ReplaceAlpha(*read);
}

int32_t CPictTexturesEditor::CopyOrPaste(bool copy, int32_t kind) {
  if (copy) {
    C3dCImage* picture = GetCurrentPicture();
    if (!picture) return QuorlBeep_(), kResultHandled;
    return controller_.ImageClipboard().CopyPreparedDib(PackForClipboard(*picture, kind))
               ? 0
               : kResultOutOfMemory;
  }
  const CImageClipboard& clipboard = controller_.ImageClipboard();
  // Checked for all three kinds before anything is created, so an empty clipboard changes nothing.
  if (!clipboard.HoldsImage()) return kResultNoClipboardPicture;
  if (kind == kTotal) {
    std::unique_ptr<C3dCImage> pasted = clipboard.PastePicture();
    if (!pasted || !pasted->IsValid()) return kResultOutOfMemory;
    C3dCImageList* list = C3dCImageList::Shared();
    if (!list) return kResultOutOfMemory;
    // Ownership passes to the list when AddImage succeeds. If it fails, the picture is still ours
    // and is deleted here.
    C3dCImage* picture = pasted.release();
    if (int32_t err = list->AddImage(picture)) {
      delete picture;
      return err;
    }
    // Named before it is shown.
    NameNew(picture);
    return ShowNewPicture(picture);
  }
  std::unique_ptr<CImage> image = clipboard.PasteImage();
  if (!image) return kResultOutOfMemory;
  return kind == kPict ? ReplaceColour(*image) : ReplaceAlpha(*image);
}
