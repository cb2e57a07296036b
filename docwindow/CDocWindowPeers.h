#pragma once
// What the document window asks of the palettes, the animation controls and the editors (the
// folders above it). The program's peers implement it; until those canvases exist they answer as
// the window's own steps need: nothing to clear, no report to show. Tests use a fake.
#include <cstdint>
#include <string>

class C3dAnimElement;
class C3dBaseCamera;
class C3dObject;
class CDocSettings;
class CObjectTable;
class CElementMessage;
class CRenderWorkers;
struct CRenderStats;
struct PlugOutputBlock;

// What the make-movie dialog hands the window: the chosen writer's format (an index in the movie
// plug-ins' format list), the output block it holds, and the clock times to render from and to.
struct CMovieRequest {
  int32_t formatIndex = 0;
  PlugOutputBlock* block = nullptr;
  double startTime = 0.0;
  double endTime = 0.0;
};

class CDocWindowPeers {
 public:
  virtual ~CDocWindowPeers() = default;

  // A new document forgets the make-movie dialog's "movie rendered" mark.
  virtual void ClearMakeMovieMark() = 0;
  // The control palette's render button stops glowing when a render pass ends.
  virtual void ClearRenderButtonHighlight() = 0;
  // Brings up the render report with the document's settings and the statistics of the render
  // that just completed; 0 or an error.
  virtual int32_t ShowRenderReport(const CDocSettings& settings, const CRenderStats& stats) = 0;
  // The control palette's help line takes the window's hover lines (a kind-4 message: first line
  // as its name, second as its class).
  virtual void ShowHelpLine(const CElementMessage& lines) = 0;
  // The control palette's view controls follow the view camera again after a fly-around.
  virtual void SyncViewControls(const C3dBaseCamera* viewCamera) = 0;

  // Movie output. Until the make-movie dialog and the time palette exist nothing is requested and
  // nothing is shown; the program's peers stand in.
  // The make-movie dialog's choice; 0, or non-zero when there is none.
  virtual int32_t MovieRequest(CMovieRequest&) { return 1; }
  // The time palette switches between its progress line and its normal controls.
  virtual void ShowMovieProgress(bool) {}
  // The time palette's progress line.
  virtual void SetMovieStatus(const std::string&) {}
  // The control palette's time display.
  virtual void SetTimeDisplayText(const char*) {}

  // The tracing threads the program keeps for every render, so that a render (a restart after an
  // edit, a movie frame) does not start them anew; null: each render starts its own.
  virtual CRenderWorkers* RenderWorkers() { return nullptr; }

  // The picture textures editor brought up for the requester (a canvas name), which it answers
  // with a message of that name once a picture is chosen. Nothing until the editor exists.
  virtual void RequestPicture(const char*) {}
  // Pointer input and the selection's editors. Until those canvases exist there is no attributes
  // editor to close, no nano editor, plop mode is on and no editor takes a selection.
  // Whether the object attributes editor shows; hiding it is the window's press's whole work.
  virtual bool ObjAttrsEditorShown() { return false; }
  virtual void HideObjAttrsEditor() {}
  // The nano editor shown for a camera drag: centred on the pointer at the given modal level,
  // brought to the front and drawn; hidden again when the drag ends.
  virtual bool HasNanoEditor() { return false; }
  virtual void ShowNanoEditor(int32_t) {}
  virtual void HideNanoEditor() {}
  // The display palette's answer to "is plopmode off?": 0 while plop mode is on.
  virtual int32_t IsPlopModeOff() { return 0; }
  // After a document was read (open, merge, revert): the sky & fog palette takes the document's
  // sky into its settings, then sets the sky's atmosphere and dome bits from them.
  virtual int32_t TransferSkyRecord(bool, bool, bool) { return 0; }
  virtual void SyncSkyFlags() {}
  // The editors of a selection. Each answers 26 when it took the object (brought up when it
  // accepted it), its set-up error, or 0 when there is no such editor.
  virtual int32_t EditTerrain(C3dObject*) { return 0; }
  virtual int32_t EditMeshes(CObjectTable&) { return 0; }
  virtual int32_t EditSelectedTori() { return 0; }
  // A key undo is about to give the element a track again (the time room lists its tracks anew),
  // and it changed keys of the element's tracks (the time room shows them again). Nothing while
  // no time room exists.
  virtual void TrackListChanged(C3dAnimElement*) {}
  virtual void RedisplayTrack(C3dAnimElement*) {}
};
