#pragma once
// The one desktop console: a picture composed from every visible canvas in z-order, the input
// queue with the current input state, and the pointer. Desktop coordinates are console
// coordinates. Every poll advances the backend, so loops nested inside handlers (drags, held
// buttons, renders) see input without returning to the main loop.
#include <bitset>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "quorl/CBackend.h"
#include "quorl/CEvent.h"
#include "quorl/CImage.h"

class CCanvas;
class CDeviceContext;

class CConsole {
 public:
  CConsole(int32_t width, int32_t height, std::unique_ptr<CBackend> backend);
  ~CConsole();
  CConsole(const CConsole&) = delete;
  CConsole& operator=(const CConsole&) = delete;

  // The console of the process (the last one made and not yet destroyed), or null.
  static CConsole* Console();
  CBackend& Backend() { return *backend_; }

  // Canvases, back to front; the document canvases stay behind all others (CCanvas::Stacking).
  void AddCanvas(CCanvas* canvas);
  void RemoveCanvas(CCanvas* canvas);
  void BringToFront(CCanvas* canvas);
  // Moves the canvas right in front of `below` (both must be the console's), as far as the
  // document canvases' place allows.
  void PlaceAbove(CCanvas* canvas, const CCanvas* below);
  // Puts the document canvases back behind the others after a canvas changed its stacking.
  void Restack();
  const std::vector<CCanvas*>& ZOrder() const { return zOrder_; }
  // The front-most visible canvas containing the point, or null.
  CCanvas* CanvasAt(QPoint desktop) const;
  // The active canvas: the front-most visible one that takes keys and does not float. Keys go to
  // the floating canvases in front of it first, front to back, until one uses the key.
  CCanvas* KeyCanvas() const;

  // The composed picture; reading a screen pixel reads it.
  const CImage& Image() const { return image_; }
  int32_t Width() const { return image_.Width(); }
  int32_t Height() const { return image_.Height(); }
  uint32_t ReadPixel(QPoint desktop) const { return image_.Pixel(desktop.x, desktop.y); }
  // A drawing destination over the composed picture, for copying what the screen shows
  // (CopyToImage); drawing into it lasts only until the area is composed again.
  CDeviceContext& DesktopContext();
  uint32_t BackgroundColor() const { return background_; }
  void SetBackgroundColor(uint32_t color);
  void InvalidateDesktop(const QRect& rect);
  // A new size (the screen changed): the window follows, the picture is composed anew and the
  // pointer kept inside. 0; 16 for a size below 1; 13 when the window cannot follow (nothing
  // changes then).
  int32_t Resize(int32_t width, int32_t height);
  // Redraws what canvases marked dirty, composes the dirty area and shows it.
  void Update();

  // Input. Post is the backends' way in.
  void Post(const CEvent& event);
  // Takes what the backend has, then lets the poll hook (the run loop's) look outside the window.
  void Poll() {
    backend_->Pump(*this);
    if (pollHook_) pollHook_(pollData_);
  }
  bool ButtonDown() const { return buttons_ != 0; }
  // One button (1 left, 2 right, 3 middle) as the input that arrived so far left it.
  bool ButtonDown(int32_t button) const { return button >= 0 && button < 8 && (buttons_ >> button) & 1u; }
  bool ButtonStillDown();
  // Whether a release of `button` waits in the queue; it stays there.
  bool ButtonUpPending(int32_t button);
  QPoint PointerLoc() const { return pointer_; }
  bool IsKeyDown(int32_t vk);
  uint32_t Modifiers() const { return modifiers_; }
  bool InterruptionInQueue();
  int32_t ButtonDownsInQueue();
  // Throws away the input that waits; a request to end the program stays queued.
  void FlushQueue();
  // Removes and answers the oldest queued event whose kind is in `mask`.
  bool TakeEvent(uint32_t mask, CEvent& out);
  // Removes and answers the oldest queued event that `wanted` accepts; the others stay in order.
  bool TakeEventIf(bool (*wanted)(const CEvent&), CEvent& out);
  // The oldest queued event whose kind is in `mask`, left in the queue.
  bool PeekEvent(uint32_t mask, CEvent& out) const;
  // Whether a queued event is one `wanted` accepts (it stays queued).
  bool HasEventIf(bool (*wanted)(const CEvent&)) const;
  size_t QueuedEvents() const { return queue_.size(); }
  // Hands an event to the canvas under it (buttons, pointer) or, for keys, to the focused edit
  // control and then the key canvas.
  int32_t Dispatch(const CEvent& event);

  // Pointer.
  void HidePointer();
  void ShowPointer();
  bool PointerHidden() const { return pointerHidden_; }
  // Warps the pointer; relative motion after it applies to the new position.
  void MoveCursorTo(QPoint desktop);
  enum CursorKind : int32_t {
    kArrow = 0,
    kBusy = 1,
    kCross = 2,
    kHand = 3,
    kText = 4,
    kSizeAll = 5,
    kPicture = 6,  // a picture of the program's own (SetCursorPicture)
  };
  void SetCursorKind(int32_t kind);
  void SetCursorPicture(const CImage& picture, QPoint hotSpot);
  int32_t CursorKind() const { return cursor_; }
  uint32_t DoubleClickTime() const { return 500; }
  // What was clicked last and at which tick, for the element procedures' double clicks: kept by
  // the console, so a click never pairs with one made on another console.
  struct LastClick {
    const void* target = nullptr;
    uint32_t tick = 0;
  };
  LastClick& RememberedClick() { return lastClick_; }

  bool IsFrontProcess() const { return front_; }
  // The backend's word on whether the console is the front window; leaving the front calls the
  // suspend hook (the run loop's), whatever loop is running.
  void SetFrontProcess(bool front);
  using SuspendHook = void (*)(void* data);
  void SetSuspendHook(SuspendHook hook, void* data) {
    suspendHook_ = hook;
    suspendData_ = data;
  }
  void* SuspendHookData() const { return suspendData_; }
  // Called at every Poll, from whatever loop polls: what arrives from outside the window (a later
  // start's files) is not held up by a dialog's own loop.
  using PollHook = void (*)(void* data);
  void SetPollHook(PollHook hook, void* data) {
    pollHook_ = hook;
    pollData_ = data;
  }
  void* PollHookData() const { return pollData_; }

 private:
  void Compose(const QRect& area);

  std::unique_ptr<CBackend> backend_;
  std::unique_ptr<CDeviceContext> desktopContext_;
  CConsole* previous_ = nullptr;
  std::vector<CCanvas*> zOrder_;
  CImage image_;
  uint32_t background_ = 0xFF505860u;
  QRect dirty_{};
  std::deque<CEvent> queue_;
  uint32_t buttons_ = 0;
  QPoint pointer_{};
  uint32_t modifiers_ = 0;
  std::bitset<256> keys_;
  bool pointerHidden_ = false;
  int32_t cursor_ = kArrow;
  bool front_ = true;
  SuspendHook suspendHook_ = nullptr;
  void* suspendData_ = nullptr;
  PollHook pollHook_ = nullptr;
  void* pollData_ = nullptr;
  uint32_t lastDownTime_ = 0;
  QPoint lastDownWhere_{};
  bool haveLastDown_ = false;
  LastClick lastClick_;
};
