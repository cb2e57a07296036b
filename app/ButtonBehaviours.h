#pragma once
// The standard behaviours of buttons and sliders, as element procedures: a flash, a pressed
// picture, an endless horizontal drag, each finally reporting the element's use as an element
// message; and the program's double-click test.
#include <cstdint>

#include "quorl/CElement.h"

class CConsole;

// Opacity 1 for 2 ticks and while the button is held; then the message.
// The console the element is shown on, or null when it is on no canvas yet.
CConsole* ElementConsole(const CElement* element);

int32_t FlashButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
// The same flash for Return (Escape, or Ctrl+N) typed; other keys answer 0.
int32_t FlashOnReturnKey(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t FlashOnEscapeKey(CElement* element, CElement** out, QPoint where, const CEvent& event);
// The pressed picture (index + 1) while held with the pointer inside; the message only when the
// button is released inside the element.
int32_t PressButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t PressOnReturnKey(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t PressOnEscapeKey(CElement* element, CElement** out, QPoint where, const CEvent& event);
// Both keys, for a prompt's answer that keeps everything where the other answer would drop it.
int32_t PressOnReturnOrEscapeKey(CElement* element, CElement** out, QPoint where, const CEvent& event);
// The same for the chords of the answers that drop a document's changes, which their buttons name:
// Ctrl+D ("don't save") and Ctrl+R ("revert"). No plain key gives them, so text typed on into a
// prompt cannot.
int32_t PressOnCtrlDKey(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t PressOnCtrlRKey(CElement* element, CElement** out, QPoint where, const CEvent& event);
// An endless horizontal drag for value sliders: the hidden pointer goes back to where it was
// pressed after every horizontal step, and each step is reported as its offset.
int32_t TrackDragButton(CElement* element, CElement** out, QPoint where, const CEvent& event);
// A palette tab: the message once the button is released (the named palette comes to the front).
int32_t TabButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
// A preset library button: drawn at half opacity while its message goes out, then its own
// opacity again without a redraw, so the dimmed look stays until the next redraw.
int32_t LibraryButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);

// Whether the key event is Escape (or Ctrl+N), the key that leaves a dialog without its changes.
bool IsEscape(const CEvent& event);
// Whether the key event is Return.
bool IsReturn(const CEvent& event);
// Whether the key event is the letter (A-Z) with Ctrl held, and neither Alt nor the system key.
bool IsCtrlChord(const CEvent& event, char letter);
// Whether the key event types a plain character (a letter, a digit, a sign), which no prompt's
// answer takes: no Ctrl, Alt or system key, and neither space nor a control character.
bool IsPlainCharacter(const CEvent& event);

// While the mouse button is held; a finished script (nothing more can come) ends the wait. False
// without a console.
bool ButtonStillHeld(CConsole* console);

// True when `target` is the one clicked last on the current console and the double-click time has
// not passed since (and it is forgotten); otherwise it is remembered with the time and the answer
// is false. False without a console.
bool IsDoubleClick(const void* target);
// Within the double-click time: after the left button's release, whether a second left press
// comes strictly inside the element (the press is taken from the queue).
bool WaitForDoubleClick(CElement* element);
