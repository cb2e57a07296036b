#pragma once
// Progress of long file and plug-in work in the I/O progress window: one set of state for the
// program. An operation begins (the window is prepared, still hidden), reports progress (the
// first report brings the window up; the display changes at most once a tick, except for the
// first and last values; other input is drained at most every 30 ticks) and ends (the window
// goes). Without a window every call still answers, so an operation never stops for want of one.
#include <cstdint>
#include <string>

class CIOProgressCanvas;
class CResourceEnv;
class CUICommandFunction;

// At start-up: 0 when the window was made or could not even be allocated (no window then); 13,
// and no window, when its slider picture cannot be read from `env`.
int32_t CreateIOProgress(CUICommandFunction& function, CResourceEnv* env);
// At shut-down: deletes the window. 0.
int32_t DestroyIOProgress();
CIOProgressCanvas* IOProgressWindow();

// Describes the operation as `text` followed by the format's display name; sets the window up
// on first use; nothing is shown yet.
void BeginIOProgress(const std::string& text, const std::string& formatName = {});
// Describes the running operation anew (the window keeps its state).
void SetIOProgressDescription(const std::string& text);
// Hides a shown window and gives up its modal level.
void EndIOProgress();
// 0 to go on, 24 when the user cancelled (Escape, or the cancel button). A total of 0 or less
// shows 0 %; the percentage is kept within 0-100.
int32_t PluginProgress(const char* text, uint32_t done, int32_t total);
// The same in the form of the plug-in host table's progress slot (a signed done count).
int32_t PluginProgressSlot(const char* text, int32_t done, int32_t total);
// Drains the input queue: keys are dropped (Escape gives 24), presses on the window are
// handled (24 when that hid it), other pointer input is dropped, everything else is handled
// once; then the console is composed and shown. 0 when the queue is empty.
int32_t PumpProgressMessages();
// The percentage a report shows.
int32_t ProgressPercent(uint32_t done, int32_t total);
