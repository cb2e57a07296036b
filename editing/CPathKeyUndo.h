#pragma once
// Undo of a drag of a position-track key or a path knot: the dragged item's point as it was.
// Undo and Redo exchange it with the live point, position and spline settings (tension,
// continuity, bias, twist) alike, since a drag with a setting key held changes those; a knot's
// path then keys its shape at the document time. The scene is evaluated again.
#include <cstdint>

#include "math/CDynArray.h"
#include "scene/animation/CSplinePoint.h"
#include "editing/CUndoAction.h"

class C3dObject;
class CDocumentModel;

class CPathKeyUndo : public CUndoAction {
 public:
  struct Record {
    C3dObject* element;
    uint32_t reference[2];  // part kind, part index
    CSplinePoint point;
    bool withSpline;  // a knot: its path keys its shape after the exchange
  };

  static constexpr uint32_t kGrowth = 32;
  static constexpr int32_t kShapeParameter = 7;
  // Item kinds a lock hands out: a key of the position track, a knot of a path.
  static constexpr int32_t kKeyItem = 1;
  static constexpr int32_t kKnotItem = 2;

  // The document whose time keys the shapes and whose window locks the items (null: undo answers
  // 1).
  explicit CPathKeyUndo(CDocumentModel* document, int32_t tag = 0);

  // 9 when the record cannot be stored.
  int32_t AddKey(C3dObject* element, const uint32_t reference[2], const CSplinePoint& value, bool withSpline);
  // 1 when an item cannot be locked; the error of keying or of evaluating the scene.
  int32_t Undo() override;
  int32_t Redo() override { return Undo(); }

  uint32_t Count() const { return records_.Count(); }

 private:
  CDocumentModel* document_;
  CDynArray<Record> records_;
};
