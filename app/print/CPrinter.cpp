#include "app/print/CPrinter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <filesystem>
#include <vector>

#include "app/print/CPrintSettings.h"
#include "app/print/PrintCommands.h"
#include "quorl/QuorlResults.h"

namespace fs = std::filesystem;

namespace {
// A spool file that cannot be written for want of room is said so; every other refusal is the
// printing system's.
int32_t SpoolFailure(int32_t writerResult) {
  if (writerResult == kResultOK || writerResult == kResultDiskFull) return writerResult;
  return kResultPrintRefused;
}
int32_t SpoolErrnoFailure(int error) {
  return error == ENOSPC || error == EDQUOT ? kResultDiskFull : kResultPrintRefused;
}
// The file the user chose is the user's to mend: why it could not be made is said in a file's words.
int32_t FileErrnoFailure(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return kResultDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return kResultNoPermission;
    case ENOENT:
    case ENOTDIR:
      return kResultFileNotFound;
    case ENAMETOOLONG:
      return kResultBadName;
    case EISDIR:
      return kResultNotAFile;
    default:
      return kResultIOError;
  }
}
}  // namespace

bool CPrinter::ToFile() const { return choice_.printer.empty(); }

int32_t CPrinter::WriteFailure(int32_t writerResult) const {
  return ToFile() && writerResult == kResultIOError ? writerResult : SpoolFailure(writerResult);
}

int32_t CPrinter::ErrnoFailure(int error) const {
  return ToFile() ? FileErrnoFailure(error) : SpoolErrnoFailure(error);
}

CPrinter::CPrinter(const std::string& documentName, CConsole* console, CPrintSettings& settings)
    : console_(console), settings_(settings) {
  SetDocumentName(documentName);
  settings_.dpi = 72;
  settings_.copies = 1;
  choice_.paper = DefaultPaper();
  page_ = PaperPixels(choice_.paper);
}

CPrinter::~CPrinter() { Discard(); }

void CPrinter::SetDocumentName(const std::string& name) { documentName_ = name.substr(0, kMaxDocumentName); }

void CPrinter::SetChoice(const CPrintChoice& choice) {
  choice_ = choice;
  choice_.copies = std::max(choice_.copies, 1);
  page_ = PaperPixels(choice_.paper);
  // A landscape page is the sheet turned: the picture fits its long side across.
  if (choice_.landscape) std::swap(page_.width, page_.height);
  const double dpi = std::max(settings_.dpi, 72);
  placement_ = {};
  placement_.scaleX = ResolutionX() / dpi;
  placement_.scaleY = ResolutionY() / dpi;
  chosen_ = true;
}

int32_t CPrinter::ChoosePrinter() {
  if (!console_) return kResultPrintRefused;
  CPrintChoice choice = choice_;
  choice.copies = settings_.copies;
  CPrintDialog dialog(console_, ListPrinters());
  const int32_t result = dialog.Choose(choice);
  if (result == kResultCancelled) return kResultCancelled;
  if (result != kResultOK) return kResultPrintRefused;
  SetChoice(choice);
  return kResultOK;
}

void CPrinter::Discard() {
  pdf_.Abandon();
  if (!spool_.empty()) ::unlink(spool_.c_str());
  spool_.clear();
  docStarted_ = pageStarted_ = false;
}

int32_t CPrinter::StartDocument(int32_t width, int32_t height) {
  if (!chosen_) return kResultPrintRefused;
  Discard();
  pictureWidth_ = std::max(width, 0);
  pictureHeight_ = std::max(height, 0);
  // A file goes beside its target, to be renamed onto it whole; a print job to the temporary folder.
  std::error_code ec;
  std::string pattern;
  if (choice_.printer.empty()) {
    if (choice_.path.empty()) return kResultPrintRefused;
    // A short name of its own, so that any name the folder takes can be printed to.
    pattern = (fs::absolute(choice_.path, ec).parent_path() / ".tarnvale-page-XXXXXX").string();
  } else {
    pattern = (fs::absolute(fs::temp_directory_path(ec), ec) / "tarnvale-print-XXXXXX").string();
  }
  if (ec) return kResultPrintRefused;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return ErrnoFailure(errno);
  spool_ = name.data();
  if (const int32_t err = pdf_.Begin(fd, page_.width, page_.height, int32_t(ResolutionX()))) {
    Discard();
    return WriteFailure(err);
  }
  docStarted_ = true;
  return kResultOK;
}

int32_t CPrinter::StartPrintPage() {
  if (!docStarted_) return kResultNotStarted;
  rowsSent_ = 0;
  placement_ = PlacePicture(pictureWidth_, pictureHeight_, page_.width, page_.height, placement_.scaleX,
                            placement_.scaleY, settings_.centre);
  bandY_ = placement_.y;
  pageStarted_ = true;
  return kResultOK;
}

int32_t CPrinter::PrintBand(const uint32_t* rows, int32_t stride, int32_t count) {
  if (!docStarted_ || !pageStarted_) return kResultNotStarted;
  count = std::min(count, pictureHeight_ - rowsSent_);
  if (count < 1) return kResultOK;
  const int32_t h = int32_t(std::trunc(count * placement_.scaleY));
  const QRect place{placement_.x, bandY_, placement_.x + placement_.width, bandY_ + h};
  if (const int32_t err = pdf_.AddStrip(rows, pictureWidth_, count, stride, place)) return WriteFailure(err);
  bandY_ += h;
  rowsSent_ += count;
  return kResultOK;
}

int32_t CPrinter::EndPrintPage() {
  if (!pageStarted_) return kResultPrintRefused;
  pageStarted_ = false;
  return kResultOK;
}

int32_t CPrinter::EndDocument() {
  if (!docStarted_) return kResultPrintRefused;
  int32_t result = WriteFailure(pdf_.Finish());
  if (result == kResultOK) {
    if (!choice_.printer.empty()) {
      result = SendToPrinter(spool_, choice_.printer, choice_.copies, documentName_);
    } else {
      // The file gets the permissions a new file of the user would have.
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::chmod(spool_.c_str(), 0666 & ~mask);
      if (std::rename(spool_.c_str(), choice_.path.c_str()) != 0)
        result = ErrnoFailure(errno);
      else
        spool_.clear();
    }
  }
  Discard();
  return result;
}
