/*
 * Registers factories for five editor canvases with the controller, then forwards requests from
 * the rest of the program to whichever of those canvases exists at that moment. Each request looks
 * its canvas up by command word and casts it to the editor's class, so no editor pointer is held
 * between calls. When the lookup gives null, a request falls back to the base class, returns null
 * or 0, or does nothing. Requests that show pictures make sure the picture editor is set up first,
 * and those that expect an answer name the requester or the reply before the editor opens.
 */
#include "mateditors/CMatEditorProgramPeers.h"

#include <new>
#include <string_view>

#include "mateditors/dte/CDeepTextureEditor.h"
#include "mateditors/material/CMaterialEditor.h"
#include "mateditors/pictures/CPictTexturesEditor.h"
#include "mateditors/presets/CPresetLibrary.h"
#include "mateditors/skypresets/CSkyPresetsDialog.h"
#include "palettes/CSkyFogPalette.h"
#include "docwindow/CEditedDocument.h"

// The base class wires first, and a word that already has a factory keeps it, so factories set
// earlier win over the ones here. The lambdas run later, when a canvas is built, and hold plain
// pointers to the controller and to this object; both must still be alive then.
void CMatEditorProgramPeers::Wire() {
  CEditorProgramPeers::Wire();
  CUIController* ui = &controller_;
  CEditorPeers* peers = this;
  // The same object seen through its second base class. The conversion is made here, with the type
  // known, so the lambdas can hand each editor just the interface it takes.
  CMatEditorPeers* matPeers = this;
  if (!controller_.HasCanvasFactory(kWordPresetLibrary)) {
    controller_.SetCanvasFactory(
        kWordPresetLibrary,
        [ui, peers](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          return NewCanvas<CPresetLibrary>(f, env, ui, peers);
        });
  }
  if (!controller_.HasCanvasFactory(kWordPictTextures)) {
    controller_.SetCanvasFactory(
        kWordPictTextures,
        [ui, peers](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          return NewCanvas<CPictTexturesEditor>(f, env, *ui, *peers);
        });
  }
  if (!controller_.HasCanvasFactory(kWordSkyPresets)) {
    controller_.SetCanvasFactory(
        kWordSkyPresets,
        [ui, peers](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          return NewCanvas<CSkyPresetsDialog>(f, env, ui, peers);
        });
  }
  if (!controller_.HasCanvasFactory(kWordMaterialEditor)) {
    // The material editor is given both views of this object: the general editor peers and the
    // ones that find the preset library.
    controller_.SetCanvasFactory(
        kWordMaterialEditor,
        [ui, peers, matPeers](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          return NewCanvas<CMaterialEditor>(f, env, *ui, *peers, *matPeers);
        });
  }
  if (!controller_.HasCanvasFactory(kWordDeepTexture)) {
    controller_.SetCanvasFactory(
        kWordDeepTexture,
        [ui, matPeers](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          return NewCanvas<CDeepTextureEditor>(f, env, ui, *matPeers);
        });
  }
}

// Repeats the hand-over of the document window and the palette whenever it is called, if the
// dialog exists. The palette's cast may give null, and that null is passed on, so the dialog has
// to cope without a palette.
void CMatEditorProgramPeers::UpdateDocumentDependants() {
  CEditorProgramPeers::UpdateDocumentDependants();
  if (auto* dialog = dynamic_cast<CSkyPresetsDialog*>(controller_.Canvas(kWordSkyPresets))) {
    dialog->SetDocWindow(CEditedDocument::Of(controller_));
    dialog->SetSkyFogPalette(dynamic_cast<CSkyFogPalette*>(controller_.Canvas(kWordSkyFogPalette)));
  }
}

// A null canvas and a canvas of another class both come out of the cast as null, so callers need a
// single check.
CPresetLibrary* CMatEditorProgramPeers::PresetLibrary() {
  return dynamic_cast<CPresetLibrary*>(controller_.Canvas(kWordPresetLibrary));
}

int32_t CMatEditorProgramPeers::OpenGelLibrary(C3dBaseMaterial* material, uint8_t* changed) {
  CPresetLibrary* library = PresetLibrary();
  if (!library) return CEditorPeers::OpenGelLibrary(material, changed);
  // An error from loading the material returns before the library is placed or made modal.
  if (int32_t err = library->OpenForMaterial("edit light", material, changed)) return err;
  const int32_t result = library->PlaceAndShow(true);
  library->BringUpModal(false);
  // The caller gets the result of PlaceAndShow, kept from before the modal call.
  return result;
}

C3dBaseMaterial* CMatEditorProgramPeers::GelLibraryMaterial() {
  CPresetLibrary* library = PresetLibrary();
  return library ? library->LibraryMaterial() : nullptr;
}

CPictTexturesEditor* CMatEditorProgramPeers::PictTextures() const {
  return dynamic_cast<CPictTexturesEditor*>(controller_.Canvas(kWordPictTextures));
}

void CMatEditorProgramPeers::PictTexturesShowPictures() {
  CPictTexturesEditor* editor = PictTextures();
  // There is no way to report an error from here, so a failed setup simply shows nothing.
  if (!editor || editor->EnsureSetUp() != 0) return;
  editor->ShowPictures(nullptr);
}

void CMatEditorProgramPeers::RequestPicture(const char* requester) {
  CPictTexturesEditor* editor = PictTextures();
  if (!editor || editor->EnsureSetUp() != 0) return;
  editor->SetRequester(requester, false);
  // The dialog becomes modal only once its pictures are showing; after a failed ShowPictures the
  // user would otherwise be held in it.
  if (editor->ShowPictures(nullptr) == 0) editor->BringUpModal(false);
}

C3dCImage* CMatEditorProgramPeers::CurrentPicture() {
  CPictTexturesEditor* editor = PictTextures();
  return editor ? editor->GetCurrentPicture() : nullptr;
}

// Unlike RequestPicture, this reports a setup error to the caller and starts on the given texture.
int32_t CMatEditorProgramPeers::ShowPicturesFor(const char* requester, C3dBaseTexture* texture) {
  CPictTexturesEditor* editor = PictTextures();
  if (!editor) return CEditorPeers::ShowPicturesFor(requester, texture);
  if (int32_t err = editor->EnsureSetUp()) return err;
  editor->SetRequester(requester, false);
  editor->ShowPictures(texture);
  editor->BringUpModal(false);
  return kResultOK;
}

int32_t CMatEditorProgramPeers::ChoosePicture(const char* requester, C3dCImage*& picked) {
  CPictTexturesEditor* editor = PictTextures();
  if (!editor) return CEditorPeers::ChoosePicture(requester, picked);
  if (int32_t err = editor->EnsureSetUp()) return err;
  // The nested run hands its result straight back, with the picture going out through picked, so
  // no separate reply is awaited here.
  return editor->RunNested(requester, picked);
}

// The answer's group is the deep texture editor's canvas name.
static_assert(std::string_view(CDeepTextureEditor::kCanvasName) == CEditorPeers::kTextureEditorGroup);

CDeepTextureEditor* CMatEditorProgramPeers::DeepTexture() const {
  return dynamic_cast<CDeepTextureEditor*>(controller_.Canvas(kWordDeepTexture));
}

int32_t CMatEditorProgramPeers::EditTexture(C3dTexture* texture, const char* reply) {
  CDeepTextureEditor* editor = DeepTexture();
  if (!editor) return CEditorPeers::EditTexture(texture, reply);
  // The reply name has to be in place before the editor opens, since the answer is sent under it.
  editor->SetReplyName(reply);
  return editor->EditTexture(texture, false);
}

// The shell's command opens the editor on its own working texture.
int32_t CMatEditorProgramPeers::DeepTextureEditTexture() {
  CDeepTextureEditor* editor = DeepTexture();
  // A null texture stands for the editor's own. Without an editor the command gives 0.
  return editor ? editor->EditTexture(nullptr, false) : 0;
}

int32_t CMatEditorProgramPeers::SetUpPicturePainter() {
  CDeepTextureEditor* editor = DeepTexture();
  return editor ? editor->EnsureSetUp() : CEditorPeers::SetUpPicturePainter();
}

int32_t CMatEditorProgramPeers::PaintPicture(CImage* picture, const char* reply) {
  CDeepTextureEditor* editor = DeepTexture();
  if (!editor) return CEditorPeers::PaintPicture(picture, reply);
  // Same order as in EditTexture, but the editor works on a plain image.
  editor->SetReplyName(reply);
  return editor->EditImage(picture, false);
}

int32_t CMatEditorProgramPeers::MaterialEditorLoadSelection() {
  auto* editor = dynamic_cast<CMaterialEditor*>(controller_.Canvas(kWordMaterialEditor));
  return editor ? editor->Open() : CEditorProgramPeers::MaterialEditorLoadSelection();
}
