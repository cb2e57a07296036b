#include "docwindow/CDocPrinting.h"

#include "app/print/CPrintJob.h"
#include "quorl/CCanvas.h"
#include "quorl/CConsole.h"
#include "quorl/CImage.h"

CDocPrinting::CDocPrinting(const CCanvas& canvas) : canvas_(canvas) {}

CDocPrinting::~CDocPrinting() = default;

CPrintJob& CDocPrinting::Job() {
  if (!job_) job_ = std::make_unique<CPrintJob>(canvas_.Console());
  return *job_;
}

int32_t CDocPrinting::PageSetup() {
  Job().PageSetup();
  return 0;
}

int32_t CDocPrinting::Print(const CImage* picture, const std::string& title) {
  CPrintJob& job = Job();
  if (CConsole* console = canvas_.Console()) console->Update();
  if (picture) job.PrintImage(*picture, title);
  return 0;
}
