#pragma once
// The page set-up dialog: centre page, number of copies and the picture's resolution (72 or a
// custom value), written to the run's print settings only when all of them are sound.
#include <cstdint>
#include <string>

#include "app/print/CPrintModalCanvas.h"

class CPageSetupCanvas : public CPrintModalCanvas {
 public:
  static constexpr const char* kCanvasName = "page setup";
  // Modal results: OK or cancelled.
  enum : int32_t { kOk = 1, kCancel = 2 };

  explicit CPageSetupCanvas(CConsole* console) : CPrintModalCanvas(kCanvasName, console) {}

 protected:
  int32_t Prepared() override;
  void Pressed(CElement* element) override;
  void Confirmed() override;
  int32_t Scripted(int32_t answer) override;
};
