#pragma once
// The program's peers with the editors: the dialogs and editors are built with the other
// canvases, and the calls of the shell, the document window and the editors that belong to them
// reach them.
#include "app/CUIController.h"
#include "editors/CEditorPeers.h"
#include "timeroom/CTimeRoomProgramPeers.h"

class CDocumentView;
class CMakeMovieDialog;

class CEditorProgramPeers : public CTimeRoomProgramPeers, public CEditorPeers {
 public:
  explicit CEditorProgramPeers(CUIController& controller)
      : CTimeRoomProgramPeers(controller), controller_(controller) {}

  // The time room's wiring, then the editors' factories (each only where none is set).
  void Wire() override;

  // Shell peers: the preferences dialog reads the file before it comes up; at shut-down a
  // missing preferences file is made.
  int32_t PrefsDialogLoad() override;
  void EnsurePrefsFile() override;

  // The 'attr' command: the object attributes dialog reads the selection and comes up.
  int32_t ObjAttrsEditorOpen() override;
  // Document window peers: a press in the window closes the shown attributes dialog (the window
  // lowers the modal level), and the undo of the window's attribute keys reads objects as the
  // dialog does.
  bool ObjAttrsEditorShown() override;
  int32_t HideObjAttrsEditor() override;
  CAttributesReader* AttributesReader() override;

  // Document window peers: the polygon smoothing dialog reads the selected meshes of the table.
  int32_t EditMeshes(CObjectTable& objects) override;
  // Document window peers: the torus dialog reads the selected tori and comes up.
  int32_t EditSelectedTori() override;

  // Document window peers: the render report after a finished render.
  int32_t ShowRenderReport(const CDocSettings& settings, const CRenderStats& stats) override;

  // Shell peers: the edit palette's "3d transformation" fills the transform editor for the
  // document window with the palette's group.
  int32_t TransformEditorLoad(intptr_t group) override;

  // Shell peers: the camera dialog loads the main or the view camera, then comes up.
  int32_t CameraEditorLoad(bool mainCamera) override;
  int32_t CameraEditorOpen() override;

  // The palettes' dependants, then the family dialog takes the current document.
  void UpdateDocumentDependants() override;

  // Shell peers: the sky & fog palette's "edit sky&fog" opens the editor on a copy of the
  // palette's settings.
  int32_t SkyFogEditorOpen() override;

  // Shell peers: the document setup dialog readies for the current document (its own title when
  // none is given for the open one) or a new one, and comes up; the replicate dialog loads the
  // selection's step before the shell brings it up.
  void DocSetupSetTitle(const char* title, bool newDocument) override;
  int32_t DocSetupOpen() override;
  int32_t ReplicateDialogLoad() override;
  // Shell peers: the export render dialog reads the document window's render size before it
  // comes up; the make movie dialog opens (set up when needed).
  int32_t ExportRenderLoad() override;
  int32_t MakeMovieOpen() override;
  // Document window peers: the make movie dialog's format, output block and range.
  int32_t MovieRequest(CMovieRequest& out) override;
  // Palette peers: the time palette's play button, pressed while the render shows, opens the
  // make movie dialog.
  bool HasMakeMovieDialog() override { return MakeMovieDialog() != nullptr; }
  int32_t OpenMakeMovieDialog() override;

  // Editor peers: the prompts of the preset libraries and the picture textures editor.
  CAddPresetDialog* AddPresetPrompt() override;
  CDeletePresetDialog* DeletePresetPrompt() override;
  CSaveNewTextureDialog* SaveNewTexturePrompt() override;
  // Editor peers: the palettes the editors drive.
  CSkyFogPalette* SkyPalette() override;
  void ShowMainCameraControls() override;
  bool RenderReportChoice(bool& on) override;
  void SetRenderReportChoice(bool on) override;

 private:
  // Sets the factory of the canvas word unless one is set.
  void WireOnce(int32_t word, CUIController::Factory factory);
  void WireObjectEditors();
  void WirePrompts();
  void WireNameDialogs();
  void WireTransformEditor();
  void WireSkyFogEditor();
  void WireDocumentDialogs();
  void WireOutputDialogs();
  // The controller's open document (null when none).
  CDocumentView* Document() const;
  CMakeMovieDialog* MakeMovieDialog() const;

  CUIController& controller_;
};
