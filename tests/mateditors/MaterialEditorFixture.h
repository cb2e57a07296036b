#pragma once
// The material editor in the headless program, wired as start-up wires it ('emat' brings it up
// on the selection). Scenes are built from cubes with materials of their own, told apart by a tag
// (the diffuse red in hundredths, as the preset fixtures tag materials); cameras and groups come
// from the model's own types.
#include <gtest/gtest.h>

#include <string>

#include "PresetDialogFixture.h"
#include "app/CElementMessage.h"
#include "materials/C3dBaseMaterial.h"
#include "mateditors/material/CMaterialEditor.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CEvent.h"
#include "quorl/CImElement.h"
#include "quorl/CTxElement.h"
#include "scene/animation/CTimeContext.h"
#include "scene/animation/CTrackTable.h"

// Virtual keys the tests press.
inline constexpr int32_t kMatVkCtrl = 0x11, kMatVkTab = 9;

class MaterialEditorProgram : public LibraryProgram {
 public:
  CMaterialEditor* Editor() {
    return dynamic_cast<CMaterialEditor*>(appl.Controller().Canvas(kWordMaterialEditor));
  }
  // 'emat' as the menus send it; the editor, set up and open.
  CMaterialEditor* OpenEditor() {
    EXPECT_EQ(appl.Controller().DoCommand(MakeFourCC("emat")), kResultHandled);
    CMaterialEditor* editor = Editor();
    EXPECT_NE(editor, nullptr);
    if (editor) {
      EXPECT_TRUE(editor->Visible());
    }
    return editor;
  }
  // A cube with its own material tagged `tag`, added to the document (and selected).
  static C3dObject* AddTaggedCube(CDocWindow& w, int32_t tag, bool select) {
    C3dObject* cube = AddCube(w, select);
    cube->Material()->ColorChannel(0).value[0] = 0.01f * float(tag);
    return cube;
  }
  // A selected cube with its own material tagged `tag`, and the editor opened on it.
  CMaterialEditor* OpenOnCube(CDocWindow& w, int32_t tag = 1) {
    AddTaggedCube(w, tag, true);
    return OpenEditor();
  }
  // Puts the texture into slot A of the working material's channel, tray A driving the channel,
  // and shows the material so: the texture's tray is tray A.
  static void ShowInTrayA(CMaterialEditor& editor, int32_t channel, C3dBaseTexture* texture) {
    CMatChannel& driven = editor.Working().Channel(channel);
    driven.SetTexture(texture, 0);
    driven.driver = CMatChannel::kTrayA;
    editor.RefreshFromMaterial();
  }
  // The default material of the document.
  static C3dBaseMaterial* Defaults(CDocWindow& w) { return w.CurrentMaterial(); }
  // The desktop centre of an editor element.
  QPoint At(const char* name) { return CanvasCentre(*Editor(), name); }
  // The desktop point of a canvas-local point of the editor.
  QPoint Desktop(QPoint local) { return Editor()->LocalToQuorlDesktop(local); }
  // The desktop centre of cell `cell` (0-4) of grid row `row` (0-12).
  QPoint CellCentre(int32_t row, int32_t cell) {
    CElement* r = Editor()->Row(row);
    if (!r || size_t(cell) >= r->Descendency().size()) return {-1, -1};
    const QRect c = r->Descendency()[size_t(cell)]->PhLocation();
    return Desktop({(c.left + c.right) / 2, (c.top + c.bottom) / 2});
  }
  // A kind-0 press message from an editor element named `name`, as the forwarder sends it.
  static CElementMessage Press(const char* name, const char* group = CMaterialEditor::kCanvasName,
                               const char* cls = "") {
    CElementMessage m(CElementMessage::kUsed, name, cls, group, 0);
    return m;
  }
  // The text a slider row shows.
  std::string SliderText(int32_t slider) {
    CElement* row = Editor()->SliderRow(slider);
    auto* text = row ? dynamic_cast<CTxElement*>(row->Descendency()[1]) : nullptr;
    return text ? text->TxString() : std::string("?");
  }
  int32_t KeyCount(C3dAnimElement& element) {
    int32_t keys = 0;
    for (int32_t p = 0; p < element.Tracks().Size(); ++p)
      if (CAnimTrack* track = element.Tracks().GetTrack(p)) keys += track->KeyCount();
    return keys;
  }
};

class MaterialEditorTest : public ::testing::Test, public MaterialEditorProgram {};
