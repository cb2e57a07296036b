#pragma once
// The picture textures editor in the headless program, wired as start-up wires it, with a
// recorder first on the bus (it sees each answer before the requester does) and makers of small
// pictures that tell themselves apart.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../palettes/PaletteFixture.h"
#include "app/CElementMessage.h"
#include "app/CUIController.h"
#include "mateditors/CMatEditorProgramPeers.h"
#include "mateditors/pictures/CPictTexturesEditor.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "quorl/CHeadlessBackend.h"

class PictTexturesProgram : public BasicDocProgram<CMatEditorProgramPeers> {
 public:
  PictTexturesProgram() {
    appl.SetInterfaceWiring([this](CUIController& c) {
      if (!recorder) recorder = std::make_unique<PaletteRecorder>(c.Function());
      peers.Wire();
    });
  }

  CPictTexturesEditor* Editor() { return peers.PictTextures(); }
  int32_t Beeps() const { return headless->Beeps(); }
  int32_t Level() { return appl.Controller().Function().ModalLevel(); }

  // Appends `count` pictures of `width` x `height`; picture i is filled with colour i + 1 and
  // alpha `alpha`.
  static void AddPictures(int32_t count, int32_t width = 8, int32_t height = 8, uint8_t alpha = 255) {
    C3dCImageList* list = C3dCImageList::Shared();
    ASSERT_NE(list, nullptr);
    for (int32_t i = 0; i < count; ++i) {
      C3dCImage* picture = nullptr;
      ASSERT_EQ(list->NewImage(picture, width, height), 0);
      picture->SetIVs((uint32_t(alpha) << 24) | uint32_t(list->Count()));
    }
  }
  // The dialog up with the shared list's pictures, as the 'e2dP' command brings it.
  CPictTexturesEditor* Open() {
    CPictTexturesEditor* editor = Editor();
    EXPECT_NE(editor, nullptr);
    if (!editor) return nullptr;
    EXPECT_EQ(editor->EnsureSetUp(), 0);
    EXPECT_EQ(editor->ShowPictures(nullptr), 0);
    editor->BringUpModal(false);
    return editor;
  }
  // One of the dialog's own buttons used, as its press sends it.
  int32_t Use(const char* name, const char* group = CPictTexturesEditor::kCanvasName) {
    CElementMessage m(CElementMessage::kUsed, name, nullptr, group, CElementMessage::kBroadcast);
    return appl.Controller().Function().Broadcast(m);
  }
  // The index in the shared list of a well's picture, -1 for none.
  int32_t WellIndex(int32_t well) {
    const C3dCImage* picture = Editor()->WellPicture(well);
    const C3dCImageList* list = C3dCImageList::Shared();
    for (int32_t i = 0; picture && i < list->Count(); ++i)
      if (list->At(i) == picture) return i;
    return -1;
  }

  std::unique_ptr<PaletteRecorder> recorder;
};

class PictTexturesTest : public ::testing::Test, public PictTexturesProgram {};
