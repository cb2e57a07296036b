/*
 * Takes plug-in libraries through one command: a scan lists the files, a load checks and starts
 * them, a query collects their formats, and later calls reach a library through a format's index.
 * Messages go out through Send, which calls the entry mapped in this process or passes them to the
 * child that hosts a movie writer. Format records point at library records, so an index is good
 * only while both lists stand and the format list keeps its order. LoadPlugins comes first,
 * because the lists and the host table do not exist before it.
 */
#include "files/plugins/CPluginHost.h"

#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "files/plugins/CPluginServices.h"
#include "files/plugins/CPluginVerdicts.h"
#include "files/plugins/PluginChildCheck.h"
#include "files/plugins/PlugHostTable.h"
#include "files/plugins/PluginElfCheck.h"
#include "files/plugins/PluginFolder.h"
#include "files/plugins/PluginLibraryLoad.h"
#include "quorl/CFileSp.h"
#include "quorl/CSafeSave.h"
#include "quorl/QuorlResults.h"

namespace {

// Fills the progress slot when there is no callback, so the slot does not become null.
int32_t AnswerZero(const char*, int32_t, int32_t) { return 0; }

// A plug-in's text field, read no further than the field and cut to the record's size.
template <size_t N>
void CopyField(char (&out)[N], const char* field, size_t fieldBytes) {
  // The field may lack its terminator, hence strnlen. The last byte of `out` is kept for the NUL:
  // an extension[8] holds at most 7 characters.
  const size_t length = std::min(strnlen(field, fieldBytes), N - 1);
  memcpy(out, field, length);
  out[length] = '\0';
}

// Both orders compare bytes, so upper case sorts before lower case: "Zip" comes before "avi".
bool ByName(const PlugFormatRecord& a, const PlugFormatRecord& b) { return strcmp(a.name, b.name) < 0; }
bool ByFilter(const PlugFormatRecord& a, const PlugFormatRecord& b) { return strcmp(a.filter, b.filter) < 0; }

}  // namespace

CPluginHost::CPluginHost(CPluginServices* services) : services_(services) {}

CPluginHost::~CPluginHost() { FreePlugins(); }

int32_t CPluginHost::CreatePluginLists() {
  libraries_ = std::make_unique<std::vector<std::unique_ptr<PlugLibraryRecord>>>();
  formats_ = std::make_unique<std::vector<PlugFormatRecord>>();
  table_ = std::make_unique<TnHostTable>();
  InitPlugHostTable(*table_);
  SetPlugHostServices(services_);
  return 0;
}

// Starts from an empty state, whatever the last cycle left. A folder's error does not stop the
// scan of the others; the first one is returned, and then no library is queried.
int32_t CPluginHost::LoadPlugins(const std::vector<std::string>& folders, const std::string& extension) {
  FreePlugins();
  int32_t result = CreatePluginLists();
  for (const std::string& folder : folders) {
    const int32_t r = ScanPluginFolder(folder, extension);
    if (r != 0 && result == 0) result = r;
  }
  if (result == 0) result = QueryPluginFormats(false);
  return result;
}

// Only lists files; nothing is opened or loaded here. The lists must exist already, and records
// from earlier folders count when duplicates are looked for.
int32_t CPluginHost::ScanPluginFolder(const std::string& folder, const std::string& extension) {
  if (!libraries_) return TN_ERR_NO_LISTS;
  // A missing or unsafe folder contributes nothing; it is not an error of the command.
  const std::string real = TrustedPluginFolder(folder);
  if (real.empty()) return 0;
  for (const std::string& name : ListPluginFiles(real, extension)) {
    const std::string path = real + "/" + name;
    struct stat st;
    // stat follows links, so device and inode are those of the library itself. A name that cannot
    // be followed is skipped.
    if (stat(path.c_str(), &st) != 0) continue;
    // Hard links and links reach one library under several names; it is loaded once.
    const bool listed = std::any_of(libraries_->begin(), libraries_->end(), [&st](const auto& r) {
      return r->device == st.st_dev && r->inode == st.st_ino;
    });
    if (listed) continue;
    auto record = std::make_unique<PlugLibraryRecord>();
    record->path = path;
    record->folder = real;
    record->device = st.st_dev;
    record->inode = st.st_ino;
    libraries_->push_back(std::move(record));
  }
  return 0;
}

// Until the record takes `fd`, each failure here closes it; afterwards UnloadLibrary does. A
// library already loaded answers 0 and gets no second Plug_eInit.
int32_t CPluginHost::LoadPluginLibrary(PlugLibraryRecord& record) {
  if (!table_) return TN_ERR_NO_LISTS;
  if (IsLoaded(record)) return 0;
  // Nothing is mapped before the kind, the place and the owner of the file are known to be ours.
  const char* entryName = PluginEntryName(record.path);
  if (!entryName) return TN_ERR_NOT_VALID;
  struct stat st;
  const int fd = OpenTrustedPluginFile(record.folder, record.path, st);
  if (fd < 0) return TN_ERR_NOT_VALID;
  // The file checked is the file loaded, and it is still the one the scan listed.
  const bool scanned = st.st_dev == record.device && st.st_ino == record.inode;
  if (!scanned) {
    close(fd);
    return TN_ERR_NOT_VALID;
  }
  // A damaged or half-copied library would fault inside the system's loader or its first calls:
  // it is tried in a child first, and checked here again.
  std::string damage = TryInChild(record, fd, st);
  if (damage.empty()) damage = CheckPluginElf(fd);
  // inChild is set before the message because Send chooses its route by it. The handle and entry
  // stay null for a hosted writer.
  if (damage.empty() && HostsInChild(record)) {
    record.fd = fd;
    record.inChild = true;
    const int32_t r = Send(record, Plug_eInit, nullptr);
    if (r != 0) UnloadLibrary(record, false);
    return r;
  }
  void* handle = damage.empty() ? LoadLibraryFromDescriptor(fd, st) : nullptr;
  if (damage.empty() && !handle) {
    const char* why = dlerror();
    damage = std::string("the system's loader refused it") + (why ? std::string(": ") + why : std::string());
  }
  uint32_t abi = 0;
  void* entry = nullptr;
  // Only the major ABI number has to match; a different minor one is accepted.
  if (damage.empty() &&
      (!FindPluginEntry(handle, entryName, abi, entry) || TN_PLUGIN_ABI_MAJOR_OF(abi) != TN_PLUGIN_ABI_MAJOR))
    damage = "it has no entry of a plug-in of this version";
  if (!damage.empty()) {
    if (handle) dlclose(handle);
    refused_.push_back({record.path, damage});
    close(fd);
    return TN_ERR_NOT_VALID;
  }
  // The record is filled before Plug_eInit, since Send refuses a record without an entry.
  record.fd = fd;
  record.handle = handle;
  record.entry = reinterpret_cast<TnPluginEntry>(entry);
  const int32_t r = Send(record, Plug_eInit, nullptr);
  // A library that refused to start gets no further message and is not kept.
  if (r != 0) UnloadLibrary(record, false);
  return r;
}

int32_t CPluginHost::Send(PlugLibraryRecord& record, int32_t message, void* data) {
  if (record.inChild) return SendToWriterChild(record, message, data);
  if (!record.entry || !table_) return TN_ERR_NOT_VALID;
  // One table serves all libraries, so the folder is set again for each message. The pointer
  // borrows the record's string and is good only as long as the record is.
  table_->plugin_dir = record.folder.c_str();
  try {
    return record.entry(message, table_.get(), data);
  } catch (...) {
    // A plug-in broke its contract by throwing; the command fails instead of the program.
    return TN_ERR_NOT_VALID;
  }
}

// Looks for a remembered verdict first and starts a child only when none matches the file's path
// and stamp. A remembered refusal gives back its old reason without another try.
std::string CPluginHost::TryInChild(const PlugLibraryRecord& record, int fd, const struct stat& st) {
  const std::string program = services_ ? services_->PluginCheckProgram() : std::string();
  if (program.empty()) return {};
  if (!verdicts_) verdicts_ = std::make_unique<CPluginVerdicts>(CPluginVerdicts::DefaultFile());
  const CPluginVerdicts::Stamp stamp = CPluginVerdicts::StampOf(st);
  bool passed = false;
  std::string reason;
  if (verdicts_->Find(record.path, stamp, passed, reason)) return passed ? std::string() : reason;
  reason = TryPluginInChild(program, fd, record.path);
  // The verdict is for the file tried: one changed meanwhile is not loaded now.
  struct stat now {};
  // Leaves before Remember, so a result for a file that changed during the try is not kept.
  if (fstat(fd, &now) != 0 || !(CPluginVerdicts::StampOf(now) == stamp))
    return "it changed while it was tried";
  verdicts_->Remember(record.path, stamp, reason.empty(), reason);
  return reason;
}

// Undoes a load of either kind and can be called again on an unloaded record: the handle is null
// and fd is -1 by then. `terminate` is false after a failed Plug_eInit, so that library gets no
// farewell.
void CPluginHost::UnloadLibrary(PlugLibraryRecord& record, bool terminate) {
  if (record.inChild) {
    // Without a running writer this message would start a new child just to end it, and a failed
    // one takes no more messages.
    if (terminate && record.writer && record.writerFailure.empty()) Send(record, Plug_eTerminate, nullptr);
    record.inChild = false;
  }
  // The child ends its own copy of the library when its channel closes.
  record.writer.reset();
  record.writerFailure.clear();
  if (!record.handle) {
    if (record.fd >= 0) close(record.fd);
    record.fd = -1;
    return;
  }
  // Plug_eTerminate has to come before dlclose, which may unmap the code that answers it.
  if (terminate && record.entry) Send(record, Plug_eTerminate, nullptr);
  dlclose(record.handle);
  if (record.fd >= 0) close(record.fd);
  record.fd = -1;
  record.handle = nullptr;
  record.entry = nullptr;
}

int32_t CPluginHost::QueryPluginFormats(bool unloadAfterwards) {
  if (!libraries_ || !formats_) return TN_ERR_NO_LISTS;
  formats_->clear();
  // Libraries and their formats are walked from last to first. The sort below is stable, so
  // formats with equal names keep that reversed order.
  for (size_t i = libraries_->size(); i-- > 0;) {
    PlugLibraryRecord& record = *(*libraries_)[i];
    if (IsLoaded(record) || LoadPluginLibrary(record) == 0) {
      PlugInfoBlock block;
      memset(&block, 0, sizeof block);
      if (Send(record, Plug_eCountFormats, &block) == 0) {
        // The block is cleared for each question, so no text from the previous format remains. A
        // count of 3 asks for 2, 1 and 0; a count of 0 asks nothing.
        for (int32_t j = block.number - 1; j >= 0; --j) {
          memset(&block, 0, sizeof block);
          block.number = j;
          if (Send(record, Plug_eDescribeFormat, &block) != 0 || block.filter[0] == '\0') continue;
          PlugFormatRecord format{};
          CopyField(format.filter, block.filter, sizeof block.filter);
          CopyField(format.name, block.name, sizeof block.name);
          CopyField(format.extension, block.extension, sizeof block.extension);
          // The list holds pointers to the records, so this address stays good until FreePlugins
          // drops them.
          format.plugin = &record;
          format.number = j;
          format.hasOptions = block.options == 1;
          formats_->push_back(format);
        }
      }
    }
    // The formats stay listed after this; CallPlugin loads the library again when one is used.
    if (unloadAfterwards) UnloadLibrary(record, true);
  }
  std::stable_sort(formats_->begin(), formats_->end(), ByName);
  TellRefusals();
  return !formats_->empty() && !libraries_->empty() ? 0 : TN_ERR_NO_PLUGIN;
}

// Moves the pending refusals to the lasting list, so the services hear of each one once while
// Refusals() still shows them all.
void CPluginHost::TellRefusals() {
  if (!refused_.empty() && services_) services_->RefusePlugins(refused_);
  refusals_.insert(refusals_.end(), refused_.begin(), refused_.end());
  refused_.clear();
}

// Libraries go first, because Plug_eTerminate still needs the host table. A second call finds null
// lists and does nothing.
void CPluginHost::FreePlugins() {
  if (libraries_) {
    for (size_t i = libraries_->size(); i-- > 0;) UnloadLibrary(*(*libraries_)[i], true);
  }
  if (table_) {
    ClearPlugImportList();
    SetPlugHostServices(nullptr);
  }
  libraries_.reset();
  formats_.reset();
  table_.reset();
}

int32_t CPluginHost::UnloadPluginLibraries() {
  if (!libraries_) return TN_ERR_NO_LISTS;
  // Cleared along with the unloading, so old format indexes answer TN_ERR_BAD_INDEX from here on.
  if (formats_) formats_->clear();
  for (size_t i = libraries_->size(); i-- > 0;) UnloadLibrary(*(*libraries_)[i], true);
  return 0;
}

int32_t CPluginHost::CallPlugin(int32_t message, void* data, int32_t formatIndex) {
  if (!libraries_ || !formats_) return TN_ERR_NO_LISTS;
  if (formatIndex < 0 || uint32_t(formatIndex) >= formats_->size()) return TN_ERR_BAD_INDEX;
  PlugLibraryRecord& record = *(*formats_)[formatIndex].plugin;
  // The library may be unloaded while its formats are still listed, as after
  // QueryPluginFormats(true).
  if (!IsLoaded(record)) {
    const int32_t r = LoadPluginLibrary(record);
    TellRefusals();
    if (r != 0) return r;
  }
  return Send(record, message, data);
}

bool CPluginHost::HostsInChild(const PlugLibraryRecord& record) const {
  const char* entryName = PluginEntryName(record.path);
  return entryName && std::strcmp(entryName, "TNMOVIEPLUGINENTRY") == 0 && services_ &&
         !services_->PluginCheckProgram().empty();
}

// Starts the child at the first message, which is the Plug_eInit of the load, and keeps it for
// those that follow. A nonzero answer is the writer's own reply and leaves it running; a failed
// Call ends the child and marks the record as failed.
int32_t CPluginHost::SendToWriterChild(PlugLibraryRecord& record, int32_t message, void* data) {
  if (!record.writerFailure.empty()) return kResultPluginFailed;
  int32_t answer = 0;
  if (!record.writer) {
    record.writer = std::make_unique<CPluginWriterChild>();
    const std::string why = record.writer->Start(services_->PluginCheckProgram(), record.fd, record.path);
    // A child that cannot be started says nothing about the library.
    if (!why.empty()) {
      record.writer.reset();
      return TN_ERR_NOT_VALID;
    }
  }
  if (record.writer->Call(message, data, answer)) {
    // Output messages are told by the size of their block. Answers to other messages are not
    // recorded, so WriterThatAnswered speaks only of output.
    if (answer != 0 && data && WriterBlockBytes(message) == sizeof(PlugOutputBlock)) {
      answeredBy_ = record.path;
      answered_ = answer;
    }
    return answer;
  }
  // Copied before the reset, which destroys the object that holds the reason.
  record.writerFailure = record.writer->Failure();
  record.writer.reset();
  failedWriter_ = record.path;
  std::fprintf(stderr, "tarnvale: the plug-in %s failed: %s\n", record.path.c_str(),
               record.writerFailure.c_str());
  // One that fails before it writes anything is left out of this command's writers and named
  // with the others left out.
  const size_t blockBytes = data ? WriterBlockBytes(message) : 0;
  const bool output = blockBytes == sizeof(PlugOutputBlock);
  if (!output) refused_.push_back({record.path, record.writerFailure});
  // Its partial file is no one's now; the file it was to replace stays as it was.
  if (auto* block = output ? static_cast<PlugOutputBlock*>(data) : nullptr) {
    // The path is read no further than its field, which may be full without a terminator.
    const std::string target(block->path, strnlen(block->path, sizeof block->path));
    if (!target.empty()) CSafeSave::RemoveStaleTemporaries(CFileSp(target));
  }
  // The next load refuses it by name, until the file changes.
  RememberRefusal(record, record.writerFailure);
  return kResultPluginFailed;
}

// Stamps the file through the open descriptor, not the path, which could name another file by now.
// Without an open descriptor nothing is remembered.
void CPluginHost::RememberRefusal(const PlugLibraryRecord& record, const std::string& why) {
  struct stat st {};
  if (record.fd < 0 || fstat(record.fd, &st) != 0) return;
  if (!verdicts_) verdicts_ = std::make_unique<CPluginVerdicts>(CPluginVerdicts::DefaultFile());
  verdicts_->Remember(record.path, CPluginVerdicts::StampOf(st), false, why);
}

std::string CPluginHost::WriterThatAnswered(int32_t result) const {
  // 0 is both success and the starting value of answered_, so it must not match.
  return result != 0 && result == answered_ ? answeredBy_ : std::string();
}

// Works only while the records exist, and the verdict is kept only while the library's file is
// open, so call it before the libraries are unloaded.
void CPluginHost::RefuseWriter(const std::string& path, const std::string& why) {
  if (!libraries_) return;
  for (const auto& record : *libraries_) {
    if (record->path != path) continue;
    RememberRefusal(*record, why);
    failedWriter_ = path;
    std::fprintf(stderr, "tarnvale: the plug-in %s failed: %s\n", path.c_str(), why.c_str());
  }
}

int32_t CPluginHost::GetFormatName(std::string& out, int32_t formatIndex) const {
  if (!formats_) return TN_ERR_NO_LISTS;
  if (formatIndex < 0 || uint32_t(formatIndex) >= formats_->size()) return TN_ERR_BAD_INDEX;
  out = (*formats_)[formatIndex].name;
  return 0;
}

int32_t CPluginHost::GetFormatExtension(std::string& out, int32_t formatIndex) const {
  if (!formats_) return TN_ERR_NO_LISTS;
  if (formatIndex < 0 || uint32_t(formatIndex) >= formats_->size()) return TN_ERR_BAD_INDEX;
  out = (*formats_)[formatIndex].extension;
  return 0;
}

// Ignores case and takes the first match in the current order. An empty list and a list without a
// match give different errors, and `formatIndex` is left alone in both.
int32_t CPluginHost::FindFormatByExtension(const std::string& extension, int32_t& formatIndex) const {
  if (!formats_) return TN_ERR_NO_LISTS;
  if (formats_->empty()) return TN_ERR_NOT_FOUND;
  for (size_t i = 0; i < formats_->size(); ++i) {
    if (strcasecmp((*formats_)[i].extension, extension.c_str()) == 0) {
      formatIndex = int32_t(i);
      return 0;
    }
  }
  return TN_ERR_WRONG_KIND;
}

// Two formats with extensions .a and .b give the pattern "*.a;*.b" for the "All formats" pair,
// then a pair for each. With that pair in front, the dialog's type 1 is format 0; without it the
// two numbers agree.
int32_t CPluginHost::BuildPluginFilter(std::string& out, bool withAllFormats) {
  if (!formats_) return TN_ERR_NO_LISTS;
  if (formats_->empty()) return TN_ERR_NOT_FOUND;
  // From here on the format indexes follow the dialog's type list.
  std::stable_sort(formats_->begin(), formats_->end(), ByFilter);
  out.clear();
  auto text = [&out](const std::string& s) {
    out += s;
    out += '\0';
  };
  if (withAllFormats) {
    text(GetPluginText(0, "All formats"));
    std::string pattern;
    for (const PlugFormatRecord& format : *formats_) {
      if (!pattern.empty()) pattern += ';';
      pattern += std::string("*") + format.extension;
    }
    text(pattern);
  }
  for (const PlugFormatRecord& format : *formats_) {
    text(format.filter);
    text(std::string("*") + format.extension);
  }
  // Adds a lone NUL, the empty text that closes the list.
  text("");
  return 0;
}

void CPluginHost::SetPluginProgress(TnProgressFn callback) {
  // The callback lives in the host table, which each load makes anew, so set it after LoadPlugins.
  // Without a table the call does nothing.
  if (table_) table_->HostProgress = callback ? callback : AnswerZero;
}

std::string CPluginHost::GetPluginText(int32_t entry, const char* defaultText) const {
  const char* text = services_ ? services_->PluginText(entry) : nullptr;
  return text ? text : defaultText;
}

std::string CPluginHost::Description(const std::string& text, int32_t formatIndex) const {
  std::string name;
  // The result is not checked: a bad index leaves `name` empty and the text stands alone.
  GetFormatName(name, formatIndex);
  return text + name;
}
