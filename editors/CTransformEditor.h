#pragma once
// The dialog "edit 3dtrans": moves, turns and scales every selected object by typed amounts (an
// offset added to its world position, angles added to its world rotation, percentages applied to
// its size) as one undoable edit, keyed at the current time under auto-key. The values start
// afresh at every opening; the field focused first follows the edit palette's group.
#include <array>
#include <cstdint>
#include <functional>

#include "app/CPaletteCanvas.h"
#include "editors/CTextFieldSet.h"

class C3dObject;
class CEditedDocument;
class CTransformUndo;

class CTransformEditor : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "edit 3dtrans";
  // The edit palette's groups, as its message's first data word gives them.
  enum Group : int32_t { kGroupScale = 0, kGroupRotate = 1, kGroupOffset = 2 };
  // The nine values in field order: offset x y z, rotate x y z, scale x y z.
  static constexpr int32_t kValueCount = 9;
  static constexpr const char* kFieldNames[kValueCount] = {"offset x", "offset y", "offset z",
                                                           "rotate x", "rotate y", "rotate z",
                                                           "scale x",  "scale y",  "scale z"};
  static constexpr double kOffsetLimit = 99999, kRotateLimit = 999, kScaleLimit = 99999;
  // Interface length units to model units: 10.24 typed is one model unit.
  static constexpr double kModelUnitsPerShown = 100.0 / 1024.0;

  CTransformEditor(CUICommandFunction& function, CResourceEnv* env);
  ~CTransformEditor() override;

  // Builds the canvas in the middle of the console, binds "ok" and "cancel" and lays the nine
  // numeric fields (a field that cannot be made is skipped).
  int32_t SetupFromResource(CResourceEnv* env) override;
  // Fills the dialog for the document window `window`: the values back to 0 / 0 / 100, shown,
  // and the group's first field ("scale x", "rotate x", else "offset x") focused with its text
  // selected. The caller brings the dialog up; 0.
  int32_t Open(intptr_t group, CEditedDocument* window);
  // A field's change notice stores its number; "ok" closes and applies, "cancel" closes; an
  // "edit 3dtrans" request from elsewhere brings the dialog up.
  int32_t HandleElementMessage(CElementMessage& message) override;
  // The last typed number into the named field's value, held to its group's range; once the
  // field is left, a held value is shown, selected, with a beep. Other names are ignored.
  void StoreTypedValue(const char* name, bool left);
  // Transforms the selection with one undo action. The first error (an invalid object, a key
  // that cannot be set) stops the walk; the objects changed so far keep their undo action, and
  // the error is answered.
  int32_t Apply();

  // Where the program's current document window is found: a document replaced since the dialog
  // was opened is never reached through the one recorded then.
  void SetWindowSource(std::function<CEditedDocument*()> source) { windowSource_ = std::move(source); }

  double Value(int32_t index) const { return index >= 0 && index < kValueCount ? values_[size_t(index)] : 0; }
  CTextFieldSet& Fields() { return fields_; }
  CEditedDocument* Window() const { return window_; }

 private:
  // Each value in its field, with two decimals only where it has a fraction.
  void ShowValues();
  void ShowValue(int32_t index);
  void ResetValues();
  // One object: 1 for a null or invalid one, 0 and nothing done for a hidden one.
  int32_t TransformObject(C3dObject* object) const;
  // Keys position, rotation and size of a transformed object at the document time.
  int32_t KeyObject(C3dObject* object) const;

  CTextFieldSet fields_;
  std::array<double, kValueCount> values_{};
  // The program's document window when the source is set, else the one recorded at opening.
  CEditedDocument* CurrentWindow() const;

  CEditedDocument* window_ = nullptr;
  std::function<CEditedDocument*()> windowSource_;
};
