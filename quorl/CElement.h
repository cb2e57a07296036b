#pragma once
// An element of a canvas: a rectangle in its parent's coordinates, an origin, a priority among
// its siblings, shown and active flags, values 0-3, descendants, and the procedures that turn
// button, pointer and key events into notifications and draw it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quorl/CEvent.h"
#include "quorl/CExObject.h"
#include "quorl/CImage.h"

class CCanvas;
class CCanvasResources;
class CResourceEnv;
class CElement;

// Button-down, pointer and key-down procedures: the element, an out pointer set to the element
// that handled it, the pointer (canvas coordinates) and the event; answers the notification's result.
using CElEventProc = int32_t (*)(CElement* element, CElement** out, QPoint where, const CEvent& event);
// Draws the element into the canvas picture; `area` is its canvas rectangle clipped to the redraw.
using CElDrawProc = int32_t (*)(CElement* element, CImage& dest, const QRect& area);
// Fills the picture an image element is about to show.
using CElImageProc = int32_t (*)(CElement* element, void* arg, CImage& image);

// Location modes: how an element follows its parent's size.
enum : uint32_t {
  kLocFollowRight = 0x100,   // keeps its distance to the parent's right edge
  kLocStretchWidth = 0x200,  // keeps both side distances
  kLocFollowBottom = 0x400,
  kLocStretchHeight = 0x800,
};

class CElement : public CExObject {
 public:
  CElement(const std::string& name, char cls = 'e', const QRect& location = {});
  ~CElement() override;

  // Whether `element` is a live element (made and not yet destroyed).
  static bool IsValid(const CElement* element);

  CCanvas* Canvas() const { return canvas_; }
  void SetCanvas(CCanvas* canvas);  // this element and its descendants
  CElement* Parent() const { return parent_; }
  const std::vector<CElement*>& Descendency() const { return children_; }
  // Takes ownership; the child joins this element's canvas.
  void AddDescendent(CElement* child);
  // Hands a child back to the caller: it leaves this element and its canvas. Null when `child`
  // is not a child of this element.
  std::unique_ptr<CElement> RemoveDescendent(CElement* child);
  // A new element (with its descendants) as canvas `canvas` of a resource file describes
  // element `name`; not part of any canvas until added. Null when there is no such element. With
  // the resource environment its text elements show their text lists.
  static CElement* CreateFromRes(const CCanvasResources& res, const std::string& canvas,
                                 const std::string& name, CResourceEnv* env = nullptr);
  // Descendant by a path "a|b|c" below this element.
  CElement* FindByPathName(const std::string& path) const;

  QRect Location() const { return location_; }  // parent coordinates
  void SetLocation(const QRect& r, bool redraw = true);
  void Translate(int32_t dx, int32_t dy, bool redraw = true);
  // Rectangle in canvas coordinates.
  QRect PhLocation() const;
  QPoint Origin() const { return origin_; }
  void SetOrigin(QPoint origin, bool redraw = false);
  QPoint ParentToLocal(QPoint p) const;
  QPoint LocalToParent(QPoint p) const;
  uint32_t LocationMode() const { return locationMode_; }
  void SetLocationMode(uint32_t mode) { locationMode_ = mode; }
  // Moves and stretches the children by their location modes after a size change.
  void ParentResized(int32_t oldWidth, int32_t oldHeight);

  int32_t Priority() const { return priority_; }
  void SetPriority(int32_t priority, bool redraw = true);

  void Show(bool redraw = true);
  void Hide(bool redraw = true);
  bool IsShown() const { return shown_; }
  bool Visible() const;  // shown with every ancestor
  void Activate() { active_ = true; }
  void Deactivate() { active_ = false; }
  bool IsActive() const { return active_; }

  double Value(int32_t n) const { return n >= 0 && n < 4 ? values_[n] : 0.0; }
  void SetValue(int32_t n, double v) {
    if (n >= 0 && n < 4) values_[n] = v;
  }

  void SetButtonDownProc(CElEventProc p) { buttonDown_ = p; }
  void SetPointerProc(CElEventProc p) { pointer_ = p; }
  void SetKeyDownProc(CElEventProc p) { keyDown_ = p; }
  void SetDrawProc(CElDrawProc p) { draw_ = p; }
  void SetImageProc(CElImageProc p) { image_ = p; }
  CElEventProc ButtonDownProc() const { return buttonDown_; }
  CElEventProc PointerProc() const { return pointer_; }
  CElEventProc KeyDownProc() const { return keyDown_; }

  // Hands an element event to the canvas; answers the handler's result (0 without a canvas).
  int32_t Notification(int32_t kind, void* data = nullptr);
  // Marks the element's area for redraw.
  void Invalidated();

  // The front-most shown, active element at a canvas point that has the wanted procedure.
  enum HitWant : int32_t { kAnyElement = 0, kWithButtonDown = 1, kWithPointer = 2 };
  CElement* HitTest(QPoint canvas, int32_t want);
  // Draws this element (its own look, then the draw procedure) and its descendants.
  void DrawTree(CImage& dest, const QRect& clip);

 protected:
  virtual void DrawSelf(CImage& dest, const QRect& area);
  CElImageProc ImageProc() const { return image_; }

 private:
  std::vector<CElement*> SortedChildren() const;

  CCanvas* canvas_ = nullptr;
  CElement* parent_ = nullptr;
  std::vector<CElement*> children_;
  QRect location_{};
  QPoint origin_{};
  uint32_t locationMode_ = 0;
  int32_t priority_ = 0;
  bool shown_ = true;
  bool active_ = true;
  double values_[4] = {0, 0, 0, 0};
  CElEventProc buttonDown_ = nullptr;
  CElEventProc pointer_ = nullptr;
  CElEventProc keyDown_ = nullptr;
  CElDrawProc draw_ = nullptr;
  CElImageProc image_ = nullptr;
};
