// Opening, merging and reverting documents. Whatever the document held stays aside until the
// new contents are read and prepared; any failure puts it back, so a failed open, merge or revert
// leaves the document (edits included) as it was.
#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/ApplResources.h"
#include "app/CElementMessage.h"
#include "app/PaintPump.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/CDocWindowPeers.h"
#include "docwindow/CWireframeView.h"
#include "files/CPrefsFile.h"
#include "files/FileExtension.h"
#include "files/documents/ObjLists.h"
#include "files/documents/SceneDocument.h"
#include "files/documents/SceneFormat.h"
#include "files/legacy/CFlatFileReader.h"
#include "files/legacy/CResFileReader.h"
#include "files/legacy/OldObjectImport.h"
#include "files/pictures/CImageFile.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "objects/GroupOperations.h"
#include "quorl/CAppl.h"
#include "quorl/CFailedFile.h"
#include "quorl/CFile.h"
#include "quorl/CFileSp.h"
#include "quorl/CProgress.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlError.h"
#include "quorl/QuorlResults.h"
#include "render/sky/C3dBaseSky.h"

namespace {

constexpr const char* kViewNames[CDocWindow::kCameraCount] = {
    "perspective", "top",  "right", "front", "left", "back", "bottom", "director",
    "dot0",        "dot1", "dot2",  "dot3",  "dot4", "dot5", "dot6",   "dot7"};
// A camera carrying this object flag was the view camera when the document was saved.
constexpr uint32_t kViewCameraFlag = 0x20000000;
constexpr int32_t kProgressLoadDefault = 14;  // "14Preparing Objects" without the text list

std::vector<C3dElement*> ElementsOf(CElementTable& table) {
  std::vector<C3dElement*> out;
  out.reserve(table.Count());
  for (uint32_t i = 0; i < table.Count(); ++i) {
    C3dElement* element = nullptr;
    if (table.ElementAt(i, element) == kResultOK && element) out.push_back(element);
  }
  return out;
}

// Moves the elements in their order (MoveAllTo goes last first); their ids stay.
int32_t MoveInOrder(CElementTable& from, CElementTable& to, std::vector<C3dElement*>* moved) {
  for (C3dElement* element : ElementsOf(from)) {
    if (int32_t err = from.MoveElementTo(element, to)) return err;
    if (moved) moved->push_back(element);
  }
  return 0;
}

bool IsSky(const C3dElement* e) {
  return e->GetFamily() == C3dBaseSky::kFamily && e->GetKind() == C3dBaseSky::kKind;
}
bool IsSun(const C3dElement* e) {
  return e->GetFamily() == C3dLight::kLightFamily && e->GetKind() == C3dSunLight::kKind;
}
// The document's sky or sun in a table: the one of that name, else (as an earlier version wrote
// them, without names) the first element of its kind.
C3dElement* Standing(CElementTable& table, const char* name, bool (*isKind)(const C3dElement*)) {
  C3dElement* named = nullptr;
  C3dElement* first = nullptr;
  for (C3dElement* e : ElementsOf(table)) {
    if (!isKind(e)) continue;
    if (e->Name() && std::string(e->Name()) == name) named = named ? named : e;
    first = first ? first : e;
  }
  return named ? named : first;
}
constexpr const char* kSkyName = "current sky";
constexpr const char* kSunName = "sunlight";

}  // namespace

// What an open keeps aside to put the document back.
struct CDocWindow::OpenState {
  CElementTable aside;
  std::vector<C3dElement*> before;
  std::array<C3dBaseCamera*, kCameraCount> standard{};
  C3dBaseSky* sky = nullptr;
  C3dSunLight* sun = nullptr;
  C3dObject* view = nullptr;
  C3dObject* main = nullptr;
  C3dObject* director = nullptr;
  DocSettingsRecord record;
  CTimeContext clock;
  uint32_t renderFlags = 0;
  std::string title, path;
  uint32_t displayMode = 0, docFlags = 0;
};

int32_t CDocWindow::OpenDocument(bool merge, const CFileSp* file, bool option) {
  CFileSp chosen;
  if (file) {
    chosen = *file;
  } else {
    auto* appl = dynamic_cast<CWinAppl*>(CAppl::Appl());
    if (!appl) return kResultCancelled;
    Function().RaiseModalLevel();
    const int32_t result = appl->GetFile(chosen, {});
    Function().LowerModalLevel();
    PumpPaintMessages();
    if (result != 0) return result;
  }
  TurnToScene();
  ResumeRealtimeView();
  const int32_t mode = merge ? (option ? 2 : 1) : 0;
  return LoadFile(chosen, merge, mode, false);
}

int32_t CDocWindow::Revert(CFileSp file) { return LoadFile(file, false, 0, true); }

int32_t CDocWindow::LoadFile(const CFileSp& file, bool merge, int32_t mode, bool keepDisplay) {
  // Revert (keepDisplay) leaves the display mode; open set it before the read.
  OpenState kept;
  kept.before = ElementsOf(model_.Elements());
  kept.standard = standard_;
  kept.sky = sky_;
  kept.sun = sun_;
  kept.view = model_.CurrentViewCamera();
  kept.main = model_.MainCamera();
  kept.director = model_.DirectorCamera();
  kept.record = settings_.Record();
  kept.clock = model_.Clock();
  kept.renderFlags = renderSettings_.options;
  kept.title = title_;
  kept.path = filePath_;
  kept.displayMode = displayMode_;
  kept.docFlags = docFlags_;

  job_.target = nullptr;
  int32_t result = 0;
  bool replacing = false;
  if (!merge) {
    model_.Selection().Remove(0, model_.Selection().Count());
    // The selection's tool column goes with it: a saved picture shown next is never drawn over
    // by the scene, whose drawing would hide the column.
    HideChiclets();
    cameras_.Clear();
    lights_.Clear();
    model_.Objects().Clear();
    result = MoveInOrder(model_.Elements(), kept.aside, nullptr);
    standard_.fill(nullptr);
    sky_ = nullptr;
    sun_ = nullptr;
    if (result == 0) result = C3dCImageList::BeginReplacingShared();
    replacing = result == 0;
  }
  CElementTable table;
  bool flat = false;
  savedView_ = -1;
  if (result == 0) result = ReadFileInto(file, merge, mode, table, flat, !merge);
  if (result == 0 && merge) {
    // One sky and one sun stay: the document's (mode 1) or the file's (mode 2).
    if (mode == 1) {
      for (C3dElement* e : {Standing(table, kSkyName, IsSky), Standing(table, kSunName, IsSun)})
        if (e) table.Remove(e, true, false);
    } else {
      model_.Selection().Remove(0, model_.Selection().Count());
      cameras_.Clear();
      lights_.Clear();
      model_.Objects().Clear();
      for (C3dElement* e : {static_cast<C3dElement*>(sky_), static_cast<C3dElement*>(sun_)})
        if (e && (result = model_.Elements().MoveElementTo(e, kept.aside)) != 0) break;
      if (result == 0) {
        sky_ = nullptr;
        sun_ = nullptr;
      }
    }
  }
  if (result == 0) result = MoveInOrder(table, model_.Elements(), nullptr);
  if (result == 0 && !merge) {
    filePath_ = file.PathString();
    title_ = DocumentTitleOf(file.PathString());
  }
  // An open shows the view the file was saved in; a merge leaves the one the scene shows.
  int32_t view = savedView_;
  if (merge) {
    const auto shown = std::find(kept.standard.begin(), kept.standard.begin() + kStandardViews, kept.view);
    view = shown == kept.standard.begin() + kStandardViews ? -1 : int32_t(shown - kept.standard.begin());
  }
  if (result == 0) result = PrepareLoadedDocument(flat, view);
  // The file's objects joined the scene: a change the user saves or lets go, like any edit.
  if (result == 0 && merge) docFlags_ |= kDocChanged;
  if (replacing) C3dCImageList::FinishReplacingShared(result == 0);
  if (result != 0) {
    RestoreAfterFailedOpen(kept);
    NoteFailedFile(result, file.PathString(),
                   merge         ? EFileUse::kMerge
                   : keepDisplay ? EFileUse::kRevert
                                 : EFileUse::kOpen);
  }
  // Nothing before the read is left to undo: the last action may name the elements that an open
  // deleted, and after a merge it would take back an older edit with the file's objects still in.
  else {
    ForgetUndo();
    if (!merge) {
      fileStamp_ = FileStamp::Of(filePath_);
      // New objects of the document read start with the plain material, as in a new document;
      // the one made for the document before is not the file's.
      if (currentMaterial_) currentMaterial_->SetDefaults();
    }
  }
  // The turbulence and drift the clouds are drawn with are not stored: the sky's wind gives them.
  if (result == 0 && sky_) result = sky_->SettleWind(model_.Clock().documentTime);
  if (result == 0 && peers_) {
    peers_->TransferSkyRecord(true, true, false);
    peers_->SyncSkyFlags();
  }
  const DocSettingsRecord& record = settings_.Record();
  // The place read lies in the stored region: a render of another part starts over.
  passPart_ = RenderRegion();
  // Six zeros are a cleared state (no picture beside the file, new sizes): the passes start over.
  bool cleared = true;
  for (int32_t word : record.resume) cleared = cleared && word == 0;
  if (!cleared && CDocSettings::ResumeWordsValid(record.resume, record.renderWidth, record.renderHeight)) {
    job_.RestartPasses();  // nothing of a render before this document's holds
    CRenderJob::ResumeState& r = job_.resume;
    r.blockSize = record.resume[0];
    r.previousLevelMask = record.resume[1];
    r.column = record.resume[2];
    r.row = record.resume[3];
    r.antialiasColumn = record.resume[4];
    r.antialiasRow = record.resume[5];
  } else {
    job_.RestartPasses();
  }
  // The view shows what was read (or what was kept) at the next beat, in the display the open
  // chose (the picture read beside the file stays shown).
  dirty_ |= kDirtyRedraw | kDirtyCamera | kDirtyScene | kDirtyBlit;
  return result;
}

void CDocWindow::RestoreAfterFailedOpen(OpenState& kept) {
  model_.Selection().Remove(0, model_.Selection().Count());
  cameras_.Clear();
  lights_.Clear();
  model_.Objects().Clear();
  const std::unordered_set<C3dElement*> before(kept.before.begin(), kept.before.end());
  for (C3dElement* e : ElementsOf(model_.Elements()))
    if (!before.count(e)) model_.Elements().Remove(e, true, false);
  // The document's own elements go back in their first order.
  for (C3dElement* e : kept.before)
    if (e->OwningTable() == &kept.aside) kept.aside.MoveElementTo(e, model_.Elements());
  std::vector<C3dElement*> order = ElementsOf(model_.Elements());
  if (order != kept.before) {
    CElementTable sorted;
    for (C3dElement* e : kept.before) model_.Elements().MoveElementTo(e, sorted);
    MoveInOrder(sorted, model_.Elements(), nullptr);
  }
  standard_ = kept.standard;
  sky_ = kept.sky;
  sun_ = kept.sun;
  model_.SetMainCamera(kept.main);
  model_.SetDirectorCamera(kept.director);
  SetViewCamera(static_cast<C3dBaseCamera*>(kept.view));
  renderSettings_.sky = sky_;
  const QPoint document{kept.record.documentWidth, kept.record.documentHeight};
  const QPoint render{kept.record.renderWidth, kept.record.renderHeight};
  if (DocumentSize() != document || RenderSize() != render) {
    std::unique_ptr<CImage> view, picture;
    if (MakePicture(view, document, false) == 0 && MakePicture(picture, render, true) == 0) {
      viewImage_ = std::move(view);
      renderImage_ = std::move(picture);
      renderImageFilled_ = false;
    }
  }
  settings_.Record() = kept.record;
  model_.Clock() = kept.clock;
  renderSettings_.options = kept.renderFlags;
  title_ = kept.title;
  filePath_ = kept.path;
  RebuildObjectLists(true);
  selection_.Rebuild();
  UpdateViewProjection();
  if (C3dBaseCamera* view = ViewCamera()) job_.SetCameraMatrix(*view);
  displayMode_ = kept.displayMode;
  docFlags_ = kept.docFlags;
  dirty_ |= kDirtyCamera | kDirtyScene;
  Invalidate();
}

int32_t CDocWindow::ReadFileInto(const CFileSp& file, bool merge, int32_t mode, CElementTable& table,
                                 bool& flat, bool withImage) {
  CResourceEnv env(file, CFile::kPermRead);
  CAppl* appl = CAppl::Appl();
  const bool wasBusy = appl && appl->PointerBusy();
  auto busy = [&](bool on) {
    if (!appl || wasBusy) return;
    if (on)
      appl->SetPointerBusy();
    else
      appl->SetPointerReady();
  };
  int32_t result = 0;
  if (!env.IsValid()) {
    result = env.Error() ? QuorlError_(env.Error()) : kResultNotResourceFile;
    if (result != kResultNotResourceFile) return result;
    // Not a container: the oldest flat files.
    std::unique_ptr<CFlatFileReader> reader;
    if (int32_t err = CFlatFileReader::Open(file.Path(), reader)) return err;
    if (int32_t err = reader->CheckFile()) return err;
    busy(true);
    // A file without its world record still holds objects: they come in, and the window gives
    // them its own cameras, sky and sun.
    result = reader->ImportScene(table, reader->HasWorld());
    busy(false);
    if (result != 0) return result;
    flat = true;
    if (!merge) model_.Clock().Reset();
    return 0;
  }
  busy(true);
  job_.RestartPasses();
  {
    // One budget for what the file's contents may make, whichever version wrote it.
    CResourceEnv::BudgetedRead budget(env);
    // The previous version's documents are read as such under any name: what they hold says so.
    if (FileExtension(file.PathString()) == ".tnc" || CResFileReader::HoldsOlderScene(env))
      result = ReadOlderDocument(env, merge, table, mode);
    else
      result = ReadDocument(env, merge, table, mode);
  }
  if (result == 0 && withImage) LoadImageWithScene(file);
  busy(false);
  return result;
}

int32_t CDocWindow::ReadDocument(CResourceEnv& file, bool merge, CElementTable& table, int32_t mode) {
  if (file.FileType() != SceneDocument::kFileType) return kResultNotResourceFile;
  // One read of the file's pictures for the whole scene: objects that share a picture find the
  // one already loaded rather than each loading a copy of its own.
  {
    C3dCImageList::FileRead pictures(C3dCImageList::Shared(), &file);
    // The file's own sky and sun come with the objects in both merge modes; the window keeps one.
    if (int32_t err = LoadScene(table, file, mode == 0 ? kLoadOpen : kLoadMerge)) {
      // Without the list of its objects the file holds no scene: the reason names that.
      if (err == kResultNotFound && file.ResTypeIds(C3dRootObjList().ClassName()).empty())
        return kResultNoScene;
      return err;
    }
  }
  if (merge) return 0;
  // A settings entry that cannot be read is not reported; its dots then know no view of their own.
  if (settings_.ReadEntry(file, model_.Clock()) == kResultOK) {
    dotSources_ = settings_.StoredDotSources();
    savedView_ = settings_.StoredShownView();
  } else {
    dotSources_.fill(-1);
  }
  if (settings_.Record().renderFlags != 0) renderSettings_.options = settings_.Record().renderFlags;
  return 0;
}

int32_t CDocWindow::ReadOlderDocument(CResourceEnv& file, bool merge, CElementTable& table, int32_t mode) {
  CResFileReader reader(file, merge, table, mode);
  const int32_t result = reader.ReadScene();
  // Every such document holds a sky, which its reader needs: the reason names it.
  if (result == kResultNotFound && file.ResTypeIds(kOldEntryTypes[kOldSkyKind]).empty())
    return kResultNoOlderSky;
  if (result != 0 || merge) return result;
  dotSources_.fill(-1);  // these files keep no memory dot's view
  int32_t document[2] = {settings_.Record().documentWidth, settings_.Record().documentHeight};
  int32_t picture[2] = {settings_.Record().renderWidth, settings_.Record().renderHeight};
  if (reader.ReadDocSettings(document, picture) == 0)
    settings_.SetSizes(document[0], document[1], picture[0], picture[1]);
  model_.Clock().Reset();
  return 0;
}

int32_t CDocWindow::LoadImageWithScene(const CFileSp& file) {
  const CPrefsFile prefs;
  if (!prefs.ImageWithScene()) return 0;
  DocSettingsRecord& record = settings_.Record();
  bool read = false;
  if (!FileExtension(file.PathString()).empty() && renderImage_) {
    std::unique_ptr<CImage> picture;
    const std::string path = ReplaceFileExtension(file.PathString(), ".bmp");
    CImageFile bmp{CFileSp(path)};
    const int32_t err = bmp.ReadBMP(picture);
    read = err == 0 && picture && picture->Width() == record.renderWidth &&
           picture->Height() == record.renderHeight;
    if (read) renderImage_ = std::move(picture);
    // No picture beside the document is usual; one there that cannot be read is told, as when
    // opened on its own, rather than shown as a blank white picture without a word.
    if (err != 0 && err != kResultFileNotFound)
      if (CAppl* appl = CAppl::Appl()) appl->Tell(NoteFailedFile(err, path, EFileUse::kReadPicture));
  }
  renderImageFilled_ = read;
  if (!read) {
    if (renderImage_) renderImage_->SetIVs(0xFFFFFFFFu);
    for (int32_t& word : record.resume) word = 0;
    return 0;
  }
  SuspendRealtimeView();
  displayMode_ = (displayMode_ & ~kSceneView) | kRenderDisplay;
  dirty_ |= kDirtyScene;
  return 0;
}

int32_t CDocWindow::LoadDefaultPicture() {
  C3dCImageList* list = C3dCImageList::Shared();
  if (!list || list->Count() > 0 || !Environment()) return 0;
  if (int32_t err = list->LoadImage(Environment(), 128)) return err;
  if (list->Count() > 0) InvertImageAlpha(*list->At(0));
  return 0;
}

int32_t CDocWindow::PrepareLoadedDocument(bool flat, int32_t shownView) {
  CAppl* appl = CAppl::Appl();
  const bool setBusy = appl && !appl->PointerBusy();
  if (setBusy) appl->SetPointerBusy();
  LoadDefaultPicture();
  std::string text;
  if (!ApplicationText("progress reset load", 0, text)) text = "Preparing Objects";
  (void)kProgressLoadDefault;
  CProgress progress(flat ? 3 : 2, text.c_str());
  auto finish = [&](int32_t result) {
    if (setBusy) appl->SetPointerReady();
    return result;
  };

  // Pictures of the record's sizes; the old ones stay when a new one cannot be made.
  zoomLevel_ = 0;
  if (patch_) patch_->Hide();
  const DocSettingsRecord& record = settings_.Record();
  const QPoint document{record.documentWidth, record.documentHeight};
  const QPoint render{record.renderWidth, record.renderHeight};
  std::unique_ptr<CImage> view, picture;
  if (!viewImage_ || viewImage_->Width() != document.x || viewImage_->Height() != document.y)
    if (MakePicture(view, document, false)) return finish(13);
  if (!renderImage_ || renderImage_->Width() != render.x || renderImage_->Height() != render.y)
    if (MakePicture(picture, render, true)) return finish(13);
  if (view) viewImage_ = std::move(view);
  if (picture) {
    renderImage_ = std::move(picture);
    renderImageFilled_ = false;
  }
  model_.SetViewSize(document.x, document.y);
  displayed_ = render;
  source_ = {0, 0, render.x, render.y};

  CElementTable& table = model_.Elements();
  C3dBaseCamera* candidate = nullptr;
  for (int32_t i = 0; i < kCameraCount; ++i) {
    C3dElement* found = nullptr;
    table.FindNamed(kViewNames[i], C3dBaseCamera::kCameraFamily, C3dBaseCamera::kKind, found);
    auto* camera = static_cast<C3dBaseCamera*>(found);
    if (camera) {
      standard_[size_t(i)] = camera;
      if (i < kStandardViews && (camera->Flags() & kViewCameraFlag)) candidate = camera;
      continue;
    }
    if (int32_t err = CreateNamedCamera(standard_[size_t(i)], kViewNames[i], table)) return finish(err);
    // A missing main camera comes back as the perspective view: a second "director" would only
    // shadow the first.
    if (i < kStandardViews)
      if (int32_t err = SetStandardView(i)) return finish(err);
  }
  model_.SetMainCamera(standard_[kMainCamera]);
  model_.SetDirectorCamera(standard_[kDirectorCamera]);

  sky_ = nullptr;
  sun_ = nullptr;
  // The document's own sky and sun bear their names, which a merge and a save look for.
  if (C3dElement* found = Standing(table, kSkyName, IsSky)) {
    found->SetName(kSkyName);
    sky_ = static_cast<C3dBaseSky*>(found);
  } else {
    C3dBaseSky* sky = C3dBaseSky::Create();
    if (!sky) return finish(kResultOutOfMemory);
    if (!sky->IsValid()) {
      delete sky;
      return finish(13);
    }
    if (int32_t err = table.Add(sky)) {
      delete sky;
      return finish(err);
    }
    sky->SetDefaults();
    sky_ = sky;
    if (int32_t err = LoadDefaultSky()) return finish(err);
  }
  if (C3dElement* found = Standing(table, kSunName, IsSun)) {
    found->SetName(kSunName);
    sun_ = static_cast<C3dSunLight*>(found);
  } else if (int32_t err = CreateSun()) {
    return finish(err);
  }
  renderSettings_.sky = sky_;

  if (shownView >= 0 && shownView < kStandardViews && standard_[size_t(shownView)])
    candidate = standard_[size_t(shownView)];
  SetViewCamera(candidate ? candidate : standard_[kDirectorCamera]);
  UpdateViewProjection();
  if (wire_) wire_->SetViewCamera(ViewCamera());
  job_.SetCameraMatrix(*ViewCamera());
  SetSkyOrthographicFlag();

  if (int32_t err = RebuildObjectLists(false)) return finish(err);
  progress.Advance();
  if (flat) {
    if (ResolveGroupLinks(model_.Objects()) != 0) return finish(kResultOutOfMemory);
    progress.Advance();
  }
  if (!job_.BuildAccelerator()) return finish(kResultOutOfMemory);
  const int32_t result = selection_.Rebuild();
  if (result == 0) {
    dirty_ |= kDirtyCamera | kDirtyScene;
    ObjInfoChanged(kChangeWholeDocument);
    progress.Advance();
    Invalidate();
    // The normal layout frames the document's size and is laid out again around it; the spread
    // layout, the user's choice, stays (as when the size is set).
    if (!(docFlags_ & kDocDesktopWide)) {
      CElementMessage reset(CElementMessage::kUsed, "reset palettes", nullptr, nullptr,
                            CElementMessage::kBroadcast);
      Function().Broadcast(reset);
    }
    docFlags_ &= ~uint32_t(kDocChanged);
  }
  return finish(result);
}

int32_t CDocWindow::CarryOverFrom(CDocWindow& old) {
  for (int32_t i = 0; i < kStandardViews; ++i)
    if (Camera(i) && old.Camera(i)) old.Camera(i)->CopyTo(Camera(i));
  const CPrefsFile prefs;
  if (prefs.WasRead() && old.Model().Elements().Count() > 0 && prefs.CopySky()) {
    if (C3dBaseSky* sky = old.Sky()) {
      old.sky_ = nullptr;
      if (old.Model().Elements().MoveElementTo(sky, model_.Elements()) == 0) {
        if (sky_) model_.Elements().Remove(sky_, true, false);
        sky_ = sky;
        renderSettings_.sky = sky_;
      }
    }
    if (C3dSunLight* sun = old.Sun()) {
      old.sun_ = nullptr;
      old.lights_.Clear();
      old.Model().Objects().Clear();
      if (old.Model().Elements().MoveElementTo(sun, model_.Elements()) == 0) {
        const bool hadSun = sun_ != nullptr;
        lights_.Clear();
        model_.Objects().Clear();
        if (sun_) model_.Elements().Remove(sun_, true, false);
        sun_ = sun;
        if (hadSun)
          if (int32_t err = RebuildObjectLists(true)) return err;
      }
    }
  }
  clipboards_->TakeFrom(*old.clipboards_);
  CElementTable* from = old.EditBuffer().Clipboard();
  CElementTable* to = editBuffer_.Clipboard();
  return from && to ? MoveInOrder(*from, *to, nullptr) : 0;
}
