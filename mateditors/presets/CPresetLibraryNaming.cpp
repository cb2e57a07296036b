// The library's side of editing a preset's texts in place, the texture preview's options menu and
// the texture preview itself, rendered in short slices between events.
#include <memory>
#include <string>

#include "app/CMenuTable.h"
#include "app/CharacterSets.h"
#include "app/ElementBinding.h"
#include "app/Cursors.h"
#include "editors/CAddPresetDialog.h"
#include "files/documents/CPresetDescr.h"
#include "mateditors/presets/CPresetCategory.h"
#include "mateditors/presets/CPresetLibrary.h"
#include "mateditors/presets/PresetKind.h"
#include "mateditors/presets/PresetNameFields.h"
#include "mateditors/presets/PresetPreview.h"
#include "materials/C3dTexture.h"
#include "quorl/CAppl.h"
#include "quorl/CConsole.h"
#include "quorl/CImNavigator.h"
#include "quorl/CTxElement.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlResults.h"
#include "quorl/CEvent.h"

namespace {
constexpr int32_t kTextureOptionsMenu = 444;
constexpr int32_t kBumpItem = 5;
// Menu 444 lists cube, flat and sphere; the texture's previews number flat 0, cube 1, disc 2.
constexpr int32_t kShapeOfMenuItem[3] = {1, 0, 2};

}  // namespace

// The add preset dialog starts afresh after every edit in place.
void CPresetLibrary::NameEditEnded() {
  if (CAddPresetDialog* dialog = AddDialog()) dialog->SetName(nullptr);
}

// The texture menus list presets by the name in their description, so a written texture preset
// makes them stale; the other kinds do not appear in them.
void CPresetLibrary::TextsWritten(int32_t) {
  category_->SetDescriptionEdited(false);
  if (kind_ == kPresetTexture) category_->SetTextureMenusStale(true);
}

// Lets the user change shape or bump and then asks for a new preview. Failing to make the menu
// returns the error; dismissing it counts as handled and leaves the settings and any unfinished
// preview alone.
int32_t CPresetLibrary::RunPreviewOptions(QPoint desktop) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = CMenuTable::Create(Environment(), kTextureOptionsMenu, menu)) return err;
  if (int32_t err = menu->BuildPopup()) return err;
  menu->CheckItem(kBumpItem, bumpPreview_ != 0, nullptr, true);
  // With previewShape_ 0, item 2 gets the tick, since kShapeOfMenuItem[1] is 0.
  for (int32_t item = 1; item <= 3; ++item)
    menu->CheckItem(item, kShapeOfMenuItem[item - 1] == previewShape_, nullptr, true);
  int32_t chosen = 0;
  if (!menu->PopUp(desktop, chosen) || chosen <= 0 || chosen > menu->Count()) return kResultHandled;
  const intptr_t code = menu->Item(chosen - 1).command;
  // Bump is told by its command code but the shapes by their position, so the menu must keep the
  // shapes as its first three items.
  if (code == MakeFourCC("bump"))
    bumpPreview_ = !bumpPreview_;
  else if (chosen >= 1 && chosen <= 3)
    previewShape_ = kShapeOfMenuItem[chosen - 1];
  RequestTexturePreview(kFineStep);
  return kResultHandled;
}

// Runs slices until a pass ends or an event waits. The answer is 0 either way; textureRow_ and
// textureStep_ hold what is left, so the next call goes on from there.
int32_t CPresetLibrary::RenderTexturePreview() {
  if (PreviewImage()) PreviewImage()->SetUserData(kImageSlot, reinterpret_cast<intptr_t>(preview_.Picture()));
  if (textureStep_ == 0 || !texture_) return 0;
  texture_->Prepare(true);
  texture_->Prepare(bumpPreview_ != 0);
  const uint32_t began = QuorlClock::Ticks();
  CAppl* appl = CAppl::Appl();
  while (RenderTexturePreviewSlice() != kResultHandled) {
    // Tested after a slice, so a call gets some drawing done even with events waiting; the queue
    // is asked only once the ticks have passed.
    if (QuorlClock::Ticks() - began >= kInterruptTestTicks && appl && appl->InterruptionInQueue()) break;
  }
  return 0;
}

// Draws rows of the current pass until the time or the picture runs out: 0 asks for another slice,
// kResultHandled says stop. The end of the coarse pass also answers kResultHandled, so the fine
// pass waits for the next RenderTexturePreview.
int32_t CPresetLibrary::RenderTexturePreviewSlice() {
  CImage* picture = preview_.Picture();
  if (!picture || !picture->IsValid() || !texture_ || textureStep_ == 0) return kResultHandled;
  const int32_t step = textureStep_;
  const uint32_t began = QuorlClock::Ticks();
  CImNavigator navigator(*picture);
  int32_t row = textureRow_;
  for (; row < picture->Height() && QuorlClock::Ticks() - began <= kSliceTicks; row += step)
    texture_->RenderPreview(navigator, row, step, kTexturePreviewWhole, previewShape_);
  if (PreviewImage()) PreviewImage()->Invalidated();
  if (row < picture->Height()) {
    textureRow_ = row;
    return 0;
  }
  textureRow_ = 0;
  // A step of 0 means nothing is left to draw. The row is back at 0 because the fine pass covers
  // the picture again from the top.
  textureStep_ = step == kCoarseStep ? kFineStep : 0;
  return kResultHandled;
}
