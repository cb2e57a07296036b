#pragma once
// The small modal window of long file and plug-in work: what is being done, a status line, a
// percentage bar drawn from the slider picture, and a cancel button. It is built once at
// start-up, hidden, and brought up by the first progress report of an operation.
#include <cstdint>
#include <string>

#include "app/CPaletteCanvas.h"
#include "quorl/CImage.h"

class CImElement;
class CTxElement;

class CIOProgressCanvas : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "ioprogress";
  static constexpr const char* kSliderPicture = "IO Progress slider";

  // Loads the slider picture from `env` (the application's resources); not valid without it.
  CIOProgressCanvas(CUICommandFunction& function, CResourceEnv* env);

  bool IsValid() const { return valid_; }
  const CImage& Slider() const { return slider_; }

  // Binds the four elements of the "ioprogress" canvas: 0, or the look-up's error.
  int32_t SetupFromResource(CResourceEnv* env) override;
  void SetDescription(const std::string& text);
  void SetStatus(const std::string& text);
  // The bar's percentage (value 0 of the bar element).
  void SetPercent(int32_t percent);
  int32_t Percent() const;
  std::string Description() const;
  std::string Status() const;
  // Redraws what changed and shows it at once (progress is drawn while the loop does not run).
  void ShowChanges();

  // A press on cancel while the window takes input: shown pressed while the button is held,
  // then the window hides, wherever the button is released (26). Other presses as any canvas.
  int32_t HandleButtonDown(const CEvent& event) override;
  // "ioprogress" from another canvas brings the window up as a modal dialog (26).
  int32_t HandleElementMessage(CElementMessage& message) override;

 private:
  static int32_t DrawBar(CElement* bar, CImage& dest, const QRect& area);

  CTxElement* description_ = nullptr;
  CTxElement* status_ = nullptr;
  CElement* bar_ = nullptr;
  CImElement* cancel_ = nullptr;
  CImage slider_;
  bool valid_ = false;
};
