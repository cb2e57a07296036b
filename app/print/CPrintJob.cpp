/*
 * Runs the page set-up dialog and prints a picture as a document of one page. PageSetup and
 * PrintImage both go through MakePrinter, which keeps one CPrinter between calls; ChoosePrinter
 * then runs the print dialog on it. PrintPage sends the picture in bands, in the order the printer
 * needs: document, page, bands, end of page, end of document. PrintImage notes a failure with the
 * printer or file it concerns.
 */
#include "app/print/CPrintJob.h"

#include "app/print/CPageSetupCanvas.h"
#include "quorl/CFailedFile.h"
#include "quorl/CImage.h"
#include "quorl/CProgress.h"
#include "quorl/QuorlResults.h"

CPrintJob::~CPrintJob() = default;

bool CPrintJob::MakePrinter(const std::string& documentName) {
  // Making a CPrinter sets the settings back to 72 dpi and one copy, so a kept printer is what
  // lets the values from the page set-up last until the next print.
  if (!printer_) printer_ = std::make_unique<CPrinter>(documentName, console_, settings_);
  if (printer_->Ready()) return true;
  printer_.reset();
  return false;
}

int32_t CPrintJob::PageSetup() {
  if (!MakePrinter("")) return kResultPrintRefused;
  CPageSetupCanvas dialog(console_, settings_);
  if (!console_ || dialog.Build() != kResultOK) {
    printer_.reset();
    return kResultHandled;
  }
  dialog.RunModal();
  return kResultOK;
}

int32_t CPrintJob::ChoosePrinter(const std::string& documentName) {
  if (!MakePrinter(documentName)) return kResultPrintRefused;
  // A kept printer still has the name it was made with, which is empty after PageSetup.
  printer_->SetDocumentName(documentName);
  const int32_t result = printer_->ChoosePrinter();
  if (result != kResultOK) printer_.reset();
  return result;
}

int32_t CPrintJob::PrintImage(const CImage& picture, const std::string& documentName) {
  if (int32_t err = ChoosePrinter(documentName)) return err;
  CPrinter& p = *printer_;
  // A file that could not be written, or a printer that did not take the page, is named in the
  // message that reports it.
  const std::string printer = p.Choice().printer;
  const std::string file = printer.empty() ? p.Choice().path : std::string();
  const int32_t result = PrintPage(p, picture);
  if (result == kResultPrintCommandFailed) return NoteFailedFile(result, printer, EFileUse::kPrintOnPrinter);
  if (Reported(result)) return NoteFailedFile(result, file, EFileUse::kWritePrintedPage);
  return result;
}

bool CPrintJob::Reported(int32_t result) {
  switch (result) {
    case kResultDiskFull:
    case kResultNoPermission:
    case kResultFileNotFound:
    case kResultBadName:
    case kResultNotAFile:
    case kResultIOError:
    case kResultPrintCommandFailed:
      return true;
    default:
      return false;
  }
}

int32_t CPrintJob::PrintPage(CPrinter& p, const CImage& picture) {
  if (int32_t err = p.StartDocument(picture.Width(), picture.Height())) return err;
  if (!picture.IsValid()) {
    p.EndDocument();
    return kResultPrintRefused;
  }
  int32_t result = p.StartPrintPage();
  if (result == kResultOK) {
    const int32_t height = picture.Height();
    // Rounded up so that a short last band counts: with bands of 100 rows, 250 rows would give
    // (250 + 99) / 100 = 3 steps.
    CProgress progress((height + kPrintBandRows - 1) / kPrintBandRows);
    for (int32_t row = 0, rows; (rows = NextBandRows(height, row)) > 0; row += rows) {
      // Widened before multiplying, since 50000 rows of 50000 pixels are more than an int32 holds.
      result = p.PrintBand(picture.Pixels() + size_t(row) * size_t(picture.Width()), picture.Width(), rows);
      if (result != kResultOK) break;
      progress.Advance();
    }
    const int32_t ended = p.EndPrintPage();
    if (result == kResultOK) result = ended;
  }
  const int32_t ended = p.EndDocument();
  // A page cut short by a full disk leaves a document that cannot end either: the disk is why.
  if (result == kResultDiskFull) return result;
  return ended != kResultOK ? ended : result;
}
