// The pictures panel: two sources, each filled from a picture file or the clipboard, mixed by a
// mode and a dragged amount into a preview, and the mix of the full pictures made the heights of
// the live copy.
#include <cstdint>
#include <memory>

#include "app/ButtonBehaviours.h"
#include "app/CElementMessage.h"
#include "app/CImageClipboard.h"
#include "app/CUIController.h"
#include "app/CMenuBar.h"
#include "app/CMenuTable.h"
#include "app/ElementBinding.h"
#include "quorl/CAppl.h"
#include "quorl/CBackend.h"
#include "quorl/CBusyPointer.h"
#include "quorl/CConsole.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "terrain/C3dHeightField.h"
#include "terraineditor/CIndexedImageGrid.h"
#include "terraineditor/CTerrainEditor.h"
#include "terraineditor/PictureBlend.h"

namespace pb = pictureblend;

namespace {

const CImage* ShownPicture(const CElement* element) {
  const auto* image = dynamic_cast<const CImElement*>(element);
  return image ? image->Image() : nullptr;
}

// The full picture a source keeps from a file, or null.
const CImage* HeldPicture(const CElement* element) {
  const auto* held = element ? reinterpret_cast<const CImage*>(element->UserData(1)) : nullptr;
  return held && held->IsValid() ? held : nullptr;
}

void DropHeldPicture(CElement* element) {
  delete reinterpret_cast<CImage*>(element->UserData(1));
  element->SetUserData(1, 0);
}

}  // namespace

int32_t CTerrainEditor::HandlePicturesPanel(CElementMessage& m) {
  if (m.NameIs("pictures apply")) return ApplyPictures();
  int32_t result = kResultOK;
  if (m.NameIs("pictures options")) {
    result = ChooseBlendMode(m.point2);
    if (!result && !UpdateBlendPreview()) result = kResultNotHandled;
  } else if (m.NameIs("pictures load src0") || m.NameIs("pictures load src1")) {
    result = LoadIntoSource(m.NameIs("pictures load src0") ? imageSrc0_ : imageSrc1_);
  } else if (m.NameIs("pictures copy src0") || m.NameIs("pictures copy src1")) {
    result = CopySourceToClipboard(m.NameIs("pictures copy src0") ? imageSrc0_ : imageSrc1_);
  } else if (m.NameIs("pictures paste src0") || m.NameIs("pictures paste src1")) {
    result = PasteIntoSource(m.NameIs("pictures paste src0") ? imageSrc0_ : imageSrc1_);
  } else if (m.NameIs("pictures blend") || m.NameIs("image dest")) {
    result = DragBlendAmount();
  }
  InvalidatePictureElements();
  return result;
}

void CTerrainEditor::InvalidatePictureElements() {
  for (CElement* e : {imageSrc0_, imageSrc1_, imageDest_})
    if (e) e->Invalidated();
}

int32_t CTerrainEditor::ChooseBlendMode(QPoint desktop) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenuResource(Environment(), pb::kBlendMenu, menu, nullptr)) return err;
  menu->CheckItem(blendMode_, true, nullptr, true);
  int32_t item = 0;
  if (menu->PopUp(desktop, item) && item >= pb::kFirstMode && item <= pb::kLastMode) blendMode_ = item;
  return kResultOK;
}

bool CTerrainEditor::BlendPreview(CImage& dest, const CImage& source1, const CImage& source0,
                                  int32_t amount) const {
  return pb::BlendPictures(blendMode_, amount, source1, source0, dest);
}

bool CTerrainEditor::BlendInPlace(CImage& source1, const CImage& source0, int32_t amount) const {
  return pb::BlendPictures(blendMode_, amount, source1, source0, source1);
}

// The preview mixes the two shown pictures into "image dest".
bool CTerrainEditor::UpdateBlendPreview() {
  auto* dest = dynamic_cast<CImElement*>(imageDest_);
  const CImage* first = ShownPicture(imageSrc0_);
  const CImage* second = ShownPicture(imageSrc1_);
  if (!dest || !dest->Image() || !first || !second) return false;
  CImage mixed(*dest->Image());
  if (!BlendPreview(mixed, *second, *first, blendAmount_)) return false;
  // The mix of the top bytes can leave pixels transparent (a difference of two opaque pictures);
  // the preview is shown opaque whatever the mode.
  mixed.SetIVsA(0xFF);
  SetElementImage(dest, mixed, true);
  return true;
}

int32_t CTerrainEditor::LoadIntoSource(CElement* source) {
  if (!LoadPicture(source)) return kResultNotHandled;
  return UpdateBlendPreview() ? kResultOK : kResultNotHandled;
}

int32_t CTerrainEditor::CopySourceToClipboard(CElement* source) {
  const CImage* shown = ShownPicture(source);
  return shown && controller_.ImageClipboard().CopyImage(*shown) ? kResultOK : kResultNotHandled;
}

int32_t CTerrainEditor::PasteIntoSource(CElement* source) {
  const CImageClipboard& clipboard = controller_.ImageClipboard();
  if (!clipboard.HoldsImage()) return kResultOK;
  auto* element = dynamic_cast<CImElement*>(source);
  if (!element || !element->Image()) return kResultNotHandled;
  CBusyPointer busy;
  const std::unique_ptr<CImage> pasted = clipboard.PasteImage();
  if (!pasted) return kResultNotHandled;
  CImage shown(*element->Image());
  if (shown.Resample(*pasted, pb::kResampleFilter) != kResultOK) return kResultNotHandled;
  // As a loaded picture: the well shows it opaque, whatever alpha the clipboard's picture had.
  shown.SetIVsA(0xFF);
  SetElementImage(element, shown, true);
  // The apply then mixes what the source shows, not a picture loaded before.
  DropHeldPicture(element);
  return UpdateBlendPreview() ? kResultOK : kResultNotHandled;
}

int32_t CTerrainEditor::DragBlendAmount() {
  CAppl* appl = CAppl::Appl();
  if (!appl) return kResultNotHandled;
  const bool wasHidden = appl->PointerHidden();
  if (!wasHidden) appl->HidePointer();
  const QPoint start = appl->PointerLoc();
  // Only relative motion counts: the pointer goes back to the start after every pass.
  double exact = blendAmount_;
  do {
    const QPoint current = appl->PointerLoc();
    appl->MoveCursorTo(start);
    const int32_t d = start.x - current.x;
    if (d != 0) {
      exact = pb::StepExactAmount(exact, d);
      blendAmount_ = pb::AmountOf(exact);
      UpdateBlendPreview();
      UpdateIfVisible();
    }
  } while (ButtonStillHeld(CConsole::Console()));
  appl->MoveCursorTo(start);
  if (!wasHidden) appl->ShowPointer();
  return kResultOK;
}

bool CTerrainEditor::RenderBlend(CImage& result) {
  const CImage* first = HeldPicture(imageSrc0_);
  if (!first) first = ShownPicture(imageSrc0_);
  const CImage* second = HeldPicture(imageSrc1_);
  if (!second) second = ShownPicture(imageSrc1_);
  if (!first || !second) return true;
  result.Resample(*second, pb::kResampleFilter);
  CImage other(result.Width(), result.Height());
  if (other.IsValid() && other.Resample(*first, pb::kResampleFilter) == kResultOK) {
    BlendInPlace(result, other, blendAmount_);
  } else if (const CImage* mixed = ShownPicture(imageDest_)) {
    result.Resample(*mixed, pb::kResampleFilter);
  }
  return true;
}

int32_t CTerrainEditor::ApplyPictures() {
  if (!liveCopy_ || !grid2d_) return kResultNotHandled;
  const int32_t n = liveCopy_->Side();
  CImage mixed(n, n);
  if (!mixed.IsValid()) return kResultOutOfMemory;
  RenderBlend(mixed);
  mixed.DesaturateIVs();
  // A step like the elevation buttons: undo takes back this apply, not the step before it.
  if (int32_t err = TakeUndoCopy()) return err;
  if (int32_t err = liveCopy_->ImportImage(mixed)) return err;
  if (!liveCopy_->DrawPreview(*grid2d_)) return kResultOutOfMemory;
  if (preview2d_) preview2d_->Invalidated();
  if (int32_t err = Redraw(true, !spin_, true, nullptr, nullptr)) return err;
  const int32_t keyed = AutoKey(C3dHeightField::kParamHeightMap);
  InvalidatePictureElements();
  return keyed;
}
