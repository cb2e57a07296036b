// Where the texture transform panel opens: with its corner at the press of a tray's edit button,
// and always wholly inside the editor, its "ok" reachable, wherever that button lies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MaterialEditorFixture.h"
#include "app/ElementBinding.h"
#include "materials/C3dTexture.h"
#include "materials/C3dBaseMaterial.h"

namespace {

// Tray t drives one channel each, so all four trays are shown.
constexpr int32_t kPlacementChannels[4] = {C3dBaseMaterial::kDiffuseColor, C3dBaseMaterial::kSpecular,
                                           C3dBaseMaterial::kDiffuse, C3dBaseMaterial::kBump};
constexpr uint32_t kPlacementDrivers[4] = {0x10000000u, 0x20000000u, 0x40000000u, 0x80000000u};

struct PanelPlacement {
  std::string where;
  QRect panel{};     // canvas coordinates
  QRect pressed{};   // the pressed point, as an empty rectangle at it
  QRect okButton{};  // the panel's "ok", canvas coordinates
  bool shown = false;
};

class MaterialPanelPlacement : public MaterialEditorTest {
 protected:
  // Opens the panel by a press at `local` (canvas coordinates) on tray t's edit button, notes
  // where it lies and closes it again.
  static PanelPlacement OpenAt(CMaterialEditor& editor, int32_t tray, QPoint local,
                               const std::string& where) {
    PanelPlacement p;
    p.where = where;
    const std::string cls = std::to_string(tray);  // the message keeps a pointer to it
    CElementMessage open = Press("tray edit button", CMaterialEditor::kCanvasName, cls.c_str());
    open.point1 = editor.LocalToQuorlDesktop(local);
    EXPECT_EQ(editor.HandleButtonMessage(open), kResultHandled) << where;
    CElement* panel = editor.TransformPanel();
    p.shown = editor.TransformPanelShown();
    p.panel = panel->PhLocation();
    p.pressed = {local.x, local.y, local.x, local.y};
    if (CElement* ok = FindSubElement(panel, "ok")) p.okButton = ok->PhLocation();
    CElementMessage close = Press("ok", CMaterialEditor::kPanelGroup);
    editor.HandleButtonMessage(close);
    EXPECT_FALSE(editor.TransformPanelShown()) << where << ": the panel's ok hides it";
    return p;
  }
};

TEST_F(MaterialPanelPlacement, ThePanelOpensInsideTheEditorAtEveryTraysEditButton) {
  std::vector<PanelPlacement> placements;
  QRect canvas{};
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 40, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        for (int32_t t = 0; t < 4; ++t) {
          C3dTexture* texture = C3dTexture::Create();
          editor->Working().Channel(kPlacementChannels[t]).SetTexture(texture, 0);
          editor->Working().Channel(kPlacementChannels[t]).driver = kPlacementDrivers[t];
        }
        editor->RefreshTrays();
        const QRect at = editor->Location();
        canvas = {0, 0, at.Width(), at.Height()};
        for (int32_t t = 0; t < 4; ++t) {
          CElement* button = FindSubElement(editor->Tray(t), "tray edit button");
          ASSERT_NE(button, nullptr);
          const QRect r = button->PhLocation();
          placements.push_back(OpenAt(*editor, t, {(r.left + r.right) / 2, (r.top + r.bottom) / 2},
                                      "tray " + std::to_string(t) + "'s edit button"));
        }
        // Room enough below and to the right: the corner stays at the press.
        placements.push_back(OpenAt(*editor, 0, {20, 20}, "near the top left"));
      },
      300);
  ASSERT_EQ(placements.size(), 5u);
  for (const PanelPlacement& p : placements) {
    EXPECT_TRUE(p.shown) << p.where;
    EXPECT_GE(p.panel.left, canvas.left) << p.where;
    EXPECT_GE(p.panel.top, canvas.top) << p.where;
    EXPECT_LE(p.panel.right, canvas.right) << p.where;
    EXPECT_LE(p.panel.bottom, canvas.bottom) << p.where;
    EXPECT_FALSE(QIsEmpty(QIntersect(p.okButton, canvas))) << p.where;
    EXPECT_EQ(QIntersect(p.okButton, canvas), p.okButton) << p.where << ": the ok is cut off";
  }
  // Where it fits, the corner is where the button was pressed.
  EXPECT_EQ(placements[4].panel.left, placements[4].pressed.left);
  EXPECT_EQ(placements[4].panel.top, placements[4].pressed.top);
  // At the lower edge the panel moves up only as far as it must: its bottom on the editor's.
  EXPECT_EQ(placements[0].panel.bottom, canvas.bottom);
  EXPECT_EQ(placements[0].panel.left, placements[0].pressed.left);
}

}  // namespace
