#pragma once
// The floating palette of buttons that create scene objects. Each button is named after the kind
// of object it makes; pressing it sends the button's message and the document window creates,
// places, names and selects the object. The palette shares a row of tabs with the edit and the
// sky & fog palettes, and its "plopup" buttons open the preset libraries.
#include <cstdint>

#include "app/CPaletteCanvas.h"
#include "palettes/CPaletteHover.h"
#include "quorl/QuorlTypes.h"

class CImElement;
class CUIController;

class CCreatePalette : public CPaletteCanvas, public CPaletteHover {
 public:
  static constexpr const char* kCanvasName = "create palette";
  static constexpr const char* kOwnTab = "create text";
  // The menu a held plane button pops up, and the choice that keeps the flat plane.
  static constexpr int32_t kPlaneMenu = 444;
  static constexpr FourCC kPlaneChoice = MakeFourCC("srfc");
  // What a plane button's message carries in its variant word.
  enum : int32_t { kFlatPlane = 0, kSlab = 1 };
  // Timing, in ticks: a plane button held longer than this pops its menu up; the pressed picture
  // stays at least this long; the pulse's interval.
  static constexpr uint32_t kPlaneHoldTicks = 10;
  static constexpr uint32_t kPressTicks = 2;
  static constexpr uint32_t kPulseTicks = 2;
  static constexpr int32_t kCursorSpaceDrag = 108;

  CCreatePalette(CUICommandFunction& function, CResourceEnv* env, CUIController* controller);
  ~CCreatePalette() override;

  int32_t SetupFromResource(CResourceEnv* env) override;
  int32_t HandleElementMessage(CElementMessage& message) override;
  // The heartbeat's work: the hover under the pointer and its help lines.
  int32_t Pulse();

  CElement* HoveredElement() const { return hovered_; }

 private:
  static int32_t PulseProc(void* palette, CCFEntryParms* parms);
  static CCreatePalette* Of(const CElement* element);

  // Element procedures.
  static int32_t CreatePress(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t PlanePress(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t GlowHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t PlopupHover(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t TabLabelHover(CElement* element, CElement** out, QPoint where, const CEvent& event);

  int32_t PressPlane(CImElement* element, const CEvent& event);
  // The plane variant chosen from the held button's menu: 0 without a choice.
  int32_t ChoosePlaneVariant(QPoint desktop);
  int32_t Send(CElement* element, int32_t variant);
  // A hover that flashes the element once as it starts; a `seeThrough` one (a tab's label) shows
  // through again at the next redraw and leaves the hover's answer to what lies under it.
  int32_t FlashHover(CElement* element, QPoint where, bool seeThrough);
  int32_t ShowHoverLines(const CElement* element);

  CUIController* controller_;
  uint32_t lastPulse_ = 0;
  bool pulsing_ = false;
};
