// Saving the document: the scene and its settings through a temporary file beside the target, so
// a failed save keeps the previous file; with "image with scene" the rendered picture beside it.

#include <algorithm>

#include "docwindow/CDocWindow.h"
#include "app/ApplResources.h"
#include "app/PaintPump.h"
#include "files/CPrefsFile.h"
#include "files/FileExtension.h"
#include "files/documents/SceneDocument.h"
#include "files/pictures/CImageFile.h"
#include "quorl/CConsole.h"
#include "quorl/CFailedFile.h"
#include "quorl/CFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CMessageBox.h"
#include "quorl/PathText.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlResults.h"

namespace {
constexpr const char* kDocumentExtension = ".tn3";

// Whether `picture` was written when `document` was, or later: a save writes the document first
// and its picture after it.
bool WrittenWithOrAfter(const FileStamp& picture, const FileStamp& document) {
  if (!picture.present || !document.present) return false;
  if (picture.modifiedSeconds != document.modifiedSeconds)
    return picture.modifiedSeconds > document.modifiedSeconds;
  return picture.modifiedNanoseconds >= document.modifiedNanoseconds;
}
}  // namespace

void CDocWindow::TakeSettingsFromDocument() {
  DocSettingsRecord& record = settings_.Record();
  const CRenderJob::ResumeState& r = job_.resume;
  const int32_t resume[DocSettingsRecord::kResumeWords] = {r.blockSize, r.previousLevelMask, r.column,
                                                           r.row,       r.antialiasColumn,   r.antialiasRow};
  for (size_t i = 0; i < DocSettingsRecord::kResumeWords; ++i) record.resume[i] = resume[i];
  record.renderFlags = renderSettings_.options;
  record.report = record.report ? 1 : 0;
  settings_.CaptureClock(model_.Clock());
  settings_.CaptureDotSources(dotSources_);
  const auto shown = std::find(standard_.begin(), standard_.begin() + kStandardViews, ViewCamera());
  settings_.CaptureShownView(
      shown == standard_.begin() + kStandardViews ? -1 : int32_t(shown - standard_.begin()));
}

int32_t CDocWindow::WriteDocSettings(CResourceEnv& file) {
  TakeSettingsFromDocument();
  settings_.WriteEntry(file);  // a settings entry that cannot be written is not reported
  return 0;
}

bool CDocWindow::MayReplaceOwnFile(const std::string& path) {
  const FileStamp now = FileStamp::Of(path);
  if (!now.present || !fileStamp_.present || now == fileStamp_) return true;
  CConsole* console = Console();
  if (!console) return false;
  std::string texts[4] = {"%s changed since it was opened",
                          "Another copy of the program, or another program, saved this file after this "
                          "copy opened or last saved it. Replace that file with this document, or cancel "
                          "the save and keep both?",
                          "Replace", "Cancel"};
  for (int32_t i = 0; i < 4; ++i) {
    std::string text;
    if (ApplicationText("changed file", i, text) && !text.empty()) texts[i] = text;
  }
  // The name goes in as it is: it is no format. The disk's UTF-8 is shown in the interface's
  // character set, as every other name.
  std::string name = "\"";
  name += PathForDisplay(CFileSp(path).Name());
  name += '"';
  if (const size_t at = texts[0].find("%s"); at != std::string::npos) texts[0].replace(at, 2, name);
  CMessageBox box(texts[1], console, texts[0]);
  Function().RaiseModalLevel();
  const bool replace = box.Ask(texts[2], texts[3], CMessageBox::kReturnDeclines);
  Function().LowerModalLevel();
  PumpPaintMessages();
  return replace;
}

bool CDocWindow::MayReplaceFileTheEndingLeadsTo(const std::string& path) {
  CConsole* console = Console();
  if (!console) return false;
  std::string texts[4] = {"Replace %s?",
                          "The scene is saved with the ending \"" + std::string(kDocumentExtension) +
                              "\", and a file of this name is already in the folder.",
                          "Replace", "Cancel"};
  for (int32_t i = 0; i < 4; ++i) {
    std::string text;
    if (ApplicationText("replace other file", i, text) && !text.empty()) texts[i] = text;
  }
  // The name goes in as it is: it is no format.
  std::string name = "\"";
  name += PathForDisplay(CFileSp(path).Name());
  name += '"';
  if (const size_t at = texts[0].find("%s"); at != std::string::npos) texts[0].replace(at, 2, name);
  CMessageBox box(texts[1], console, texts[0]);
  Function().RaiseModalLevel();
  const bool replace = box.Ask(texts[2], texts[3], CMessageBox::kReturnDeclines);
  Function().LowerModalLevel();
  PumpPaintMessages();
  return replace;
}

int32_t CDocWindow::Save(bool ask) {
  CFileSp target(filePath_);
  const bool choose = filePath_.empty() || ask;
  if (choose) {
    auto* appl = dynamic_cast<CWinAppl*>(CAppl::Appl());
    if (!appl) return kResultCancelled;
    bool exists = false;
    Function().RaiseModalLevel();
    // The dialog proposes a file name: the title in the disk's UTF-8.
    const int32_t result = appl->PutFile(target, exists, kDocumentExtension, kDocumentExtension,
                                         WindowsTextAsPath(title_) + kDocumentExtension);
    Function().LowerModalLevel();
    PumpPaintMessages();
    if (result != 0) return result;
  }
  const std::string path = ReplaceFileExtension(target.PathString(), kDocumentExtension);
  // The file dialog asks before replacing a file; a plain save makes sure nobody else wrote this
  // document's file since this copy read or wrote it. Cancelled, both stay as they are.
  if (!choose && path == filePath_ && !MayReplaceOwnFile(path)) return kResultCancelled;
  // The dialog asked about the name as chosen and a plain save knows the document's own file; the
  // ending may lead elsewhere ("v1.2" -> "v1.tn3", "older.tnc" -> "older.tn3"): a file there is
  // someone's work, replaced only when asked.
  const std::string chosen = choose ? target.PathString() : filePath_;
  if (path != chosen && FileStamp::Of(path).present && !MayReplaceFileTheEndingLeadsTo(path))
    return kResultCancelled;
  CAppl* appl = CAppl::Appl();
  const bool setBusy = appl && !appl->PointerBusy();
  if (setBusy) appl->SetPointerBusy();
  // The scene and settings are written whole or not at all: a failed write keeps the old file.
  const FileStamp replaced = FileStamp::Of(path);
  TakeSettingsFromDocument();
  const int32_t result = SceneDocument::Save(model_, settings_, path);
  if (setBusy) appl->SetPointerReady();
  if (result != 0) return NoteFailedFile(result, path, EFileUse::kSave);
  filePath_ = path;
  fileStamp_ = FileStamp::Of(path);
  docFlags_ &= ~uint32_t(kDocChanged);
  title_ = DocumentTitleOf(path);

  const CPrefsFile prefs;
  if (!prefs.ImageWithScene() || !renderImage_) return 0;
  const std::string picturePath = ReplaceFileExtension(path, ".bmp");
  // A document never rendered has only a blank picture: none is written, so that opening it
  // shows the scene rather than a white picture. Nor may the picture an earlier save of the
  // replaced file left stay there, to be shown on open as this scene's render and saved again as
  // its own; a picture older than that file was not written with it (the user's own) and stays.
  if (!renderImageFilled_) {
    if (!WrittenWithOrAfter(FileStamp::Of(picturePath), replaced)) return 0;
    const int32_t removed = CFile::Delete(CFileSp(picturePath));
    return removed == kResultFileNotFound ? 0 : NoteFailedFile(removed, picturePath, EFileUse::kWritePicture);
  }
  CImageFile picture{CFileSp(picturePath)};
  return NoteFailedFile(picture.WriteBMP(*renderImage_, true), picturePath, EFileUse::kWritePicture);
}
