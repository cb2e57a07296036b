// Opening and closing a category, where its file lives, and the preset table with its marks.
#include "mateditors/presets/CPresetCategory.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include "app/CharacterSets.h"
#include "mateditors/presets/CPresetFilesPeer.h"
#include "mateditors/presets/PresetKind.h"
#include "quorl/CFailedFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CHolder.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CSpoolTable.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"

namespace {

int32_t RecordWord(const uint8_t* record, uint32_t offset) {
  // Copying the bytes lets the word be read at any offset, without asking for alignment of the
  // record.
  int32_t v;
  std::memcpy(&v, record + offset, 4);
  return v;
}

// A category name may not leave the preset folders.
bool SafeFileName(const std::string& name) {
  if (name.empty() || name.front() == '/') return false;
  // Only a whole part equal to ".." is refused: "a/../b" fails, while "a..b" passes.
  for (const auto& part : std::filesystem::path(name))
    if (part == "..") return false;
  return true;
}

}  // namespace

CPresetCategory::CPresetCategory(CPresetFilesPeer& peer, std::string shippedFolder, std::string userFolder)
    : peer_(peer), shippedFolder_(std::move(shippedFolder)), userFolder_(std::move(userFolder)) {}

// The result of the save is dropped here, so a caller that needs it must call CloseCategory first.
CPresetCategory::~CPresetCategory() { CloseCategory(); }

std::string CPresetCategory::UserPath(const std::string& fileName) const {
  const std::string name = MacToWindows(fileName);
  if (!SafeFileName(name) || userFolder_.empty()) return {};
  return userFolder_ + "/" + name;
}

std::string CPresetCategory::ReadPath(const std::string& fileName) const {
  const std::string name = MacToWindows(fileName);
  if (!SafeFileName(name)) return {};
  std::error_code ec;
  if (!userFolder_.empty() && std::filesystem::is_regular_file(userFolder_ + "/" + name, ec))
    return userFolder_ + "/" + name;
  // The shipped path is returned without a test that the file exists; a missing one shows up as an
  // error when it is opened.
  return shippedFolder_.empty() ? std::string() : shippedFolder_ + "/" + name;
}

// Works in the order that protects the user's data: an existing file is left alone, then the
// folder is made, then the shipped file is copied. With no shipped file either, it succeeds with
// nothing at the path, and opening with write permission creates the category.
int32_t CPresetCategory::PrepareUserFile(const std::string& fileName, std::string& path) const {
  path = UserPath(fileName);
  // UserPath gives an empty path for several reasons, told apart here: an empty name or no user
  // folder is a denied write, any other refused name is a bad name.
  if (path.empty())
    return MacToWindows(fileName).empty() || userFolder_.empty() ? kResultWriteDenied : kResultBadName;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return kResultOK;
  std::filesystem::create_directories(userFolder_, ec);
  if (ec) return kResultWriteDenied;
  // The shipped category of that name is the starting point of the user's own, when it reads:
  // a damaged one copied would stand in the user's folder for good.
  const std::string shipped = ShippedPath(fileName);
  if (!shipped.empty() && std::filesystem::is_regular_file(shipped, ec)) {
    const PresetKindNames& names = PresetKindNamesOf(kind_);
    CResourceEnv check(CFileSp(shipped), CFile::kPermRead, CResourceEnv::DefFormat, kPresetCreator,
                       names.fileType);
    if (!check.IsValid()) {
      const int32_t err = QuorlError_(check.Error() ? check.Error() : kResultOutOfMemory);
      return NoteFailedFile(err, shipped, EFileUse::kRead);
    }
    // Copied under a temporary name and renamed, so that a half copy never stands as the category.
    const std::string partial = path + ".copy";
    std::filesystem::copy_file(shipped, partial, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) std::filesystem::rename(partial, path, ec);
    if (ec) {
      std::filesystem::remove(partial, ec);
      return NoteFailedFile(kResultIOError, path, EFileUse::kWrite);
    }
  }
  return kResultOK;
}

std::string CPresetCategory::ShippedPath(const std::string& fileName) const {
  const std::string name = MacToWindows(fileName);
  if (!SafeFileName(name) || shippedFolder_.empty()) return {};
  return shippedFolder_ + "/" + name;
}

std::unique_ptr<CResourceEnv> CPresetCategory::OpenPath(const std::string& path, int32_t permission,
                                                        int32_t& err) const {
  const PresetKindNames& names = PresetKindNamesOf(kind_);
  auto file = std::make_unique<CResourceEnv>(CFileSp(path), permission, CResourceEnv::DefFormat,
                                             kPresetCreator, names.fileType);
  err = kResultOK;
  if (file->IsValid()) return file;
  // A file that is invalid but reports no error counts as out of memory, so the failure does not
  // pass as success.
  err =
      NoteFailedFile(QuorlError_(file->Error() ? file->Error() : kResultOutOfMemory), path, EFileUse::kRead);
  return nullptr;
}

int32_t CPresetCategory::NoteUnread(int32_t err) const {
  return file_ ? NoteFailedFile(err, file_->Spec().PathString(), EFileUse::kRead) : err;
}

void CPresetCategory::Adopt(std::unique_ptr<CResourceEnv> file, const std::string& fileName, bool resetView) {
  // The file must be in place before ClearMarks runs, because the marks are stored in the records
  // of its table and not in this object.
  file_ = std::move(file);
  fileName_ = fileName;
  if (resetView) {
    firstShown_ = 0;
    shownId_ = 0;
    descriptionEdited_ = false;
    ClearMarks();
    peer_.GridChanged();
  }
}

int32_t CPresetCategory::OpenCategory(const std::string& fileName, bool resetView, int32_t permission) {
  // The old category is saved first. If that fails, the new one is not opened, and no category is
  // open afterwards, since CloseCategory lets go of the file either way.
  if (int32_t err = CloseCategory()) return err;
  std::string path;
  if (permission & CFile::kPermWrite) {
    if (int32_t err = PrepareUserFile(fileName, path)) return QuorlError_(err);
  } else {
    path = ReadPath(fileName);
    if (path.empty()) return kResultBadName;
  }
  int32_t err = kResultOK;
  auto file = OpenPath(path, permission, err);
  if (!file) return err;
  Adopt(std::move(file), fileName, resetView);
  return kResultOK;
}

int32_t CPresetCategory::OpenToBrowse(const std::string& fileName, bool resetView, int32_t& unreadUser) {
  unreadUser = kResultOK;
  if (int32_t err = CloseCategory()) return err;
  std::error_code ec;
  const std::string user = UserPath(fileName);
  if (!user.empty() && std::filesystem::is_regular_file(user, ec)) {
    // A failure here happens before Adopt, so no file is open and the view is untouched when the
    // shipped category is tried next.
    const int32_t err = OpenCategory(fileName, resetView, CFile::kPermReadWrite);
    if (err == kResultOK) return kResultOK;
    unreadUser = err;
  }
  const std::string shipped = ShippedPath(fileName);
  // Without a shipped file, a user's file that failed is reported as the result; a new category is
  // created only when the user had none.
  if (shipped.empty() || !std::filesystem::is_regular_file(shipped, ec))
    return unreadUser ? unreadUser : OpenCategory(fileName, resetView, CFile::kPermReadWrite);
  int32_t err = kResultOK;
  // Opened directly, because OpenCategory with read permission goes through ReadPath, which would
  // choose the unreadable user's file again.
  auto file = OpenPath(shipped, CFile::kPermRead, err);
  if (!file) return err;
  Adopt(std::move(file), fileName, resetView);
  return kResultOK;
}

int32_t CPresetCategory::MakeWritable() {
  if (!file_) return kResultNotFound;
  if (file_->IsWritable()) return kResultOK;
  // The read-only file stays open until the user's copy opens, so a failure leaves the view.
  std::string path;
  if (int32_t err = PrepareUserFile(fileName_, path)) return QuorlError_(err);
  int32_t err = kResultOK;
  auto file = OpenPath(path, CFile::kPermReadWrite, err);
  if (!file) return err;
  // The marks belong to the table of the file about to be closed, so they are collected first and
  // set again by index in the new table. SetMark ignores an index the new table does not have.
  std::vector<int32_t> marks;
  for (int32_t i = 0; i < Count(); ++i) marks.push_back(MarkAt(i));
  file_->Close();
  // Adopt assigns fileName_, so it is handed a copy rather than a reference to that same member.
  const std::string name = fileName_;
  Adopt(std::move(file), name, false);
  for (size_t i = 0; i < marks.size(); ++i) SetMark(int32_t(i), marks[i]);
  return kResultOK;
}

// Table asks the file for its table on every call and nothing is cached here, so all that remains
// is to tell whether a file is open.
int32_t CPresetCategory::ReloadPresetTable() { return file_ ? kResultOK : kResultNotFound; }

int32_t CPresetCategory::CloseCategory() {
  if (!file_) return kResultOK;
  // A save writes only the entries that are there: nothing is left over to compact.
  const int32_t err = file_->Close();
  // The file is released even when the save failed; the error is the only trace left for the
  // caller.
  file_.reset();
  return err ? QuorlError_(err) : kResultOK;
}

CSpoolTable* CPresetCategory::Table() const {
  return file_ ? file_->GetResTypeTable(PresetKindNamesOf(kind_).presetType) : nullptr;
}

int32_t CPresetCategory::Count() const {
  CSpoolTable* table = Table();
  return table ? int32_t(table->Count()) : 0;
}

int32_t CPresetCategory::IdAt(int32_t index) const {
  CSpoolTable* table = Table();
  if (!table || index < 0 || uint32_t(index) >= table->Count()) return 0;
  // The table is held for as long as the pointer from Item is in use; if it cannot be held, the
  // answer is 0, as for an index out of range.
  CHolder hold(table);
  return hold.IsHeld() ? RecordWord(table->Item(uint32_t(index)), 0) : 0;
}

int32_t CPresetCategory::MarkAt(int32_t index) const {
  CSpoolTable* table = Table();
  if (!table || index < 0 || uint32_t(index) >= table->Count()) return 0;
  CHolder hold(table);
  return hold.IsHeld() ? RecordWord(table->Item(uint32_t(index)), CResourceEnv::kTypeRecordMarkOffset) : 0;
}

void CPresetCategory::SetMark(int32_t index, int32_t mark) {
  CSpoolTable* table = Table();
  if (!table || index < 0 || uint32_t(index) >= table->Count()) return;
  CHolder hold(table, true);
  if (hold.IsHeld())
    std::memcpy(table->Item(uint32_t(index)) + CResourceEnv::kTypeRecordMarkOffset, &mark, 4);
}

void CPresetCategory::ClearMarks() {
  for (int32_t i = 0; i < Count(); ++i) SetMark(i, 0);
}

int32_t CPresetCategory::FirstMarked() const {
  for (int32_t i = 0; i < Count(); ++i)
    if (MarkAt(i) > 0) return i;
  return -1;
}

int32_t CPresetCategory::TakeHighestMark() {
  int32_t highest = -1;
  // Going down from the end, the first mark met is the highest, and each mark is cleared once it
  // has been looked at: marks 0, 1, 0, 1 give 3 and leave four zeros.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (highest < 0 && MarkAt(i) > 0) highest = i;
    SetMark(i, 0);
  }
  return highest;
}

int32_t CPresetCategory::MovePresetEntry(int32_t id, int32_t index) {
  CSpoolTable* table = Table();
  const int32_t count = table ? int32_t(table->Count()) : 0;
  // With no table the count is 0, so every index is refused here and the holder below never gets a
  // null table.
  if (index < 0 || index >= count) return kResultOutOfRange;
  CHolder hold(table, true);
  if (!hold.IsHeld()) return kResultOutOfMemory;
  int32_t from = -1;
  // The search starts at the end, so if an id occurred twice the later record would be the one
  // moved.
  for (int32_t i = count - 1; i >= 0 && from < 0; --i)
    if (RecordWord(table->Item(uint32_t(i)), 0) == id) from = i;
  if (from < 0) return kResultNotFound;
  if (from == index) return kResultOK;
  // The moving record is saved first, because shifting the others overwrites its place.
  std::vector<uint8_t> record(table->Item(uint32_t(from)), table->Item(uint32_t(from)) + table->ItemSize());
  const uint32_t size = table->ItemSize();
  uint8_t* base = table->Item(0);
  // Only the records between the two places shift, by one. From 4 to 1, records 1 to 3 go to 2 to
  // 4; from 1 to 4, records 2 to 4 go to 1 to 3. The ranges overlap, hence memmove.
  if (from > index)
    std::memmove(base + size_t(index + 1) * size, base + size_t(index) * size, size_t(from - index) * size);
  else
    std::memmove(base + size_t(from) * size, base + size_t(from + 1) * size, size_t(index - from) * size);
  std::memcpy(base + size_t(index) * size, record.data(), size);
  // The records were rearranged directly in the table's memory, so the file is told of the change
  // here.
  file_->SetChanged();
  return kResultOK;
}
