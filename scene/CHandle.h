#pragma once
// The handles that the editing views show over the scene and the user drags: the abstract handle
// with its screen rectangle and flag bytes, and the point handles that scene objects own (the
// origin handle at an object's pivot and the handle of one key of its position track). What a
// point handle does when pressed and dragged belongs to the document window, which the point
// handles reach through the document's CHandleActions.
#include <cstdint>
#include <memory>

#include "math/C3dVector.h"
#include "quorl/QuorlResults.h"

class C3dElement;
class C3dObject;
class CHandleActions;
class CHandleGroup;
class CWireframeViewBase;

struct CHandleRect {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
};

class CHandle {
 public:
  CHandle();
  virtual ~CHandle() = default;
  CHandle(const CHandle&) = delete;
  CHandle& operator=(const CHandle&) = delete;

  // Within 3 pixels of the rectangle, all four comparisons strict.
  virtual bool HitTest(int32_t x, int32_t y) const;
  // A new handle of the same class carrying this one's id; the hollow flag is not copied (the
  // owner sets it when it next projects the handle). Null when memory runs out.
  virtual std::unique_ptr<CHandle> Clone() const = 0;
  // The rectangle in the pen's current colour: filled row by row, or its outline when hollow.
  // Nothing when disabled or when the view has no pen.
  virtual int32_t Draw(CWireframeViewBase& view);
  // Press answers 0 when the handle takes the drag that follows.
  virtual int32_t Press(CWireframeViewBase& view, int32_t x, int32_t y) = 0;
  virtual int32_t Drag(CWireframeViewBase& view, int32_t x, int32_t y) = 0;
  virtual int32_t Release(CWireframeViewBase& view, int32_t x, int32_t y) = 0;
  virtual int32_t PointerEnter(CWireframeViewBase& view, int32_t x, int32_t y) = 0;
  virtual int32_t PointerLeave(CWireframeViewBase& view, int32_t x, int32_t y) = 0;
  virtual bool IsPartHandle() const { return true; }

  int32_t Id() const { return id_; }
  CHandleRect rect;
  uint8_t hidden = 0;    // not drawn, still found
  uint8_t disabled = 0;  // neither drawn nor found
  uint8_t hollow = 0;    // drawn as an outline: its point lies below the ground

  // Makes the rectangle the 2 x 2 marker at a pixel.
  void PlaceAt(int32_t x, int32_t y) {
    rect.top = y;
    rect.left = x;
    rect.bottom = y + 2;
    rect.right = x + 2;
  }

 protected:
  // Copies the rectangle, hidden, disabled and the id into a fresh clone.
  void CopyTo(CHandle& clone) const;

 private:
  int32_t id_;
};

// A handle at a 3D point of an element, kept in one of the element's handle groups.
// Its press, drag, release and highlighting go to the document's CHandleActions; a press is
// refused (1) while the document has none.
class CPointHandle : public CHandle {
 public:
  std::unique_ptr<CHandle> Clone() const override;
  int32_t Press(CWireframeViewBase& view, int32_t x, int32_t y) override;
  int32_t Drag(CWireframeViewBase& view, int32_t x, int32_t y) override;
  int32_t Release(CWireframeViewBase& view, int32_t x, int32_t y) override;
  int32_t PointerEnter(CWireframeViewBase& view, int32_t x, int32_t y) override;
  int32_t PointerLeave(CWireframeViewBase& view, int32_t x, int32_t y) override;

  CHandleGroup* Group() const { return group_; }
  void SetGroup(CHandleGroup* group) { group_ = group; }

  int32_t itemKind = 0;   // 1 a key of the position track, 2 a knot of a path
  int32_t itemIndex = 0;  // which key or knot
  C3dElement* element = nullptr;
  C3dVector point = C3dVector(0.0);
  uint8_t notInFront = 0;  // the point lies behind (or too close to) the view camera

 protected:
  void CopyTo(CPointHandle& clone) const;

 private:
  CHandleGroup* group_ = nullptr;
};

// The handle shown at an object's pivot while its origin is shown.
class CObjectHandle : public CPointHandle {
 public:
  static constexpr uint32_t kColor = 0x00FF00;

  explicit CObjectHandle(C3dObject* object);
  std::unique_ptr<CHandle> Clone() const override;
  int32_t Draw(CWireframeViewBase& view) override;
  bool IsPartHandle() const override { return false; }
  C3dObject* Object() const { return object_; }

 private:
  C3dObject* object_;
};

// The handle of one key of a position track (kind 1) or one knot of a path (kind 2).
class CPathKeyHandle : public CPointHandle {
 public:
  CPathKeyHandle(int32_t kind, int32_t index, C3dElement* owner) {
    itemKind = kind;
    itemIndex = index;
    element = owner;
  }
  // A selected key leaves the list of selected keys it was put in.
  ~CPathKeyHandle() override;
  static constexpr uint32_t kColor = 0x0000FF;
  static constexpr uint32_t kSelectedColor = 0x00FFFF;

  std::unique_ptr<CHandle> Clone() const override;
  int32_t Draw(CWireframeViewBase& view) override;
  int32_t Press(CWireframeViewBase& view, int32_t x, int32_t y) override;
  uint8_t shown = 0;     // on screen when last drawn
  uint8_t selected = 0;  // in the list of selected keys that a drag moves together
  // The actions whose list of selected keys holds the key (null: none to tell when it goes);
  // actions that go away before the key unlist it.
  const CHandleActions* Lister() const { return lister_; }
  void Unlist() { lister_ = nullptr; }

 private:
  CHandleActions* lister_ = nullptr;
};
