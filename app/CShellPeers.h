#pragma once
// What the shell asks of the document window, the palettes and the editors. Those canvases are
// built by the factories their own folders register with the UI controller; the calls into them
// that the shell makes go through this one interface, which those folders implement together.
// Without peers (or without a document window) the shell skips these steps.
#include <cstdint>
#include <string>

#include "quorl/QGeometry.h"
#include "quorl/QuorlTypes.h"

class CFileSp;
class CPaletteCanvas;

class CShellPeers {
 public:
  virtual ~CShellPeers() = default;

  // Document window.
  // Initialises a document window with its sizes and default picture and makes it current.
  virtual int32_t InitializeDocument(CPaletteCanvas* docWindow, QPoint documentSize, QPoint renderSize) = 0;
  // Takes a new document window in place of the old one (views, sky, clipboards and the two
  // render options carried over, the change announced); the old one may be null.
  virtual int32_t AdoptNewDocument(CPaletteCanvas* oldWindow, CPaletteCanvas* newWindow, int32_t renderOption,
                                   int32_t optionValue) = 0;
  // The canvases keep their pointers to each other (nano editor, dialogs, menu bar ...).
  virtual void ConnectCanvases() = 0;
  virtual void UpdateDocumentDependants() = 0;
  virtual int32_t UpdateView() = 0;
  virtual void UpdateEditMenu() = 0;
  virtual int32_t EditCommand(FourCC code) = 0;
  // Commands the document window carries out itself ('save', 'dupl', 'grup', 'help' ...).
  virtual int32_t DocumentCommand(FourCC code) = 0;
  virtual bool IsCameraSelection() = 0;
  // Opens (or merges) a document; a null file lets the file dialog ask.
  virtual int32_t OpenDocument(const CFileSp* file, bool merge, bool option) = 0;
  virtual int32_t Revert() = 0;
  virtual uint32_t DocumentFlags() = 0;
  // Where the open document is stored ("" for one never saved, or none).
  virtual std::string DocumentPath() { return {}; }
  virtual void SetDocumentFlags(uint32_t flags) = 0;
  // Display flag 8 on every selected object that is not a camera, then a redraw.
  virtual int32_t ShowSelectionAsBox(bool box) = 0;
  virtual QPoint DocumentSize() = 0;
  virtual void SetViewArea(const QRect& local) = 0;
  virtual void CenterImage() = 0;
  virtual void ClearDocument() = 0;
  // The real-time view, made once at start-up (hidden, without a kernel context): 0 or 9.
  virtual int32_t CreateRealtimeView() = 0;
  virtual void DeleteRealtimeView() = 0;

  // Palettes.
  virtual int32_t LoadMoonImage(const char* dataFolder) = 0;
  virtual void ResetPalettes() = 0;
  virtual void RefreshNanoPreview() = 0;
  virtual void SyncTimePalette() = 0;
  virtual void LayOutTimePalette() = 0;

  // Editors: each loads what it edits and answers 0 before the shell brings it up.
  virtual int32_t TimeEditorLoadFromDocument() = 0;
  virtual int32_t CameraEditorLoad(bool mainCamera) = 0;
  virtual int32_t CameraEditorOpen() = 0;
  virtual int32_t ObjAttrsEditorOpen() = 0;
  virtual void DocSetupSetTitle(const char* title, bool newDocument) = 0;
  virtual int32_t DocSetupOpen() = 0;
  virtual int32_t ReplicateDialogLoad() = 0;
  virtual void PictTexturesShowPictures() = 0;
  virtual int32_t DeepTextureEditTexture() = 0;
  virtual int32_t MaterialEditorLoadSelection() = 0;
  virtual int32_t MakeMovieOpen() = 0;
  // The export render dialog takes the document window's render size before it comes up.
  virtual int32_t ExportRenderLoad() = 0;
  virtual int32_t PrefsDialogLoad() = 0;
  virtual int32_t TimeRoomOpen() = 0;
  virtual int32_t SkyFogEditorOpen() = 0;
  virtual int32_t TransformEditorLoad(intptr_t value) = 0;
  virtual void EnsurePrefsFile() = 0;
};
