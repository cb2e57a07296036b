// The host's commands: still-image export, object import and the movie writer's compression
// description.
#include <sys/stat.h>

#include <cstring>

#include "files/FileExtension.h"
#include "files/plugins/CPluginHost.h"
#include "files/plugins/CPluginServices.h"
#include "files/plugins/PlugHostTable.h"
#include "quorl/CFileSp.h"
#include "quorl/CSafeSave.h"
#include "quorl/QuorlResults.h"

namespace {

bool FileExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// A path goes into its field whole or not at all: a cut path would name another file.
bool CopyPath(char (&field)[TN_PATH_BYTES], const std::string& path) {
  if (path.size() >= sizeof field || path.find('\0') != std::string::npos) return false;
  memset(field, 0, sizeof field);
  memcpy(field, path.data(), path.size());
  return true;
}

}  // namespace

int32_t CPluginHost::PrepareOutputPath(char (&path)[TN_PATH_BYTES]) {
  const std::string given(path, strnlen(path, sizeof path));
  if (given.empty() || given.size() >= sizeof path) return TN_ERR_BAD_RECORD;
  CFileSp file;
  if (int32_t err = CSafeSave::ResolveLinks(CFileSp(given), file)) return err;
  struct stat st;
  // stat does not open: a pipe or device at the target cannot hold the program here.
  if (stat(file.Path(), &st) == 0 && !S_ISREG(st.st_mode)) return kResultNotAFile;
  if (!CopyPath(path, file.PathString())) return kResultBadName;  // a link to a path too long for it
  CSafeSave::RemoveStaleTemporaries(file);
  return 0;
}

int32_t CPluginHost::BeginImageExport(PlugOutputBlock& block, const std::string& description) {
  if (!services_) return TN_ERR_NO_LISTS;
  exportReplacesAFile_ = false;
  std::string filter;
  int32_t r = BuildPluginFilter(filter, false);
  if (r != 0) return r;
  std::string chosen;
  int32_t type = -1;
  bool exists = false;
  r = services_->PutFile(filter, chosen, type, exists);
  if (r != 0) return r;
  std::string extension;
  r = GetFormatExtension(extension, type);
  if (r != 0) return r;
  block.formatIndex = type;
  // The plug-in writes the chosen name with the format's extension. A file of that name that
  // the user did not confirm is replaced only when the user agrees; nothing is deleted here.
  const std::string output = ReplaceFileExtension(chosen, extension);
  // A path longer than the writer's field is one the writer cannot be given.
  if (!CopyPath(block.path, output)) return kResultBadName;
  // A pipe or device under that name is refused before the user is asked to replace it.
  r = PrepareOutputPath(block.path);
  if (r != 0) return r;
  if (output != chosen && FileExists(output) && !services_->ConfirmReplace(output)) return TN_ERR_CANCELLED;
  exportReplacesAFile_ = FileExists(std::string(block.path, strnlen(block.path, sizeof block.path)));
  SetPluginProgress(services_->ProgressFunction());
  services_->BeginIOProgress(Description(description, type));
  return CallPlugin(Plug_eBeginOutput, &block, type);
}

int32_t CPluginHost::WriteExportImage(PlugOutputBlock& block) {
  return CallPlugin(Plug_eWriteImage, &block, block.formatIndex);
}

int32_t CPluginHost::EndImageExport(PlugOutputBlock& block) {
  const int32_t r = CallPlugin(Plug_eEndOutput, &block, block.formatIndex);
  if (services_) services_->EndIOProgress();
  SetPluginProgress(nullptr);
  UnloadPluginLibraries();
  return r;
}

int32_t CPluginHost::ImportObjectWithPlugin() {
  if (!services_) return TN_ERR_NO_LISTS;
  PlugInfoBlock block;
  memset(&block, 0, sizeof block);
  std::string filter;
  int32_t r = BuildPluginFilter(filter, true);
  if (r != 0) return r;
  std::string path;
  r = services_->GetFile(filter, path);
  if (r != 0) return r;
  services_->PumpPaint();
  int32_t format = -1;
  r = FindFormatByExtension(FileExtension(path), format);
  if (r != 0) return r;
  if (!CopyPath(block.filter, path) || !CopyPath(block.path, path)) return kResultBadName;
  services_->BeginIOProgress(Description(GetPluginText(8, "Importing from "), format));
  // Objects listed by an earlier import may be gone by now.
  ClearPlugImportList();
  SetPluginProgress(services_->ProgressFunction());
  r = CallPlugin(Plug_eImport, &block, format);
  if (r == TN_ERR_NOT_FOUND) r = TN_ERR_CANCELLED;
  services_->EndIOProgress();
  SetPluginProgress(nullptr);
  return r;
}

int32_t CPluginHost::QueryCompressionInfo(PlugOutputBlock& block, int32_t formatIndex,
                                          std::string& description) {
  memset(block.reserved520, 0, sizeof block.reserved520);
  memset(block.compression, 0, sizeof block.compression);
  const int32_t r = CallPlugin(Plug_eCompressionInfo, &block, formatIndex);
  description.assign(block.compression, strnlen(block.compression, sizeof block.compression));
  return r;
}
