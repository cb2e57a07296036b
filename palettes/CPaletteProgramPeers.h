#pragma once
// The program's peers with the palettes: the palettes and the nano editor are built with
// the other canvases, and the calls of the shell and of the document window that belong to them
// reach them, and so do the palettes' calls to each other. Without editors there is no make-movie
// dialog.
#include "docwindow/CProgramPeers.h"
#include "palettes/CPalettePeers.h"

class CControlPalette;
class CDisplayPalette;
class CNanoEditor;
class CSkyFogPalette;
class CTimePalette;

class CPaletteProgramPeers : public CProgramPeers, public CPalettePeers {
 public:
  explicit CPaletteProgramPeers(CUIController& controller)
      : CProgramPeers(controller), controller_(controller) {}

  // The document window's wiring, then the palettes' factories (each only where none is set).
  void Wire() override;
  CControlPalette* ControlPalette() const;
  CDisplayPalette* DisplayPalette() const;
  CSkyFogPalette* SkyFogPalette() const;
  // The time palette once it is set up, else null.
  CTimePalette* TimePalette() const;
  CNanoEditor* NanoEditorCanvas() const;

  // Shell peers.
  int32_t AdoptNewDocument(CPaletteCanvas* oldWindow, CPaletteCanvas* newWindow, int32_t renderOption,
                           int32_t optionValue) override;
  void UpdateDocumentDependants() override;
  void ResetPalettes() override;
  void RefreshNanoPreview() override;
  void ConnectCanvases() override;
  int32_t LoadMoonImage(const char* dataFolder) override;
  void SyncTimePalette() override;
  void LayOutTimePalette() override;

  // Document window peers.
  // The nano editor once it is set up: the window draws into its picture while a camera drag in
  // nano edit mode shows it.
  CPaletteCanvas* NanoEditor() override;
  CImElement* NanoEditorImage() override;
  void ShowNanoEditor(int32_t level) override;
  void HideNanoEditor() override;
  void ClearRenderButtonHighlight() override;
  void SyncViewControls(const C3dBaseCamera* viewCamera) override;
  void ShowHelpLine(const CElementMessage& lines) override;
  void SetTimeDisplayText(const char* text) override;
  int32_t IsPlopModeOff() override;
  int32_t TransferSkyRecord(bool read, bool refresh, bool recordUndo) override;
  void SyncSkyFlags() override;
  void ShowMovieProgress(bool on) override;
  void SetMovieStatus(const std::string& text) override;

  // Palette peers.
  bool HasMakeMovieDialog() override { return false; }
  int32_t OpenMakeMovieDialog() override { return 0; }
  void ShowClockTime(CTimeContext& clock, bool redraw) override;
  void RereadSky() override;
  CNanoEditor* DragNanoEditor() override;

 private:
  CUIController& controller_;
};
