// The material editor's tray pictures: the thumbnails rendered in slices by the heartbeat, the
// picture textures of the trays and the picture menu.
#include <cstdint>

#include "editors/CEditorPeers.h"
#include "app/CMenuTable.h"
#include "app/CUIController.h"
#include "docwindow/CEditedDocument.h"
#include "mateditors/material/CMaterialEditor.h"
#include "mateditors/material/TrayMenus.h"
#include "mateditors/material/TraySlots.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "materials/C3dTexture.h"
#include "materials/CPictTexture.h"
#include "quorl/CImElement.h"
#include "quorl/CImNavigator.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"

namespace {

enum : int32_t { kProceduralEntry = 8, kPictureEntry = 9 };
// The picture textures editor's current picture, in place of a picture id.
constexpr int32_t kCurrentPictureId = -2;
constexpr int32_t kRandomPictureId = -1;

C3dBaseTexture* TextureOfTray(const CElement* tray) {
  return tray ? reinterpret_cast<C3dBaseTexture*>(tray->UserData(CMaterialEditor::kTrayTextureWord))
              : nullptr;
}

void SetChildOpacity(CElement* tray, int32_t entry, double opacity) {
  if (!tray || size_t(entry) >= tray->Descendency().size()) return;
  if (auto* image = dynamic_cast<CImElement*>(tray->Descendency()[size_t(entry)]))
    image->SetImOpacity(opacity, true);
}

}  // namespace

int32_t CMaterialEditor::MakeInvertedAlphaImage(const CImage& source, CImage& grey) {
  return ::MakeInvertedAlphaImage(source, grey);
}

int32_t CMaterialEditor::RenderTrayThumbnails() {
  bool pending = false;
  for (int32_t t = 0; t < kTrayCount; ++t)
    pending = pending || (trays_[size_t(t)] && trays_[size_t(t)]->UserData(kTrayStepWord));
  if (!pending) return kResultHandled;
  for (int32_t t = 0; t < kTrayCount; ++t) {
    CElement* tray = trays_[size_t(t)];
    if (!tray || !tray->IsShown() || tray->UserData(kTrayStepWord) == 0) continue;
    C3dBaseTexture* texture = TextureOfTray(tray);
    if (!texture) {
      tray->SetUserData(kTrayStepWord, 0);
      return kResultOK;
    }
    CImElement* colour = Thumbnail(t, 0);
    CImElement* value = Thumbnail(t, 1);
    CImElement* bump = Thumbnail(t, 2);
    const CImage* shown[3] = {colour ? colour->Image() : nullptr, value ? value->Image() : nullptr,
                              bump ? bump->Image() : nullptr};
    if (!shown[0] || !shown[1] || !shown[2] || !shown[0]->IsValid() || !shown[1]->IsValid() ||
        !shown[2]->IsValid()) {
      tray->SetUserData(kTrayStepWord, 0);
      return kResultOK;
    }
    // The elements keep copies of their own: the resource's thumbnail picture is shared by all.
    CImage colourPicture = *shown[0], valuePicture = *shown[1], bumpPicture = *shown[2];
    if (auto* picture = dynamic_cast<CPictTexture*>(texture)) {
      if (C3dCImage* image = picture->Image()) {
        colourPicture.Create(shown[0]->Width(), shown[0]->Height());
        colourPicture.Resample(*image, 1);
        CImage grey;
        if (::MakeInvertedAlphaImage(colourPicture, grey) == kResultOK) valuePicture = bumpPicture = grey;
      }
      for (CImage* thumbnail : {&colourPicture, &valuePicture, &bumpPicture}) MakeOpaque(*thumbnail);
      colour->SetImage(colourPicture, true);
      value->SetImage(valuePicture, true);
      bump->SetImage(bumpPicture, true);
      tray->SetUserData(kTrayStepWord, 0);
      tray->SetUserData(kTrayRowWord, 0);
      return kResultHandled;
    }
    auto* procedural = dynamic_cast<C3dTexture*>(texture);
    if (!procedural) {
      tray->SetUserData(kTrayStepWord, 0);
      return kResultOK;
    }
    const int32_t step = int32_t(tray->UserData(kTrayStepWord));
    int32_t row = int32_t(tray->UserData(kTrayRowWord));
    const CImNavigator colourRows(colourPicture), valueRows(valuePicture), bumpRows(bumpPicture);
    const uint32_t started = QuorlClock::Ticks();
    const int32_t rows = colourPicture.Height();
    while (row < rows && QuorlClock::Ticks() - started <= 1) {
      procedural->RenderPreviewRow(colourRows, valueRows, bumpRows, row, step);
      row += step;
    }
    for (CImage* thumbnail : {&colourPicture, &valuePicture, &bumpPicture}) MakeOpaque(*thumbnail);
    colour->SetImage(colourPicture, true);
    value->SetImage(valuePicture, true);
    bump->SetImage(bumpPicture, true);
    if (row >= rows) {
      tray->SetUserData(kTrayStepWord, step == kCoarseStep ? kFineStep : 0);
      row = 0;
    }
    tray->SetUserData(kTrayRowWord, row);
  }
  return kResultOK;
}

int32_t CMaterialEditor::UsePictureTexture(int32_t tray) {
  CElement* element = Tray(tray);
  C3dBaseTexture* current = TextureOfTray(element);
  if (current && current->GetKind() == C3dBaseTexture::kPictureKind) return kResultOK;
  C3dCImageList* pictures = C3dCImageList::Shared();
  if (!pictures || pictures->Count() == 0)
    if (CEditedDocument* window = Window()) window->LoadDefaultPicture();
  // The menu is filled afresh: pictures may have been loaded since it was filled, and each load
  // renews the ids it lists.
  if (int32_t err = FillPictureMenu()) return err;
  if (!pictures || pictures->Count() == 0) {
    // Nothing to choose from: the tray keeps its texture, and Picture Textures opens to load a
    // picture, its "ok" putting that picture into this tray.
    panelTray_ = tray;
    return peers_.ShowPicturesFor(kCanvasName, nullptr);
  }
  SetChildOpacity(element, kProceduralEntry, 0.0);
  SetChildOpacity(element, kPictureEntry, 1.0);
  const int32_t result = SetTrayPicture(tray, kRandomPictureId);
  if (TransformPanelShown()) ShowTransformPanel(tray, true);
  return result;
}

int32_t CMaterialEditor::SetTrayPicture(int32_t tray, int32_t pictureId) {
  C3dCImageList* pictures = C3dCImageList::Shared();
  C3dCImage* image = nullptr;
  if (pictureId == kCurrentPictureId) {
    // The picture textures editor's answer: its current picture goes into the tray.
    image = peers_.CurrentPicture();
    if (!image) return kResultOK;
  } else {
    int32_t id = pictureId;
    if (pictureId == kRandomPictureId) {
      if (!pictureMenu_) return kResultNoPicture;
      if (int32_t err = RandomPictureId(*pictureMenu_, id)) return err;
    }
    if (!pictures || pictures->Count() == 0) return kResultNoPicture;
    image = FindPictureById(pictures, id);
    // An id the list no longer holds leaves the tray as it is, not with a texture without picture.
    if (!image) return kResultNoPicture;
  }
  CPictTexture* texture = nullptr;
  if (int32_t err = CPictTexture::CreateWithImage(texture, image)) return err;
  texture->CentreOnObject();
  texture->AddUse();
  SetTrayTexture(texture, tray, pictureId != kRandomPictureId);
  if (texture->DropUse() <= 0) delete texture;
  return kResultOK;
}

int32_t CMaterialEditor::FillPictureMenu() {
  if (!pictureMenu_) return kResultOK;
  return ::FillPictureMenu(*pictureMenu_, C3dCImageList::Shared());
}
