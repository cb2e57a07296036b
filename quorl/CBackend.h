#pragma once
// What the console needs of a display: events in, pictures out, pointer control, clipboard text.
// Two kinds exist: a real window (SDL2) and the headless one of tests.
#include <cstdint>
#include <string>

#include "quorl/CImage.h"

class CConsole;

class CBackend {
 public:
  virtual ~CBackend() = default;
  // Moves pending input into the console (CConsole::Post) and lets time pass as the backend does.
  virtual void Pump(CConsole& console) = 0;
  // Shows `dirty` of the composed console picture.
  virtual void Present(const CImage& console, const QRect& dirty) = 0;
  // Nothing to do: wait up to `ms` for input (the headless clock simply moves on).
  virtual void Idle(uint32_t ms) = 0;
  virtual void WarpPointer(QPoint desktop) = 0;
  // Relative mode: the pointer is hidden and motion keeps coming at the screen edges.
  virtual void SetRelativeMode(bool on) = 0;
  virtual void SetPointerVisible(bool visible) = 0;
  virtual void SetCursorKind(int32_t kind) = 0;
  // A cursor of the program's own: the picture's alpha is its opacity; `hotSpot` lies inside it.
  virtual void SetCursorPicture(const CImage& picture, QPoint hotSpot) = 0;
  virtual bool SetClipboardText(const std::string& text) = 0;
  virtual bool ClipboardText(std::string& out) = 0;
  virtual void Beep() = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // Gives the window a new size for a console of width x height: 0, or 13 when it cannot.
  virtual int32_t Resize(int32_t width, int32_t height) {
    (void)width, (void)height;
    return 0;
  }
  // Asks the window system to minimise the window.
  virtual void Minimise() {}
  // The window as the desktop's portals name a parent ("x11:<hex id>"); "" without one.
  virtual std::string WindowHandle() const { return {}; }
  // Restores the window and brings it to the front (another copy of the program handed over).
  virtual void Raise() {}
  // Headless backends answer a scripted path for the next file dialog.
  virtual bool TakeScriptedPath(std::string& path) {
    (void)path;
    return false;
  }
  // Headless backends answer a scripted choice for the next popup menu or modal dialog:
  // true with `answer` set when one is queued.
  virtual bool TakeScriptedAnswer(int32_t& answer) {
    (void)answer;
    return false;
  }
  // The answer queued with the one just taken for the submenu of the item it chose, once.
  virtual bool TakeScriptedSubmenuAnswer(int32_t& answer) {
    (void)answer;
    return false;
  }
  // True when no more input can come (a finished script); loops waiting for input give up.
  virtual bool InputExhausted() const { return false; }
  // Called for every element event a canvas receives, with the handler's result.
  virtual void ElementEvent(const std::string& canvas, const std::string& element, int32_t kind,
                            int32_t result) {
    (void)canvas, (void)element, (void)kind, (void)result;
  }
  virtual bool IsHeadless() const = 0;
};
