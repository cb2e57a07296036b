#pragma once
// What the document window asks of the palettes, the animation controls and the editors (the
// folders above it). The program's peers implement it; the defaults answer as a program without
// the canvas in question would (nothing requested, nothing shown), which is what the window's
// own tests run with.
#include <cstdint>
#include <string>

class C3dAnimElement;
class C3dBaseCamera;
class C3dObject;
class CAttributesReader;
class CDocSettings;
class CObjectTable;
class CElementMessage;
class CImElement;
class CPaletteCanvas;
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

  // Movie output.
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
  // with a message of that name once a picture is chosen.
  virtual void RequestPicture(const char*) {}
  // Pointer input and the selection's editors. A program without those canvases has no
  // attributes editor to close, no nano editor, plop mode on and no editor that takes a selection.
  // Whether the object attributes editor shows; closing it (what it holds applied) is the
  // window's press's whole work. Closing answers the apply's result.
  virtual bool ObjAttrsEditorShown() { return false; }
  virtual int32_t HideObjAttrsEditor() { return 0; }
  // The nano editor shown for a camera drag: its canvas and the picture element the window draws
  // the view into while it shows (null without one); shown centred on the pointer at the given
  // modal level and brought to the front; hidden again when the drag ends.
  virtual CPaletteCanvas* NanoEditor() { return nullptr; }
  virtual CImElement* NanoEditorImage() { return nullptr; }
  virtual bool HasNanoEditor() { return NanoEditor() != nullptr; }
  virtual void ShowNanoEditor(int32_t) {}
  virtual void HideNanoEditor() {}
  // The object attributes editor's reading of an object's attributes, which the undo of the
  // window's attribute keys records (null without the editor).
  virtual CAttributesReader* AttributesReader() { return nullptr; }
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
  // and it changed keys of the element's tracks (the time room shows them again).
  virtual void TrackListChanged(C3dAnimElement*) {}
  virtual void RedisplayTrack(C3dAnimElement*) {}
};
