#pragma once
// The dialog "replicate": makes copies of the selected objects, each moved, turned and scaled
// from the one before by one step. The step starts from the last selected object's placement;
// "ok" hands the count and the step to the document window, which records the copies for undo.
#include <array>
#include <cstdint>

#include "app/CPaletteCanvas.h"
#include "editing/CReplicateParams.h"
#include "editors/CTextFieldSet.h"

class CEditedDocument;
class CUIController;

class CReplicateDialog : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "replicate";
  static constexpr const char* kScaleTranslationCheck = "scale translation check";
  // The values in field order: the number of copies, then the step's offset, turn and scale.
  enum : int32_t { kCopies = 0, kOffsetX = 1, kRotateX = 4, kScaleX = 7, kValueCount = 10 };
  static constexpr const char* kFieldNames[kValueCount] = {"quanity",  "offset x", "offset y", "offset z",
                                                           "rotate x", "rotate y", "rotate z", "scale x",
                                                           "scale y",  "scale z"};  // "quanity" is so spelled
  static constexpr double kMaxCopies = 999;
  static constexpr double kOffsetLimit = 99999;
  static constexpr double kRotateLimit = 999;
  // Scales are percentages; one typed below the smallest is held to 0, not to the smallest.
  static constexpr double kSmallestScale = 0.001;
  static constexpr double kScaleLimit = 9999;
  // Interface length units: 10.24 shown is one model unit.
  static constexpr double kShownPerModelUnit = 10.24;

  CReplicateDialog(CUICommandFunction& function, CResourceEnv* env, CUIController& controller);
  ~CReplicateDialog() override;

  // Builds the canvas in the middle of the console, binds the buttons and the check and lays the
  // ten numeric fields: 0, or the first error.
  int32_t SetupFromResource(CResourceEnv* env) override;
  // Sets up when needed, loads the values and focuses the remembered field (else the number of
  // copies) with its text selected; the caller brings the dialog up.
  int32_t Open();
  // The step from the selection (the last selected object's placement), shown; with nothing
  // selected the values stay.
  int32_t LoadValues();
  // One typed value under its field's name, held to its range; the field shows the held value,
  // with a beep, once it is left (`left`), so that a value on its way ("0." of "0.5") can be typed.
  void StoreValue(const char* name, double typed, bool left);
  // Every value in its field; the remembered field focused with its text selected.
  void ShowValues();
  // The copies: the document window's answer.
  int32_t Apply();
  int32_t HandleElementMessage(CElementMessage& message) override;

  // The step the values give, in model units, a unit turn and scale factors.
  static CReplicateParams StepOf(const std::array<double, kValueCount>& values);

  double Value(int32_t index) const { return index >= 0 && index < kValueCount ? values_[size_t(index)] : 0; }
  const std::array<double, kValueCount>& Values() const { return values_; }
  bool ScaleTranslation() const { return scaleTranslation_; }
  CTextFieldSet& Fields() { return fields_; }

 private:
  CEditedDocument* Window() const;
  void ShowValue(int32_t index, bool selectAll);
  void FocusRememberedField();

  CUIController& controller_;
  CTextFieldSet fields_;
  std::array<double, kValueCount> values_{1, 0, 0, 0, 0, 0, 0, 100, 100, 100};
  bool scaleTranslation_ = false;
};
