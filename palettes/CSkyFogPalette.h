#pragma once
// The floating palette that sets the sky: sliders for shadow, haze, cloud height and cover, a pad
// for fog intensity and height, a pad for the cloud shape, the sky mode, seven colour swatches,
// the sun and moon ball, a random sky, six memory dots and two menus. Every control edits the
// settings record and the palette then writes the record into the document's sky and sun, with
// one undo action per edit. It also keeps the moon picture the skies draw.
#include <array>
#include <cstdint>
#include <memory>

#include "app/CPaletteCanvas.h"
#include "palettes/CPaletteHover.h"
#include "palettes/CSunBall.h"
#include "palettes/SkyFogSettings.h"
#include "quorl/QuorlTypes.h"

class C3dBaseSky;
class CControlPalette;
class CEditedDocument;
class CImage;
class CImElement;
class CMenuTable;
class CSkyFogUndo;
class SkyFogUndoState;
struct CCFEntryParms;

class CSkyFogPalette : public CPaletteCanvas, public CSkyFogHost, public CPaletteHover {
 public:
  static constexpr const char* kCanvasName = "sky&fog palette";
  static constexpr const char* kEditorGroup = "edit skyfog";
  enum : int32_t { kSkyModeMenu = 200, kOptionsMenu = 201 };
  // Cursor resources of the sliders and of the pads.
  enum : int32_t { kCursorSlider = 112, kCursorPad = 124 };
  // The swatches, in the order they are kept.
  enum Swatch : int32_t {
    kSkyModePicker = 0,
    kShadowPicker,
    kFogPicker,
    kHazePicker,
    kCloudHeightPicker,
    kCloudCoverPicker,
    kSunPicker,
    kSwatchCount
  };
  // Dot 0 resets the sky; dots 1-5 keep a copy of the settings each.
  static constexpr int32_t kMemoryDots = 6;
  enum : int32_t { kDotEmpty = 0, kDotStored = 1, kDotLit = 2 };
  // Slider and pad ranges.
  static constexpr int32_t kSliderMax = 100;
  static constexpr int32_t kFrequencyMax = 200;
  static constexpr int32_t kAmplitudeLimit = 500;
  // The fog pad's pictures: columns by intensity, rows by height.
  static constexpr int32_t kFogPadColumns = 6;
  static constexpr int32_t kFogPadRows = 12;
  // The sky mode dial's press ignores its strip of this many rows at the bottom.
  static constexpr int32_t kModeStripRows = 8;
  // The change code of the document window's announcement after a write.
  // Sky modes in the order of the dial's pictures and the mode menu's items.
  static constexpr std::array<FourCC, 4> kModes = {kSkyModeSoft, kSkyModeDark, kSkyModeCustom, kSkyModeOff};

  explicit CSkyFogPalette(CUICommandFunction& function, CResourceEnv* env);
  ~CSkyFogPalette() override;

  int32_t SetDocWindow(CEditedDocument* window);
  CEditedDocument* DocWindow() const { return doc_; }
  // The nano preview draws its own copy of the sky, which is given the moon picture too.
  void SetPreviewPalette(CControlPalette* palette) { preview_ = palette; }
  int32_t SetupFromResource(CResourceEnv* env) override;
  int32_t HandleElementMessage(CElementMessage& message) override;
  // Only the left button works the controls: the palette has no use for the others.
  int32_t HandleButtonDown(const CEvent& event) override;

  // --- the record and its transfer ---------------------------------------------------------------
  SkyFogSettings& Record() { return record_; }
  const SkyFogSettings& Applied() const { return applied_; }
  // read: fills the record from the sky and sun; else writes it into them. 0 or an error.
  int32_t TransferRecord(bool read, bool refresh, bool recordUndo);
  // Fills the record with refresh; without render no render is started by it.
  int32_t ReadSky(bool withoutRender);
  // Writes the record with refresh and the given undo choice, then refreshes the controls.
  int32_t WriteSky(bool recordUndo);
  void SyncSkyFlags();
  // The default sky and sun, read back into the record.
  int32_t ResetSky();
  void RandomizeSky();
  // Loads the moon picture from the data folder: 0 or the loader's error (no picture then).
  int32_t LoadMoonImage(const char* dataFolder);
  const CImage* MoonPicture() const { return moon_.get(); }
  bool AutoRender() const { return autoRender_; }
  const CSkyFogUndo* PendingUndo() const { return pendingUndo_.get(); }

  // --- undo's view of the palette ----------------------------------------------------------------
  // The record with the whole sky and sun beside it (SkyFogUndoState).
  std::unique_ptr<CSkySnapshot> CaptureSettings() override;
  // A whole state becomes the record, and the next write lays its sky and sun over the document's;
  // a bare record (the editor's) becomes the record alone.
  void StoreSettings(const CSkySnapshot& settings) override;
  int32_t WriteSky() override { return WriteSky(false); }

  // --- the controls ------------------------------------------------------------------------------
  int32_t RefreshControls();
  CImElement* SwatchElement(Swatch which) const { return swatches_[size_t(which)]; }
  void FillSwatch(CImElement* swatch, uint32_t colour);
  void DrawSkyModePicker();
  void DrawCloudShape();
  int32_t DragCloudShape();
  // Memory dot 1-5: Alt forgets it; else a stored copy is restored and written, an empty dot
  // stores the record. 26.
  int32_t UseMemoryDot(int32_t number, bool alt);
  bool DotStored(int32_t number) const;
  CImElement* Dot(int32_t number) const;
  CImElement* LitDot() const { return litDot_; }
  void LightDot(CImElement* dot);
  // The lit dot shows its stored picture again and is no longer lit.
  void UnlightDot();
  void ForgetLitDot() { litDot_ = nullptr; }
  int32_t SkyModeMenu(QPoint desktop);
  int32_t OptionsMenu(QPoint desktop);
  // An options menu choice by its code: toggles what it names and writes, opens the editor or
  // resets the sky. 26.
  int32_t ChooseOption(FourCC code);
  // The option byte a checkable code of the options menu stands for; null for the others.
  uint8_t* OptionByte(FourCC code);
  // Picture for a value 0..100 on an element with `pictures` pictures.
  static int32_t PictureForValue(int32_t pictures, int32_t value);
  static int32_t FogPadPicture(int32_t pictures, int32_t intensity, int32_t height);
  static int32_t ModeIndex(FourCC mode);

  // --- the sun and moon control ----------------------------------------------------------------
  void InitSunControl();
  void BuildSunRamps();
  void DrawSunControl();
  // The drag of the ball from a press (desktop point): 1 when it lies off the ball, else 0.
  int32_t DragSun(QPoint press);
  void MoveSun(int32_t dx, int32_t dy);
  void SwapSunAndMoon();
  const CSunBall& SunBall() const { return ball_; }
  CImElement* SunControl() const { return sunControl_; }

  // --- hover -------------------------------------------------------------------------------------
  // The palette's heartbeat: the hover of the element under the pointer and its help.
  int32_t Heartbeat();

  static CSkyFogPalette* Of(const CElement* element);
  static void ShowPicture(CImElement* element, int32_t index);
  // A kind-4 help line from the element: "22" and the text, class "02 ".
  void SendDragHelp(CElement* element, const char* text);

 private:
  static int32_t HeartbeatProc(void* palette, CCFEntryParms* parms);
  int32_t BindElements();
  // Writes an edit with its undo and refresh; nothing when the record is as last written.
  int32_t WriteAndRefresh();
  // Asks the document window for a new render ("clear & render button").
  void StartRender();
  int32_t FinalPick(Swatch which, uint32_t colour, QPoint where);
  void StoreSkyModeColour(uint32_t colour, QPoint where);
  // The document's sky and sun, and the sun the light table names.
  C3dBaseSky* Sky() const;
  C3dSunLight* Sun() const;
  void GiveMoonPicture(C3dBaseSky* sky) const;
  void GiveMoonPictureToSkies() const;
  void MakePendingUndo();
  void ShowHelp();
  int32_t SkyModePickerHelpLine() const;

  CEditedDocument* doc_ = nullptr;
  CControlPalette* preview_ = nullptr;
  SkyFogSettings record_;
  SkyFogSettings applied_;
  std::unique_ptr<CSkyFogUndo> pendingUndo_;
  // Undo's whole sky, stored until the write that follows lays it over the sky.
  std::unique_ptr<SkyFogUndoState> restoring_;
  std::unique_ptr<CImage> moon_;
  bool autoRender_ = false;
  bool beating_ = false;
  uint32_t lastBeat_ = 0;

  struct Snapshot {
    bool stored = false;
    SkyFogSettings settings;
  };
  std::array<Snapshot, kMemoryDots - 1> snapshots_{};
  std::array<CImElement*, kMemoryDots> dots_{};
  CImElement* litDot_ = nullptr;

  std::array<CImElement*, kSwatchCount> swatches_{};
  CImElement* skyMode_ = nullptr;
  CImElement* cloudShape_ = nullptr;
  CImElement* sunControl_ = nullptr;
  CImElement* sunMoon_ = nullptr;
  CImElement* shadowSlider_ = nullptr;
  CImElement* hazeSlider_ = nullptr;
  CImElement* cloudHeightSlider_ = nullptr;
  CImElement* cloudCoverSlider_ = nullptr;
  CImElement* fogPad_ = nullptr;
  CSunBall ball_;
};

// Element procedures of the palette (the framework's button-down and pointer forms).
int32_t SkySliderButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t FogPadButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t SkyPadButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t SkyModeButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t SkyMemoryDotButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t SunMoonButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t SkyFogPlainHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t SkyFogPulseHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t SkyFogTabHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t SkyFogLibraryHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t SunControlHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
