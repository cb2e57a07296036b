#pragma once
// The page set-up dialog: centre page, number of copies and the picture's resolution (72 or a
// custom value), written to the print settings only when all of them are sound.
#include <cstdint>
#include <string>

#include "app/print/CPrintModalCanvas.h"

struct CPrintSettings;

class CPageSetupCanvas : public CPrintModalCanvas {
 public:
  static constexpr const char* kCanvasName = "page setup";
  // Modal results: OK or cancelled.
  enum : int32_t { kOk = 1, kCancel = 2 };

  CPageSetupCanvas(CConsole* console, CPrintSettings& settings)
      : CPrintModalCanvas(kCanvasName, console), settings_(settings) {}

 protected:
  int32_t Prepared() override;
  void Pressed(CElement* element) override;
  void Confirmed() override;
  int32_t Scripted(int32_t answer) override;

 private:
  CPrintSettings& settings_;
};
