#pragma once
// The file a failure is about and what was being done with it, so that the message that reports
// the failure names the file and says in words what went wrong.
#include <cstdint>
#include <string>
#include <vector>

// What was being done with the file; the order is that of the "file failures" text list.
enum class EFileUse : int32_t {
  kOpen = 0,
  kMerge,
  kRevert,
  kImport,
  kSave,
  kExport,
  kWritePicture,  // render to disk
  kMakeMovie,
  kReadPicture,
  kRead,
  kWrite,
  kReadPresetsNotKept,  // a user's presets file left as it is: what is made now is not kept
  kLoadPlugin,          // a plug-in library refused
  kPreferences,         // the preferences file, read at start-up
  kLoadPlugins,         // several plug-in libraries refused at once (the path names each, quoted)
  kWriterFailed,        // a movie writer plug-in that failed while writing (the path names it)
  kWritePrintedPage,    // the page printed to a file
  kPrintOnPrinter,      // the page handed to a printer (the path is the printer's name)
  kCount
};

struct CFailedFile {
  int32_t error = 0;
  std::string path;
  EFileUse use = EFileUse::kOpen;
  // Failures of the same step for other reasons, told after this one in the same message.
  std::vector<CFailedFile> alongside{};
};

// Notes that `error` came of using the file at `path`: the running loop's next report of that
// error names the file. Nothing for 0, 24 (cancelled) and 26 (handled), for an empty path, or
// without a loop.
// Answers `error`, so that a caller can note and return in one step.
int32_t NoteFailedFile(int32_t error, const std::string& path, EFileUse use);
// The same for a failure that carries others told alongside it.
int32_t NoteFailedFile(CFailedFile failed);
