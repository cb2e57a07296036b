#pragma once
// The document window's page set-up and printing, through one print job made when first needed
// (the window has its console by then) and kept for the window's life, with the program's print
// settings.
#include <cstdint>
#include <memory>
#include <string>

class CCanvas;
class CImage;
class CPrintJob;
struct CPrintSettings;

class CDocPrinting {
 public:
  // The canvas's console shows the dialogs; the settings are the program's (null: a window
  // without a controller, which prints nothing).
  CDocPrinting(const CCanvas& canvas, CPrintSettings* settings);
  ~CDocPrinting();

  // The page set-up dialog; 0 however it ends.
  int32_t PageSetup();
  // Prints the picture (nothing without one) on one page under the document's title: 0, or
  // why the chosen file could not be written or the printer did not take the page (for the
  // message that names it); a cancel or a refusal of the printing system gives 0.
  int32_t Print(const CImage* picture, const std::string& title);

 private:
  // Null without settings.
  CPrintJob* Job();

  const CCanvas& canvas_;
  CPrintSettings* settings_;
  std::unique_ptr<CPrintJob> job_;
};
