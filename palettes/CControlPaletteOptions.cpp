// The palette's option menus, what it pushes to the document window and reads back, its part of
// the reset and its block of the preferences record.
#include "app/CMenuTable.h"
#include "app/CUIController.h"
#include "docwindow/AntiAliasingCodes.h"
#include "docwindow/CDocumentView.h"
#include "files/CPrefsFile.h"
#include "files/documents/CDocSettings.h"
#include "objects/C3dBaseCamera.h"
#include "palettes/CControlPalette.h"
#include "quorl/CImElement.h"
#include "quorl/QuorlResults.h"

namespace {
// Each code shares its index with a bit in kTrackballFlags, and PopUpTrackballMenu picks codes by
// position, so a change of order must be made in all these places.
constexpr FourCC kTrackballCodes[4] = {MakeFourCC("trak"), MakeFourCC("cnts"), MakeFourCC("free"),
                                       MakeFourCC("trpd")};
// The trackball mode bits of a camera's flags, in the order they are read.
constexpr uint32_t kTrackballFlags[4] = {0x2000, 0x4000, 0x10000, 0x8000};

// The first bit set in table order wins: flags 0x18000 hold both 0x10000 and 0x8000 and give
// "free", not "trpd". No camera, or none of the bits, gives "trak".
FourCC TrackballModeOf(const C3dBaseCamera* camera) {
  if (!camera) return kTrackballCodes[0];
  for (int32_t i = 0; i < 4; ++i)
    if (camera->Flags() & kTrackballFlags[i]) return kTrackballCodes[i];
  return kTrackballCodes[0];
}

// Marks the item of a code (nothing when the menu has none); its 1-based index, or 0.
int32_t Mark(CMenuTable& menu, FourCC code) {
  // The index counts from 1, as the chosen item of PopUp does, while ItemCommand counts from 0;
  // hence the chosen - 1 in the menus below.
  const int32_t at = menu.FindCommand(intptr_t(code));
  if (at > 0) menu.CheckItem(at, true, nullptr, true);
  return at;
}
}  // namespace

// Any result other than 0 is an error, and the callers then return it without popping up. The
// caller owns the menu and frees it when its unique_ptr goes out of scope.
int32_t CControlPalette::LoadMenu(int32_t number, std::unique_ptr<CMenuTable>& out) {
  if (int32_t err = CMenuTable::Create(Environment(), number, out)) return err;
  return out->BuildPopup();
}

// The "wire" item divides this menu: it and the items above it choose the preview mode, the items
// below it choose the camera or switch the automatic update.
int32_t CControlPalette::PopUpNanoPreviewMenu(QPoint desktop) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenu(kNanoPreviewMenu, menu)) return err;
  const int32_t modeAt = Mark(*menu, previewMode_);
  const int32_t cameraAt = Mark(*menu, previewCamera_);
  if (autoUpdate_) Mark(*menu, MakeFourCC("auto"));
  // Only this item ends the call without effect. The ticked mode, chosen again while a camera is
  // ticked too, changes no setting but still restarts the preview.
  const int32_t lastMarked = cameraAt > 0 ? cameraAt : modeAt;
  int32_t chosen = 0;
  if (!menu->PopUp(desktop, chosen) || chosen == lastMarked) return kResultOK;
  const FourCC code = FourCC(menu->ItemCommand(chosen - 1));
  const int32_t wireAt = menu->FindCommand(intptr_t(MakeFourCC("wire")));
  CDocumentView* doc = Document();
  // With "wire" as item 3, item 3 is a mode and item 4 a camera. If the menu had no "wire", each
  // choice would land in this branch.
  if (chosen > wireAt) {
    if (code == MakeFourCC("auto"))
      autoUpdate_ = !autoUpdate_;
    else if (code != 0)
      previewCamera_ = code;  // takes effect at the next restart
  } else if (code != 0 && code != previewMode_) {
    previewMode_ = code;
    if (doc) {
      const uint32_t flags = doc->DocumentFlags();
      // The document's flag follows the mode in both directions, and its other flags are kept.
      doc->SetDocumentFlags(code == MakeFourCC("wire") ? flags | CEditedDocument::kWirePreview
                                                       : flags & ~CEditedDocument::kWirePreview);
    }
    if (code == MakeFourCC("wire") && autoUpdate_) DrawWireframePreview(true);
    SelectPreviewCamera(previewCamera_);
  }
  // This tests the value after a possible toggle above: switching the update on asks for a preview
  // restart, switching it off takes the other branch.
  if (autoUpdate_)
    AskPreviewRestart();
  else
    RestartRenderer(false);
  return kResultOK;
}

// Items stand in the order of the view indexes, shifted by one: item 1 is index 0. The number sent
// to the document is counted differently.
int32_t CControlPalette::PopUpViewMenu(QPoint desktop) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenu(kViewMenu, menu)) return err;
  const int32_t marked = int32_t(viewIndex_) + 1;
  menu->CheckItem(marked, true, nullptr, true);
  int32_t chosen = 0;
  if (!menu->PopUp(desktop, chosen) || chosen == marked) return kResultOK;
  intptr_t data = 0;
  // The reset item shows index 0 like the first item, but sends 8 so the document can tell them
  // apart.
  if (FourCC(menu->ItemCommand(chosen - 1)) == MakeFourCC("rset")) {
    viewIndex_ = 0;
    data = 8;
  } else {
    viewIndex_ = uint32_t(chosen - 1);
    // Item 1 sends 7, item 2 sends 0 and item 3 sends 1.
    data = chosen == 1 ? 7 : chosen - 2;
  }
  SendToDocument("view control", data);
  ShowViewIndex(viewIndex_, true);
  // Indexes 0 and 1 are the director and the main camera; the flag is true for the views from
  // index 2 up.
  UpdateCameraControls(viewIndex_ >= 2);
  if (autoUpdate_) AskPreviewRestart();
  return kResultOK;
}

// The camera shown decides which menu comes up. The main camera is tested last and so wins if both
// tests match; without a document the menu for other cameras is used.
int32_t CControlPalette::PopUpCameraMenu(QPoint desktop) {
  CDocumentView* doc = Document();
  C3dBaseCamera* view = doc ? doc->ViewCamera() : nullptr;
  int32_t number = kOtherCameraMenu;
  if (doc && view == doc->Camera(CEditedDocument::kDirectorCamera)) number = kDirectorCameraMenu;
  if (doc && view == doc->Camera(CEditedDocument::kMainCamera)) number = kMainCameraMenu;
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenu(number, menu)) return err;
  int32_t chosen = 0;
  if (!menu->PopUp(desktop, chosen)) return kResultOK;
  const FourCC code = FourCC(menu->ItemCommand(chosen - 1));
  // "edit" goes to the palette itself, as a double click on a camera control does. The other codes
  // go to the document, and an item with code 0 does nothing.
  if (code == MakeFourCC("edit"))
    SendToSelf("edit camera", CElementMessage::kUsed);
  else if (code != 0)
    SendToDocument("camera options menu", code);
  return kResultOK;
}

int32_t CControlPalette::PopUpTrackballMenu(QPoint desktop) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenu(kTrackballMenu, menu)) return err;
  CDocumentView* doc = Document();
  C3dBaseCamera* camera = TrackballCamera();
  const bool director = doc && camera && camera == doc->Camera(CEditedDocument::kDirectorCamera);
  // The tick comes from the camera's own flags, not from trackballMode_, which may differ from
  // them.
  Mark(*menu, TrackballModeOf(camera));
  // These three modes can be chosen only while the trackball works on the director camera; "free"
  // stays open for every camera.
  for (FourCC code : {kTrackballCodes[0], kTrackballCodes[1], kTrackballCodes[3]})
    menu->EnableCommand(intptr_t(code), director);
  menu->EnableCommand(intptr_t(kTrackballCodes[2]), true);
  int32_t chosen = 0;
  if (!menu->PopUp(desktop, chosen)) return kResultOK;
  const FourCC code = FourCC(menu->ItemCommand(chosen - 1));
  // The marked mode chosen again is sent again: the window puts the camera back in it.
  if (chosen != 0 && code != 0) trackballMode_ = code;
  SendToDocument("trackball options menu", code);
  return kResultOK;
}

int32_t CControlPalette::PopUpRenderMenu(QPoint desktop) {
  std::unique_ptr<CMenuTable> menu;
  if (int32_t err = LoadMenu(kRenderMenu, menu)) return err;
  // This has to come before the ticks, which are set from the fields it refreshes.
  ReadRenderOptions();
  // This ends up as the last ticked item in the order report, projection, anti-aliasing, spo_.
  // Choosing that one again sends nothing, while the other ticked items are handled as a new
  // choice. The size tick is left out of it.
  int32_t lastMarked = 0;
  if (report_) lastMarked = Mark(*menu, MakeFourCC("rprt"));
  for (FourCC code : {projection_, antiAliasing_, spo_})
    if (const int32_t at = Mark(*menu, code)) lastMarked = at;
  // The document's size, when it is one the menu offers (chosen again, it is only sent again).
  if (CDocumentView* doc = Document())
    if (const FourCC size = FourCC(doc->GetRenderOption(4))) Mark(*menu, size);
  int32_t chosen = 0;
  if (!menu->PopUp(desktop, chosen) || chosen == lastMarked) return kResultOK;
  const FourCC code = FourCC(menu->ItemCommand(chosen - 1));
  if (code == MakeFourCC("rprt")) {
    // The report is a switch, so the new state travels with the code. The result is kResultOK
    // whatever the send returned.
    report_ = !report_;
    return SendToDocument("render options menu", code, CElementMessage::kUsed, report_), kResultOK;
  }
  // The group of a choice follows from its place between these items. With "spop" at 5, "rprt" at
  // 8, "pers" at 9 and "res0" at 12, item 3 is anti-aliasing, 5 to 7 go to spo_ and 9 to 11 are
  // projections. A size, from 12 on, is only sent and not kept here. LoadState uses the same
  // borders, so a change in the menu's order affects both.
  const int32_t spopAt = menu->FindCommand(intptr_t(MakeFourCC("spop")));
  const int32_t reportAt = menu->FindCommand(intptr_t(MakeFourCC("rprt")));
  const int32_t persAt = menu->FindCommand(intptr_t(MakeFourCC("pers")));
  const int32_t sizesAt = menu->FindCommand(intptr_t(MakeFourCC("res0")));
  if (chosen < spopAt)
    antiAliasing_ = code;
  else if (chosen < reportAt)
    spo_ = code;
  else if (chosen >= persAt && chosen < sizesAt)
    projection_ = code;
  SendToDocument("render options menu", code);
  return kResultOK;
}

void CControlPalette::ReadRenderOptions() {
  // The document's own choices, which a document opened or reset may have changed: the menu
  // ticks what the window renders with.
  CDocumentView* doc = Document();
  // Without a document the palette's last choices stand.
  if (!doc) return;
  // A code of 0 means no answer and keeps the palette's value. The report is read from the record
  // instead, because there 0 is a real value: off.
  if (const FourCC aa = FourCC(doc->GetRenderOption(0))) antiAliasing_ = aa;
  if (const FourCC partition = FourCC(doc->GetRenderOption(1))) spo_ = partition;
  report_ = doc->Settings().Record().report != 0;
  if (const FourCC projection = FourCC(doc->GetRenderOption(3))) projection_ = projection;
}

// Pushes the palette's choices to the document, the opposite way to SyncWithDocument. Without
// sendAll, the anti-aliasing and the report are left as the document has them.
void CControlPalette::ApplyRenderOptions(bool sendAll) {
  renderButtonsPressed_ = false;
  CDocumentView* doc = Document();
  if (doc) {
    // The flag is cleared as well as set, so a document that still carries it from another mode
    // falls in line with the palette.
    const uint32_t flags = doc->DocumentFlags();
    doc->SetDocumentFlags(previewMode_ == MakeFourCC("wire") ? flags | CEditedDocument::kWirePreview
                                                             : flags & ~CEditedDocument::kWirePreview);
  }
  SendToDocument("trackball options menu", trackballMode_);
  if (sendAll) {
    SendToDocument("render options menu", antiAliasing_);
    SendToDocument("render options menu", MakeFourCC("rprt"), CElementMessage::kUsed, report_);
  }
  SendToDocument("render options menu", spo_);
  SendToDocument("render options menu", projection_);
  if (!autoUpdate_) RestartRenderer(false);
  // This button works in reverse: on means textures off.
  if (doc && texturesButton_) doc->SetTexturesOff(ToggleOn(texturesButton_));
  if (previewModeButton_) SendToDocument("preview mode button", ToggleOn(previewModeButton_) ? 2 : 0);
}

// Takes the controls' states from the document and sends nothing back. The dots are touched only
// when withDots is set.
void CControlPalette::SyncWithDocument(bool withDots) {
  CDocumentView* doc = Document();
  if (!doc) return;
  const uint32_t flags = doc->RenderSettings().options;
  if (texturesButton_) {
    // Textures drawn show as 0 and textures off as 2, the reverse of the preview mode button
    // below, where 2 means the adaptive pass is on.
    const int32_t v = (flags & CRenderSettings::kTextures) ? 0 : 2;
    texturesButton_->SetIndex(v);
    texturesButton_->SetValue(0, v);
  }
  if (previewModeButton_) {
    const int32_t v = (flags & CRenderSettings::kAdaptivePass) ? 2 : 0;
    previewModeButton_->SetIndex(v);
    previewModeButton_->SetValue(0, v);
  }
  ReadRenderOptions();
  ShowDocumentViewIndex();
  if (withDots)
    for (int32_t n = 1; n < kDotCount; ++n) {
      // The cameras of the dots follow the standard views in the document's slots, and the loop
      // starts at 1, so dot 0 is left alone.
      C3dBaseCamera* view = doc->Camera(CEditedDocument::kStandardViews + n);
      if (!view || !view->IsValid() || !dots_[size_t(n)]) continue;
      // Only stored or empty is set here, never kDotCurrent, and currentDot_ is not changed.
      const int32_t state = (view->RenderFlags() & CControlPalette::kStoredViewFlag) ? kDotStored : kDotEmpty;
      dots_[size_t(n)]->SetIndex(state);
      dots_[size_t(n)]->SetValue(0, state);
    }
}

// Finds the slot that holds the very camera being viewed. The director shows as index 0 and any
// other slot as its number plus one, so slot 3 shows as 4. Empty slots are passed over. False
// means the view is none of the standard ones, and the index shown stays.
bool CControlPalette::ShowDocumentViewIndex() {
  CDocumentView* doc = Document();
  if (!doc) return false;
  for (int32_t slot = 0; slot < CEditedDocument::kStandardViews; ++slot)
    if (doc->Camera(slot) && doc->Camera(slot) == doc->ViewCamera()) {
      ShowViewIndex(slot == CEditedDocument::kDirectorCamera ? 0 : uint32_t(slot + 1), true);
      return true;
    }
  return false;
}

void CControlPalette::Reset(bool restartPreview) {
  SetViewIndex(0, true);
  CDocumentView* doc = Document();
  if (doc) doc->SetRenderDefaults();
  // The document must have its defaults by now, since this reads them back into the palette. The
  // memory dots keep their states.
  SyncWithDocument(false);
  previewCamera_ = MakeFourCC("curv");
  autoUpdate_ = 1;
  previewMode_ = MakeFourCC("full");
  // Kept in step with previewMode_, which is no longer "wire".
  if (doc) doc->SetDocumentFlags(doc->DocumentFlags() & ~CEditedDocument::kWirePreview);
  SelectPreviewCamera(previewCamera_);
  if (autoUpdate_ || restartPreview) {
    RestartRenderer(true);
    AskPreviewRestart();
  }
}

void CControlPalette::LoadState(const CPrefsFile& prefs) {
  // A code is taken only when the item that chooses it is there, in its group of the menu, as
  // the menus group their items; 0, or a code no such item has, keeps the palette's own choice.
  std::unique_ptr<CMenuTable> nano, trackball, render;
  CMenuTable::Create(Environment(), kNanoPreviewMenu, nano);
  CMenuTable::Create(Environment(), kTrackballMenu, trackball);
  CMenuTable::Create(Environment(), kRenderMenu, render);
  // A menu that could not be created gives 0 for any code, and the tests below refuse 0, so its
  // stored codes are skipped. The menus are only searched and never shown, which is why BuildPopup
  // is not called.
  const auto at = [](const std::unique_ptr<CMenuTable>& menu, FourCC code) {
    return menu && code != 0 ? menu->FindCommand(intptr_t(code)) : 0;
  };
  const auto code = [&prefs](size_t offset, FourCC& into, auto offered) {
    if (const FourCC c = FourCC(prefs.Word(offset)); c != 0 && offered(c)) into = c;
  };
  const int32_t wireAt = at(nano, MakeFourCC("wire"));
  // With "wire" at 3, a code at item 2 can be a mode but not a camera, and one at item 5 the
  // reverse. "auto" lies among the cameras but is a switch, so it is refused as a camera.
  code(CPrefsFile::kControlStateWords, previewMode_,
       [&](FourCC c) { return at(nano, c) > 0 && at(nano, c) <= wireAt; });
  code(CPrefsFile::kControlStateWords + 4, previewCamera_,
       [&](FourCC c) { return at(nano, c) > wireAt && wireAt > 0 && c != MakeFourCC("auto"); });
  code(CPrefsFile::kControlStateWords + 8, trackballMode_, [&](FourCC c) { return at(trackball, c) > 0; });
  // The same group borders as in PopUpRenderMenu.
  const int32_t spopAt = at(render, MakeFourCC("spop")), reportAt = at(render, MakeFourCC("rprt"));
  const int32_t persAt = at(render, MakeFourCC("pers")), sizesAt = at(render, MakeFourCC("res0"));
  code(CPrefsFile::kAntiAliasingCommand, antiAliasing_,
       [&](FourCC c) { return at(render, c) > 0 && at(render, c) < spopAt; });
  // The test of spopAt matters when the menu lacks "spop": an unknown code is found at 0, and 0 >=
  // 0 would let it through. The projection needs persAt > 0 for the same reason.
  code(CPrefsFile::kControlMoreWords, spo_,
       [&](FourCC c) { return at(render, c) >= spopAt && at(render, c) < reportAt && spopAt > 0; });
  code(CPrefsFile::kControlMoreWords + 4, projection_,
       [&](FourCC c) { return at(render, c) >= persAt && at(render, c) < sizesAt && persAt > 0; });
  // The present value is handed in with the range 0 to 1, to stand when the stored byte is no
  // valid choice.
  autoUpdate_ = prefs.ByteChoice(CPrefsFile::kControlStateBytes, 0, 1, autoUpdate_);
  report_ = prefs.ByteChoice(CPrefsFile::kControlStateBytes + 1, 0, 1, report_);
  for (int32_t i = 0; i < 2; ++i) {
    CImElement* button = i == 0 ? texturesButton_ : previewModeButton_;
    if (!button) continue;
    const uint8_t on = prefs.ByteChoice(CPrefsFile::kControlButtons + size_t(i), 0, 1, ToggleOn(button));
    // The record holds 0 or 1, while the buttons use 0 or 2 for both their picture and value 0.
    const int32_t v = on ? 2 : 0;
    button->SetIndex(v, false);
    button->SetValue(0, v);
  }
}

// The offsets must match those in LoadState: both buttons, then the automatic update and the
// report as bytes, and the codes as words 4 bytes apart.
void CControlPalette::SaveState(CPrefsFile& prefs) {
  prefs.SetByte(CPrefsFile::kControlButtons, ToggleOn(texturesButton_));
  prefs.SetByte(CPrefsFile::kControlButtons + 1, ToggleOn(previewModeButton_));
  prefs.SetByte(CPrefsFile::kControlStateBytes, autoUpdate_);
  prefs.SetByte(CPrefsFile::kControlStateBytes + 1, report_);
  prefs.SetWord(CPrefsFile::kControlStateWords, int32_t(previewMode_));
  prefs.SetWord(CPrefsFile::kControlStateWords + 4, int32_t(previewCamera_));
  prefs.SetWord(CPrefsFile::kControlStateWords + 8, int32_t(trackballMode_));
  // What the window renders with, whatever the menu showed last.
  CDocumentView* doc = Document();
  // The document's setting is turned into a command code, because LoadState looks the stored word
  // up among the render menu's commands. Without a document the palette's own code is written.
  prefs.SetWord(
      CPrefsFile::kAntiAliasingCommand,
      doc ? int32_t(AntiAliasCommandCode(doc->Settings().Record().antiAliasing)) : int32_t(antiAliasing_));
  prefs.SetWord(CPrefsFile::kControlMoreWords, int32_t(spo_));
  prefs.SetWord(CPrefsFile::kControlMoreWords + 4, int32_t(projection_));
}

// Returns 1 only when writing fails. A record that could not be read gives 0 and is not written.
int32_t CControlPalette::LoadOrSaveState(bool load) {
  CPrefsFile prefs(PrefsName());
  if (!prefs.WasRead()) return 0;
  // A load that finds no earlier state goes on to the save below, so the present choices become
  // the first record.
  if (load && prefs.PreviousState()) {
    LoadState(prefs);
    // Everything is sent, since the load may have changed any of the choices.
    ApplyRenderOptions(true);
    return 0;
  }
  SaveState(prefs);
  return prefs.Write() ? 0 : 1;
}
