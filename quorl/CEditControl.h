#pragma once
// A text edit control: a child area of a canvas holding bytes in the Windows character set, with
// a caret and a selection, the editing and clipboard keys, alignment, one or several lines, and
// enable, show and hide. One control per console has the keyboard focus; keys reach it after the
// application's own key dispatch and before the canvas, which sees only what the control (and its
// hook) did not take. A hook sees every key-down and character before the control and is told
// afterwards whether the control used it.
#include <cstdint>
#include <string>
#include <string_view>

#include "quorl/CEvent.h"
#include "quorl/CFoStyle.h"
#include "quorl/CImage.h"

class CCanvas;
class CConsole;
class CElement;

class CEditControl {
 public:
  enum : uint32_t {
    kAlignCentre = 0x1,
    kAlignRight = 0x2,
    kMultiLine = 0x4,
  };
  // What a hook is shown: a key going down (virtual-key code) or the character it typed.
  enum : int32_t { kKeyDownMessage = 0x100, kCharMessage = 0x102 };
  struct Key {
    int32_t message = kKeyDownMessage;
    int32_t code = 0;        // virtual-key code or character
    uint32_t modifiers = 0;  // kMod... bits
    const CEvent* event = nullptr;
  };
  class Hook {
   public:
    virtual ~Hook() = default;
    // Before the control: true keeps the key from the control, with `answer` as the key's answer
    // (a result code, as the loop takes the answers of canvases: 0 done, 26 handled, else an error).
    virtual bool BeforeKey(CEditControl& control, const Key& key, int32_t& answer) = 0;
    // After the control saw the key; `used` tells whether it acted on it. A non-zero answer
    // takes the key from the canvas too.
    virtual int32_t AfterKey(CEditControl& control, const Key& key, bool used) = 0;
  };
  static constexpr int32_t kDefaultLimit = 32767;

  // A shown, enabled control over `rect` (the canvas's local coordinates).
  CEditControl(CCanvas* parent, const QRect& rect, uint32_t style = 0);
  ~CEditControl();
  CEditControl(const CEditControl&) = delete;
  CEditControl& operator=(const CEditControl&) = delete;

  // Whether the control is alive (not destroyed), by its serial; hooks may delete controls.
  static bool IsLive(const CEditControl* control, uint64_t serial);
  uint64_t Serial() const { return serial_; }

  CCanvas* Parent() const { return parent_; }
  CConsole* Console() const;
  QRect Rect() const { return rect_; }
  void SetRect(const QRect& rect);

  const std::string& Text() const { return text_; }
  int32_t TextLength() const { return int32_t(text_.size()); }
  // Replaces the text (cut to the limit), the caret at its start, nothing selected.
  void SetText(std::string_view text);
  // The most bytes typing or pasting may bring the text to.
  void SetLimit(int32_t bytes) { limit_ = bytes > 0 ? bytes : kDefaultLimit; }
  int32_t Limit() const { return limit_; }

  // Selection from `start` (the anchor) to `end` (the caret); -1 for the start keeps only the
  // caret, an end of -1 or beyond the text means the text's end.
  void SetSel(int32_t start, int32_t end);
  // The selection's lower and upper byte offsets (equal when nothing is selected).
  void GetSel(int32_t& start, int32_t& end) const;
  int32_t Caret() const { return caret_; }
  // Replaces the selection (or inserts at the caret); the caret after the new text.
  void ReplaceSel(std::string_view text);

  uint32_t Style() const { return style_; }
  bool MultiLine() const { return style_ & kMultiLine; }
  // 0 left, 1 centred, 2 right.
  int32_t Alignment() const;
  void SetAlignment(int32_t alignment);
  const CFoStyle& Font() const { return font_; }
  void SetFont(const CFoStyle& font);

  void Enable(bool on);
  bool IsEnabled() const { return enabled_; }
  void Show(bool on);
  bool IsShown() const { return shown_; }
  // Shown, enabled and on a visible canvas: keys and presses may reach it.
  bool TakesInput() const;

  // Takes the keyboard focus of its console: the control that had it (or null).
  CEditControl* SetFocus();
  // Gives up the focus when it has it.
  void KillFocus();
  bool HasFocus() const;
  static CEditControl* GetFocus(const CConsole* console);

  void SetHook(Hook* hook) { hook_ = hook; }
  Hook* GetHook() const { return hook_; }
  // The element the control lies over: its button-down procedure hears a press on the control
  // before the control takes it, so that its dialog moves the focus among its fields.
  void SetElement(CElement* element) { element_ = element; }
  CElement* Element() const { return element_; }

  // A key event for the focused control: true when it (or its hook) took it, with the answer.
  bool HandleKey(const CEvent& event, int32_t& answer);
  // A press inside the control: focus, caret, and selection while the button is held.
  void HandlePress(const CEvent& event);
  // The undoable last change undone (the one before it comes back on a second undo).
  bool Undo();

  // Marks the control's area of its canvas for redraw.
  void Invalidate() const;
  // Draws the control into its canvas's picture, clipped to `area` (local).
  void Draw(CImage& dest, const QRect& area) const;

  // The console's routes: keys to the focused control, presses to the control under the point,
  // and the canvas's redraw to every shown control over the area.
  static bool RouteKey(const CConsole* console, const CEvent& event, int32_t& answer);
  static CEditControl* At(const CCanvas* canvas, QPoint local);
  static void DrawControls(const CCanvas* canvas, CImage& dest, const QRect& area);

 private:
  bool KeyDown(const Key& key);
  bool Character(const Key& key);
  bool RunPhase(const Key& key, int32_t& answer);
  void MoveCaret(int32_t to, bool extend);
  void Remember();
  bool Copy();
  bool Paste();
  bool DeleteRange(int32_t from, int32_t to);
  int32_t PrevPos(int32_t pos) const;
  int32_t NextPos(int32_t pos) const;
  int32_t WordLeft(int32_t pos) const;
  int32_t WordRight(int32_t pos) const;
  int32_t LineStart(int32_t pos) const;
  int32_t LineEnd(int32_t pos) const;
  int32_t LineHeight() const;
  // Where byte `pos` is drawn, relative to the control's top-left and before scrolling.
  QPoint PlaceOf(int32_t pos) const;
  int32_t PosAt(QPoint local) const;
  int32_t LineOffsetX(int32_t lineStart, int32_t lineEnd) const;
  int32_t Width(int32_t from, int32_t to) const;
  void ScrollToCaret();

  CCanvas* parent_ = nullptr;
  QRect rect_{};
  uint32_t style_ = 0;
  uint64_t serial_ = 0;
  std::string text_;
  int32_t anchor_ = 0, caret_ = 0;
  int32_t limit_ = kDefaultLimit;
  bool enabled_ = true, shown_ = true;
  Hook* hook_ = nullptr;
  CElement* element_ = nullptr;
  CFoStyle font_;
  QPoint scroll_{};
  // The last double click's time and place: a press soon after it, at the same place, is the third
  // of a triple click (the console counts presses in pairs).
  bool pairedClick_ = false;
  uint32_t pairedWhen_ = 0;
  QPoint pairedWhere_{};
  std::string undoText_;
  int32_t undoAnchor_ = 0, undoCaret_ = 0;
  bool canUndo_ = false;
};
