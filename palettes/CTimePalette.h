#pragma once
// The floating palette that drives the document clock. Its time half holds the time line (the
// scrubber, tick marks, the recorded length with its end handle, the working range, a zoom
// handle), the transport buttons, seven time memory dots, the key indicator and the add-key and
// delete-key buttons; its selection half selects objects by kind, family or stepping and switches
// solo mode. While a movie renders both halves give way to a progress line.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/CPaletteCanvas.h"
#include "palettes/CPaletteHover.h"
#include "palettes/CPalettePeers.h"
#include "palettes/CTimeTransport.h"
#include "quorl/QuorlTypes.h"

class C3dAnimElement;
class C3dObject;
class CAnimTrack;
class CEditedDocument;
class CImElement;
struct CMenuItem;
class CMenuTable;
class CPopupMenuWindow;
class CPrefsFile;
class CTimeContext;
class CTimeUndo;
class CTxElement;
class CUIController;
struct CCFEntryParms;

class CTimePalette : public CPaletteCanvas, public CPaletteHover {
 public:
  static constexpr const char* kCanvasName = "time palette";
  static constexpr int32_t kMemoryDots = CTimeTransport::kMemoryDots;
  // Menus of the palette's resource file.
  enum : int32_t {
    kStepMenu = 229,
    kPlainMeshMenu = 230,
    kGroupMenu = 231,
    kParameterTemplateMenu = 232,
    kSelectionOptionsMenu = 1350,
    kFamiliesMenu = 1351,
    kTimeOptionsMenu = 1354,
    kKindMenu = 1355,
    kKeyMenu = 1356,
  };
  // Step choices of the clock: 1 one frame, 2..6 0.25, 0.5, 1, 2 and 5 seconds.
  static constexpr int32_t kStepOneFrame = 1;
  static constexpr int32_t kDefaultStepChoice = 2;
  // The frame rate the palette gives the clock at set-up.
  static constexpr double kStartFrameRate = 15.0;
  // Before any key: the backward key search starts below every time.
  static constexpr double kNoEarlierKey = -10.0;
  // Held buttons: frame steps repeat after more than this many ticks, key steps every
  // kKeyRepeatTicks, and a press held longer than kHoldTicks opens a menu.
  static constexpr uint32_t kFrameRepeatTicks = 10;
  static constexpr uint32_t kKeyRepeatTicks = 20;
  static constexpr uint32_t kHoldTicks = 10;
  // The change code that tells every listener the whole scene changed.
  // Parameters: an object's keyed transform (0-6; the key indicator reads 0-5), the main camera's
  // 0-13, the sky's 0-42 and the sun's 7-13.
  static constexpr int32_t kLastObjectParameter = 6;
  static constexpr int32_t kLastIndicatorParameter = 5;
  static constexpr int32_t kLastCameraParameter = 13;
  static constexpr int32_t kLastSkyParameter = 42;
  static constexpr int32_t kFirstSunParameter = 7;
  static constexpr int32_t kLastSunParameter = 13;
  // The hover look over the time line.
  static constexpr int32_t kCursorMove = 108;
  // The hover look and help follow the pointer this often.
  static constexpr uint32_t kHoverTicks = 4;
  // Family numbers run 0 to this; anything outside counts as family 0.
  static constexpr int32_t kLastFamily = 25;

  // A select-by-kind button: its element, the family and kind it lists, and whether triangle
  // meshes must be stones.
  struct KindButton {
    const char* name;
    FourCC family;
    FourCC kind;
    bool stones;
  };

  CTimePalette(CUICommandFunction& function, CResourceEnv* env, CUIController* controller);
  ~CTimePalette() override;

  int32_t SetupFromResource(CResourceEnv* env) override;
  int32_t HandleElementMessage(CElementMessage& message) override;
  int32_t HandleKeyDown(const CEvent& event) override;

  // The other palettes and the dialogs above them: the null peers until the program wires its
  // own, which outlive the palette (null sets the null peers again).
  void SetPalettePeers(CPalettePeers* peers) { peers_ = peers ? peers : &nullPeers_; }
  CPalettePeers& PalettePeers() const { return *peers_; }

  // --- Layout, time line and synchronisation.
  int32_t SyncWithDocument(bool redrawDocument, bool redrawPalette);
  int32_t UpdateGuides(bool redraw);
  int32_t UpdateKeyIndicator(bool redraw);
  // Whether the key dot should be lit: the selection (or what stands for it) has a key at the
  // document time.
  bool KeyAtDocumentTime() const;
  int32_t LayOut();
  int32_t Reset();
  int32_t ShowProgressMode();
  int32_t ShowNormalMode();
  // The progress line's text while the progress display is up.
  void SetProgressText(const char* text);
  int32_t ApplyTime(bool redraw, bool updateView);
  void PlaceAtTime(CElement* element, double time, double anchor, bool redraw);
  int32_t DrawTicks(bool redraw);
  int32_t BeginTimeChange();
  int32_t EndTimeChange();
  // The span scrolls so that the time lies inside it.
  void KeepInView(double time);
  // The tail of every time change: scrubber, span, ticks, guides and the time display.
  void ShowNewTime();
  // Evaluates at the new time and tells the other canvases; the evaluation's error.
  int32_t FinishTimeChange();
  // After the clock moved: the window hears of it and the sky & fog palette shows the sky at the
  // new time (without starting a render).
  void AnnounceNewTime(CEditedDocument& doc);
  // The control palette's time display shows the clock's current time.
  void ShowCurrentTime(bool redraw);
  // After a step key moved the clock: the palette synced and the scene shown at the new time
  // whether auto-key is on or off; handled, or the evaluation's error.
  int32_t ShowSteppedTime();

  // --- Transport and time-line dragging.
  int32_t HandleDrag(CElementMessage& message);
  int32_t PressGuideLine(QPoint where);
  int32_t GoToStart();
  int32_t GoToEnd();
  int32_t StepFrameBack();
  int32_t StepFrameForward();
  int32_t GoToPreviousKey();
  int32_t GoToNextKey();
  int32_t Play();
  int32_t RewindToZero(bool evaluate);
  // The working range back to 0 to the recorded length.
  int32_t ResetGuideWorking();

  // --- Add-key and delete-key buttons. Presses pass the press's desktop point, where menus pop up.
  int32_t AddKeyButton(QPoint where, const char* name);
  int32_t DeleteKeyButton(QPoint where, const char* name);
  int32_t AddKeysQuick();
  int32_t DeleteKeysQuick(bool shift);
  int32_t BuildAddKeyMenu(CMenuTable& menu);
  int32_t BuildDeleteKeyMenu(CMenuTable& menu);
  int32_t AddParameterSubmenu(CMenuTable& menu, int32_t item, C3dAnimElement* element, int32_t first,
                              int32_t last);
  int32_t AddKeyedParameterSubmenu(CMenuTable& menu, int32_t item, C3dAnimElement* element);
  // Keeps the submenu and the element it names and hangs it on the item: 0, or out of memory with
  // nothing kept.
  int32_t AttachParameterSubmenu(CMenuTable& menu, int32_t item, C3dAnimElement* element,
                                 std::unique_ptr<CMenuTable> sub);
  int32_t AddKeyFromMenu(CMenuTable& menu, QPoint where);
  int32_t DeleteKeyFromMenu(CMenuTable& menu, QPoint where, bool shift);
  // The item `item` (1-based) of the submenu whose popup was chosen, with that submenu's position
  // in the submenu list; null when there is none or the index is past its items.
  const CMenuItem* FindSubmenuItem(const CPopupMenuWindow* chosen, int32_t item, int32_t& position) const;

  // A new popup-only menu without items (the families menu, the key buttons' submenus).
  static std::unique_ptr<CMenuTable> MakeEmptyMenu();

  // --- Selection tools.
  // The select-by-kind button of that name, or null.
  static const KindButton* FindKindButton(const char* name);
  int32_t SelectByKindButton(const char* name, QPoint where);
  int32_t PopUpKindMenu(QPoint where, FourCC family, FourCC kind, const char* name, bool stones);
  int32_t BuildKindMenu(CMenuTable& menu, FourCC family, FourCC kind, bool separator, bool stones);
  int32_t RunKindMenu(CMenuTable& menu, FourCC family, FourCC kind, QPoint where, bool stones);
  int32_t SelectObjectFromMenu(C3dObject* object, bool shift);
  int32_t ShowSelectionOptions(QPoint where);
  int32_t ShowFamiliesMenu(QPoint where);
  int32_t BuildFamiliesMenu();
  // "sel prev object", "sel next object", "sel first object", "sel last object": 26, or 1 when
  // there is nothing to step to or no document window.
  int32_t StepSelection(const char* name);
  // "solo mode": 26, or 1 without a document window.
  int32_t ToggleSoloMode();

  // --- Messages, presses, keys and saved state.
  int32_t HandleControlMessage(CElementMessage& message);
  // The messages of the guide line's bars: the length's end handle dragged. False when the message
  // is not one of them; else the answer is in `result`.
  bool HandleGuideMessage(CElementMessage& message, int32_t& result);
  int32_t UseMemoryDot(int32_t index, int32_t action);
  void UnlightMemoryDot();
  int32_t ShowTimeOptions(QPoint where);
  void FlipHalves();
  int32_t LoadOrSaveState(bool load);
  // The palette's heartbeat: hover looks and help, and the key dot after a change of selection.
  int32_t Heartbeat();

  // Element procedures.
  static int32_t PaletteButtonDownProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t VcrButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t PaletteMemoryDotButtonDown(CElement* element, CElement** out, QPoint where,
                                            const CEvent& event);
  static int32_t PaletteScrubberButtonDown(CElement* element, CElement** out, QPoint where,
                                           const CEvent& event);
  static int32_t PalettePointerProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t AutoKeyPointerProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t PlaybackPointerProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t PaletteScrubberPointerProc(CElement* element, CElement** out, QPoint where,
                                            const CEvent& event);
  static int32_t PaletteGuidePointerProc(CElement* element, CElement** out, QPoint where,
                                         const CEvent& event);
  static int32_t TimePaletteHeartbeat(void* palette, CCFEntryParms* parms);

  // State.
  const CTimeTransport& Transport() const { return transport_; }
  bool ObjectSteppingMode() const { return objectStepping_ != 0; }
  bool SoloModeOn() const { return soloMode_ != 0; }
  bool SelectionHalfShown() const { return selectionHalf_ != 0; }
  bool HasPendingUndo() const { return pendingUndo_ != nullptr; }
  CImElement* LitMemoryDot() const { return litDot_; }
  CElement* HoveredElement() const { return hovered_; }
  CImElement* MemoryDot(int32_t index) const {
    return index >= 0 && index < kMemoryDots ? dots_[size_t(index)] : nullptr;
  }
  // The document window the palette works for, or null; and its clock.
  CEditedDocument* Document() const;
  CTimeContext* Clock() const;
  // The preferences file name (the controller's).
  std::string PrefsName() const;

 protected:
  // The scene at the document time; one place, so that a test can make it fail.
  virtual int32_t EvaluateDocument(CEditedDocument& doc);

 private:
  static CTimePalette* Of(const CElement* element);
  // Finds and binds every element of the palette: 0, or the first missing element's error.
  int32_t BindElements();
  // The tables of the elements it binds.
  struct Rows;
  void ShowHalf();
  void Lit(CImElement* element, double opacity, bool redraw);
  // Put back what a stepping press or playback set, whichever way it ends.
  void EndPress(CImElement* button);
  int32_t StepFrames(bool forward);
  int32_t StepKeys(bool forward);
  // The key search over what the user works on.
  double FindKeyTime(bool forward, double documentTime) const;
  bool MainCameraIsCurrent() const;
  void SetDuration(double seconds, bool rescale);
  void ShowTimeOf(double clockTime);
  int32_t ShowHelpFor(const CElement* element);
  void LoadState(const CPrefsFile& prefs);
  void SaveState(CPrefsFile& prefs) const;
  // Hover looks of the pointer procedures.
  enum HoverLook : int32_t { kHalfLook, kAutoKeyLook, kPlaybackLook, kScrubberLook, kGuideLook };
  int32_t Hover(CElement* element, QPoint where, int32_t look);
  int32_t GoTo(bool end);

  CUIController* controller_;
  CNullPalettePeers nullPeers_;
  CPalettePeers* peers_ = &nullPeers_;

  // Bound elements.
  CElement* progressContainer_ = nullptr;
  CTxElement* progress_ = nullptr;
  CElement* paletteContainer_ = nullptr;
  CElement* timeGuide_ = nullptr;
  CElement* timeControls_ = nullptr;
  CElement* keyControls_ = nullptr;
  CElement* selectionContainer_ = nullptr;
  CElement* vcrContainer_ = nullptr;
  CElement* background_ = nullptr;
  CImElement* pageFlip_ = nullptr;
  CElement* selLeft_ = nullptr;
  CElement* selRight_ = nullptr;
  CImElement* scrubber_ = nullptr;
  std::array<CImElement*, kMemoryDots> dots_{};
  CImElement* play_ = nullptr;
  CImElement* key_ = nullptr;
  CImElement* timeOptions_ = nullptr;
  CImElement* prev_ = nullptr;
  CImElement* next_ = nullptr;
  CImElement* start_ = nullptr;
  CImElement* end_ = nullptr;
  CImElement* autoKey_ = nullptr;
  CElement* guideLine_ = nullptr;
  CImElement* cap_ = nullptr;
  CImElement* working_ = nullptr;
  CImElement* recorded_ = nullptr;
  CImElement* ticker_ = nullptr;
  std::array<CElement*, 3> scaleBack_{};  // left, fill, right
  CImElement* zoom_ = nullptr;
  CImElement* addKey_ = nullptr;
  CImElement* delKey_ = nullptr;
  CImElement* timeRoomButton_ = nullptr;
  CImElement* soloButton_ = nullptr;
  CImElement* familiesButton_ = nullptr;
  CImElement* selectionOptionsButton_ = nullptr;

  // The time line and the clock's transport.
  CTimeTransport transport_;
  double zoomOpacity_ = 0.0;

  // Menus of one key-button press: each submenu and the element it keys, side by side; and the
  // objects and tracks the items of a press's menus stand for (an item's code is an index here).
  std::vector<std::unique_ptr<CMenuTable>> submenus_;
  std::vector<C3dAnimElement*> submenuTargets_;
  std::vector<C3dObject*> menuObjects_;
  std::vector<CAnimTrack*> menuTracks_;
  std::unique_ptr<CMenuTable> familiesMenu_;
  std::unique_ptr<CMenuTable> templateMenu_;

  uint8_t objectStepping_ = 0;
  uint8_t soloMode_ = 0;
  uint8_t selectionHalf_ = 0;
  std::unique_ptr<CTimeUndo> pendingUndo_;

  CImElement* litDot_ = nullptr;
  bool subscribed_ = false;
  uint32_t lastBeat_ = 0;
};
