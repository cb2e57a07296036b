// The palette's option menus: materials and alignment choices handed on to the controller and
// the document window, the edit space and the 3D transformation editor of the transform
// controls, and the randomize mode.
#include "app/CMenuTable.h"
#include "app/CUICommandFunction.h"
#include "docwindow/CDocumentView.h"
#include "palettes/CEditPalette.h"
#include "quorl/QuorlResults.h"

namespace {
constexpr FourCC kCameraSpaceCode = MakeFourCC("cams");
constexpr FourCC kTransformEditorCode = MakeFourCC("3dtr");
constexpr FourCC kPictureTexturesCode = MakeFourCC("e2dP");
constexpr FourCC kDeepTexturesCode = MakeFourCC("e3dT");

// The item of the edit space: object 1, world 2, camera 3; 0 for another space.
int32_t EditSpaceItem(int32_t space) {
  // The document's numbering differs from the menu's order: space 1 is item 1 but space 0 is item
  // 2, so the item can't be had by adding one.
  switch (space) {
    case 1:
      return 1;
    case 0:
      return 2;
    case 2:
      return 3;
    default:
      return 0;
  }
}

// The transform editor's page of a transform options menu.
intptr_t TransformPage(int32_t menu) {
  return menu == CEditPalette::kResizeMenu ? 0 : menu == CEditPalette::kRotateMenu ? 1 : 2;
}

// Items count from 1 while the table's commands count from 0. Item 0 (nothing chosen) and an item
// past the end give code 0, which the menus below treat as nothing to send.
FourCC CodeOf(const CMenuTable& menu, int32_t item) {
  return item > 0 && item <= menu.Count() ? FourCC(menu.ItemCommand(item - 1)) : 0;
}
}  // namespace

// On an error `out` may already hold a table whose popup isn't built, so callers must return
// before using it.
int32_t CEditPalette::LoadMenu(int32_t number, std::unique_ptr<CMenuTable>& out) {
  if (int32_t err = CMenuTable::Create(Environment(), number, out)) return err;
  return out->BuildPopup();
}

int32_t CEditPalette::Send(const char* name, const char* group, intptr_t data) {
  CElementMessage m(CElementMessage::kUsed, name, nullptr, group, CElementMessage::kBroadcast);
  m.data[0] = data;
  return Function().Broadcast(m);
}

// A menu dismissed without a choice still counts as handled; only a failed load returns an error.
// The two texture codes go to this palette's own group, while other codes go to the document's
// under the caller's element name.
int32_t CEditPalette::MaterialsOrAlignMenu(const char* element, int32_t number, QPoint desktop) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenu(number, menu)) return err;
  int32_t chosen = 0;
  if (!menu->PopUp(desktop, chosen)) return kResultHandled;
  const FourCC code = CodeOf(*menu, chosen);
  if (code == kPictureTexturesCode)
    Send("edit 2d picture", kCanvasName, 0);
  else if (code == kDeepTexturesCode)
    Send("edit 3d texture", kCanvasName, 0);
  else if (code != 0)
    Send(element, CEditedDocument::kCanvasName, intptr_t(code));
  return kResultHandled;
}

int32_t CEditPalette::TransformOptionsMenu(const char* element, int32_t number, QPoint desktop) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenu(number, menu)) return err;
  int32_t checked = doc_ ? EditSpaceItem(doc_->EditSpace()) : 0;
  // When the document gives no known space, the check mark falls back on the code last chosen
  // here.
  if (checked == 0 && lastEditSpace_ != 0) checked = menu->FindCommand(intptr_t(lastEditSpace_));
  if (checked > 0) menu->CheckItem(checked, true, nullptr, true);
  int32_t chosen = 0;
  if (!menu->PopUp(desktop, chosen) || chosen <= 0) return kResultHandled;
  const FourCC code = CodeOf(*menu, chosen);
  // Choosing the checked item again sends nothing.
  if (checked > 0 && code == CodeOf(*menu, checked)) return kResultHandled;
  // The edit spaces are the items down to the camera's. They send their position, not their code:
  // with the camera at item 3, choosing item 2 sends 2.
  if (chosen <= menu->FindCommand(intptr_t(kCameraSpaceCode))) {
    lastEditSpace_ = code;
    Send("edit space", CEditedDocument::kCanvasName, chosen);
  } else if (code == kTransformEditorCode) {
    Send("3d transformation", kCanvasName, TransformPage(number));
  } else if (code != 0) {
    Send(element, CEditedDocument::kCanvasName, intptr_t(code));
  }
  return kResultHandled;
}

int32_t CEditPalette::RandomizeMenu(QPoint desktop) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenu(kRandomizeMenu, menu)) return err;
  // Modes count from 0 and items from 1, so mode 2 checks item 3, and choosing item 3 sets mode 2
  // below.
  const int32_t checked = RandomizeMode() + 1;
  menu->CheckItem(checked, true, nullptr, true);
  int32_t chosen = 0;
  if (!menu->PopUp(desktop, chosen) || chosen <= 0) return kResultHandled;
  const FourCC code = CodeOf(*menu, chosen);
  if (code == CodeOf(*menu, checked) || chosen > kRandomizeModes) return kResultHandled;
  SetRandomizeMode(chosen - 1, true);
  Send(CEditedDocument::kCanvasName, kCanvasName, intptr_t(code));
  return kResultHandled;
}
