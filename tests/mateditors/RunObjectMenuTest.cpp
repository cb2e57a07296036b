// The preview options menu of material and object previews: the scene's current choices carry
// check marks, and the chosen item's code reaches the scene.
#include <gtest/gtest.h>

#include <vector>

#include "PresetFilesFixture.h"
#include "app/widgets/CPopupMenuWindow.h"
#include "mateditors/RunObjectMenu.h"
#include "quorl/CResRef.h"
#include "render/preview/CPreviewScene.h"

namespace {

using PreviewOptionsMenu = PresetFilesTest;

void PutBigEndian(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (24 - 8 * i));
}

// A program-drawn menu resource of three checkable items whose command words are preview codes.
void AddPreviewMenu(CResourceEnv& resources, int32_t number) {
  const char* texts[] = {"Sphere", "Box", "Neutral ground"};
  const FourCC codes[] = {CPreviewScene::kSphere, CPreviewScene::kBox, CPreviewScene::kNeutralGround};
  std::vector<uint8_t> bytes(80 + 3 * 40, 0);
  PutBigEndian(bytes, 0, 40);
  PutBigEndian(bytes, 4, 3);
  PutBigEndian(bytes, 12, 3);
  PutBigEndian(bytes, 68, 0x1 | 0x4);  // drawn by the program, several checks at once
  for (size_t i = 0; i < 3; ++i) {
    std::memcpy(&bytes[80 + 40 * i], texts[i], std::strlen(texts[i]));
    bytes[80 + 40 * i + 35] = 0x4;  // checkable
    PutBigEndian(bytes, 80 + 40 * i + 36, codes[i]);
  }
  ASSERT_TRUE(resources.PutEntryBytes(CResRef("menu", number), bytes.data(), uint32_t(bytes.size())));
}

TEST_F(PreviewOptionsMenu, ChecksTheScenesChoicesAndPassesTheChosenCode) {
  CResourceEnv resources(MakeFourCC("Tnv3"), MakeFourCC("Qres"));
  AddPreviewMenu(resources, 200);
  CPreviewScene scene;
  ASSERT_EQ(scene.Build(32, 24, true, true, CPreviewScene::kSphere), 0);
  ASSERT_EQ(scene.CurrentCode(), CPreviewScene::kSphere);

  std::vector<bool> checks;
  const QPoint at{300, 200};
  script.WaitMs(5).Then([&](CConsole& c) {
    CPopupMenuWindow* open = CPopupMenuWindow::OpenPopup(c, 0);
    ASSERT_NE(open, nullptr);
    for (int32_t i = 0; i < open->Count(); ++i) checks.push_back(open->ItemAt(i).check);
    const QRect r = open->WindowRect();
    const QPoint row2{r.left + 20, r.top + 1 + open->RowHeight() + open->RowHeight() / 2};
    c.MoveCursorTo(row2);
    CEvent e;
    e.kind = CEvent::kButtonDown, e.where = row2, e.button = 1;
    c.Post(e);
    e.kind = CEvent::kButtonUp;
    c.Post(e);
  });
  EXPECT_EQ(RunObjectMenu(scene, &resources, 200, at), 26);
  EXPECT_EQ(checks, (std::vector<bool>{true, false, scene.NeutralGround()}));
  EXPECT_EQ(scene.CurrentCode(), CPreviewScene::kBox);
  while (!headless->ScriptDone()) appl.Loop().Pass();

  // Closed without a choice: nothing changes.
  script.WaitMs(5).Key(kVkEscape, 27);
  EXPECT_EQ(RunObjectMenu(scene, &resources, 200, at), 0);
  EXPECT_EQ(scene.CurrentCode(), CPreviewScene::kBox);
  while (!headless->ScriptDone()) appl.Loop().Pass();

  EXPECT_EQ(RunObjectMenu(scene, &resources, 201, at), 6) << "no such menu";
}

}  // namespace
