#pragma once
// A virtual window inside the console: a name, a desktop rectangle, a z-order place and a 32-bit
// backing picture. Showing, moving and invalidating are bookkeeping plus redraw of the dirty area.
#include <cstdint>
#include <memory>
#include <string>

#include "quorl/CEvent.h"
#include "quorl/CImage.h"

class CConsole;
class CDeviceContext;
class CElement;

class CCanvas {
 public:
  // Joins the console hidden at `desktop`.
  CCanvas(const std::string& name, const QRect& desktop, CConsole* console = nullptr);
  virtual ~CCanvas();
  CCanvas(const CCanvas&) = delete;
  CCanvas& operator=(const CCanvas&) = delete;

  const std::string& Name() const { return name_; }
  CConsole* Console() const { return console_; }
  bool IsValid() const { return console_ != nullptr && backing_.IsValid(); }

  virtual void Show();
  virtual void Hide();
  bool Visible() const { return visible_; }
  // How the canvas stacks among the others. A document canvas (the main window and what lies on
  // it) stays behind every other one; a floating canvas (a palette) lies above it and leaves
  // the keys it does not use to the canvases beneath; the rest (dialogs, menus) are plain.
  enum Stacking : int32_t { kStackPlain = 0, kStackDocument = 1, kStackFloating = 2 };
  void SetStacking(Stacking stacking);
  Stacking GetStacking() const { return stacking_; }
  // To the front of the canvases of its stacking: a document canvas stays behind the others.
  void ToFront();
  void MoveTo(int32_t left, int32_t top);
  // Keeps the overlapping part of the picture; new area gets the background colour.
  void Resize(int32_t width, int32_t height);
  void SetLocation(const QRect& desktop);
  QRect Location() const { return location_; }  // desktop coordinates
  QRect Local() const { return {0, 0, location_.Width(), location_.Height()}; }

  // Marks (part of) the canvas for redraw at the next update; null means all of it.
  void Invalidate(const QRect* local = nullptr);
  void Validate() { dirty_ = {}; }
  // Redraws (part of) the canvas now and shows it.
  void Repaint(const QRect* local = nullptr);
  // Fills (part of) the picture with the background colour now and shows it.
  void Erase(const QRect* local = nullptr);
  // Marks an area drawn directly into the picture, so the console shows it.
  void Drawn(const QRect& local);

  CCanvas* DestWindow() { return this; }
  CDeviceContext& DrawingDest();
  CImage& Destination() { return backing_; }
  uint32_t BkColor() const { return background_; }
  void SetBkColor(uint32_t color) { background_ = color; }

  QPoint QuorlDesktopToLocal(QPoint p) const { return {p.x - location_.left, p.y - location_.top}; }
  QPoint LocalToQuorlDesktop(QPoint p) const { return {p.x + location_.left, p.y + location_.top}; }
  // The rectangle forms (named apart, so that braced points stay unambiguous).
  QRect QuorlDesktopToLocalRect(const QRect& r) const { return QOffset(r, -location_.left, -location_.top); }
  QRect LocalToQuorlDesktopRect(const QRect& r) const { return QOffset(r, location_.left, location_.top); }

  // Whether keys may come to this canvas when it is the front-most (the menu bar takes none).
  virtual bool TakesKeys() const { return true; }
  // Input handed over by the console; `event.where` stays in desktop coordinates.
  virtual int32_t HandleButtonDown(const CEvent& event);
  virtual int32_t HandleKeyDown(const CEvent& event);
  virtual int32_t HandlePointer(const CEvent& event);
  // An element event of this canvas: kind and data are the caller's; the answer goes back to it.
  virtual int32_t Notification(CElement* element, int32_t kind, void* data);

  // Draws the dirty area into the picture (called by the console's update).
  void DrawDirty();
  // Puts the part `desktop` of the canvas (inside its location) onto the console's picture, which
  // holds what lies beneath at that moment. A canvas that lets some of that show through (a drop
  // shadow) composes that part itself.
  virtual void ComposeOnto(CImage& screen, const QRect& desktop);

 protected:
  // Draws `area` (local) into the picture: the background, then whatever the canvas holds.
  virtual void Draw(const QRect& area);

 private:
  friend class CConsole;
  std::string name_;
  CConsole* console_ = nullptr;
  QRect location_{};
  bool visible_ = false;
  Stacking stacking_ = kStackPlain;
  CImage backing_;
  uint32_t background_ = 0xFFECECECu;
  QRect dirty_{};
  std::unique_ptr<CDeviceContext> dc_;
};
