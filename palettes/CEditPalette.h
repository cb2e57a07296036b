#pragma once
// The floating palette that changes the selected objects of the document: alignment to the first
// selected object, resize, rotate and reposition drags on zoned picture controls, the randomize
// dial and drag, conversion to another kind of object, and the option menus of editing. It does
// no geometry itself: every edit goes through the document window's transform tool, which keeps
// one undo action per edit. The palette owns the interaction: hover highlights and help, cursors,
// menus and the messages it sends.
#include <array>
#include <cstdint>
#include <memory>

#include "app/CPaletteCanvas.h"
#include "palettes/CPaletteHover.h"
#include "palettes/CSelectionConverter.h"
#include "quorl/QuorlTypes.h"

class CConsole;
class CDocumentView;
class CEditedDocument;
class CImElement;
class CMenuTable;

class CEditPalette : public CPaletteCanvas, public CPaletteHover {
 public:
  static constexpr const char* kCanvasName = "edit palette";
  enum : int32_t {
    kMaterialsMenu = 300,
    kResizeMenu = 301,
    kRotateMenu = 302,
    kRepositionMenu = 303,
    kAlignMenu = 304,
    kRandomizeMenu = 305,
  };
  // Cursor resources of the controls.
  enum : int32_t {
    kCursorSpaceDrag = 108,
    kCursorAxisY = 111,
    kCursorSlide = 112,
    kCursorAxisX = 114,
    kCursorAllAxes = 116,
    kCursorAxisZ = 123,
  };
  // Ticks between heartbeats.
  static constexpr uint32_t kHeartbeatTicks = 2;
  // The ticks a pressed picture shows before the press is followed.
  static constexpr uint32_t kPressTicks = 2;
  // The change code the document window is told of after an edit.
  // The zoned controls, in the order their maps are kept.
  enum : int32_t { kResize = 0, kRotate, kReposition, kRandomizeDial, kZonedControls };
  static constexpr int32_t kRandomizeModes = 8;

  explicit CEditPalette(CUICommandFunction& function, CResourceEnv* env);
  ~CEditPalette() override;

  int32_t SetDocWindow(CDocumentView* window);
  CDocumentView* DocWindow() const { return doc_; }
  int32_t SetupFromResource(CResourceEnv* env) override;
  int32_t HandleElementMessage(CElementMessage& message) override;

  // Converts the selection to the kind a "convert to ..." name gives: 0, or an error.
  int32_t ConvertSelection(const char* name);
  // Align mode 0-9 of the transform tool on the selection: 26, or an error.
  int32_t AlignSelection(int32_t mode);
  // The option menus, popped up at a desktop point: 0, or the menu's load error.
  int32_t MaterialsOrAlignMenu(const char* element, int32_t number, QPoint desktop);
  int32_t TransformOptionsMenu(const char* element, int32_t number, QPoint desktop);
  int32_t RandomizeMenu(QPoint desktop);

  // The palette's heartbeat: the hover of the element under the pointer and its help.
  int32_t Heartbeat();

  // --- the controls -----------------------------------------------------------------------------
  CImElement* Control(int32_t which) const {
    return which >= 0 && which < kZonedControls ? controls_[size_t(which)] : nullptr;
  }
  CImElement* RandomizeControl() const { return randomizeControl_; }
  // The zone under a canvas point of a zoned control (its first picture's alpha), 0 for none.
  int32_t ZoneAt(const CElement* control, QPoint where) const;
  int32_t RandomizeMode() const;
  void SetRandomizeMode(int32_t mode, bool redraw);
  FourCC LastEditSpaceCode() const { return lastEditSpace_; }

  // Whether a drag's steps tell the window of their changes as they go: the wire preview is on
  // or F10 is held.
  static bool LiveChanges(CEditedDocument& doc);
  // Shows a picture of an image element now (an index outside its set is left alone).
  static void ShowPicture(CImElement* element, int32_t index);
  // The palette of an element, or null.
  static CEditPalette* Of(const CElement* element);

 private:
  static int32_t HeartbeatProc(void* palette, CCFEntryParms* parms);
  int32_t BindElements();
  int32_t KeepZoneMaps();
  int32_t Send(const char* name, const char* group, intptr_t data);
  int32_t LoadMenu(int32_t number, std::unique_ptr<CMenuTable>& out);
  void ShowHelp();

  CDocumentView* doc_ = nullptr;
  FourCC lastEditSpace_ = 0;
  bool beating_ = false;
  uint32_t lastBeat_ = 0;

  // Whose help the help line shows, and that element's value 0 then.
  int32_t helpValue_ = 0;

  std::array<CImElement*, kZonedControls> controls_{};
  CImElement* randomizeControl_ = nullptr;
  // The zone maps: the controls' first pictures as stored; the pictures themselves show opaque.
  std::array<std::unique_ptr<CImage>, kZonedControls> zoneMaps_;
  CSelectionConverter converter_;
};

// Element procedures of the palette (the framework's button-down and pointer forms).
int32_t EditPressButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t EditHoverPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t TabTextHoverPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t LibraryHoverPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t ConvertListButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
