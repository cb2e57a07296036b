#pragma once
// A document window's printing: the page set-up dialog and printing a picture on one page. The
// printer is made by the first of them and kept until one of its steps fails.
#include <cstdint>
#include <memory>
#include <string>

#include "app/print/CPrinter.h"

class CConsole;
class CImage;
struct CPrintSettings;

class CPrintJob {
 public:
  // The page set-up and the printer read and write `settings`.
  CPrintJob(CConsole* console, CPrintSettings& settings) : console_(console), settings_(settings) {}
  virtual ~CPrintJob();

  // Runs the page set-up dialog: 0 (confirmed or cancelled), 26 when it cannot be made, 9
  // when no printer can be made.
  virtual int32_t PageSetup();
  // Chooses the printer through the print dialog: 0, 24 when cancelled, 9.
  virtual int32_t ChoosePrinter(const std::string& documentName);
  // Prints the picture on one page: 0; 24 when the print dialog is cancelled; when the chosen
  // file cannot be made or written, why (-34, -5000, -43, -37, -1302, -36; the failure is noted
  // with that file); 107 when the printer does not take the page (noted with the printer); 9
  // when the printing system refuses a step or the picture is not valid.
  virtual int32_t PrintImage(const CImage& picture, const std::string& documentName);
  // The results of PrintImage that a user is told of (the rest the print dialogs said, or
  // nothing can be done about).
  static bool Reported(int32_t result);

  CPrinter* Printer() const { return printer_.get(); }

 private:
  // Makes the printer when there is none: false when it is not ready (it is then deleted).
  bool MakePrinter(const std::string& documentName);
  // The document of one page on the chosen printer: the result of its first failing step.
  static int32_t PrintPage(CPrinter& printer, const CImage& picture);

  CConsole* console_;
  CPrintSettings& settings_;
  std::unique_ptr<CPrinter> printer_;
};
