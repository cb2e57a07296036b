#pragma once
// The modal dialog that chooses a colour: three bars and three value fields in one of four colour
// models, a colour box that keeps the start colour on its left, and the eyedropper. "ok" answers
// the element that opened it with a kind-3 message carrying the colour; "cancel" sends nothing.
// It exists once; the swatch procedures find it through Current().
#include <array>
#include <cstdint>
#include <memory>

#include "app/CPaletteCanvas.h"
#include "app/widgets/CEditFieldList.h"
#include "palettes/ColorModels.h"

class CImElement;
struct CReceiverData;

class CColorPicker : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "color picker";
  static constexpr const char* kSamplerPicture = "color picker image";
  static constexpr const char* kTextEditClass = "text edit";
  static constexpr int32_t kBars = 3;
  static constexpr int32_t kMaxValue = 255;
  static constexpr int32_t kFieldCharacters = 10;
  static constexpr int32_t kGradientEntries = 513;
  // The marker drawn on the bars at their values: its size and how far its left edge lies left
  // of the value.
  static constexpr int32_t kMarkerWidth = 10;
  static constexpr int32_t kMarkerHeight = 19;
  static constexpr int32_t kMarkerLead = 2;
  // The answer's flag word: the colour was accepted.
  static constexpr int32_t kAccepted = 1;
  // The arrow keys' steps in a value field: plain, with Shift, with Alt.
  static constexpr double kStep = 1.0;
  static constexpr double kShiftStep = 10.0;
  static constexpr double kAltStep = 0.1;

  CColorPicker(CUICommandFunction& function, CResourceEnv* env);
  ~CColorPicker() override;
  // The program's picker, or null.
  static CColorPicker* Current();

  int32_t SetupFromResource(CResourceEnv* env) override;
  // Loads the picker with a colour for the element that asks; `words` come back as the answer's
  // first point. The caller brings it up (BringUpModal).
  void Open(uint32_t color, CElement* answering, QPoint words);
  // The values from red, green and blue in `model`; with refresh the bars and fields follow.
  void SetModel(int32_t model, bool refresh);
  // Red, green and blue from the values in `model`; with show the colour box shows the colour.
  void ApplyValues(int32_t model, bool show);
  int32_t HandleElementMessage(CElementMessage& message) override;
  int32_t HandlePointer(const CEvent& event) override;
  // Repaints the canvas and its fields inside `rect` (all without one) while visible.
  void Repaint(const QRect* rect);
  // Gives the keyboard to the field that had it last (nothing when the pointer left it).
  void FocusRemembered();

  // The small window shown beside a sampling swatch, or null before set-up.
  CHoCanvas* Sampler() const { return sampler_.get(); }
  uint32_t Color() const { return PackRGB(red_, green_, blue_); }
  uint32_t StartColor() const { return startColor_; }
  int32_t Model() const { return model_; }
  const ColorValues& Values() const { return values_; }
  CEditField* Field(int32_t bar) const { return fields_.Field(bar); }
  CImElement* Bar(int32_t bar) const { return bar >= 0 && bar < kBars ? bars_[size_t(bar)] : nullptr; }
  CImElement* ColorBox() const { return box_; }
  CElement* Answering() const { return answering_; }
  CElement* Remembered() const { return remembered_; }

 private:
  static int32_t BarDrag(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t ValueKeyDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t TextHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t FieldCallback(void* data, intptr_t* word, const CReceiverData& receiver);
  static CColorPicker* Of(const CElement* element);

  int32_t SetUpFields();
  int32_t MakeSampler(CResourceEnv& env);
  void MakeMarker();
  int32_t IndexOf(const CElement* element, const char* stem) const;
  void RecomputeBars();
  void RewriteField(int32_t bar);
  void RewriteFields();
  // The colour box: `left` (its left part) keeps `keep`, the rest shows `color` and becomes the
  // area later colours fill.
  void PaintBox(int32_t left, uint32_t keep, uint32_t color);
  void TakeSampledColor(uint32_t color);
  void SendAnswer();

  int32_t red_ = 0, green_ = 0, blue_ = 0;
  ColorValues values_{};
  int32_t model_ = kModelRGB;
  std::array<CImElement*, kBars> bars_{};
  std::array<CElement*, kBars> texts_{};
  CEditFieldList fields_{kBars, 32};
  CElement* answering_ = nullptr;
  CImElement* info_ = nullptr;
  int32_t infoBase_ = 0;
  CImElement* box_ = nullptr;
  CImage marker_;
  uint32_t startColor_ = 0;
  QPoint words_{};
  CElement* remembered_ = nullptr;
  CElement* hovered_ = nullptr;
  std::unique_ptr<CHoCanvas> sampler_;
  bool inFieldKey_ = false;
};
