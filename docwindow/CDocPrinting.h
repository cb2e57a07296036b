#pragma once
// The document window's page set-up and printing, through one print job made when first needed
// (the window has its console by then) and kept for the window's life.
#include <cstdint>
#include <memory>
#include <string>

class CCanvas;
class CImage;
class CPrintJob;

class CDocPrinting {
 public:
  // The canvas's console shows the dialogs.
  explicit CDocPrinting(const CCanvas& canvas);
  ~CDocPrinting();

  // The page set-up dialog; 0 however it ends.
  int32_t PageSetup();
  // Prints the picture (nothing without one) on one page under the document's title; 0 however
  // it ends.
  int32_t Print(const CImage* picture, const std::string& title);

 private:
  CPrintJob& Job();

  const CCanvas& canvas_;
  std::unique_ptr<CPrintJob> job_;
};
