#pragma once
// The animation strip the material and terrain editors embed: a time line with a scrubber, zoomable
// tick marks, guides for the recorded length and the working range, a time-code display, transport
// and stepping buttons, add-key and delete-key buttons, a key indicator, seven memory dots and a
// time-options menu. Its elements live in the owner's canvas; the owner forwards their messages to
// HandleMessage, and the strip reaches back through two callbacks and a list of targets. It drives
// the document clock as the time palette does but leaves evaluating the edited thing to its owner.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "palettes/CPaletteHover.h"
#include "palettes/CTimeTransport.h"
#include "quorl/QGeometry.h"
#include "quorl/QuorlTypes.h"

class C3dAnimElement;
class CAnimTrack;
class CElement;
class CElementMessage;
struct CEvent;
class CImElement;
class CMenuTable;
class CPaletteCanvas;
class CPopupMenuWindow;
class CResourceEnv;
class CTimeContext;
class CTimeControls;
class CTxElement;

// A canvas that embeds a strip: the strip's element procedures find it through the canvas.
class CTimeControlsOwner {
 public:
  virtual ~CTimeControlsOwner() = default;
  virtual CTimeControls& TimeControls() = 0;
};

class CTimeControls : public CPaletteHover {
 public:
  // What the strip tells its owner through the event callback.
  enum Event : int32_t {
    kEventAddKeys = 0,     // set keys at the current document time
    kEventDeleteKeys = 1,  // delete the keys at the current time (with Shift all keys)
    kEventFillAddTargets = 2,
    kEventFillDeleteTargets = 3,
    kEventNextKey = 4,       // move the clock to the next key
    kEventPrevKey = 5,       // move the clock to the previous key
    kEventBeginTimeRun = 6,  // a scrub, play or step begins
    kEventEndTimeRun = 7,    // it ended: refresh fully
    kEventAskKey = 8,        // is there a key at the current document time? 26 means yes
  };
  // The group the strip's messages come in, and that of the bars on its time line.
  static constexpr const char* kGroup = "time controls";
  static constexpr const char* kGuideGroup = "guideline";
  // Lists grow by this many entries at a time.
  static constexpr size_t kListGrowth = 32;
  // Menus of the owner's resource file, and the strip's own popup menu numbers.
  enum : int32_t { kStepMenu = 228, kParameterTemplateMenu = 233, kTimeOptionsMenu = 1357, kKeyMenu = 1603 };
  // Template items of a parameter menu: every parameter, then a separator.
  enum : int32_t { kItemAllParameters = 1, kItemSeparator = 2 };
  static constexpr int32_t kMemoryDots = CTimeTransport::kMemoryDots;
  // Held buttons repeat after more than this many ticks; a key button held longer opens its menu.
  static constexpr uint32_t kRepeatTicks = 10;
  static constexpr uint32_t kHoldTicks = 10;
  // A menu item's text keeps at most this many characters of a name.
  static constexpr size_t kMaxItemText = 31;

  // The owner's handlers: an event code, and a new clock time (seconds) with whether it plays; a
  // time the owner changes there becomes the clock's.
  using EventCallback = std::function<int32_t(int32_t event)>;
  using TimeCallback = std::function<int32_t(double& seconds, bool playing)>;
  // Where the document clock and the time palette are found (the program's current ones).
  using ClockSource = std::function<CTimeContext*()>;
  using TimePaletteSync = std::function<void()>;

  // An animatable element whose keys the key buttons edit, with its parameters first to last
  // (inclusive).
  struct Target {
    C3dAnimElement* element = nullptr;
    int32_t first = 0;
    int32_t last = 0;
  };

  CTimeControls();
  ~CTimeControls();
  CTimeControls(const CTimeControls&) = delete;
  CTimeControls& operator=(const CTimeControls&) = delete;

  // --- Set-up, synchronisation and the owner's calls.
  // Binds the elements below `parent` the first time (the scale handle "scale right" with the
  // material flag, else "scale right te"), then resynchronises; 0, 6 when the layout lacks one of
  // the strip's elements, or 9 without a key menu.
  int32_t Setup(CPaletteCanvas* owner, CElement* parent, CResourceEnv* env, bool material);
  // 26 when handled, 0 when the message is not the strip's, or an action's result.
  int32_t HandleMessage(CElementMessage& message);
  int32_t HandleClick(CElementMessage& message);
  int32_t SyncWithDocument();
  int32_t UpdateKeyIndicator(bool force);
  // The pointer's place on the owner (its local coordinates), from the owner's heartbeat: a button
  // the pointer has left since it drew its hover look is drawn at rest, wherever the pointer went.
  void FollowPointerAway(QPoint local);
  int32_t KeyChanged();
  int32_t UpdateGuides();
  int32_t DrawTicks(bool redraw);
  void PositionScrubber(double time);
  // The span scrolls so that the time lies inside it.
  void KeepInView(double time);
  // The time scale, held to its bounds; the span follows. The ticks and guides are not redrawn.
  void SetSecondsPerPixel(float secondsPerPixel);
  int32_t AddTarget(C3dAnimElement* element, int32_t first, int32_t last, bool clear);
  int32_t ClearTargets();
  int32_t UseMemoryDot(int32_t index, int32_t action);
  int32_t ShowTimeOptions(QPoint where);
  int32_t SyncTimePalette();

  void SetEventCallback(EventCallback callback) { eventCallback_ = std::move(callback); }
  void SetTimeCallback(TimeCallback callback) { timeCallback_ = std::move(callback); }
  void SetClockSource(ClockSource source) { clockSource_ = std::move(source); }
  void SetTimePaletteSync(TimePaletteSync sync) { timePaletteSync_ = std::move(sync); }

  // --- Playback, stepping and dragging.
  int32_t Play();
  int32_t Stop(bool tellOwner);
  int32_t GoToStart();
  int32_t GoToEnd();
  int32_t RepeatPrevFrame();
  int32_t RepeatNextFrame();
  int32_t RepeatPrevKey();
  int32_t RepeatNextKey();
  int32_t HandleDrag(CElementMessage& message);
  int32_t HandleGuidelineClick(QPoint where);

  // --- Key buttons. Presses pass the press point, where menus pop up.
  int32_t AddKey(QPoint where);
  int32_t DeleteKey(QPoint where);
  int32_t BuildAddKeyMenu(CMenuTable& menu);
  int32_t BuildDeleteKeyMenu(CMenuTable& menu);
  int32_t AppendTargetParams(CMenuTable& menu, int32_t targetIndex, int32_t entry, bool single);
  int32_t AppendKeyedParams(CMenuTable& menu, int32_t targetIndex, int32_t entry, bool single);
  int32_t PopUpAddKeyMenu(CMenuTable& menu, QPoint where);
  int32_t PopUpDeleteKeyMenu(CMenuTable& menu, QPoint where);
  // The target entry (index into the target list) and parameter (or track index) behind item
  // `item` of the chosen submenu; false when there is none.
  bool FindMenuTarget(const CPopupMenuWindow* chosen, int32_t item, int32_t& entry, int32_t& parameter) const;

  // --- Element procedures bound at set-up.
  static int32_t TimeButtonDownProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t TimeButtonPointerProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t StopPointerProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t StopHoverProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t ScrubberPointerProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t GuidePointerProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t MemoryDotButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t ScrubberButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);

  // --- State.
  bool IsSetUp() const { return setUp_ != 0; }
  CPaletteCanvas* Owner() const { return owner_; }
  CResourceEnv* Environment() const { return env_; }
  CTimeContext* Clock() const { return clockSource_ ? clockSource_() : nullptr; }
  const std::vector<Target>& Targets() const { return targets_; }
  const CTimeTransport& Transport() const { return transport_; }
  CImElement* LitMemoryDot() const { return litDot_; }
  CElement* HoveredButton() const { return hovered_; }
  CImElement* MemoryDot(int32_t index) const {
    return index >= 0 && index < kMemoryDots ? dots_[size_t(index)] : nullptr;
  }
  CMenuTable* KeyMenu() const { return keyMenu_.get(); }

  // The strip of the canvas an element lies in, or null.
  static CTimeControls* Of(const CElement* element);

 private:
  // Finds and binds the strip's elements under `parent`: 0, or the first element's error.
  int32_t BindStrip(CElement* parent, bool material);
  // The tables of the elements it binds.
  struct Rows;
  // The messages of the time line's bars: the length's end handle dragged.
  int32_t HandleGuideMessage(CElementMessage& message);
  // The refresh after a change of the clock time: scrubber, span, ticks, guides, "smpte".
  void ShowNewTime();
  void ShowTimeText(double clockTime);
  int32_t CallTime(bool playing);
  int32_t CallEvent(int32_t event);
  void UnlightMemoryDot();
  // Sends a message from the strip's group to the owner canvas; its result.
  int32_t SendToOwner(const char* name, int32_t kind, QPoint where, bool broadcast);
  int32_t GoTo(bool end);
  // One frame or one key on or back, then the owner is told the time.
  int32_t RepeatFrame(bool forward);
  int32_t RepeatKey(bool forward);
  // Steps at once and then every kRepeatTicks while the button is held.
  int32_t StepRepeatedly(CImElement* button, int32_t (CTimeControls::*step)());
  void DeleteSubmenus();
  static void SetLook(CImElement* element, int32_t image, double opacity, bool redraw);
  int32_t Hover(CElement* element, QPoint where, int32_t look);

  // Owner and resources.
  CPaletteCanvas* owner_ = nullptr;
  CResourceEnv* env_ = nullptr;
  uint8_t setUp_ = 0;

  // Targets of the key buttons, and the menus of one key-button press: each submenu and the
  // target entry it belongs to, side by side.
  std::vector<Target> targets_;
  std::vector<std::unique_ptr<CMenuTable>> submenus_;
  std::vector<int32_t> submenuTargets_;
  std::unique_ptr<CMenuTable> keyMenu_;
  std::unique_ptr<CMenuTable> templateMenu_;

  EventCallback eventCallback_;
  TimeCallback timeCallback_;
  ClockSource clockSource_;
  TimePaletteSync timePaletteSync_;

  // Bound elements.
  CElement* ok_ = nullptr;
  CElement* cancel_ = nullptr;
  CImElement* addKey_ = nullptr;
  CImElement* delKey_ = nullptr;
  CImElement* timeOptions_ = nullptr;
  CElement* guideLine_ = nullptr;
  CImElement* scrubber_ = nullptr;
  CImElement* start_ = nullptr;
  CImElement* end_ = nullptr;
  CImElement* play_ = nullptr;
  CImElement* prev_ = nullptr;
  CImElement* next_ = nullptr;
  CImElement* stop_ = nullptr;
  CImElement* scale_ = nullptr;
  CTxElement* smpte_ = nullptr;
  CImElement* key_ = nullptr;
  CImElement* autoKey_ = nullptr;
  std::array<CImElement*, kMemoryDots> dots_{};
  CImElement* cap_ = nullptr;
  CImElement* working_ = nullptr;
  CImElement* recorded_ = nullptr;
  CImElement* ticker_ = nullptr;

  // The time line and the clock's transport.
  CTimeTransport transport_;

  // Looks that last across one press or hover: the lit memory dot (the hovered button is the
  // hover's) and the scale handle's opacity before its drag. The editors holding strips are modal,
  // so one strip at a time uses them.
  CImElement* litDot_ = nullptr;
  double scaleOpacity_ = 0.0;
};
