#pragma once
// The time room: the modal editor in which every animated element of the document is a row on a
// time line with one marker per key, with a ruler, transport buttons, time dots, a velocity curve
// area and a small preview of the scene seen through a camera of its own. It is built with the
// other canvases at start-up, set up from "timeroom.dat" on first use, opened by the 'time'
// command and closed by its "ok" button.
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/CPaletteCanvas.h"
#include "math/CLinePen.h"
#include "quorl/CFailedFile.h"
#include "quorl/CFoStyle.h"
#include "quorl/CIxImage.h"
#include "scene/animation/CEaseCurve.h"
#include "scene/animation/CPlaybackPace.h"
#include "timeroom/CCurveView.h"
#include "timeroom/TrackRow.h"

class C3dAnimElement;
class C3dBaseCamera;
class C3dObject;
class CAnimTrack;
class CCanvasResources;
class CMenuTable;
class CEditedDocument;
class CEaseCurve;
class CImElement;
class CKeyUndo;
class CTimeContext;
class CTxElement;
class CUIController;
struct CCFEntryParms;

// A velocity curve of the preset strip: its curve (none for the straight line), its picture and
// its flags. The flag bits are those of the preset files.
struct VelocityPreset {
  enum : uint32_t { kInUse = 0x1, kBuiltIn = 0x2 };
  std::unique_ptr<CEaseCurve> curve;
  std::unique_ptr<CImage> picture;
  uint32_t flags = 0;

  bool InUse() const { return (flags & kInUse) != 0; }
  bool BuiltIn() const { return (flags & kBuiltIn) != 0; }
  // Frees the curve and the picture and marks the slot unused.
  void Clear();
};

// A key the proportional drag moves: the keyed track it belongs to (index into KeyedTracks), its
// place among that track's selected keys (1 for the first), its time and its marker.
// A track with at least one selected key and the element that owns it.
struct KeyedTrack {
  C3dAnimElement* element = nullptr;
  CAnimTrack* track = nullptr;
};

struct SelectedKeyRecord {
  int32_t keyedTrack = 0;
  int32_t ordinal = 0;
  double time = 0.0;
  CElement* marker = nullptr;
};

class CTimeRoom : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "time room";
  // Element resources of the canvas file built into elements at run time.
  static constexpr const char* kRowResource = "bar";
  static constexpr const char* kMarkerResource = "timemarker";
  static constexpr const char* kTemplateCanvas = "time room templates";
  // Picture sets, colour tables, menus and the text list of the canvas file.
  static constexpr int32_t kStripPictureSet = 905;
  static constexpr int32_t kMarkerPictureSet = 1000;
  static constexpr int32_t kCurveColorTable = 0;
  static constexpr int32_t kRowColorTable = 1;
  static constexpr int32_t kOptionsMenu = 222;
  static constexpr int32_t kTrackRowMenu = 223;
  static constexpr int32_t kElementRowMenu = 224;
  static constexpr int32_t kPresetFileTexts = 1000;
  // Text styles of the canvas file by number: the ruler, the curve scales, object rows and
  // track rows.
  static constexpr int32_t kTimescaleFontStyle = 1;
  static constexpr int32_t kCurveScaleFontStyle = 2;
  static constexpr int32_t kBigBarFontStyle = 3;
  static constexpr int32_t kSmallBarFontStyle = 4;
  // Row text colours when the canvas file has no colour table 1.
  static constexpr uint32_t kCurveTrackRowColor = 0xFFFF00;
  static constexpr uint32_t kSelectedObjectRowColor = 0xFF0000;
  static constexpr uint32_t kSingleKeyRowColor = 0x222222;
  // Entries of the document window's "Special object names" list for the three labels.
  static constexpr int32_t kMainCameraNameEntry = 0;
  static constexpr int32_t kSunNameEntry = 8;
  static constexpr int32_t kSkyNameEntry = 9;
  // Cursor resources: the ruler (and Space over the time line), the arrows and markers, the
  // preview camera controls.
  static constexpr int32_t kCursorRuler = 108;
  static constexpr int32_t kCursorMarker = 112;
  static constexpr int32_t kCursorCamera = 124;
  // Priorities of the ruler's arrows: the current-time arrow above the range arrows.
  static constexpr int32_t kSelectionArrowPriority = 0x400003E7;
  static constexpr int32_t kRangeArrowPriority = 0x400001F3;
  static constexpr int32_t kDragPriorityRaise = 1000;
  // The rubber band of key selection is redrawn at most this often (milliseconds).
  static constexpr uint32_t kBandPollMs = 50;
  // Dots and slots.
  static constexpr int32_t kTimeDots = 7;
  static constexpr int32_t kMemoryDots = 8;
  static constexpr int32_t kPresetSlots = 8;
  static constexpr int32_t kCurveColors = 7;
  // Buttons: the pause before a press is followed, and the held repeat of key jumps and frame steps.
  static constexpr uint32_t kPressPauseTicks = 2;
  static constexpr uint32_t kRepeatTicks = 10;
  // The time scale: seconds per pixel at the start and at the ends of the scale indicator, the
  // indicator position an Option-click restores.
  static constexpr float kStartSecondsPerPixel = 0.01f;
  static constexpr float kMinSecondsPerPixel = 0.002f;
  static constexpr float kSecondsPerPixelRange = 0.2f;
  static constexpr int32_t kStartScalePosition = 15;
  // The ruler: labels at round times at least kRulerLabelStep pixels apart, each starting
  // kRulerLabelLeft pixels in from where an arrow's left edge stands at its time; ticks at the
  // labels (three steps of kRulerTickRowsPerStep rows high), halfway between them (two steps)
  // and at finer round times (one step), never closer than half kRulerTickStep pixels.
  static constexpr int32_t kRulerTickStep = 10;
  static constexpr int32_t kRulerTickRowsPerStep = 2;
  static constexpr int32_t kRulerTickSteps = 3;
  static constexpr int32_t kRulerLabelStep = 40;
  static constexpr int32_t kRulerLabelLeft = 3;
  // No place on the ruler lies farther out than this many pixels.
  static constexpr int32_t kRulerPixelLimit = 1 << 28;
  // The scale indicator's arrow sits this far right of its resource place.
  static constexpr int32_t kScaleArrowShift = 15;
  // A key jump: times closer than this count as the same time; before any key the backward search
  // starts here (and lands at 0).
  static constexpr double kKeyTolerance = 1e-4;
  static constexpr double kNoEarlierKey = -10.0;
  // Markers closer than this (seconds) are at the same time.
  static constexpr double kMarkerTimeTolerance = 1e-4;
  // The empty span of a strip without shown markers.
  static constexpr int32_t kEmptySpanStart = 9999;
  static constexpr int32_t kEmptySpanEnd = -1;
  // The preview camera's start state: its object flags (hidden, 0x2000, camera mode, tracking
  // along z), its render flags set and cleared, its yaw, field of view and place.
  static constexpr uint32_t kPreviewObjectFlags = 0x4 | 0x2000 | 0x20000 | 0x8000000;
  static constexpr uint32_t kPreviewRenderFlags = 0x1 | 0x4000 | 0x400000;
  static constexpr uint32_t kPreviewRenderCleared = 0x8000 | 0x10000;
  static constexpr double kPreviewYaw = -0.7853981633973;
  static constexpr double kPreviewFieldOfView = 1.0471973419189453;
  static constexpr double kPreviewX = 0.0, kPreviewY = 3.0, kPreviewZ = -14.1421;
  // Preview camera zoom: the factor of a step and the bounds it may not leave.
  static constexpr double kZoomInFactor = 0.6666667;
  static constexpr double kZoomOutFactor = 1.5;
  static constexpr double kZoomInUndo = 1.4999999250000038;
  static constexpr double kZoomOutUndo = 0.6666666666666666;
  static constexpr double kMinZoom = 0.01;
  static constexpr double kMaxZoom = 100.0;
  // Preview camera moves per pointer pixel: turning (radians), sliding and panning.
  static constexpr double kTurnPerPixel = 0.01;
  static constexpr double kSlidePerPixel = 0.02;
  static constexpr double kPanPerPixel = 0.01;
  // Cursors over the velocity curve area: an end point, another point, the curve itself, zoom back
  // (Shift) and zoom box.
  static constexpr int32_t kCursorCurveEnd = 110;
  static constexpr int32_t kCursorCurvePoint = 124;
  static constexpr int32_t kCursorOnCurve = 107;
  static constexpr int32_t kCursorZoomBack = 120;
  static constexpr int32_t kCursorZoomBox = 121;
  // Bit of the document's animation-mode word the room holds while it is open.
  static constexpr uint32_t kRoomAnimationBit = 0x1;
  // The room's own messages: the time editor's request, the time palette's update and the
  // action word a time dot's press carries.
  static constexpr const char* kEditTimeName = "edit time";
  static constexpr const char* kEditTimeGroup = "drawer 1";
  static constexpr const char* kTimePaletteName = "time palette";
  enum : int32_t { kDotStore = 0, kDotClear = 1, kDotRecall = 2 };
  // A time dot's entry before anything was stored in it.
  static constexpr double kDotNeverStored = -1.0;
  // Follow selectors of PlaceTimescaleArrows.
  enum : int32_t { kFollowNone = 0, kFollowCurrent = 1, kFollowStart = 2, kFollowEnd = 3 };
  // Track rows: the height the row count of the timeline area is taken from, the indent per
  // level, the descendants of a row element by index.
  static constexpr int32_t kRowPitch = 20;
  static constexpr int32_t kIndentStep = 5;
  enum : int32_t { kRowStrip = 0, kRowToggle = 1, kRowArrow = 2, kRowText = 3 };
  // A key marker's place among its strip's descendants starts here.
  static constexpr int32_t kMarkerPriorityBase = 0x3FFFFFFF;
  // The scroll knob: its picture's bottom counts this much higher; a resting knob lays the rows
  // out fully after this many milliseconds.
  static constexpr int32_t kKnobSlack = 4;
  static constexpr uint32_t kKnobRestMs = 500;
  // Element time-line flags: the room's hidden state taken over, the other hidden state.
  static constexpr uint32_t kTimelineHiddenTaken = 0x10;
  static constexpr uint32_t kTimelineOtherHidden = 0x20;
  // Object flags: hidden, hidden by solo mode.
  static constexpr uint32_t kObjectHidden = 0x4;
  static constexpr uint32_t kObjectSoloHidden = 0x10;
  // A track whose duration lies this close to 0 has none.
  static constexpr double kZeroDuration = 1e-10;
  // Options menu commands.
  enum : int32_t {
    kMenuSelectedOnly = 1,
    kMenuAnimatedOnly = 2,
    kMenuShowHierarchy = 3,
    kMenuDragByFrames = 5,
    kMenuLivePreview = 6,
    kMenuOpenTracks = 8,
    kMenuCloseTracks = 9,
    kMenuOpenChildren = 10,
    kMenuCloseChildren = 11,
  };
  // Row menu commands: the four repeat modes, deleting.
  enum : int32_t { kRowMenuNoRepeat = 1, kRowMenuRepeatOpen = 2, kRowMenuPendulum = 3, kRowMenuRepeat = 4 };
  static constexpr int32_t kRowMenuDelete = 6;
  // Velocity preset button modes.
  enum : int32_t { kPresetPlain = 0, kPresetOption = 1, kPresetControl = 2 };

  CTimeRoom(CUICommandFunction& function, CResourceEnv* env, CUIController* controller);
  ~CTimeRoom() override;

  // --- The canvas: set-up, opening, closing, keys, messages, heartbeat.
  int32_t SetupFromResource(CResourceEnv* env) override;
  int32_t Open(bool modal);
  int32_t Close();
  int32_t HandleKeyDown(const CEvent& event) override;
  int32_t HandleElementMessage(CElementMessage& message) override;
  int32_t HandleRoomMessage(CElementMessage& message);
  int32_t Heartbeat();
  static int32_t RoomHeartbeat(void* room, CCFEntryParms* parms);
  int32_t TrackMarkerHover(QPoint desktop);

  // The document window the room works on, or null; its clock.
  CEditedDocument* Document() const;
  CTimeContext* DocumentClock() const;
  // Keys, tracks and curves edited here are the document's: it counts as changed, so that closing
  // or quitting asks to save them.
  void MarkDocumentChanged() const;
  // An edit without an undo of its own: the document's older edit goes too, so that Undo cannot
  // take it back in this one's place; then the document is marked changed.
  void ChangedWithoutUndo() const;

  // --- Element procedures. A click's message carries the press on the desktop as point 1 and in
  // the element's own coordinates as point 2.
  static int32_t SendClickMessage(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t RoomButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  // "drawer 3" and "drawer 6": the message goes out at the press, so that the transport repeats
  // while the button is still held; the pressed look stays until the release.
  static int32_t HeldRoomButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t DrawerArrowButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t OpaqueClickButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t ClickButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t ToggleButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t TimeDotButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t MemoryDotButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t HoverCursorPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t HoverButtonPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t HoverArrowPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t HoverScaleIndicatorPointer(CElement* element, CElement** out, QPoint where,
                                            const CEvent& event);
  static int32_t HoverKeyMarkerPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t HoverMemoryDotPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t OkKeyDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  // The room of an element's canvas, or null.
  static CTimeRoom* Of(const CElement* element);

  // --- Time scale, transport and time dots.
  int32_t PlaceAtTime(CElement* element, double time, bool follow, double fraction, bool redraw);
  int32_t PlaceTimescaleArrows(bool place, int32_t follow, bool redraw);
  void InitTimescaleArrows();
  int32_t SetTimeScale(int32_t position, bool redraw);
  int32_t DragScaleIndicator();
  int32_t DragTimescaleArrow(CElementMessage& message);
  int32_t PanTimeline();
  static int32_t DrawTimescale(CElement* element, CImage& dest, const QRect& area);
  // "drawer 2" to "drawer 7".
  int32_t Transport(CElementMessage& message);
  int32_t GoToPreviousKey();
  int32_t GoToNextKey();
  int32_t StepBackWhileHeld();
  int32_t StepForwardWhileHeld();
  int32_t FindPreviousKey(const TrackRow& row, double& time, bool recurse);
  int32_t FindNextKey(const TrackRow& row, double& time, bool recurse);
  // "time dot 0" to "time dot 6": the action rides the message's sender-action word.
  int32_t TimeDotMessage(CElementMessage& message);
  void SetStripSpan(CElement* strip, int32_t x0, int32_t x1, bool partial, bool invalidate);
  int32_t FitStripSpan(CElement* element, bool partial, bool invalidate);
  int32_t ResortStripMarkers();
  static int32_t CompareMarkerTimes(const CElement* a, const CElement* b);
  // A key marker's clock time rides its user data 2 as the bits of a float.
  static float MarkerTime(const CElement* marker) {
    return std::bit_cast<float>(uint32_t(marker->UserData(2)));
  }
  static void SetMarkerTime(CElement* marker, float time) {
    marker->SetUserData(2, intptr_t(std::bit_cast<uint32_t>(time)));
  }
  // The key strip of a row element (its first descendant), or null.
  static CElement* KeyStripOf(const CElement* row) {
    return row && !row->Descendency().empty() ? row->Descendency().front() : nullptr;
  }

  // --- Preview camera and preview picture.
  int32_t RefreshPreview(bool evaluate, bool interactive);
  int32_t DrawPreview(bool interactive);
  int32_t TurnPreviewCamera(int32_t dx, int32_t dy);
  int32_t OrbitPreviewCamera(CElementMessage& message);
  int32_t PanPreviewCamera(CElementMessage& message);
  int32_t FitPreviewInView();
  // "zoom in" and "zoom out".
  int32_t ZoomPreview(bool zoomIn);
  // "render preview": the preview looks through its own camera or the main camera.
  int32_t SwitchPreviewCamera();
  int32_t StoreMemoryDot(int32_t index);
  // Gives a camera the preview camera's start state (its flags words kept unless `flags`).
  static void ResetPreviewCamera(C3dBaseCamera& camera, bool flags);
  // A memory dot shows as set: it can be shown and shows its set picture, and it holds a camera.
  bool MemoryDotIsSet(const CImElement* dot) const;

  // --- Track tree.
  int32_t RebuildTrackList(bool show = true);
  int32_t AddRootRow(C3dAnimElement* element);
  int32_t AddParameterRows(TrackRow& row, C3dAnimElement* element, C3dAnimElement* owner);
  int32_t AddChildRows(C3dObject* parent, TrackRow& row);
  void SetRowPattern(TrackRow& row) const;
  static int32_t CountVisibleRows(const std::vector<TrackRow>& rows);
  // The n-th row in display order (0-based); n counts down while the tree is walked.
  static bool FindVisibleRow(std::vector<TrackRow>& rows, int32_t& n, TrackRow*& out);
  int32_t SetExpandedRecursive(TrackRow& row, uint32_t flag, bool expanded, bool withParameters);
  // Sets or clears row flags and mirrors them into the element's time-line flags.
  static void SetRowFlags(TrackRow& row, uint32_t bits, bool on);

  // --- Row elements and key markers.
  int32_t LayoutRows(bool invalidate, bool quick, bool recount);
  int32_t SetUpRow(CElement* rowElement, TrackRow* row, int32_t index, bool quick);
  int32_t SetTrackRowStyle(CAnimTrack* track, CTxElement* text, bool redraw);
  int32_t AcquireMarker(CElement* strip, CElement*& marker, bool selected);
  int32_t ReleaseMarker(CElement* marker);
  int32_t CreateKeyMarkers(CElement* strip, CAnimTrack* track);
  int32_t ReleaseStripMarkers(CElement* strip);
  int32_t ClearRowTextStyles();
  int32_t RemoveRowTextStyles() { return ClearRowTextStyles(); }
  int32_t ScrollKeyStrips();
  // After the clock moved: time read-out, arrows, strips, preview and curve.
  int32_t OnCurrentTimeChanged(bool forced);
  int32_t PlaybackTick();
  static int32_t DrawKeyStripBackground(CElement* element, CImage& dest, const QRect& area);
  // The row elements under the timeline area, top first; the descendant of one by index.
  std::vector<CElement*> RowElements() const;
  static CElement* RowPart(const CElement* rowElement, int32_t index);
  // The row element a row handler's message names through its class name, or null.
  CElement* RowElementOf(const CElementMessage& message) const;

  // --- Options menu, row buttons, row menus, curve selection, scroll bar.
  int32_t ShowOptionsMenu(QPoint screen);
  // Carries out an options menu command (0 for none).
  int32_t RunOptionsCommand(int32_t command);
  // The check marks and greyed items of the options menu and of a track row's menu.
  void MarkOptionsMenu(CMenuTable& menu) const;
  void MarkTrackRowMenu(CMenuTable& menu, const TrackRow& row) const;
  int32_t ToggleRowHidden(CElementMessage& message);
  void SetHiddenRecursive(C3dObject* object, bool hidden);
  int32_t ToggleRowChildren(CElementMessage& message);
  int32_t ClickRowText(CElementMessage& message);
  int32_t ShowElementRowMenu(QPoint screen, TrackRow* row);
  int32_t ShowTrackRowMenu(QPoint screen, TrackRow* row);
  // Carry out a row menu command (0 for none).
  int32_t RunElementRowCommand(TrackRow& row, int32_t command);
  int32_t RunTrackRowCommand(TrackRow& row, int32_t command);
  static int32_t SetRepeatModeRecursive(TrackRow& row, int32_t mode);
  static int32_t TrackTextButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t ElementTextButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  void SelectCurveRow(CTxElement* text);
  // The curve selection cleared: its track's mark, the two labels hidden, no curve row; with
  // `restoreStyle` the curve row's text goes back to the plain track style.
  void ClearCurveSelection(bool restoreStyle = true);
  // Every row of the tree dropped (the curve selection first, as it points into the tree).
  void ClearTrackTree();
  int32_t DragScrollKnob(QPoint local);
  int32_t PageScrollRows(QPoint local);
  int32_t AddRowElement();
  int32_t DropAllMarkers();
  int32_t SwapHiddenStates(bool opening);
  static int32_t DrawCurveScaleTop(CElement* element, CImage& dest, const QRect& area);
  static int32_t DrawCurveScaleRight(CElement* element, CImage& dest, const QRect& area);

  // --- Key markers: selection, dragging, deletion.
  static int32_t RowButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t TimelineAreaButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  int32_t DragKeyMarker(CElement* marker, QPoint where, const CEvent& event);
  int32_t SelectMarker(CElement* marker, bool withKey);
  int32_t DeselectMarker(CElement* marker, bool withKey);
  int32_t DeselectAllKeys();
  int32_t AddKeyedTrack(C3dAnimElement* element, CAnimTrack* track);
  bool TrackSelectionBox(QPoint start, QRect& box);
  int32_t SelectKeysInBox(int32_t top, int32_t left, int32_t bottom, int32_t right);
  int32_t MoveSelectedKeys(int32_t step, int32_t pressedMarker);
  int32_t StretchSelectedKeys(int32_t step, int32_t pressedKey);
  int32_t BuildSelectedKeyList();
  // The row a key marker stands on (its strip's row element's row), or null.
  static TrackRow* RowOfMarker(const CElement* marker);
  int32_t DeleteSelectedKeys();
  int32_t RefreshKeyedRows(bool invalidate = true);
  int32_t UpdateAnimationExtent(bool invalidate = true);
  static int32_t CompareKeyRecordTimes(const SelectedKeyRecord& a, const SelectedKeyRecord& b);
  // What an undo of key edits asks of the room: a track to list again, the list to rebuild.
  void SetRebuildPending(bool on) { RebuildPending_ = on ? 1 : 0; }
  // An undo made outside the room changed keys: the next heartbeat shows them again (the room's
  // own undo refreshes at once and so clears this).
  void MarkKeyRowsStale() { KeyRowsStale_ = 1; }
  bool KeyRowsStale() const { return KeyRowsStale_ != 0; }
  int32_t RefreshStaleKeyRows();

  // --- Velocity curve area.
  int32_t DrawCurveArea(CEaseCurve* curve);
  int32_t DrawCurveArea() { return DrawCurveArea(CurveOfRow_); }
  int32_t DrawLinearCurve(CImage* picture);
  void DrawPointMarker(QPoint pixel);
  void DrawTimeCursor(int32_t width, int32_t height, CEaseCurve* curve);
  bool HitCurve(QPoint pixel);
  int32_t UpdateCurveCursor(QPoint desktop);
  int32_t PressCurveArea(QPoint local);

  // --- Velocity preset strip.
  // Saves the user's presets (in use, not built in) to the user's presets file. A user file that
  // was there but could not be read whole is never written over (what could not be read would be
  // lost): the save answers the error its reading met, and writes nothing.
  int32_t SaveVelocityPresets();
  // Empties the list and reads it again: the straight line, the built-in file, the user's file;
  // one empty record stays at the end when every record is in use.
  int32_t LoadVelocityPresets(QPoint pictureSize);
  // The straight line at index 0, then (with the file) the built-in presets at their indices.
  int32_t LoadBuiltInPresets(int32_t width, int32_t height, bool withFile);
  // Tells each presets file the last load could not read, once, by name.
  void TellPresetFailures();
  int32_t DrawPresetPicture(VelocityPreset& preset);
  // Shows the list from its start after a load.
  int32_t ShowPresetsInSlots();
  // The "velocity preset" button: kPresetOption reloads the list first; every mode scrolls by
  // one, and again every kRepeatTicks while the button is held.
  int32_t ScrollPresetStrip(int32_t mode);
  // A press on a slot: applies its preset to the curve track, deletes it (`remove`), or stores
  // the curve track's curve in an empty slot.
  int32_t PressPresetSlot(CElement* slot, bool remove);
  static int32_t PresetSlotButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  // The files: the user's in the user's presets folder, the built-in one in the data folder.
  std::string UserPresetsPath() const;
  std::string BuiltInPresetsPath() const;
  CImElement* PresetSlot(int32_t i) const {
    return i >= 0 && size_t(i) < PresetSlots_.size() ? PresetSlots_[size_t(i)] : nullptr;
  }
  int32_t EditCurve(QPoint local);
  int32_t RowButton(CElementMessage& message);
  int32_t ScrollBarPress(QPoint local);
  // The curve area's picture for its draw procedure, and its view.
  static int32_t DrawCurvePicture(CElement* element, CImage& dest, const QRect& area);
  const CCurveView& CurveView() const { return CurveView_; }
  const CImage& CurvePicture() const { return CurvePicture_; }
  // Every keyed track of the element joins the keyed tracks, so that the next refresh shows its
  // keys again (after a key undo).
  int32_t AddKeyedTracksOf(C3dAnimElement* element);

  // --- State.
  bool RebuildPending() const { return RebuildPending_ != 0; }
  void SetSelectedOnly(bool on) { SelectedOnly_ = on ? 1 : 0; }
  void SetAnimatedOnly(bool on) { AnimatedOnly_ = on ? 1 : 0; }
  void SetShowHierarchy(bool on) { ShowHierarchy_ = on ? 1 : 0; }
  void SetScrollRow(int32_t row) { ScrollRow_ = row; }
  int32_t FirstShownRow() const { return FirstShownRow_; }
  int32_t RowElementCount() const { return RowElementCount_; }
  int32_t RowHeight() const { return RowHeight_; }
  TrackRow* CurveRow() const { return CurveRow_; }
  CTxElement* CurveRowText() const { return CurveRowText_; }
  CEaseCurve* CurveOfRow() const { return CurveOfRow_; }
  const std::vector<CElement*>& SelectedMarkers() const { return SelectedMarkers_; }
  const std::vector<CElement*>& UnselectedMarkers() const { return UnselectedMarkers_; }
  size_t MarkerPoolSize() const { return MarkerPool_.size(); }
  const std::vector<KeyedTrack>& KeyedTracks() const { return KeyedTracks_; }
  const std::vector<SelectedKeyRecord>& SelectedKeyList() const { return SelectedKeyList_; }
  CElement* TimelineArea() const { return TimelineArea_; }
  CElement* CurveArea() const { return CurveArea_; }
  CElement* ScrollBar() const { return ScrollBar_; }
  CImElement* ScrollKnob() const { return ScrollKnob_; }
  const QRect& NameColumnRect() const { return NameColumnRect_; }
  const CFoStyle& TrackRowStyle() const { return TrackRowStyle_; }
  const CFoStyle& CurveTrackRowStyle() const { return CurveTrackRowStyle_; }
  const CFoStyle& SingleKeyRowStyle() const { return SingleKeyRowStyle_; }
  int32_t FirstPresetSlot() const { return FirstPresetSlot_; }
  const std::vector<VelocityPreset>& VelocityPresets() const { return VelocityPresets_; }
  float CurveZoom() const { return CurveView_.zoom; }
  float CurveCentreX() const { return CurveView_.centreX; }
  float CurveCentreY() const { return CurveView_.centreY; }
  bool ShowCurveHandles() const { return ShowCurveHandles_ != 0; }
  bool CurveAsLines() const { return CurveAsLines_ != 0; }
  bool SelectedOnly() const { return SelectedOnly_ != 0; }
  bool AnimatedOnly() const { return AnimatedOnly_ != 0; }
  bool ShowHierarchy() const { return ShowHierarchy_ != 0; }
  bool AllTracksShown() const { return AllTracksShown_ != 0; }
  bool AllChildrenShown() const { return AllChildrenShown_ != 0; }
  bool SavedMainCameraHidden() const { return SavedMainCameraHidden_ != 0; }
  bool ViewWasMainCamera() const { return ViewWasMainCamera_ != 0; }
  bool Playing() const { return Playing_ != 0; }
  void SetPlaying(bool on) {
    Playing_ = on ? 1 : 0;
    Pace_.reset();
  }
  bool DragByFrames() const { return DragByFrames_ != 0; }
  bool LivePreview() const { return LivePreview_ != 0; }
  float FramesPerPixel() const { return FramesPerPixel_; }
  uint32_t PatternShift() const { return PatternShift_; }
  void SetPatternShift(uint32_t shift) { PatternShift_ = shift; }
  C3dBaseCamera* PreviewCamera() const { return PreviewCamera_.get(); }
  C3dBaseCamera* ViewCamera() const { return ViewCamera_; }
  CTimeContext* Clock() const { return Clock_; }
  bool PreviewOwnCamera() const { return PreviewOwnCamera_ != 0; }
  float SecondsPerPixel() const { return SecondsPerPixel_; }
  void SetSecondsPerPixel(float s) { SecondsPerPixel_ = s; }
  int32_t ScrollX() const { return ScrollX_; }
  void SetScrollX(int32_t x) { ScrollX_ = x; }
  const QRect& TimescaleBounds() const { return TimescaleBounds_; }
  const std::string& MainCameraLabel() const { return MainCameraLabel_; }
  const std::string& SunLabel() const { return SunLabel_; }
  const std::string& SkyLabel() const { return SkyLabel_; }
  const std::vector<double>& TimeDotTimes() const { return TimeDotTimes_; }
  const std::vector<std::unique_ptr<C3dBaseCamera>>& MemoryDotCameras() const { return MemoryDotCameras_; }
  const std::vector<TrackRow>& RootRows() const { return RootRows_; }
  int32_t ScrollRow() const { return ScrollRow_; }
  int32_t ScrollRowMax() const { return ScrollRowMax_; }
  const CIxImage& StripPictures() const { return StripPictures_; }
  const CIxImage& MarkerPictures() const { return MarkerPictures_; }
  CElement* HoveredElement() const { return HoveredElement_; }
  CElement* HoveredMemoryDot() const { return HoveredMemoryDot_; }
  CElement* SelectedTimeDot() const { return SelectedTimeDot_; }
  CElement* HoveredMarker() const { return HoveredMarker_; }
  CImElement* TimeDot(int32_t i) const { return i >= 0 && i < kTimeDots ? TimeDots_[size_t(i)] : nullptr; }
  CImElement* MemoryDot(int32_t i) const {
    return i >= 0 && i < kMemoryDots ? MemoryDots_[size_t(i)] : nullptr;
  }

 protected:
  // Growing the two dot arrays; one place each, so that a test can make them fail.
  virtual bool GrowTimeDotTimes(size_t count);
  virtual bool GrowMemoryDotCameras(size_t count);
  // A new camera for a memory dot, or null when none can be made.
  virtual std::unique_ptr<C3dBaseCamera> MakeCamera();

 private:
  // The canvas file's templates of rows and markers, read on first use.
  const CCanvasResources* Templates();
  // After a row menu: the time, the arrows, the preview and the curve follow a new repeat mode,
  // or the list is rebuilt without the deleted tracks.
  int32_t AfterRepeatModeChange();
  int32_t AfterTracksDeleted();
  // The curve track's start time and duration for the curve scales (both 0 without one); false
  // without a curve track.
  bool CurveScaleSpan(double& start, double& duration) const;
  // A scale label with its top-left corner at the point, left out when it overruns the box.
  void DrawScaleLabel(CImage& dest, const char* label, QPoint topLeft, const QRect& box,
                      const QRect& clip) const;
  // Element look-ups of set-up.
  CElement* Find(CElement* under, const char* name) const;
  CImElement* FindImage(CElement* under, const char* name) const;
  int32_t BindElements();
  // The tables of the elements it binds.
  struct Rows;
  int32_t SetUpTextStyles(CResourceEnv& env);
  int32_t SetUpLabels();
  // Shows the clock's current time (or another clock time) in "smpte".
  void ShowTimeInSmpte(double clockTime);
  void ShowCurrentTimeInSmpte();
  // The views the room borrows while it is open.
  void LookThrough(C3dBaseCamera* camera);
  // A message of the room broadcast through the root element's notification.
  int32_t BroadcastFromRoot(const char* name, const char* group);
  int32_t ScrollRows(CElementMessage& message, bool up);
  int32_t KeyUndo();
  int32_t ShiftStripPattern(bool back);
  int32_t ToggleListOption(uint8_t& option);
  int32_t ToggleAllRows(uint8_t& state, uint32_t flag);
  // The arrows placed (following as asked); when that scrolled the ruler, the ruler and the key
  // strips follow.
  int32_t PlaceArrowsAndScroll(int32_t follow);
  // Row presses: a marker drag, else the rubber band (after the click delay without Shift).
  int32_t PressRow(CElement* rowElement, QPoint where, const CEvent& event);
  int32_t PressBesideMarkers(QPoint where, bool timelineArea);
  // Whether the button came up within the click delay.
  bool ClickDelayReleased();
  void RecordSelectedKeys(CKeyUndo& undo, bool withCopies);
  // A Control drag's first step: the selected keys duplicated, new markers for the copies, which
  // take the old markers' places (the pressed one's too).
  int32_t DuplicateSelectedMarkers(CElement*& pressedMarker, bool proportional);
  // Parts the keys a drag left on one time (`back` as CKeyDragMath::KeepSelectedKeysApart) and
  // shows the parted keys' markers where their keys now lie.
  int32_t KeepDraggedKeysApart(int back);
  // Every shown parameter row's text style again.
  void RestyleShownTrackRows();
  struct KeyMoveExtent;
  static KeyMoveExtent StartExtent(CElement* pressed);
  void FollowMovedMarker(KeyMoveExtent& extent, CElement* marker, const QRect& before);
  int32_t ScrollForMovedMarkers(const KeyMoveExtent& extent, int32_t dx);
  // The curve row forgotten without touching its track (the track is gone).
  void ForgetCurveRow();
  // A marker's selected state and picture.
  static void ShowMarkerSelected(CElement* marker, bool selected);
  // The velocity curve area's drawing and drags.
  CAnimTrack* CurveTrack() const;
  bool PrepareCurvePicture();
  void CurveAreaDrawn();
  void DrawKeyTicks(const CAnimTrack& track);
  int32_t PanCurveView();
  int32_t DragZoomBox(QPoint press);
  int32_t DragCurvePoint(int32_t index, QPoint grab);
  // The curve track's parameter evaluated at the document time after its curve changed.
  int32_t EvaluateCurveTrack();
  // Every shown row's key strip spans its keys at the current scale.
  void SpanShownRows();
  // The ruler's arrow a message names, or null.
  CImElement* RulerArrow(const CElementMessage& message) const;
  // Held "drawer 3" and "drawer 6": a key jump or a frame step at once, then one every
  // kRepeatTicks while the button is held.
  int32_t JumpToKeyWhileHeld(bool forward);
  int32_t StepWhileHeld(bool forward);
  // One key jump: whether the clock moved.
  bool JumpToKey(bool forward);
  // Presets: a file's entry of the canvas's text list; one record read from a file placed in the
  // list; the slots shown from FirstPresetSlot_; one scroll step; a preset made the curve's.
  std::string PresetFileName(int32_t entry) const;
  int32_t PlacePresetFromFile(std::unique_ptr<CEaseCurve> curve, uint32_t flags, int32_t index,
                              QPoint pictureSize, bool builtIn);
  void ShowPresetSlots();
  void AdvancePresetSlots();
  int32_t ApplyPreset(const VelocityPreset& preset);
  int32_t StorePreset(CImElement* slot, int32_t index);
  int32_t DeletePreset(CImElement* slot, int32_t index);

  CUIController* controller_;
  std::unique_ptr<CCanvasResources> Templates_;
  bool subscribed_ = false;

  uint8_t RebuildPending_ = 0;
  uint8_t KeyRowsStale_ = 0;
  uint8_t ShowCurveHandles_ = 0;
  uint8_t CurveAsLines_ = 1;
  uint8_t SelectedOnly_ = 1;
  uint8_t AnimatedOnly_ = 1;
  uint8_t ShowHierarchy_ = 1;
  uint8_t AllTracksShown_ = 0;
  uint8_t AllChildrenShown_ = 0;
  uint8_t SavedMainCameraHidden_ = 0;
  uint8_t ViewWasMainCamera_ = 0;
  uint8_t Playing_ = 0;
  // The real-time pace of the run in progress; made by its first tick.
  std::optional<CPlaybackPace> Pace_;
  uint8_t DragByFrames_ = 1;
  uint8_t LivePreview_ = 1;
  float FramesPerPixel_ = 0.0f;
  uint32_t PatternShift_ = 0;
  CLinePen LinePen_;
  std::unique_ptr<C3dBaseCamera> PreviewCamera_;
  C3dBaseCamera* ViewCamera_ = nullptr;
  CTimeContext* Clock_ = nullptr;
  std::array<uint32_t, kCurveColors> CurveColors_{};
  int32_t FirstPresetSlot_ = -1;
  std::string MainCameraLabel_;
  std::string SunLabel_;
  std::string SkyLabel_;
  std::vector<VelocityPreset> VelocityPresets_;
  // What reading the user's presets file met at the last load (0: read whole, or no file), and
  // whether the user was told that the file is left as it is.
  int32_t UserPresetsUnread_ = 0;
  bool UserPresetsUnreadTold_ = false;
  // Presets files the last load could not read, named to the user when the room next shows.
  std::vector<CFailedFile> UntoldPresetFailures_;
  std::vector<CImElement*> PresetSlots_;
  std::vector<std::unique_ptr<C3dBaseCamera>> MemoryDotCameras_;
  std::vector<double> TimeDotTimes_;
  uint8_t ZoomBoxShown_ = 0;
  QRect ZoomBox_{};
  CCurveView CurveView_;
  // The curve area's picture, drawn by DrawCurveArea and shown by the area's draw procedure.
  CImage CurvePicture_;

  CElement* TopControls_ = nullptr;
  CElement* TopControlsShadow_ = nullptr;
  CElement* Drawer_ = nullptr;
  CElement* TimescaleBar_ = nullptr;
  CElement* DrawerScrubberBar_ = nullptr;
  CImElement* ScaleIndicator_ = nullptr;
  CElement* TimelineArea_ = nullptr;
  CElement* ScrubberLine_ = nullptr;
  CTxElement* Smpte_ = nullptr;
  CTxElement* CurTimelineText_ = nullptr;
  CTxElement* CurObjectText_ = nullptr;

  // Ruler, curve scales, object rows (selected and plain), track rows (plain, curve, single key).
  CFoStyle TimescaleStyle_;
  CFoStyle CurveScaleStyle_;
  CFoStyle SelectedObjectRowStyle_;
  CFoStyle ObjectRowStyle_;
  CFoStyle TrackRowStyle_;
  CFoStyle CurveTrackRowStyle_;
  CFoStyle SingleKeyRowStyle_;

  std::vector<CElement*> SelectedMarkers_;
  // Markers taken off their strips, kept for reuse.
  std::vector<std::unique_ptr<CElement>> MarkerPool_;
  std::vector<CElement*> UnselectedMarkers_;
  std::vector<KeyedTrack> KeyedTracks_;
  std::vector<SelectedKeyRecord> SelectedKeyList_;

  CElement* PreviewScreenArea_ = nullptr;
  CElement* CurveArea_ = nullptr;
  CElement* CurveScaleAreaTop_ = nullptr;
  CElement* CurveScaleAreaRight_ = nullptr;
  QRect CurveAreaBounds_{};
  CElement* TimescaleImage_ = nullptr;
  CImElement* TimescaleSelectionArrow_ = nullptr;
  CImElement* TimescaleArrowLeft_ = nullptr;
  CImElement* TimescaleArrowRight_ = nullptr;
  CImElement* DrawerScrubber_ = nullptr;
  CElement* ScrollBar_ = nullptr;
  CImElement* ScrollKnob_ = nullptr;
  CImElement* ScrollUp_ = nullptr;
  CImElement* ScrollDown_ = nullptr;
  CImElement* Pan_ = nullptr;
  CImElement* RenderSelection_ = nullptr;
  CImElement* RenderPreview_ = nullptr;
  int32_t RowHeight_ = 0;
  int32_t ScrollRow_ = 0;
  int32_t ScrollRowMax_ = 0;
  // The current-time arrow's half width plus 1, the scale indicator's width and its arrow's.
  int32_t ArrowHalfWidth_ = 0;
  int32_t ScaleIndicatorWidth_ = 0;
  int32_t ScaleArrowWidth_ = 0;
  CIxImage MarkerPictures_;
  CIxImage StripPictures_;
  int32_t FirstShownRow_ = 0;
  int32_t RowElementCount_ = 0;
  std::vector<TrackRow> RootRows_;
  int32_t RowTextLeft_ = 0;
  int32_t RowArrowLeft_ = 0;
  std::array<CImElement*, kTimeDots> TimeDots_{};
  std::array<CImElement*, kMemoryDots> MemoryDots_{};
  CTxElement* CurveRowText_ = nullptr;
  TrackRow* CurveRow_ = nullptr;
  CEaseCurve* CurveOfRow_ = nullptr;
  uint8_t PreviewOwnCamera_ = 1;
  float SecondsPerPixel_ = kStartSecondsPerPixel;
  int32_t ScrollX_ = 0;
  QRect TimescaleBounds_{};
  QRect NameColumnRect_{};

  // Shared by the element procedures: the element whose highlight or cursor shows, the hovered
  // memory dot, the selected time dot, the hovered key marker and the scale indicator's arrow.
  CElement* HoveredElement_ = nullptr;
  CElement* HoveredMemoryDot_ = nullptr;
  CElement* SelectedTimeDot_ = nullptr;
  CElement* HoveredMarker_ = nullptr;
  CImElement* ScaleIndicatorArrow_ = nullptr;
};
