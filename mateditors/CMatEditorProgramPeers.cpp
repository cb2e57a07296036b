#include "mateditors/CMatEditorProgramPeers.h"

#include <new>

#include "mateditors/pictures/CPictTexturesEditor.h"

void CMatEditorProgramPeers::Wire() {
  CEditorProgramPeers::Wire();
  if (controller_.HasCanvasFactory(kWordPictTextures)) return;
  CUIController* controller = &controller_;
  controller_.SetCanvasFactory(kWordPictTextures,
                               [controller](CUICommandFunction& f, CResourceEnv* env) -> CPaletteCanvas* {
                                 return new (std::nothrow) CPictTexturesEditor(f, env, *controller);
                               });
}

CPictTexturesEditor* CMatEditorProgramPeers::PictTextures() const {
  return dynamic_cast<CPictTexturesEditor*>(controller_.Canvas(kWordPictTextures));
}

void CMatEditorProgramPeers::PictTexturesShowPictures() {
  CPictTexturesEditor* editor = PictTextures();
  if (!editor || editor->EnsureSetUp() != 0) return;
  editor->ShowPictures(nullptr);
}

void CMatEditorProgramPeers::RequestPicture(const char* requester) {
  CPictTexturesEditor* editor = PictTextures();
  if (!editor || editor->EnsureSetUp() != 0) return;
  editor->SetRequester(requester, false);
  if (editor->ShowPictures(nullptr) == 0) editor->BringUpModal(false);
}

C3dCImage* CMatEditorProgramPeers::CurrentPicture() {
  CPictTexturesEditor* editor = PictTextures();
  return editor ? editor->GetCurrentPicture() : nullptr;
}
