// Opening the deep texture editor on a caller's texture or image, handing the result back when it
// closes, and the texture presets: a random one, the library and the preset popup.
#include <memory>

#include "app/CUIController.h"
#include "docwindow/CDocumentView.h"
#include "docwindow/CEditedDocument.h"
#include "mateditors/dte/CDeepTextureEditor.h"
#include "mateditors/dte/TextureGrey.h"
#include "mateditors/CMatEditorPeers.h"
#include "mateditors/presets/CPresetLibrary.h"
#include "mateditors/presets/CTexturePresetMenus.h"
#include "materials/C3dTexture.h"
#include "materials/texture/TxtRandom.h"
#include "quorl/CAppl.h"
#include "quorl/CImNavigator.h"
#include "quorl/CTimer.h"
#include "quorl/QuorlResults.h"
#include "scene/CDocumentModel.h"
#include "scene/animation/CTimeContext.h"

// Starts an edit on a copy: the caller's texture goes into working_, and CloseEditor copies it
// back only if the edit is accepted. The pointer is held until then and must stay valid. With null
// the working texture of the previous edit is kept, unless it has no components, when a random
// preset fills it. Set-up comes first because working_ is used right after.
int32_t CDeepTextureEditor::EditTexture(C3dTexture* texture, bool erase) {
  if (int32_t err = EnsureSetUp()) return err;
  callerTexture_ = texture;
  if (texture) {
    texture->CopyTo(working_.get());
    for (int32_t i = 0; i < 3; ++i) baseline_[size_t(i)] = texture->TextureData().components[i];
  } else if (Data().componentCount == 0) {
    LoadRandomPreset();
  }
  RefreshAllControls();
  // Restarting only marks the passes as due, so the working texture can still be prepared after
  // it.
  RestartAllPreviews();
  PrepareWorking();
  BringUpModal(erase);
  return 0;
}

// The image is stored first so that LoadRandomPreset, reached through EditTexture, knows to grey
// the colours. The image itself is not read here; it is written when the edit is accepted.
int32_t CDeepTextureEditor::EditImage(CImage* image, bool erase) {
  callerImage_ = image;
  return EditTexture(nullptr, erase);
}

// Builds the preset in a temporary, so running out of memory leaves the working texture untouched.
// Controls and previews are not refreshed here; EditTexture does that afterwards.
int32_t CDeepTextureEditor::LoadRandomPreset() {
  std::unique_ptr<C3dTexture> preset(C3dTexture::Create());
  if (!preset) return kResultOutOfMemory;
  CPresetLibrary* library = Library();
  if (library && library->TextureMenus()) library->TextureMenus()->LoadRandomTexturePreset(*preset);
  // Without a preset to read the editor would show no component at all.
  if (preset->TextureData().componentCount == 0) RandomizeTxtData(preset->TextureData());
  if (callerImage_) GreyTextureColours(preset->TextureData());
  preset->CopyTo(working_.get());
  // Read from the working data after the copy, so the baseline matches what the editor now holds.
  for (int32_t i = 0; i < 3; ++i) baseline_[size_t(i)] = Data().components[i];
  PrepareWorking();
  return 0;
}

// Delivers an accepted edit to one place: the caller's texture if there is one, else the caller's
// image, else the document image when Option and Control are held. Then it replies and forgets the
// caller.
int32_t CDeepTextureEditor::CloseEditor(bool cancelled) {
  CAppl* appl = CAppl::Appl();
  const bool alt = appl && appl->OptionDown();
  // Cancelling with Option held still changes the caller's texture: its animation tracks are
  // deleted.
  if (cancelled && alt && callerTexture_) callerTexture_->Tracks().DeleteAllTracks();
  auto* window = CEditedDocument::Of(ui_);
  if (!cancelled && callerTexture_) {
    working_->CopyTo(callerTexture_);
    // With auto-key on, the accepted texture is also keyed at the current document time. Start and
    // end of the parameter range are the same, so only the texture data gets a key.
    if (window && window->Model().Clock().autoKey) {
      CTimeContext& clock = window->Model().Clock();
      clock.ExtendDuration();
      bool changed = false;
      callerTexture_->SetKeyRange(clock.documentTime, changed, C3dTexture::kParamTxtData,
                                  C3dTexture::kParamTxtData);
    }
  } else if (!cancelled && callerImage_) {
    RenderIntoImage(*callerImage_);
  } else if (!cancelled && appl && appl->OptionDown() && appl->ControlDown()) {
    RenderIntoDocumentImage();
  }
  // Must come before the clearing below, as the reply is addressed with replyName_.
  if (!replyName_.empty()) SendReply(cancelled);
  callerTexture_ = nullptr;
  callerImage_ = nullptr;
  replyName_.clear();
  return kResultHandled;
}

void CDeepTextureEditor::SendReply(bool cancelled) {
  if (!Root()) return;
  CElementMessage reply(CElementMessage::kUsed, replyName_.c_str(), nullptr, kCanvasName,
                        CElementMessage::kBroadcast);
  // The receiver reads 1 as cancelled and 0 as accepted.
  reply.SetAnswerFlag(cancelled ? 1 : 0);
  Root()->Notification(reply.kind, &reply);
}

CPresetLibrary* CDeepTextureEditor::Library() const { return peers_.PresetLibrary(); }

// Opens the library on the working texture and names this canvas as the one to answer. An answer
// of 6 means there is no library.
int32_t CDeepTextureEditor::OpenPresetLibrary() {
  CTimer::DelayTicks(kPressHoldTicks);
  if (auto* highlight = dynamic_cast<CImElement*>(Element("add texture")))
    highlight->SetImOpacity(highlight->ImOpacity() == kLit ? 0 : kLit, true);
  CPresetLibrary* library = Library();
  if (!library) return 6;
  if (int32_t err = library->EnsureSetUp()) return err;
  // Cleared before its address is handed over, so an earlier choice cannot be taken for a new one.
  presetTaken_ = 0;
  if (int32_t err = library->OpenForTexture(kCanvasName, working_.get(), &presetTaken_)) return err;
  library->PlaceAndShow(true);
  library->BringUpModal(false);
  return 0;
}

// Command does nothing, Shift opens the full library, and a plain press pops up the menu. The menu
// works on the library's own texture, which is copied into the editor only if the result is
// kResultHandled; other results go back unchanged.
int32_t CDeepTextureEditor::ChooseTexturePreset(QPoint point) {
  presetTaken_ = 0;
  CAppl* appl = CAppl::Appl();
  if (appl && appl->CommandDown()) return 0;
  if (appl && appl->ShiftDown()) return OpenPresetLibrary();
  CPresetLibrary* library = Library();
  if (!library || !library->TextureMenus() || !library->LibraryTexture()) return 0;
  const int32_t result = library->TextureMenus()->PopUpTextureMenu(point, *library->LibraryTexture());
  if (result != kResultHandled) return result;
  // Kept before the working texture is overwritten, and only once something was chosen.
  KeepUndo();
  TakeLibraryTexture(*library->LibraryTexture());
  return kResultHandled;
}

void CDeepTextureEditor::TakeLibraryTexture(const C3dTexture& texture) { ReplaceWithLibraryTexture(texture); }

// Replaces the working texture, its id and the baseline together, then brings controls and
// previews in line. It keeps no undo itself; that is up to the caller.
int32_t CDeepTextureEditor::ReplaceWithLibraryTexture(const C3dTexture& texture) {
  texture.CopyTo(working_.get());
  working_->SetId(texture.Id());
  for (int32_t i = 0; i < 3; ++i) baseline_[size_t(i)] = Data().components[i];
  RefreshAllControls();
  RestartAllPreviews();
  PrepareWorking();
  return 0;
}

// Every row at full resolution, in the current shape, the whole texture.
int32_t CDeepTextureEditor::RenderIntoImage(CImage& image) {
  CAppl* appl = CAppl::Appl();
  // If the pointer was already busy, whoever set it is left to reset it.
  const bool wasBusy = appl && appl->PointerBusy();
  if (appl && !wasBusy) appl->SetPointerBusy();
  CImNavigator navigator(image);
  // Unlike the previews, the result is not made opaque afterwards, so the image keeps the alpha
  // the renderer writes.
  for (int32_t row = 0; row < image.Height(); ++row)
    working_->RenderPreview(navigator, row, kFineStep, kGlobalSlot, previewShape_);
  if (appl && !wasBusy) appl->SetPointerReady();
  return 0;
}

// Without a window or a render image nothing is drawn and the answer is still 0.
int32_t CDeepTextureEditor::RenderIntoDocumentImage() {
  auto* window = CDocumentView::Of(ui_);
  CImage* picture = window ? window->RenderImage() : nullptr;
  if (!picture) return 0;
  RenderIntoImage(*picture);
  // The pixels change behind the element's back, so it has to be told to redraw.
  if (CElement* shown = window->DocImage()) shown->Invalidated();
  return 0;
}
