#pragma once
// A typed-value field over a canvas element: an edit control that filters the keys typed into it
// (numbers only, no decimal point, a maximum length), reads and writes its text as numbers, steps
// and clamps its value, and hands Tab and what it typed to an owner callback and Enter and Esc to
// its canvas, so that the owner decides what confirming or leaving a field means.
#include <cstdint>
#include <memory>
#include <string>

#include "quorl/CEditControl.h"

class CCanvas;

struct CEditFieldParms {
  CCanvas* parent = nullptr;  // the canvas the control lies on
  QRect rect{};               // in the canvas's local coordinates
  int32_t maxLength = 32000;  // characters the filter lets the field hold
  int32_t ownerWord1 = 0, ownerWord2 = 0;
  int32_t alignment = 0;  // 1 centred, 2 right, anything else left
  bool multiLine = false;
};

// What the owner callback is told: the control, the message (key down 0x100 or character 0x102),
// the key or character and the event it came with.
struct CReceiverData {
  CEditControl* window = nullptr;
  int32_t message = 0;
  int32_t code = 0;
  const CEvent* event = nullptr;
};
using CEditFieldCallback = int32_t (*)(void* data, intptr_t* wordParam, const CReceiverData& receiver);
// What a callback was told, as the key event an element's key-down procedure takes: a character
// alone for a character message, else the key alone.
CEvent ReceivedKeyEvent(const CReceiverData& receiver, intptr_t word);

class CEditField : private CEditControl::Hook {
 public:
  enum : uint32_t { kNumeric = 0x1, kClamp = 0x2, kInteger = 0x4 };
  static constexpr int32_t kSelectAll = 32000;
  // The keypad's decimal point as a key.
  static constexpr int32_t kKeypadDecimal = 0x6E;

  explicit CEditField(const CEditFieldParms& parms);
  ~CEditField() override;
  CEditField(const CEditField&) = delete;
  CEditField& operator=(const CEditField&) = delete;

  bool Created() const { return control_ != nullptr; }
  CEditControl* Window() const { return control_.get(); }
  CCanvas* Parent() const { return parms_.parent; }
  QRect Rect() const { return parms_.rect; }
  int32_t OwnerWord(int32_t n) const { return n == 1 ? parms_.ownerWord1 : n == 2 ? parms_.ownerWord2 : 0; }

  int32_t TextLength() const;
  void Enable(bool on);
  // With on, takes the keyboard focus (answering the control that had it); with off, gives it up.
  CEditControl* Focus(bool on);
  void SetMaxLength(int32_t n) { parms_.maxLength = n; }
  int32_t MaxLength() const { return parms_.maxLength; }
  void SetSelection(int32_t start, int32_t end);
  // The text as a number (0 when empty, NaN when it holds none).
  double GetNumber() const;
  // Whether the text is empty or starts with a number ("-5", "5-", "nan"): a sign, a point or a
  // letter alone starts none.
  bool HoldsNumber() const;
  // At most 255 characters of the text.
  const char* GetText();
  // Shows the text; it is also the text taken last (below).
  bool SetText(const char* text);
  // The last text its owner took as the field's number: the one it showed, or one typed and taken.
  // A text without a number is not taken, and leaving the field shows the taken one again.
  void NoteTakenText();
  void ShowTakenText();
  bool SetInteger(int32_t value);
  bool SetReal(float value);
  // A number within a thousandth of a whole one shows as that whole number, any other with two
  // decimals (so a turn read back as 59.9999999 degrees shows 60).
  bool SetNumber(double value);
  bool Redraw(bool selectAll);
  // Adds (up) or takes away `step` in a numeric field; a fraction shows with two decimals.
  bool StepValue(bool up, double step);
  // Whether a key or character is kept from the control.
  bool RejectsKey(int32_t code) const;
  // Holds the text to the range when the field clamps.
  bool ClampToRange(int32_t code);
  // Hooks for owners: a command key (answers false) and a click on the field's element (true).
  virtual bool HandleCommandKey(int32_t code, bool commandDown);
  virtual bool HandleClick(QPoint point, bool shift);

  uint32_t Flags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  float Minimum() const { return minimum_; }
  float Maximum() const { return maximum_; }
  void SetRange(float minimum, float maximum) { minimum_ = minimum, maximum_ = maximum; }
  bool Focused() const { return focused_; }
  bool Visible() const { return visible_; }
  void SetVisible(bool on) { visible_ = on; }
  bool Enabled() const { return enabled_; }
  bool MultiLine() const { return parms_.multiLine; }
  void SetCallback(CEditFieldCallback callback, void* data) { callback_ = callback, callbackData_ = data; }
  CEditFieldCallback Callback() const { return callback_; }
  void* CallbackData() const { return callbackData_; }

 private:
  bool BeforeKey(CEditControl& control, const CEditControl::Key& key, int32_t& answer) override;
  int32_t AfterKey(CEditControl& control, const CEditControl::Key& key, bool used) override;
  int32_t Call(const CEditControl::Key& key);
  // The text as read for numbers (0 for empty, NaN for text without a number).
  double ReadNumber() const;

  CEditFieldParms parms_;
  std::unique_ptr<CEditControl> control_;
  uint32_t flags_ = 0;
  float minimum_ = -1e8f, maximum_ = 1e8f;
  bool focused_ = false, visible_ = false, enabled_ = true;
  CEditFieldCallback callback_ = nullptr;
  void* callbackData_ = nullptr;
  char text_[256] = {};
  std::string takenText_;
};

// True for 0x2E and 0x6E ('.' and 'n' as characters; Delete and the keypad's point as keys).
bool IsDeleteOrDecimalKey(int32_t code);
// The framework's command modifier (Ctrl or the system key).
bool CommandModifierDown();
