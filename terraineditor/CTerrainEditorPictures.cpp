// Pictures into the editor: a picture file into a pictures-panel image, and a picture (a file,
// the picture textures editor's current one, or one painted in the deep texture editor) into a
// terrain's heights.
#include <memory>

#include "editors/CEditorPeers.h"
#include "app/CUIController.h"
#include "app/ElementBinding.h"
#include "files/pictures/CImageFile.h"
#include "files/pictures/ReadImageFile.h"
#include "materials/C3dCImage.h"
#include "quorl/CAppl.h"
#include "quorl/CBusyPointer.h"
#include "quorl/CFailedFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CImElement.h"
#include "quorl/CImage.h"
#include "quorl/QuorlResults.h"
#include "terrain/C3dHeightField.h"
#include "terraineditor/CIndexedImageGrid.h"
#include "terraineditor/CTerrainEditor.h"

namespace {

// Bilinear resampling.
constexpr int32_t kSmoothFilter = 1;

// The open dialog with the modal level raised around it; true with a picture, or with `cancelled`
// when the user cancelled or a file that could not be read was told already (naming the file).
bool ChoosePictureFile(CUICommandFunction& function, std::unique_ptr<CImage>& read, bool& cancelled) {
  CImageFile chooser;
  CFileSp spec;
  int32_t type = 0;
  cancelled = false;
  function.RaiseModalLevel();
  const int32_t chosen = chooser.ChooseForOpen(spec, type, cancelled);
  function.LowerModalLevel();
  if (cancelled || chosen == kResultCancelled) {
    cancelled = true;
    return true;
  }
  if (chosen) return false;
  int32_t err = kResultOK;
  {
    CBusyPointer busy;
    err = ReadImageFile(spec, type, read);
  }
  if (err != kResultOK) {
    cancelled = true;
    if (CAppl* appl = CAppl::Appl())
      appl->Tell(NoteFailedFile(err, spec.PathString(), EFileUse::kReadPicture));
    return true;
  }
  return read && read->IsValid();
}

}  // namespace

bool CTerrainEditor::LoadPicture(CElement* imageElement) {
  auto* element = dynamic_cast<CImElement*>(imageElement);
  if (!element || !element->Image()) return false;
  std::unique_ptr<CImage> read;
  bool cancelled = false;
  if (!ChoosePictureFile(Function(), read, cancelled)) return false;
  if (cancelled) return true;
  CImage shown(*element->Image());
  if (!shown.IsValid() || shown.Resample(*read, kSmoothFilter) != kResultOK) return false;
  shown.DesaturateIVs();
  // The well shows the grey the heights are made of; a file without alpha (TIFF and PSD read it as
  // 0) would otherwise leave the well looking empty.
  shown.SetIVsA(0xFF);
  SetElementImage(element, shown, true);
  delete reinterpret_cast<CImage*>(element->UserData(1));
  element->SetUserData(1, reinterpret_cast<intptr_t>(read.release()));
  return true;
}

bool CTerrainEditor::LoadPictureIntoHeights(C3dHeightField* field, bool show) {
  if (!field) return false;
  const CAppl* appl = CAppl::Appl();
  const bool command = appl && appl->CommandDown(), alt = appl && appl->OptionDown();
  const int32_t n = field->Side();
  if (command && alt) {
    if (peers_.SetUpPicturePainter() != kResultOK) return false;
    exchangedPicture_ = std::make_unique<CImage>(n, n);
    if (!exchangedPicture_->IsValid()) return false;
    return peers_.PaintPicture(exchangedPicture_.get(), kCanvasName) == kResultOK;
  }
  std::unique_ptr<CImage> read;
  const CImage* picture = nullptr;
  if (command) {
    C3dCImage* picked = nullptr;
    const int32_t result = peers_.ChoosePicture(kCanvasName, picked);
    if (result == kResultCancelled) return true;
    if (result != kResultOK || !picked) return false;
    picture = picked;
  } else {
    bool cancelled = false;
    if (!ChoosePictureFile(Function(), read, cancelled)) return false;
    if (cancelled) return true;
    picture = read.get();
  }
  CImage heights(n, n);
  if (!heights.IsValid() || heights.Resample(*picture, kSmoothFilter) != kResultOK) return false;
  if (alt && show) {
    CImage colours(n, n);
    if (colours.IsValid() && colours.Resample(*picture, kSmoothFilter) == kResultOK)
      colorMapLoaded_ = preview_.SetColorMap(colours.Pixels(), n);
  }
  heights.DesaturateIVs();
  if (field->ImportImage(heights) != kResultOK) return false;
  if (show) {
    if (!grid2d_ || !field->DrawPreview(*grid2d_)) return false;
    if (preview2d_) preview2d_->Invalidated();
    if (Redraw(true, !spin_, true, nullptr, nullptr) != kResultOK) return false;
  }
  return true;
}
