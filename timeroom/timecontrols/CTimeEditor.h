#pragma once
// The modal dialog "edit time", in which the user types the document clock's settings: the frame
// rate, the duration, the current time and the two ends of the working range (each as hours,
// minutes, seconds and frames or as a frame number), whether a new duration scales or crops the
// animation, the play mode and how times are displayed. It edits copies and writes them into the
// clock only on OK; every opening reloads them, so Cancel discards what was typed.
#include <array>
#include <cstdint>

#include "app/CPaletteCanvas.h"
#include "app/widgets/CEditFieldList.h"

class CEditField;
class CImElement;
class CTimeContext;
class CTxElement;
class CUIController;

class CTimeEditor : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "edit time";
  // The class of the message a field sends when a key changed it.
  static constexpr const char* kTextEditClass = "text edit";
  // The menu of the upper row's time records.
  static constexpr int32_t kTextModeMenu = 555;
  enum TextMode : int32_t { kModeCurrent = 0, kModeRangeStart = 1, kModeRangeEnd = 2 };
  enum Field : int32_t {
    kCurHour = 0,
    kCurMinute,
    kCurSecond,
    kCurFrame,
    kCurNumber,
    kFps,
    kDurHour,
    kDurMinute,
    kDurSecond,
    kDurFrame,
    kDurNumber,
    kFieldCount
  };
  static constexpr const char* kFieldNames[kFieldCount] = {
      "text cur hour", "text cur minute", "text cur second", "text cur frame", "text cur number", "text fps",
      "text dur hour", "text dur minute", "text dur second", "text dur frame", "text dur number"};
  enum Check : int32_t { kScale = 0, kCrop, kOnce, kRepeat, kPendulum, kTime, kFrames, kCheckCount };
  static constexpr const char* kCheckNames[kCheckCount] = {"check scale",  "check crop",     "check once",
                                                           "check repeat", "check pendulum", "check time",
                                                           "check frames"};
  // Typed values: at most this many characters; bounds of the parts of a time record.
  static constexpr int32_t kFieldLength = 10;
  static constexpr int32_t kMaxHours = 99, kMaxMinutes = 59, kMaxSeconds = 59;
  static constexpr double kMinFrameRate = 1, kMaxFrameRate = 999;
  // A value whose fraction is larger than this shows with two decimals.
  static constexpr double kShownFraction = 0.001;

  // A time as hours, minutes, seconds and frames, and as a frame number; `time` is the length it
  // stands for in seconds, which a new frame rate counts again in its own frames, so that a rate
  // typed key by key ("24" passes through 2) neither shortens nor stretches it.
  struct TimeRecord {
    int32_t hours = 0, minutes = 0, seconds = 0, frames = 0, number = 0;
    double time = 0.0;
  };

  CTimeEditor(CUICommandFunction& function, CResourceEnv* env, CUIController* controller);
  ~CTimeEditor() override;

  int32_t SetupFromResource(CResourceEnv* env) override;
  // A field over the element, appended to the list and attached to the element: 0, or 9.
  int32_t CreateTextField(CElement* element, CEditFieldList& list);
  // Copies the clock's settings and shows them, the first field focused: 0.
  int32_t LoadFromDocument();
  void RefreshFields();
  void SetTextMode(int32_t mode, bool redraw);
  // 0, or 1 for a mode that is not one (every play-mode check hidden, the mode kept).
  int32_t SetPlayMode(int32_t mode, bool redraw);
  // Writes the settings into the document's clock, calling its setters only for what changed.
  void Apply();
  // The scene evaluated and drawn at the clock's new time, as the window does when it sets the
  // time: the time palette it tells evaluates only under auto-key.
  void ShowSceneAtClockTime();
  int32_t HandleElementMessage(CElementMessage& message) override;

  static int32_t TimeFieldKeyProc(CElement* element, CElement** out, QPoint where, const CEvent& event);
  // A click on a field: the field left for it shows the value it was held to, then the clicked
  // one takes the focus.
  static int32_t TimeFieldButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t TimeFieldPointerProc(CElement* element, CElement** out, QPoint where, const CEvent& event);

  // Conversions at a frame rate.
  static double RecordSeconds(const TimeRecord& record, double fps);
  static int32_t RecordFrame(const TimeRecord& record, double fps);
  static TimeRecord SecondsToRecord(double seconds, double fps);
  static TimeRecord FrameToRecord(int32_t frame, double fps);
  // The record of a time counted in the frames of a new rate, its frame number with it.
  static TimeRecord RecountAtRate(double seconds, double fps);
  // The last frame number the times reach at a rate: that of 99:59:59 and its last frame, the
  // last before 100 hours (5399999 at 15 frames a second).
  static int32_t LastFrameNumber(double fps);

  // State.
  double FrameRate() const { return frameRate_; }
  const TimeRecord& Current() const { return current_; }
  const TimeRecord& RangeStart() const { return rangeStart_; }
  const TimeRecord& RangeEnd() const { return rangeEnd_; }
  const TimeRecord& Duration() const { return duration_; }
  bool ScaleFlag() const { return scale_ != 0; }
  bool TimeDisplayFlag() const { return timeDisplay_ != 0; }
  int32_t PlayMode() const { return playMode_; }
  int32_t TextMode() const { return textMode_; }
  CEditField* FieldAt(int32_t index) const {
    return index >= 0 && index < kFieldCount ? fields_[size_t(index)] : nullptr;
  }
  CElement* FieldElement(int32_t index) const {
    return index >= 0 && index < kFieldCount ? fieldElements_[size_t(index)] : nullptr;
  }
  CImElement* CheckElement(int32_t check) const {
    return check >= 0 && check < kCheckCount ? checks_[size_t(check)] : nullptr;
  }
  CElement* ActiveTextElement() const { return active_; }
  CTimeContext* Clock() const;

 private:
  static CTimeEditor* Of(const CElement* element);
  static int32_t FieldCallback(void* data, intptr_t* word, const CReceiverData& receiver);
  TimeRecord& ModeRecord();
  // Shows a value in a field: two decimals for a fraction, else whole (led by 0 below 10 where
  // the field wants it), all selected.
  void ShowValue(int32_t field, double value);
  void ShowRecord(const TimeRecord& record, int32_t firstField);
  void ShowCheck(int32_t check, bool shown, bool redraw);
  // The "text edit" message of a field: the typed value held to the field's bounds and taken.
  // The field goes on showing what is typed; a value beyond the bounds shows as held once the
  // field is left (HoldLeftField).
  void TakeFieldValue(const char* name);
  // A record whose parts reach past the last frame (the frames of 99:59:59 up to the rate) is held
  // there, its other parts shown at once: true when it was.
  bool HoldAtLastFrame(TimeRecord& record, int32_t firstField, int32_t typedField);
  // The field that is left, when what it shows lies beyond its bounds or is no number: it shows
  // the value it was held to or kept, with a beep.
  void HoldLeftField();
  // The value the field stands for now (a part of a time record, its frame number, the rate).
  double FieldValue(int32_t field);
  int32_t PopUpTextModeMenu(QPoint where);

  CUIController* controller_;
  CElement* firstText_ = nullptr;
  std::array<CImElement*, kCheckCount> checks_{};
  CTxElement* mode_ = nullptr;
  CEditFieldList fieldList_{32, 32};
  std::array<CEditField*, kFieldCount> fields_{};
  std::array<CElement*, kFieldCount> fieldElements_{};
  double frameRate_ = 15.0;
  TimeRecord current_, rangeStart_, rangeEnd_, duration_;
  uint8_t scale_ = 0;
  uint8_t timeDisplay_ = 1;
  int32_t playMode_ = 0;
  int32_t textMode_ = kModeCurrent;
  // The text element that gets the focus when the fields are shown again.
  CElement* active_ = nullptr;
  // What the last key left in the field that sent the "text edit" message: its number, whether
  // its text reads as one, and whether it is empty (which a time's part takes as 0).
  double enteredValue_ = 0.0;
  bool enteredNumber_ = true;
  bool enteredEmpty_ = false;
  // The field whose typed text lies beyond its bounds or is no number (-1: none) and the value
  // taken or kept for it.
  int32_t heldField_ = -1;
  double heldValue_ = 0.0;
};
