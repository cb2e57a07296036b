/*
 * Owns the program's canvases and the resource files they are built from, and replaces or fills
 * the document window. One table, indexed by word, holds both; BuildCanvases opens the files and
 * then calls the registered factories in a fixed order, and ShutDown empties the table with
 * canvases going ahead of the files they use. Names of files to open wait in a list until
 * OpenPendingFiles finds no modal dialog in the way. Work on the document's content goes through
 * peers_, and its state is held in flag bits that SetDocBits changes.
 */
#include "app/CUIController.h"

#include <new>
#include <utility>

#include "app/CPaletteCanvas.h"
#include "app/CShellPeers.h"
#include "files/CPrefsFile.h"
#include "quorl/CBusyPointer.h"
#include "quorl/CFile.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CWinAppl.h"
#include "quorl/QuorlClock.h"
#include "scene/animation/TimeLineDescriptions.h"

namespace {
// The resource file of every canvas word and the file of every environment word.
int32_t EnvWordOf(int32_t word) {
  // Canvases named here share a resource file with another one; for the rest, the file's word is
  // the canvas word plus one. The deletion pairs in ShutDown must agree with this mapping.
  switch (word) {
    case kWordNanoEditor:
    case kWordDocWindow:
      return 3;
    case kWordTextEditPopup:
      return 21;
    case kWordSaveChanges:
    case kWordRevertChanges:
      return 49;
    case kWordSaveNewTexture:
    case kWordReplaceTexture:
      return 52;
    case kWordReplaceMovie:
    case kWordMakeMovie:
      return 73;
    default:
      return word + 1;
  }
}

// The word here is the table slot of the file's environment, not that of a canvas.
struct ResourceFile {
  const char* name;
  int32_t word;
};
constexpr ResourceFile kPaletteFiles[] = {{"docwindow.dat", 3},      {"controlpalette.dat", 5},
                                          {"createpalette.dat", 7},  {"editpalette.dat", 9},
                                          {"skyfogpalette.dat", 11}, {"timepalette.dat", 15},
                                          {"timeroom.dat", 13},      {"displaypalette.dat", 17}};
constexpr ResourceFile kDialogFiles[] = {
    {"materialcomposer.dat", 21}, {"replicate.dat", 38},     {"saverevert.dat", 49},
    {"docsetup.dat", 30},         {"editskyfog.dat", 40},    {"terraineditor.dat", 19},
    {"objmatpresets.dat", 24},    {"skyfogpresets.dat", 26}, {"editcamera.dat", 28},
    {"edit3dtrans.dat", 32},      {"editlight.dat", 34},     {"picttextures.dat", 36},
    {"editobjattrs.dat", 42},     {"addpreset.dat", 44},     {"deletepreset.dat", 46},
    {"savereplacetxt.dat", 52},   {"colorpicker.dat", 54},   {"editpoly.dat", 56},
    {"edittori.dat", 58},         {"edithierarchy.dat", 60}, {"edittime.dat", 62},
    {"reportrender.dat", 64},     {"editfamily.dat", 66},    {"exportrender.dat", 68},
    {"DTEditors.dat", 70},        {"makemovie.dat", 73},     {"prefs.dat", 75}};
// The parameter descriptions of the data folder: a folder given whole (the user's environment or
// an installed program may put it anywhere) is taken as it is; a relative one lies beside the
// program.
int32_t LoadDescriptionsOf(const std::string& folder) {
  if (!folder.empty() && folder[0] == '/')
    return LoadParamDescriptionsFrom(CFileSp(folder + "/tldescriptions.dat"));
  return LoadParamDescriptions(folder.empty() ? "" : (folder + "/").c_str());
}
}  // namespace

CUIController::CUIController() {
  // When memory runs out the table stays null and valid_ false, which is why the methods below
  // test table_ before they use it.
  table_.reset(new (std::nothrow) std::array<Word, kTableWords>());
  valid_ = table_ != nullptr;
  pending_.reserve(32);
}

CUIController::~CUIController() {
  // The bus holds a plain pointer to this controller, so the filter has to leave before the object
  // goes. Canvases are then deleted before environments, because they were built with pointers to
  // them.
  if (filterJoined_) RemoveCommandMember(function_, this);
  if (table_) {
    // Whatever a failed start left behind.
    for (int32_t w = kTableWords - 1; w >= 0; --w) (*table_)[size_t(w)].canvas.reset();
    for (auto& w : *table_) w.env.reset();
  }
}

// Factories have to be registered before BuildCanvases: a word without one gets no canvas, and its
// resource file may not even be opened. Word 0 and words past the table are ignored.
void CUIController::SetCanvasFactory(int32_t word, Factory factory) {
  if (word > 0 && word < kTableWords) factories_[size_t(word)] = std::move(factory);
}

CPaletteCanvas* CUIController::Canvas(int32_t word) const {
  return table_ && word >= 0 && word < kTableWords ? (*table_)[size_t(word)].canvas.get() : nullptr;
}

CResourceEnv* CUIController::Environment(int32_t word) const {
  return table_ && word >= 0 && word < kTableWords ? (*table_)[size_t(word)].env.get() : nullptr;
}

// An absolute path is used directly, while a relative one needs a running application to resolve
// it and gives 13 without one. Opening a word a second time deletes the environment it held, so no
// canvas may still be using that.
int32_t CUIController::OpenCanvasResources(const std::string& folder, const char* name, int32_t word) {
  if (!table_ || word < 0 || word >= kTableWords) return 13;
  CFileSp spec;
  const std::string relative = folder.empty() ? std::string(name) : folder + "/" + name;
  if (!relative.empty() && relative[0] == '/') {
    spec.Set(relative);
  } else {
    CAppl* appl = CAppl::Appl();
    if (!appl) return 13;
    if (int32_t err = appl->ResolveApplRelative(relative.c_str(), spec)) return err;
  }
  auto& env = (*table_)[size_t(word)].env;  // kept even when not valid, so that shut-down deletes it
  env.reset(new CResourceEnv(spec, CFile::kPermRead));  // null when memory runs out
  return env && env->IsOpen() ? 0 : 13;
}

int32_t CUIController::OpenResourceFiles(const std::string& folder) {
  // Kept for OpenDefaultDocument, which looks for the default document in the same folder.
  dataFolder_ = folder;
  if (int32_t err = OpenCanvasResources(folder, "menus.dat", kWordMenus)) return err;
  CConsoleMenuBar* bar = appl_ ? &appl_->MenuBar() : nullptr;
  for (int32_t number = 2; number <= 5; ++number)
    if (int32_t err = menuBar_.AddMenu(Environment(kWordMenus), number, bar)) return err;
  // A file is opened only for words whose canvases are built.
  auto needed = [this](int32_t envWord) {
    // One registered canvas is enough to need a shared file: 49 is opened when either the save or
    // the revert dialog has a factory.
    for (int32_t w = 1; w < kTableWords; ++w)
      if (factories_[size_t(w)] && EnvWordOf(w) == envWord) return true;
    return false;
  };
  for (const ResourceFile& f : kPaletteFiles)
    if (needed(f.word))
      if (int32_t err = OpenCanvasResources(folder, f.name, f.word)) return err;
  if (int32_t err = LoadDescriptionsOf(folder)) return err;
  for (const ResourceFile& f : kDialogFiles)
    if (needed(f.word))
      if (int32_t err = OpenCanvasResources(folder, f.name, f.word)) return err;
  return 0;
}

bool CUIController::PreloadAllowed() const {
  CAppl* appl = CAppl::Appl();
  // Preloading is optional work: it stops once kPreloadTicks have passed since the build began, or
  // as soon as a button press is waiting. The unsigned difference also holds when the tick count
  // wraps.
  return QuorlClock::Ticks() - buildStart_ < kPreloadTicks && !(appl && appl->ButtonDownsInQueue() > 0);
}

int32_t CUIController::Build(int32_t word, bool setUp, bool preload) {
  const Factory& make = factories_[size_t(word)];
  if (!make) return 0;  // nothing registered for this word: it stays empty
  // The canvas goes into the table before it is checked, so one that turns out not valid is still
  // owned there and is deleted with the others.
  auto& canvas = (*table_)[size_t(word)].canvas;
  canvas = make(function_, Environment(EnvWordOf(word)));
  if (!canvas) return kResultOutOfMemory;
  buildOrder_.push_back(word);
  if (!canvas->IsValid()) return 13;
  canvas->SetShadows(&shadows_);
  // With setUp the elements are made now and a failure stops the start. With preload they are made
  // only if time allows; otherwise the canvas stays built but not set up, and has to be set up
  // before use, as OpenPendingFiles does for the save dialog.
  if (setUp || (preload && PreloadAllowed())) return canvas->EnsureSetUp();
  return 0;
}

int32_t CUIController::BuildCanvases(const std::string& folder) {
  if (!table_) return kResultOutOfMemory;
  CAppl* appl = CAppl::Appl();
  if (appl) appl->FlushQueue();
  buildStart_ = QuorlClock::Ticks();
  if (int32_t err = OpenResourceFiles(folder)) return err;
  struct Step {
    int32_t word;
    bool setUp, preload;
  };
  // The document window is fully set up in this first group because InitializeDocument works on it
  // right after, before the editors and palettes are built.
  const Step first[] = {{kWordFamilyEditor, false, false},
                        {kWordSaveChanges, false, false},
                        {kWordRevertChanges, false, false},
                        {kWordDocWindow, true, false}};
  for (const Step& s : first)
    if (int32_t err = Build(s.word, s.setUp, s.preload)) return err;
  if (DocWindow() && peers_)
    if (int32_t err = peers_->InitializeDocument(DocWindow(), {480, 360}, {480, 360})) return err;
  const Step rest[] = {{kWordNanoEditor, true, false},      {kWordReplicate, false, false},
                       {kWordDocSetup, false, true},        {kWordSkyFogEditor, false, false},
                       {kWordAddPreset, false, false},      {kWordDeletePreset, false, false},
                       {kWordSaveNewTexture, false, false}, {kWordReplaceTexture, false, false},
                       {kWordObjAttrsEditor, false, true},  {kWordTransformEditor, false, false},
                       {kWordTerrainEditor, false, false},  {kWordPolyEditor, false, false},
                       {kWordTorusEditor, false, false},    {kWordHierarchy, false, false},
                       {kWordTimeEditor, false, false},     {kWordRenderReport, false, false},
                       {kWordExportRender, false, false},   {kWordDeepTexture, false, false},
                       {kWordMakeMovie, false, false},      {kWordReplaceMovie, false, false},
                       {kWordCameraEditor, false, false},   {kWordTimeRoom, false, false},
                       {kWordColorPicker, true, false},     {kWordControlPalette, true, false},
                       {kWordCreatePalette, true, false},   {kWordEditPalette, true, false},
                       {kWordDisplayPalette, true, false},  {kWordSkyFogPalette, true, false}};
  for (const Step& s : rest)
    if (int32_t err = Build(s.word, s.setUp, s.preload)) return err;
  if (Canvas(kWordSkyFogPalette) && peers_)
    if (int32_t err = peers_->LoadMoonImage(folder.c_str())) return err;
  const Step last[] = {{kWordTimePalette, true, false},    {kWordPresetLibrary, false, false},
                       {kWordPictTextures, false, false},  {kWordMaterialEditor, false, true},
                       {kWordTextEditPopup, false, false}, {kWordLightEditor, false, false},
                       {kWordSkyPresets, false, true},     {kWordPrefsDialog, false, false}};
  for (const Step& s : last)
    if (int32_t err = Build(s.word, s.setUp, s.preload)) return err;
  if (peers_) peers_->ConnectCanvases();
  UpdateDocumentDependants();
  // Joined after the builds above, so that the filter stands behind the members they added. An
  // error return before this point leaves filterJoined_ false, and then nothing tries to remove
  // it.
  if (!AddCommandMember(function_, this, &CUIController::FilterProc)) return kResultOutOfMemory;
  filterJoined_ = true;
  if (appl) appl->FlushQueue();
  return 0;
}

int32_t CUIController::FilterProc(void* controller, CCFEntryParms* parms) {
  return static_cast<CUIController*>(controller)->FilterElementMessage(*static_cast<CElementMessage*>(parms));
}

void CUIController::DeleteCanvas(int32_t canvasWord, int32_t envWord) {
  // The canvas goes first, as it may still refer to its environment. A word of -1 skips that half:
  // (-1, kWordMenus) deletes only the menus' environment.
  if (!table_) return;
  if (canvasWord >= 0 && canvasWord < kTableWords) {
    (*table_)[size_t(canvasWord)].canvas.reset();
  }
  if (envWord >= 0 && envWord < kTableWords) {
    (*table_)[size_t(envWord)].env.reset();
  }
}

void CUIController::ShutDown() {
  if (!table_) return;
  // The document and the realtime view are given up while the canvases still exist; the deletions
  // follow further down.
  if (DocWindow() && peers_) peers_->ClearDocument();
  if (peers_) peers_->DeleteRealtimeView();
  if (Canvas(kWordPrefsDialog) && peers_) peers_->EnsurePrefsFile();
  // The first shut-down leaves a preferences file, so that the palettes' states below are kept.
  CPrefsFile::MakeSureExists(prefsName_);
  // Has to run before the palettes are deleted, since their states are taken from them here.
  SyncPalettePositions(false);
  // A successful removal clears the flag, so the destructor does not remove the member again; a
  // failed one leaves it set for another try there.
  if (filterJoined_) filterJoined_ = !RemoveCommandMember(function_, this);
  // The menus go before the environment they were added from.
  menuBar_.DeleteAll();
  DeleteCanvas(-1, kWordMenus);
  DeleteCanvas(-1, 76);
  // Where two canvases share a file, the environment is paired with the one deleted last: 50 goes
  // alone and 52 follows with 51, just as 49 waits for 48. Keep that order when adding pairs.
  // Canvas 22 goes alone too, and environment 21 is deleted below with the material editor.
  const int32_t pairs[][2] = {{50, -1}, {51, 52}, {47, -1}, {48, 49}, {45, 46}, {43, 44}, {41, 42},
                              {39, 40}, {37, 38}, {35, 36}, {33, 34}, {55, 56}, {57, 58}, {59, 60},
                              {61, 62}, {63, 64}, {65, 66}, {67, 68}, {69, 70}, {-1, 77}, {71, -1},
                              {72, 73}, {31, 32}, {29, 30}, {27, 28}, {25, 26}, {23, 24}, {22, -1}};
  for (const auto& p : pairs) DeleteCanvas(p[0], p[1]);
  FreeParamDescriptions();
  DeleteCanvas(kWordMaterialEditor, 21);
  DeleteCanvas(kWordTerrainEditor, 19);
  DeleteCanvas(kWordPrefsDialog, 75);
  ShowPalettes(false, false, false);
  if (DocWindow()) DocWindow()->Hide();
  const int32_t palettes[][2] = {{4, 5},   {6, 7},   {8, 9},  {10, 11}, {14, 15},
                                 {12, 13}, {16, 17}, {1, -1}, {2, 3},   {53, 54}};
  for (const auto& p : palettes) DeleteCanvas(p[0], p[1]);
}

void CUIController::UpdateDocumentDependants() {
  if (peers_) peers_->UpdateDocumentDependants();
  // Clears the changed bit as its last act, so a caller that wants the document marked as changed
  // must set the bit after this call, as OpenDefaultDocument does.
  if (DocWindow()) SetDocBits(0, kDocChanged);
}

int32_t CUIController::RedrawDocument() {
  if (!DocWindow()) return 15;
  // The view is brought up to date first, so that the window draws the new state. Without a
  // document window the answer is 15.
  if (peers_) peers_->UpdateView();
  DocWindow()->UpdateIfVisible();
  return 0;
}

void CUIController::UpdateMenuCommands() {
  if (DocWindow() && peers_) peers_->UpdateEditMenu();
}

int32_t CUIController::NewDocument(QPoint documentSize, QPoint renderSize, int32_t renderOption,
                                   int32_t optionValue) {
  // A large document's pictures take seconds to make and lay out: the pointer says so meanwhile.
  CBusyPointer busy;
  const Factory& make = factories_[kWordDocWindow];
  if (!make || !table_) return kResultOutOfMemory;
  // Made outside the table, so until the exchange below a failure deletes only the new window, and
  // the table keeps the old one.
  std::unique_ptr<CPaletteCanvas> made = make(function_, Environment(3));
  if (!made) return kResultOutOfMemory;
  CPaletteCanvas* fresh = made.get();
  int32_t err = fresh->IsValid() ? fresh->EnsureSetUp() : 13;
  if (!err && peers_) err = peers_->InitializeDocument(fresh, documentSize, renderSize);
  if (err) return err;
  // The old window lives until the palettes have been moved over to the new one.
  std::unique_ptr<CPaletteCanvas> old = std::exchange((*table_)[kWordDocWindow].canvas, std::move(made));
  if (peers_) peers_->AdoptNewDocument(old.get(), fresh, renderOption, optionValue);
  // Without an old window there is no palette layout to carry over, so this part is skipped.
  if (old) {
    LayOutPalettes(!normalLayout_, true);
    ShowPalettes(true, false, false);
    old.reset();
  }
  UpdateDocumentDependants();
  SetDocBits(0, kDocChanged | kDocFromFile);
  if (fresh->Visible()) RedrawDocument();
  return 0;
}

bool CUIController::DocumentChanged() const {
  return DocWindow() && peers_ && (peers_->DocumentFlags() & kDocChanged);
}

void CUIController::SetDocBits(uint32_t set, uint32_t clear) {
  if (!DocWindow() || !peers_) return;
  // Bits are cleared first and set afterwards, so a bit given in both arguments ends up set.
  peers_->SetDocumentFlags((peers_->DocumentFlags() & ~clear) | set);
}

int32_t CUIController::AddFilesToOpen(const char* text) {
  if (!text || !*text) return 0;
  std::string name = text;
  // A quoted name is the text between the first quote and the next one.
  const size_t quote = name.find('"');
  // For the text "ab" c the quotes are at 0 and 3, so 3 - 0 - 1 = 2 characters from position 1
  // give ab, and the c is dropped. Without a closing quote the rest of the text is the name;
  // without quotes the whole text is one name, spaces included.
  if (quote != std::string::npos) {
    const size_t end = name.find('"', quote + 1);
    name = name.substr(quote + 1, end == std::string::npos ? std::string::npos : end - quote - 1);
  }
  AddFileToOpen(name);
  return 0;
}

bool CUIController::AddFileToOpen(const std::string& path) {
  // An empty name or a full list is refused, and a failed allocation is turned into false rather
  // than thrown. AddFilesToOpen ignores this answer and returns 0 in either case.
  if (path.empty() || pending_.size() >= kMaxPendingFiles) return false;
  try {
    pending_.emplace_back(path);
  } catch (...) {
    return false;
  }
  return true;
}

int32_t CUIController::OpenPendingFiles() {
  // Under a modal dialog the list is left alone, so a later call can still open the files.
  if (pending_.empty() || Modal()) return 0;
  if (!DocWindow() || !peers_) {
    pending_.clear();  // nothing to open them into
    return 0;
  }
  if (DocumentChanged() && Canvas(kWordSaveChanges)) {
    // Records in the document's flags that files are waiting behind the save question; pending_
    // itself is not touched on this path.
    SetDocBits(kDocPendingFiles, 0);
    if (int32_t err = SetUp(kWordSaveChanges)) return err;
    Canvas(kWordSaveChanges)->BringUpModal(false);
    return 0;  // the answer decides; the files wait meanwhile
  }
  // Works on a copy and empties the list first, so a file added while these are opening stays
  // queued for the next call and does not disturb this loop.
  const std::vector<CFileSp> files = pending_;
  pending_.clear();
  int32_t result = 0;
  for (const CFileSp& f : files) {
    // One failure does not stop the remaining files. With an application each error is told at
    // once and the result stays 0; without one, the first error is returned.
    const int32_t err = peers_->OpenDocument(&f, false, false);
    if (err == 0) {
      SetDocBits(kDocFromFile, kDocChanged);
      UpdateDocumentDependants();
    } else if (appl_) {
      appl_->Tell(err);  // at once, while the file it names is the one noted
    } else if (result == 0) {
      result = err;
    }
  }
  return result;
}

int32_t CUIController::OpenDefaultDocument() {
  // Files waiting to be opened take precedence over the default document.
  if (!pending_.empty()) return 0;
  if (!DocWindow()) return 15;
  int32_t result = 0;
  CFileSp spec(dataFolder_.empty() ? std::string("default.tn3") : dataFolder_ + "/default.tn3");
  if (peers_ && CFile::Exists(spec) == 0) {
    result = peers_->OpenDocument(&spec, false, false);
    UpdateDocumentDependants();
    // Set after UpdateDocumentDependants, which would clear the changed bit again. The document
    // counts as changed and not from a file, so it is not taken for the user's own saved file.
    SetDocBits(kDocChanged, kDocFromFile);
  }
  if (peers_) peers_->RefreshNanoPreview();
  return result;
}

int32_t CUIController::QueryEndSession() {
  if (Modal()) return kResultCancelled;  // the session may not end under a dialog
  DoCommand(MakeFourCC("quit"));
  // Runs the application's loop here until the quit is settled: either the loop stops with the
  // pending bit still set, which gives 0, or the bit is cleared, which gives 1.
  while (appl_ && appl_->Loop().Running() && DocWindow() && peers_ &&
         (peers_->DocumentFlags() & kDocQuitPending))
    appl_->Loop().Pass();
  return DocWindow() && peers_ && (peers_->DocumentFlags() & kDocQuitPending) ? 0 : 1;
}

int32_t CUIController::HandleDisplayChange(QPoint size) {
  CPaletteCanvas* doc = DocWindow();
  if (!doc) return 0;
  const QRect local = doc->Local();
  // An unchanged size ends here, so a repeated notice does not reset the palettes.
  if (local.Width() == size.x && local.Height() == size.y) return 0;
  doc->SetLocation({0, 0, size.x, size.y});
  const CElementMessage reset(CElementMessage::kUsed, "reset palettes", nullptr, nullptr,
                              CElementMessage::kBroadcast);
  // Deferred, so the palettes are reset in a later pass of the queue rather than inside this call.
  // The queue takes a copy, which lets the local message go out of scope.
  return function_.Defer(reset) ? 0 : kResultOutOfMemory;
}
