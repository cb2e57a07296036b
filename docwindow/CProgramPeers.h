#pragma once
// The program's peers at the document window's layer: the shell's calls into the document window
// (and, through the window's own peers interface, the window's calls into the folders above it).
// The calls that belong to the palettes, the time room and the editors answer 0 here, as a program
// without them would; the peers of those layers derive from these and answer them. Wiring
// registers the document window's factory and these peers with the UI controller, keeping
// whatever a test set already.
#include <memory>
#include <string>

#include "app/CShellPeers.h"
#include "docwindow/CDocWindowPeers.h"
#include "plugins/include/tn_plugin.h"
#include "render/CRenderWorkers.h"

class CDocWindow;
struct CCFEntryParms;
class CUIController;

class CProgramPeers : public CShellPeers, public CDocWindowPeers {
 public:
  // What the shipped movie writer makes.
  static constexpr const char* kMovieExtension = ".mp4";

  explicit CProgramPeers(CUIController& controller) : controller_(controller) {}
  // A start-up that failed after the real-time view was made never reached the shut-down that
  // deletes it; the view asks these peers for the document window, so it goes with them.
  ~CProgramPeers() override;

  // Before the canvases are built: the document window's factory and these peers, each only
  // where the controller has none.
  virtual void Wire();
  // The folder of the program's --plugin-dir option, searched before the default ones.
  void SetPluginFolder(const std::string& folder) { pluginFolder_ = folder; }
  // The controller's document window, when it is ours.
  CDocWindow* Window() const;

  // Shell peers.
  int32_t InitializeDocument(CPaletteCanvas* docWindow, QPoint documentSize, QPoint renderSize) override;
  int32_t AdoptNewDocument(CPaletteCanvas* oldWindow, CPaletteCanvas* newWindow, int32_t renderOption,
                           int32_t optionValue) override;
  void ConnectCanvases() override {}
  void UpdateDocumentDependants() override {}
  int32_t UpdateView() override;
  void UpdateEditMenu() override;
  int32_t EditCommand(FourCC code) override;
  int32_t DocumentCommand(FourCC code) override;
  bool IsCameraSelection() override;
  int32_t OpenDocument(const CFileSp* file, bool merge, bool option) override;
  int32_t Revert() override;
  uint32_t DocumentFlags() override;
  std::string DocumentPath() override;
  void SetDocumentFlags(uint32_t flags) override;
  int32_t ShowSelectionAsBox(bool box) override;
  QPoint DocumentSize() override;
  void SetViewArea(const QRect& local) override;
  void CenterImage() override;
  void ClearDocument() override;
  int32_t CreateRealtimeView() override;
  void DeleteRealtimeView() override;
  int32_t LoadMoonImage(const char*) override { return 0; }
  void ResetPalettes() override {}
  void RefreshNanoPreview() override {}
  void SyncTimePalette() override {}
  void LayOutTimePalette() override {}
  int32_t TimeEditorLoadFromDocument() override { return 0; }
  int32_t CameraEditorLoad(bool) override { return 0; }
  int32_t CameraEditorOpen() override { return 0; }
  int32_t ObjAttrsEditorOpen() override { return 0; }
  void DocSetupSetTitle(const char*, bool) override {}
  int32_t DocSetupOpen() override { return 0; }
  int32_t ReplicateDialogLoad() override { return 0; }
  void PictTexturesShowPictures() override {}
  int32_t DeepTextureEditTexture() override { return 0; }
  int32_t MaterialEditorLoadSelection() override { return 0; }
  // Without the make-movie dialog: asks where the movie goes and queues a ray-traced movie of the
  // clock's working range with the first movie format. 0, or 24 when cancelled.
  int32_t MakeMovieOpen() override;
  int32_t ExportRenderLoad() override { return 0; }
  int32_t PrefsDialogLoad() override { return 0; }
  int32_t TimeRoomOpen() override { return 0; }
  int32_t SkyFogEditorOpen() override { return 0; }
  int32_t TransformEditorLoad(intptr_t) override { return 0; }
  void EnsurePrefsFile() override {}

  // Document window peers.
  void ClearRenderButtonHighlight() override {}
  int32_t ShowRenderReport(const CDocSettings&, const CRenderStats&) override { return 0; }
  void ShowHelpLine(const CElementMessage&) override {}
  void SyncViewControls(const C3dBaseCamera*) override {}
  int32_t MovieRequest(CMovieRequest& out) override;
  // One pool for the program's life, a worker for each core: made at the first render, its
  // threads joined when the peers go at shut-down.
  CRenderWorkers* RenderWorkers() override;

  // The request MovieRequest answers without the make-movie dialog: the format (an index in the
  // movie plug-ins' format list), the movie's path and the clock times to render from and to.
  void SetMovieRequest(int32_t formatIndex, const std::string& path, double startTime, double endTime);

 private:
  CUIController& controller_;
  std::string pluginFolder_;
  bool realtimeViewMade_ = false;
  std::unique_ptr<PlugOutputBlock> movieBlock_;
  CMovieRequest movie_;
  std::unique_ptr<CRenderWorkers> renderWorkers_;
};
