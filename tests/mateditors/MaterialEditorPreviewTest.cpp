// The material editor's preview at each opening shows what its Object menu ticks: on "Current
// Object" a copy of the selection's shape (the sphere when nothing is selected), on a shape chosen
// from the menu that shape whatever is selected.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "MaterialEditorFixture.h"
#include "objects/C3dCircle.h"
#include "objects/C3dCube.h"
#include "objects/C3dSphere.h"
#include "objects/C3dTorusType.h"
#include "render/preview/CPreviewScene.h"
#include "terrain/C3dHeightField.h"

namespace {

// An object of the document, selected alone.
C3dObject* AddSelected(CDocWindow& w, C3dObject* object) {
  EXPECT_NE(object, nullptr);
  if (!object) return nullptr;
  EXPECT_EQ(w.Model().Elements().Add(object), 0);
  EXPECT_EQ(w.AssignDefaultName(object), 0);
  EXPECT_EQ(w.RebuildObjectLists(true), 0);
  w.Selection().Clear();
  w.Selection().Add(object, false);
  return object;
}

C3dObject* NewTerrain() {
  C3dHeightField* made = nullptr;
  EXPECT_EQ(C3dHeightField::Create(made, 32), 0);
  return made;
}

// What the editor's preview shows and ticks once it is open.
struct PreviewSeen {
  FourCC code = 0;
  FourCC kind = 0;
  bool documentsOwn = false;
};

PreviewSeen Seen(CMaterialEditor& editor, const C3dObject* selected) {
  const C3dObject* shown = editor.Preview().ShownObject();
  return {editor.Preview().CurrentCode(), shown ? shown->GetKind() : 0, shown && shown == selected};
}

struct OpeningCase {
  const char* what;
  std::function<C3dObject*()> make;  // none: nothing selected
  FourCC kindShown;
};

}  // namespace

// The first opening of a session: the preview is set up before the editor knows the document.
TEST_F(MaterialEditorTest, TheFirstOpeningPreviewsTheSelectionsShapeAsCurrentObjectIsTicked) {
  const OpeningCase cases[] = {
      {"terrain", NewTerrain, C3dHeightField::kKindPlain},
      {"disk", [] { return C3dCircle::Create(); }, C3dCircle::kKind},
      {"cube", [] { return C3dCube::Create(); }, C3dCube::kKind},
      {"nothing selected", nullptr, C3dSphere::kKind},
  };
  for (const OpeningCase& c : cases) {
    SCOPED_TRACE(c.what);
    MaterialEditorProgram program;
    PreviewSeen seen;
    program.RunWithWindow([&](CDocWindow& w) {
      const C3dObject* selected = c.make ? AddSelected(w, c.make()) : nullptr;
      CMaterialEditor* editor = program.OpenEditor();
      ASSERT_NE(editor, nullptr);
      seen = Seen(*editor, selected);
      editor->Close(false);
    });
    EXPECT_EQ(seen.code, CPreviewScene::kCurrent) << "the menu's tick";
    EXPECT_EQ(seen.kind, c.kindShown) << "the shape shown";
    EXPECT_FALSE(seen.documentsOwn) << "the preview wears its material on the document's own object";
  }
}

// Later openings follow the selection of the time, and a shape chosen from the menu stays chosen.
TEST_F(MaterialEditorTest, EveryOpeningPreviewsTheShapeTheMenuTicks) {
  PreviewSeen onTerrain, onCube, torusOverCube, backOnCurrent;
  RunWithWindow([&](CDocWindow& w) {
    AddSelected(w, NewTerrain());
    CMaterialEditor* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    onTerrain = Seen(*editor, nullptr);
    editor->Close(false);

    AddSelected(w, C3dCube::Create());
    ASSERT_EQ(OpenEditor(), editor);
    onCube = Seen(*editor, nullptr);
    ASSERT_EQ(editor->Preview().ChooseMenuCode(CPreviewScene::kTorus), 0);
    editor->Close(false);

    ASSERT_EQ(OpenEditor(), editor);
    torusOverCube = Seen(*editor, nullptr);
    ASSERT_EQ(editor->Preview().ChooseMenuCode(CPreviewScene::kCurrent), 0);
    editor->Close(false);

    AddSelected(w, NewTerrain());
    ASSERT_EQ(OpenEditor(), editor);
    backOnCurrent = Seen(*editor, nullptr);
    editor->Close(false);
  });
  EXPECT_EQ(onTerrain.kind, C3dHeightField::kKindPlain);
  EXPECT_EQ(onCube.code, CPreviewScene::kCurrent);
  EXPECT_EQ(onCube.kind, C3dCube::kKind);
  EXPECT_EQ(torusOverCube.code, CPreviewScene::kTorus);
  EXPECT_EQ(torusOverCube.kind, C3dTorusType::kKind) << "the chosen shape gave way to the selection";
  EXPECT_EQ(backOnCurrent.code, CPreviewScene::kCurrent);
  EXPECT_EQ(backOnCurrent.kind, C3dHeightField::kKindPlain);
}
