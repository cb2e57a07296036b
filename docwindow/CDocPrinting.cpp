/*
 * Prints and sets up pages through a single print job, which both calls fetch from Job and without
 * which both quietly give 0.
 */
#include "docwindow/CDocPrinting.h"

#include "app/print/CPrintJob.h"
#include "quorl/CCanvas.h"
#include "quorl/CConsole.h"
#include "quorl/CImage.h"

CDocPrinting::CDocPrinting(const CCanvas& canvas, CPrintSettings* settings)
    : canvas_(canvas), settings_(settings) {}

CDocPrinting::~CDocPrinting() = default;

CPrintJob* CDocPrinting::Job() {
  // Later calls get the same job back, so it serves the page set-up and the printing that follows
  // alike.
  if (!job_ && settings_) job_ = std::make_unique<CPrintJob>(canvas_.Console(), *settings_);
  return job_.get();
}

int32_t CDocPrinting::PageSetup() {
  if (CPrintJob* job = Job()) job->PageSetup();
  return 0;
}

int32_t CDocPrinting::Print(const CImage* picture, const std::string& title) {
  CPrintJob* job = Job();
  if (!job) return 0;
  if (CConsole* console = canvas_.Console()) console->Update();
  if (!picture) return 0;
  const int32_t result = job->PrintImage(*picture, title);
  // The failures a user can act on are reported; the rest were said by the print dialogs.
  return CPrintJob::Reported(result) ? result : 0;
}
