#pragma once
// What a selection operation reads of the document while it runs, handed to it when it is made:
// the clock (the document time it keys at, and whether auto-key is on) and the keyboard (Ctrl and
// Alt are read at every step, so a key pressed in the middle of a drag counts). Either may be
// null: then nothing is keyed, or no key is held.
class CKeyState;
class CTimeContext;

struct CSelectionOpContext {
  CTimeContext* clock = nullptr;
  CKeyState* keys = nullptr;
};
