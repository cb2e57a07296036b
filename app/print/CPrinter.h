#pragma once
// The chosen printer of a print job: the destination from the print dialog, the page and its
// resolution, the scale from the picture to the page, and the document being written. A
// document is a one-page PDF in a private temporary file, handed to lp for a printer or moved
// onto the chosen file, and removed in every case.
#include <cstdint>
#include <string>

#include "app/print/CPrintDialog.h"
#include "files/print/CPdfWriter.h"
#include "files/print/PrintLayout.h"

class CConsole;
struct CPrintSettings;

class CPrinter {
 public:
  static constexpr size_t kMaxDocumentName = 63;

  // Sets the run's resolution back to 72 and its copies back to 1.
  CPrinter(const std::string& documentName, CConsole* console, CPrintSettings& settings);
  virtual ~CPrinter();
  CPrinter(const CPrinter&) = delete;
  CPrinter& operator=(const CPrinter&) = delete;

  virtual bool Ready() const { return ready_; }
  virtual int32_t PageWidth() const { return page_.width; }
  virtual int32_t PageHeight() const { return page_.height; }
  virtual double ResolutionX() const { return kPrintDpi; }
  virtual double ResolutionY() const { return kPrintDpi; }
  // Runs the print dialog: 0, 24 when it is cancelled, 9 when it cannot be shown.
  virtual int32_t ChoosePrinter();
  // Opens the document for a picture of that size: 0; -34 when the disk is full; printing to a
  // file, why the file cannot be made (-5000, -43, -37, -36); 9.
  virtual int32_t StartDocument(int32_t width, int32_t height);
  // Fits and places the picture on the page: 0, or 15 without a document.
  virtual int32_t StartPrintPage();
  // Sends the next `count` rows (`stride` words apart) of the picture: 0; 15 outside a page; -34
  // when the disk is full; 9.
  virtual int32_t PrintBand(const uint32_t* rows, int32_t stride, int32_t count);
  virtual int32_t EndPrintPage();
  // Finishes the document and delivers it: 0; -34 when the disk is full; printing to a file, why
  // it cannot be put in place (-5000, -43, -1302, -36); 9. Always removes the temporary file.
  virtual int32_t EndDocument();

  // The printer a print dialog would have chosen, without showing one (scripts and tests).
  void SetChoice(const CPrintChoice& choice);
  const CPrintChoice& Choice() const { return choice_; }
  bool Chosen() const { return chosen_; }
  const std::string& DocumentName() const { return documentName_; }
  void SetDocumentName(const std::string& name);
  const CPrintPlacement& Placement() const { return placement_; }
  int32_t RowsSent() const { return rowsSent_; }
  // The temporary file of the open document ("" when none).
  const std::string& SpoolPath() const { return spool_; }

 private:
  void Discard();
  // Printing to a file (no printer chosen).
  bool ToFile() const;
  // A failure of the page's writer, or of the system (errno), as the printer answers it.
  int32_t WriteFailure(int32_t writerResult) const;
  int32_t ErrnoFailure(int error) const;

  CConsole* console_;
  CPrintSettings& settings_;
  bool ready_ = true;
  bool chosen_ = false;
  int32_t pictureWidth_ = 0, pictureHeight_ = 0;
  int32_t rowsSent_ = 0;
  std::string documentName_;
  CPageSize page_;
  CPrintPlacement placement_;
  int32_t bandY_ = 0;
  bool docStarted_ = false, pageStarted_ = false;
  CPrintChoice choice_;
  CPdfWriter pdf_;
  std::string spool_;
};
