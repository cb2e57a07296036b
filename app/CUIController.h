#pragma once
// The program's interface: the message bus, the window's menu bar, the table of every palette,
// dialog and editor with the document window, the palette layout and the files handed to the
// program to be opened. Canvases come from factories that their folders register by table word;
// a word without a factory stays empty and everything that walks the table skips it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/CElementMessage.h"
#include "app/CImageClipboard.h"
#include "app/CMenuBar.h"
#include "app/CPaletteShadows.h"
#include "app/CUICommandFunction.h"
#include "app/print/CPrintSettings.h"
#include "quorl/CEvent.h"
#include "quorl/CFileSp.h"
#include "quorl/QuorlTypes.h"

class CConsoleMenuBar;
class CIOProgress;
class CPaletteCanvas;
class CResourceEnv;
class CShellPeers;
class CWinAppl;

// Words of the canvas table.
enum : int32_t {
  kWordMenus = 0,
  kWordNanoEditor = 1,
  kWordDocWindow = 2,
  kWordControlPalette = 4,
  kWordCreatePalette = 6,
  kWordEditPalette = 8,
  kWordSkyFogPalette = 10,
  kWordTimeRoom = 12,
  kWordTimePalette = 14,
  kWordDisplayPalette = 16,
  kWordTerrainEditor = 18,
  kWordMaterialEditor = 20,
  kWordTextEditPopup = 22,
  kWordPresetLibrary = 23,
  kWordSkyPresets = 25,
  kWordCameraEditor = 27,
  kWordDocSetup = 29,
  kWordTransformEditor = 31,
  kWordLightEditor = 33,
  kWordPictTextures = 35,
  kWordReplicate = 37,
  kWordSkyFogEditor = 39,
  kWordObjAttrsEditor = 41,
  kWordAddPreset = 43,
  kWordDeletePreset = 45,
  kWordSaveChanges = 47,
  kWordRevertChanges = 48,
  kWordSaveNewTexture = 50,
  kWordReplaceTexture = 51,
  kWordColorPicker = 53,
  kWordPolyEditor = 55,
  kWordTorusEditor = 57,
  kWordHierarchy = 59,
  kWordTimeEditor = 61,
  kWordRenderReport = 63,
  kWordFamilyEditor = 65,
  kWordExportRender = 67,
  kWordDeepTexture = 69,
  kWordReplaceMovie = 71,
  kWordMakeMovie = 72,
  kWordPrefsDialog = 74,
  kTableWords = 80,
};

// Bits of the document's flags word that the shell reads and sets.
enum : uint32_t {
  kDocChanged = 0x1,
  kDocDesktopWide = 0x2,
  kDocQuitPending = 0x4,
  kDocOpenPending = 0x8,
  kDocMergePending = 0x10,
  kDocOptionPending = 0x20,
  kDocFromFile = 0x40,
  kDocPendingFiles = 0x400,
};

// A canvas made for the table: null when memory runs out, which the table reports.
template <class T, class... Args>
std::unique_ptr<T> NewCanvas(Args&&... args) {
  return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

class CUIController {
 public:
  using Factory = std::function<std::unique_ptr<CPaletteCanvas>(CUICommandFunction&, CResourceEnv*)>;
  static constexpr uint32_t kPreloadTicks = 600;
  static constexpr size_t kMaxPendingFiles = 256;

  CUIController();
  ~CUIController();
  CUIController(const CUIController&) = delete;
  CUIController& operator=(const CUIController&) = delete;

  bool IsValid() const { return valid_; }
  CUICommandFunction& Function() { return function_; }
  CMenuBar& MenuBar() { return menuBar_; }
  // The pictures copied and pasted between the editors.
  CImageClipboard& ImageClipboard() { return imageClipboard_; }
  // The page set-up's settings, kept for the run.
  CPrintSettings& PrintSettings() { return printSettings_; }
  // The palettes' drop-shadow pictures, read at start-up; every canvas built here draws with them.
  CPaletteShadows& Shadows() { return shadows_; }
  // The application's progress of long file and plug-in work (null without one).
  void SetIOProgress(CIOProgress* progress) { ioProgress_ = progress; }
  CIOProgress* IOProgress() const { return ioProgress_; }
  void SetPeers(CShellPeers* peers) { peers_ = peers; }
  CShellPeers* Peers() const { return peers_; }
  // The application whose window carries the menu bar and which 'quit' stops.
  void SetApplication(CWinAppl* appl) { appl_ = appl; }
  // The factory of a table word; its resource file is opened only when it has one.
  void SetCanvasFactory(int32_t word, Factory factory);
  bool HasCanvasFactory(int32_t word) const {
    return word >= 0 && word < kTableWords && bool(factories_[size_t(word)]);
  }

  // Start-up and shut-down.
  int32_t OpenCanvasResources(const std::string& folder, const char* name, int32_t word);
  int32_t OpenResourceFiles(const std::string& folder);
  int32_t BuildCanvases(const std::string& folder);
  void DeleteCanvas(int32_t canvasWord, int32_t envWord = -1);
  void ShutDown();
  const std::string& DataFolder() const { return dataFolder_; }

  CPaletteCanvas* Canvas(int32_t word) const;
  CResourceEnv* Environment(int32_t word) const;
  CPaletteCanvas* DocWindow() const { return Canvas(kWordDocWindow); }
  // The order canvases were built in (tests read it).
  const std::vector<int32_t>& BuildOrder() const { return buildOrder_; }

  int32_t NewDocument(QPoint documentSize, QPoint renderSize, int32_t renderOption, int32_t optionValue);
  void UpdateDocumentDependants();
  int32_t RedrawDocument();
  void UpdateMenuCommands();

  // Files handed to the program: the second copy's paths, dropped files, the command line.
  int32_t AddFilesToOpen(const char* text);
  bool AddFileToOpen(const std::string& path);
  void ClearPendingFiles() { pending_.clear(); }
  const std::vector<CFileSp>& PendingFiles() const { return pending_; }
  // Opens the pending files (behind the "save changes" prompt when the document has changes).
  // Each failure is told as it happens, naming its file; without an application the first is
  // answered.
  int32_t OpenPendingFiles();
  int32_t OpenDefaultDocument();
  // 24 while modal (nothing ends); otherwise 'quit', and 1 once no quit is pending.
  int32_t QueryEndSession();
  // The console took the new screen size: a document window of another size is placed over it
  // again and the palettes are laid out anew (a deferred "reset palettes"). 0, or 9 when the
  // message cannot be queued.
  int32_t HandleDisplayChange(QPoint size);

  // Commands.
  int32_t DoCommand(FourCC code);
  int32_t HandleMenuCommand(int32_t menuHandle, int32_t itemId);
  int32_t HandleKey(const CEvent& key, bool systemKey);
  int32_t FilterElementMessage(CElementMessage& message);
  int32_t ShowAbout();
  bool Modal() const { return function_.ModalLevel() != 0; }

  // Palette layout.
  bool LayOutPalettes(bool desktopWide, bool saveChoice);
  // After the document took another size: the palettes stay while it fits the area they leave
  // free; a larger document is framed by the normal layout with the control palette left where
  // it stands (moved only as far as the frame needs to stay on the desktop).
  void FrameResizedDocument();
  void PlacePalette(CPaletteCanvas* palette, int32_t x, int32_t y);
  int32_t SyncPalettePositions(bool restore);
  void ShowPalettes(bool show, bool withDocument, bool keepView);
  void HidePalettes();
  int32_t ResetPalettes();
  bool NormalLayout() const { return normalLayout_; }
  bool PalettesHidden() const { return palettesHidden_; }
  QRect ViewArea() const { return viewArea_; }
  QRect DesktopWideRect() const { return wideRect_; }
  QRect LayoutFrame() const { return frame_; }
  bool AutoMenuBar() const { return autoMenuBar_; }
  void SetAutoMenuBar(bool on) { autoMenuBar_ = on; }
  // The preferences file name (beside the program or in the user's config folder).
  void SetPrefsName(const std::string& name) { prefsName_ = name; }
  const std::string& PrefsName() const { return prefsName_; }

 private:
  // Ctrl+digit on a palette that is shown (and in front of its tabbed mates): hides it; 0 leaves
  // the key to the document window, which shows the palette.
  int32_t HidePaletteInFront(int32_t index);
  // The command table and its handlers (CUIControllerCommands.cpp).
  struct Commands;
  friend struct Commands;
  static int32_t FilterProc(void* controller, CCFEntryParms* parms);
  int32_t Build(int32_t word, bool setUp, bool preload);
  bool PreloadAllowed() const;
  int32_t SetUp(int32_t word);
  int32_t BringUp(int32_t word);
  int32_t GuardWithPrompt(uint32_t pendingBits);
  int32_t OpenCommand(bool merge);
  int32_t QuitCommand();
  bool DocumentChanged() const;
  void SetDocBits(uint32_t set, uint32_t clear);
  void ShowMenuBarNow(bool show);

  bool valid_ = false;
  CUICommandFunction function_;
  CMenuBar menuBar_;
  CImageClipboard imageClipboard_;
  CPrintSettings printSettings_;
  CPaletteShadows shadows_;
  bool normalLayout_ = true;
  bool palettesHidden_ = false;
  bool autoMenuBar_ = true;
  QRect viewArea_{}, wideRect_{}, frame_{};
  struct Word {
    std::unique_ptr<CPaletteCanvas> canvas;
    std::unique_ptr<CResourceEnv> env;
  };
  std::unique_ptr<std::array<Word, kTableWords>> table_;
  std::array<Factory, kTableWords> factories_{};
  std::vector<CFileSp> pending_;
  std::string dataFolder_;
  std::string prefsName_ = "Tarnvale 3D Prefs";
  CShellPeers* peers_ = nullptr;
  CWinAppl* appl_ = nullptr;
  CIOProgress* ioProgress_ = nullptr;
  uint32_t buildStart_ = 0;
  bool filterJoined_ = false;
  std::vector<int32_t> buildOrder_;
};
