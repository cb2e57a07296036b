#pragma once
// Builds timed input for the headless backend on its virtual clock: presses at elements, moves by
// an offset (applied to wherever the pointer is then, warps included), holds, keys; then reads
// pixels of a canvas or of the whole console back.
#include <cstdint>
#include <string>

#include "quorl/CEvent.h"
#include "quorl/CHeadlessBackend.h"

class CConsole;
class CHoCanvas;

class CScriptDriver {
 public:
  CScriptDriver(CConsole& console, CHeadlessBackend& backend);

  // Steps are placed one after another from now; Wait moves the next step later.
  CScriptDriver& Wait(uint32_t ticks);
  CScriptDriver& WaitMs(uint32_t ms);
  CScriptDriver& PressAt(QPoint desktop, int32_t button = 1);
  // At the centre of the named element of a canvas (found when the step runs).
  CScriptDriver& PressAt(CHoCanvas& canvas, const std::string& element, int32_t button = 1);
  CScriptDriver& Release(int32_t button = 1);
  CScriptDriver& MoveTo(QPoint desktop);
  CScriptDriver& MoveBy(int32_t dx, int32_t dy);
  // Down and up of one key; `character` 0 for keys without one.
  CScriptDriver& Key(int32_t vk, uint32_t character = 0, uint32_t modifiers = 0);
  CScriptDriver& KeyDown(int32_t vk, uint32_t character = 0, uint32_t modifiers = 0);
  CScriptDriver& KeyUp(int32_t vk, uint32_t modifiers = 0);
  CScriptDriver& Drop(const std::string& path);
  CScriptDriver& Quit();
  CScriptDriver& Terminate();
  CScriptDriver& Then(CHeadlessBackend::Step step);
  // The answer (menu command or dialog result) for the next popup menu or modal dialog; for a
  // popup item with a submenu, `submenuAnswer` chooses in that submenu.
  CScriptDriver& AnswerNext(int32_t answer, int32_t submenuAnswer = 0);

  uint32_t EndTime() const { return at_; }
  // Canvas pixel in local coordinates, or console pixel in desktop coordinates.
  static uint32_t CanvasPixel(CHoCanvas& canvas, QPoint local);
  uint32_t ConsolePixel(QPoint desktop) const;

 private:
  CScriptDriver& Post(CEvent event);

  CConsole& console_;
  CHeadlessBackend& backend_;
  uint32_t at_;
};
