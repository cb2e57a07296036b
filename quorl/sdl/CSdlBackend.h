#pragma once
// The real window: an SDL2 window showing the console picture, input translated into the
// console's events (Windows virtual-key codes), the pointer held in place while it is hidden,
// the system clipboard for text, dropped files and focus as the front-process state.
#include <cstdint>
#include <string>

#include "quorl/CBackend.h"
#include "quorl/CEvent.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
union SDL_Event;

class CSdlBackend : public CBackend {
 public:
  CSdlBackend() = default;
  ~CSdlBackend() override;

  // Takes SIGTERM and SIGINT from SDL, which would turn them into a window close: the next Pump
  // posts kTerminate instead. A second signal before that ends the process at once. Call it
  // before SDL starts.
  static void CatchTerminationSignals();
  // Opens the window for a console of width x height, shown `scale` times as large (2 for
  // screens of high density): 0, or 13 when SDL or the window cannot be had, or SDL found no
  // display to show it on (see Error()).
  int32_t Open(const std::string& title, int32_t width, int32_t height, int32_t scale = 1);
  const std::string& Error() const { return error_; }
  // Once SDL's video is up: why the driver it took shows nothing to anyone (no display answered
  // and no driver was named on purpose), or empty when it has a screen.
  static std::string NoScreenReason();
  // Reads back what the window shows: 0, or 13.
  int32_t ReadScreen(CImage& out);
  void Minimise() override;
  void Raise() override;
  std::string WindowHandle() const override;
  int32_t Resize(int32_t width, int32_t height) override;

  void Pump(CConsole& console) override;
  void Present(const CImage& console, const QRect& dirty) override;
  void Idle(uint32_t ms) override;
  void WarpPointer(QPoint desktop) override;
  void SetRelativeMode(bool on) override;
  void SetPointerVisible(bool visible) override;
  void SetCursorKind(int32_t kind) override;
  void SetCursorPicture(const CImage& picture, QPoint hotSpot) override;
  bool SetClipboardText(const std::string& text) override;
  bool ClipboardText(std::string& out) override;
  void Beep() override {}  // no sound device is assumed
  void SetTitle(const std::string& title) override;
  bool IsHeadless() const override { return false; }

  // Windows virtual-key code of an SDL key code, 0 when none.
  static int32_t VirtualKey(int32_t sdlKey);
  // The console event of an SDL event (false for events the console does not take); `pointer`
  // is where the console's pointer is, which relative motion moves on from.
  // The desktop size of the window's display; (0, 0) when unknown.
  QPoint ScreenSize() const;
  static bool Translate(const SDL_Event& e, QPoint pointer, bool relative, uint32_t modifiers, CEvent& out);

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Cursor* cursor_ = nullptr;
  int32_t scale_ = 1;
  QPoint screen_{};  // the desktop size of the window's display, last seen
  // While the pointer is hidden (held) its motion moves the console's pointer by the same amount;
  // the real pointer goes back to the window's middle near an edge.
  void HoldMotion(CConsole& console, QPoint at);
  static constexpr int32_t kHoldEdge = 16;
  static constexpr int32_t kMaxStaleMotions = 32;
  bool relative_ = false;
  QPoint lastMotion_{};  // the real pointer, last seen (console pixels)
  QPoint holdBase_{};    // where held motion measures from
  QPoint warpTarget_{};
  bool warpPending_ = false;
  int32_t staleMotions_ = 0;
  // The last event handed on was a key down with Ctrl, Alt or the system key: ASCII text right
  // behind it is that key's, which types nothing.
  bool keyBeforeText_ = false;
  bool initialised_ = false;
  std::string error_;
};
