#pragma once
// The palettes' peers in the program with its editors: the time palette's play button, pressed
// while the render shows, opens the make movie dialog.
#include "palettes/CPalettePeers.h"

class CUIController;

class CMovieDialogPalettePeers : public CPalettePeers {
 public:
  explicit CMovieDialogPalettePeers(CUIController& controller) : controller_(controller) {}

  bool HasMakeMovieDialog() override;
  int32_t OpenMakeMovieDialog() override;

 private:
  CUIController& controller_;
};
