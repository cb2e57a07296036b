#pragma once
// The plug-in host: finds the libraries of one kind in the plug-in folders, loads them, asks
// them for their file formats, offers the formats in the file dialogs, calls the library that
// owns a format, and unloads everything at the end of the command. No library stays loaded
// between commands.
//
// Every command runs a whole cycle: LoadPlugins, its calls, FreePlugins (also after a failure).
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/plugins/CPluginServices.h"
#include "files/plugins/PluginWriterChild.h"
#include "plugins/include/tn_plugin.h"

class CPluginVerdicts;

// One library file found by the scan (host memory).
struct PlugLibraryRecord {
  std::string path;    // inside realFolder
  std::string folder;  // the real path of the folder it was found in
  TnPluginEntry entry = nullptr;
  void* handle = nullptr;
  // The file the scan found (a library under two names is listed once); a load must find the same.
  dev_t device = 0;
  ino_t inode = 0;
  int fd = -1;  // the library's open file while it is loaded
  // A movie writer is never mapped in the program: a child hosts it from its start to its end,
  // and every message goes there.
  bool inChild = false;
  std::unique_ptr<CPluginWriterChild> writer;
  std::string writerFailure;  // how that child ended; then nothing more is sent
};

// One format offered (host memory); formats are addressed by their index in the format list.
struct PlugFormatRecord {
  char filter[128];
  char name[128];
  char extension[8];
  PlugLibraryRecord* plugin;
  int32_t number;
  bool hasOptions;  // message 7 shows the format's options
};

class CPluginHost {
 public:
  static constexpr int32_t kImportListCapacity = 500;

  explicit CPluginHost(CPluginServices* services);
  ~CPluginHost();  // FreePlugins
  CPluginHost(const CPluginHost&) = delete;
  CPluginHost& operator=(const CPluginHost&) = delete;

  // Creates the lists and the host table, scans the folders for the extension (one of .tno,
  // .tni, .tnm) and queries every library, which stays loaded. 0, -43 when no format was found,
  // or the first error.
  int32_t LoadPlugins(const std::vector<std::string>& folders, const std::string& extension);
  int32_t ScanPluginFolder(const std::string& folder, const std::string& extension);
  // Loads one library after the trust and ABI checks and sends it Plug_eInit; 13 when it cannot
  // be loaded (the refusal is kept for the next telling), else the answer to Plug_eInit (a failed
  // one unloads it again). A movie writer is started in a child hosting it instead, when the
  // services name a program to start: whatever the program asks of it then faults only there.
  int32_t LoadPluginLibrary(PlugLibraryRecord& record);
  // Queries every library, loading it first; the libraries refused meanwhile are told to the
  // services together.
  int32_t QueryPluginFormats(bool unloadAfterwards);
  void FreePlugins();
  // Empties the format list and unloads every library; the library records stay.
  int32_t UnloadPluginLibraries();
  // Sends the message to the library of the format. A movie writer lives in a child hosting it
  // when the services name a program to start (see LoadPluginLibrary); a writer that fails there
  // answers kResultPluginFailed from then on, is remembered as refused, and the partial files it
  // left beside the block's path are removed.
  int32_t CallPlugin(int32_t message, void* data, int32_t formatIndex);
  // The library whose child failed while writing, last; "" when none did.
  const std::string& FailedWriter() const { return failedWriter_; }
  // The writer hosted in a child that answered `result` to an output message last, "" when none
  // did: a failure the caller may find is the writer's own.
  std::string WriterThatAnswered(int32_t result) const;
  // Leaves that writer out from now on, until its file changes (its verdict says why), and makes
  // it the failed writer.
  void RefuseWriter(const std::string& path, const std::string& why);

  int32_t GetFormatName(std::string& out, int32_t formatIndex) const;
  int32_t GetFormatExtension(std::string& out, int32_t formatIndex) const;
  int32_t FindFormatByExtension(const std::string& extension, int32_t& formatIndex) const;
  // Sorts the formats by filter description, then writes the dialog filter: (label, pattern)
  // pairs of NUL-terminated texts closed by an empty text, with an "All formats" pair first
  // when asked.
  int32_t BuildPluginFilter(std::string& out, bool withAllFormats);
  // Stores the callback in the progress slot; null puts a function that answers 0 there.
  void SetPluginProgress(TnProgressFn callback);
  // The entry of "plugin text", or the default when the list cannot be read.
  std::string GetPluginText(int32_t entry, const char* defaultText) const;

  // The still-image protocol of render to disk: the save dialog and Plug_eBeginOutput (-37 for a
  // chosen path longer than the writer's field); one Plug_eWriteImage per row; Plug_eEndOutput,
  // then the libraries are unloaded.
  int32_t BeginImageExport(PlugOutputBlock& block, const std::string& description);
  int32_t WriteExportImage(PlugOutputBlock& block);
  int32_t EndImageExport(PlugOutputBlock& block);
  // Whether the export's output path named a file before the plug-in began: a failed export
  // leaves that file as it is.
  bool ExportReplacesAFile() const { return exportReplacesAFile_; }
  // Readies a writer's output path before Plug_eBeginOutput: a symbolic link is followed to the
  // file it names (the finished file replaces that one and the link stays), a target that is
  // there and no plain file (a folder, device, pipe or socket) is refused before any writer opens
  // it, and partial files that writers killed while writing left beside it are removed. 0, -1302
  // for no plain file, -43 for a chain of links without end, 2 for a field that holds no path,
  // -37 when the linked file's path does not fit the field.
  static int32_t PrepareOutputPath(char (&path)[TN_PATH_BYTES]);
  // The open dialog and Plug_eImport of the chosen file's format; 20 from the plug-in is 24, a path
  // longer than the plug-in's field -37.
  int32_t ImportObjectWithPlugin();
  // Movie output: asks the format's plug-in for its compression description (the block's text
  // at 836), after emptying the text at 520.
  int32_t QueryCompressionInfo(PlugOutputBlock& block, int32_t formatIndex, std::string& description);

  // Every library this host left out, with why, told to the services or not: what a command
  // without formats names as the reason.
  const std::vector<PluginRefusal>& Refusals() const { return refusals_; }

  uint32_t LibraryCount() const { return libraries_ ? uint32_t(libraries_->size()) : 0; }
  const PlugLibraryRecord* Library(uint32_t i) const {
    return i < LibraryCount() ? (*libraries_)[i].get() : nullptr;
  }
  uint32_t FormatCount() const { return formats_ ? uint32_t(formats_->size()) : 0; }
  const PlugFormatRecord* Format(uint32_t i) const { return i < FormatCount() ? &(*formats_)[i] : nullptr; }
  const TnHostTable* HostTable() const { return table_.get(); }

 private:
  int32_t CreatePluginLists();
  void UnloadLibrary(PlugLibraryRecord& record, bool terminate);
  int32_t Send(PlugLibraryRecord& record, int32_t message, void* data);
  // "" when the library open at `fd` may be loaded: no program to try it with, a remembered pass
  // of this very file, or a pass of a try now in a child process; else why not.
  std::string TryInChild(const PlugLibraryRecord& record, int fd, const struct stat& st);
  std::string Description(const std::string& text, int32_t formatIndex) const;
  // Whether the library is hosted by a child rather than mapped here (see LoadPluginLibrary).
  bool HostsInChild(const PlugLibraryRecord& record) const;
  static bool IsLoaded(const PlugLibraryRecord& record) { return record.handle || record.inChild; }
  int32_t SendToWriterChild(PlugLibraryRecord& record, int32_t message, void* data);
  // Tells the services the refusals kept since the last telling, in one call.
  void TellRefusals();
  // Keeps a refusal of the library's open file as its verdict.
  void RememberRefusal(const PlugLibraryRecord& record, const std::string& why);

  CPluginServices* services_;
  std::unique_ptr<std::vector<std::unique_ptr<PlugLibraryRecord>>> libraries_;
  std::unique_ptr<std::vector<PlugFormatRecord>> formats_;
  std::unique_ptr<TnHostTable> table_;
  std::unique_ptr<CPluginVerdicts> verdicts_;  // read at the first try
  bool exportReplacesAFile_ = false;
  std::vector<PluginRefusal> refused_;   // not yet told
  std::vector<PluginRefusal> refusals_;  // told or not
  std::string failedWriter_;
  // The last failure a child-hosted writer answered to an output message, and whose it was.
  std::string answeredBy_;
  int32_t answered_ = 0;
};
