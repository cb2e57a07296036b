/*
 * Passes the shell's calls on to the document window and keeps what outlives a single window: the
 * movie request, the pool of render workers and the mark that a real-time view exists. Window()
 * looks the window up when a call needs it, so no pointer to a replaced window is kept, and calls
 * that find none do nothing or answer a default. Wire comes before the canvases are built,
 * InitializeDocument then prepares the window, and AdoptNewDocument carries the state of an old
 * window into its successor.
 */
#include "docwindow/CProgramPeers.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/CElementMessage.h"
#include "app/CUIController.h"
#include "docwindow/CDocWindow.h"
#include "docwindow/realtime/CRealtimeView.h"
#include "files/plugins/PluginFolder.h"
#include "quorl/CAppl.h"
#include "quorl/CFileSp.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlResults.h"

void CProgramPeers::Wire() {
  if (!controller_.HasCanvasFactory(kWordDocWindow)) {
    // The factory captures this and passes it to the window as its peers, so these peers must be
    // alive whenever the controller builds a document window.
    controller_.SetCanvasFactory(
        kWordDocWindow, [this](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
          return NewCanvas<CDocWindow>(f, env, this, &controller_);
        });
  }
  if (!controller_.Peers()) controller_.SetPeers(this);
}

CDocWindow* CProgramPeers::Window() const { return CDocWindow::Of(controller_); }

int32_t CProgramPeers::InitializeDocument(CPaletteCanvas* docWindow, QPoint documentSize, QPoint renderSize) {
  auto* window = dynamic_cast<CDocWindow*>(docWindow);
  if (!window) return 13;
  std::vector<std::string> folders = DefaultPluginFolders();
  if (!pluginFolder_.empty()) folders.insert(folders.begin(), pluginFolder_);
  window->SetPluginFolders(std::move(folders));
  window->SetMenuBar(&controller_.MenuBar());
  return window->Initialize(documentSize, renderSize);
}

int32_t CProgramPeers::UpdateView() {
  CDocWindow* window = Window();
  return window ? window->UpdateView(false) : 0;
}

uint32_t CProgramPeers::DocumentFlags() {
  CDocWindow* window = Window();
  return window ? window->DocumentFlags() : 0;
}

std::string CProgramPeers::DocumentPath() {
  CDocWindow* window = Window();
  return window ? window->FilePath() : std::string();
}

void CProgramPeers::SetDocumentFlags(uint32_t flags) {
  if (CDocWindow* window = Window()) window->SetDocumentFlags(flags);
}

QPoint CProgramPeers::DocumentSize() {
  CDocWindow* window = Window();
  return window ? window->DocumentSize() : QPoint{480, 360};
}

void CProgramPeers::SetViewArea(const QRect& local) {
  if (CDocWindow* window = Window()) window->SetViewArea(local);
}

void CProgramPeers::CenterImage() {
  if (CDocWindow* window = Window()) window->CenterImage(true);
}

void CProgramPeers::ClearDocument() {
  if (CDocWindow* window = Window()) window->ClearDocument();
}

int32_t CProgramPeers::AdoptNewDocument(CPaletteCanvas* oldWindow, CPaletteCanvas* newWindow,
                                        int32_t renderOption, int32_t optionValue) {
  auto* old = dynamic_cast<CDocWindow*>(oldWindow);
  auto* fresh = dynamic_cast<CDocWindow*>(newWindow);
  // The anti-aliasing code and the report flag the new document was asked for, when it was.
  if (fresh && renderOption != 0) {
    CElementMessage option(CElementMessage::kUsed, "render options menu", nullptr, CDocWindow::kCanvasName,
                           0);
    option.data[0] = renderOption;
    fresh->SetRenderOption(option);
    option.data[0] = int32_t(MakeFourCC("rprt"));
    option.SetVariant(optionValue);
    fresh->SetRenderOption(option);
  }
  // Both windows are needed to carry anything over; a new one without a predecessor has its
  // options set by now and is done.
  if (!old || !fresh) return 0;
  const int32_t result = fresh->CarryOverFrom(*old);
  // Comes after the carrying over so that the change is announced with the new state in place. It
  // is sent even when CarryOverFrom failed, whose result is still answered.
  fresh->ObjInfoChanged(CDocWindow::kChangeWholeDocument);
  return result;
}

// Codes not listed and a missing window answer 0 like a command that succeeded, so 0 does not
// prove that anything was done.
int32_t CProgramPeers::DocumentCommand(FourCC code) {
  CDocWindow* window = Window();
  if (!window) return 0;
  switch (code) {
    case MakeFourCC("save"):
      return window->Save(false);
    case MakeFourCC("svas"):
      return window->Save(true);
    case MakeFourCC("impt"):
      return window->ImportObjects();
    case MakeFourCC("pict"):
      return window->OpenPicture();
    case MakeFourCC("pgst"):
      return window->PageSetup();
    case MakeFourCC("prnt"):
      return window->Print();
    case MakeFourCC("drnd"):
      return window->RenderToDisk(window->RenderSize(), false, CDocWindow::kDefaultDiskResolution);
    case MakeFourCC("flya"):
      return window->FlyAround();
    case MakeFourCC("dupl"):
      return window->DuplicateCommand();
    case MakeFourCC("repl"):
      return window->ReplicateCommand();
    case MakeFourCC("grup"):
      return window->GroupSelection();
    case MakeFourCC("ugrp"):
      return window->UngroupSelection();
    case MakeFourCC("crep"):
      return window->CreatePathCommand();
    case MakeFourCC("edit"):
      return window->EditSelection();
    case MakeFourCC("help"):
      window->OpenHelp();
      return 0;
    default:
      return 0;
  }
}

void CProgramPeers::UpdateEditMenu() {
  if (CDocWindow* window = Window()) window->UpdateEditMenu();
}

int32_t CProgramPeers::EditCommand(FourCC code) {
  CDocWindow* window = Window();
  return window ? window->EditCommand(code) : 0;
}

int32_t CProgramPeers::ShowSelectionAsBox(bool box) {
  CDocWindow* window = Window();
  return window ? window->ShowSelectionAsBox(box) : 0;
}

bool CProgramPeers::IsCameraSelection() {
  CDocWindow* window = Window();
  return window && window->SelectionHasCamera(true);
}

int32_t CProgramPeers::OpenDocument(const CFileSp* file, bool merge, bool option) {
  CDocWindow* window = Window();
  return window ? window->OpenDocument(merge, file, option) : 0;
}

int32_t CProgramPeers::Revert() {
  CDocWindow* window = Window();
  if (!window) return 0;
  // A document never saved has nothing to go back to.
  if (window->FilePath().empty()) return kResultNotHandled;
  return window->Revert(CFileSp(window->FilePath()));
}

void CProgramPeers::SetMovieRequest(int32_t formatIndex, const std::string& path, double startTime,
                                    double endTime) {
  if (!movieBlock_) movieBlock_ = std::make_unique<PlugOutputBlock>();
  // Zeroing the reused block also supplies the NUL for both fields, because the copies below stop
  // one byte short of each field's end.
  std::memset(movieBlock_.get(), 0, sizeof(PlugOutputBlock));
  const size_t slash = path.find_last_of('/');
  // The name is what follows the last slash: /a/b/clip.mp4 gives clip.mp4, and a path without a
  // slash is its own name.
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Texts too long for their fields are cut, never left without their NUL.
  std::strncpy(movieBlock_->fileName, name.c_str(), sizeof movieBlock_->fileName - 1);
  std::strncpy(movieBlock_->path, path.c_str(), sizeof movieBlock_->path - 1);
  movie_ = {formatIndex, movieBlock_.get(), startTime, endTime};
}

int32_t CProgramPeers::MovieRequest(CMovieRequest& out) {
  if (!movieBlock_) return kResultNotHandled;
  // The copy points at movieBlock_, which stays ours; the next SetMovieRequest rewrites that block
  // in place.
  out = movie_;
  return 0;
}

int32_t CProgramPeers::MakeMovieOpen() {
  CDocWindow* window = Window();
  auto* appl = dynamic_cast<CWinAppl*>(CAppl::Appl());
  if (!window || !appl) return 0;
  CFileSp chosen;
  bool exists = false;
  window->Function().RaiseModalLevel();
  // The length limit leaves one byte of the path field for the NUL. The modal level is lowered
  // before the result is looked at, so a cancelled dialog leaves it balanced too.
  const int32_t result = appl->PutFile(chosen, exists, kMovieExtension, kMovieExtension, "movie",
                                       sizeof(PlugOutputBlock::path) - 1);
  window->Function().LowerModalLevel();
  if (result != 0) return result;
  const std::string& path = chosen.PathString();
  // The path must fit the block's field whole: a cut path would name another file.
  if (path.size() >= sizeof(PlugOutputBlock::path)) return kResultBadFormat;
  const CTimeContext& clock = window->Model().Clock();
  // Stored before the message is queued, so that the request is there when the message is handled.
  // An end before the start is raised to it: a range of 4 to 2 seconds becomes 4 to 4.
  SetMovieRequest(0, path, clock.rangeStartSeconds, std::max(clock.rangeEndSeconds, clock.rangeStartSeconds));
  CElementMessage message(CElementMessage::kUsed, "render movie", nullptr, CDocWindow::kCanvasName,
                          CElementMessage::kBroadcast);
  return window->Function().Defer(message) ? 0 : kResultOutOfMemory;
}

CRenderWorkers* CProgramPeers::RenderWorkers() {
  // A failed allocation answers null and leaves the pointer empty, so the next call tries again.
  if (!renderWorkers_)
    renderWorkers_.reset(new (std::nothrow) CRenderWorkers(CRenderWorkers::MachineCount()));
  return renderWorkers_.get();
}

CProgramPeers::~CProgramPeers() {
  // The flag is clear after DeleteRealtimeView, so a view already deleted at shut-down is not
  // deleted twice.
  if (realtimeViewMade_) DeleteRealtimeView();
}

int32_t CProgramPeers::CreateRealtimeView() {
  // The view gets a function instead of a window pointer, so it finds the current document window
  // each time it asks, even after a replacement. The flag below is set only on success.
  if (int32_t err = CRealtimeView::CreateInstance(nullptr, [this] { return Window(); })) return err;
  realtimeViewMade_ = true;
  return 0;
}

void CProgramPeers::DeleteRealtimeView() {
  CRealtimeView::DeleteInstance();
  realtimeViewMade_ = false;
}
