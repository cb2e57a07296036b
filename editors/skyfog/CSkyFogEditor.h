#pragma once
// The dialog "edit skyfog": every sky and atmosphere setting of the document on three tabs (sun
// and moon, clouds, atmosphere). It edits a private copy of the sky settings record and of the
// sky's two cloud textures; "ok" stores the record as the palette's settings, writes the edited
// cloud textures into the sky and has the palette write the sky with one undo action, while
// "cancel" drops the copies. The tab last shown is shown again at the next opening. The cloud
// previews render in the heartbeat, which also follows the pointer over the drag elements.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/CPaletteCanvas.h"
#include "editors/CTextFieldSet.h"
#include "editors/skyfog/CMoonShade.h"
#include "editors/skyfog/CloudPreviewSlices.h"
#include "editors/skyfog/SkyFogFieldMap.h"
#include "math/C3dVector.h"
#include "palettes/SkyFogSettings.h"
#include "quorl/CImage.h"

class C3dTexture;
class CEditorPeers;
class CImElement;
class CSkyFogPalette;
struct SkyFogField;

class CSkyFogEditor : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "edit skyfog";
  static constexpr int32_t kCloudLayers = 2;  // 0 stratus, 1 cumulus
  // How often the heartbeat hands the pointer to the elements' pointer procedures.
  static constexpr uint32_t kPointerBeatTicks = 2;
  // The wind knob's distance from the dial's centre, and its picture's offset from its centre.
  static constexpr double kWindKnobRadius = 19.5;
  static constexpr int32_t kWindKnobLeft = 7, kWindKnobTop = 6;

  CSkyFogEditor(CUICommandFunction& function, CResourceEnv* env, CEditorPeers& peers);
  ~CSkyFogEditor() override;

  // Builds the canvas in the middle of the console, binds the buttons, tabs and checks and lays
  // each tab's numeric fields (a field that cannot be made is skipped); 13 when the heartbeat
  // cannot be subscribed.
  int32_t SetupFromResource(CResourceEnv* env) override;
  // Loads the working copies from `settings` and the document's sky and shows every control on
  // the tab last shown.
  int32_t Open(const SkyFogSettings& settings);
  // Brings the dialog up with the current tab's first field focused.
  void BringUp();
  // Shows tab 1-3; another number shows the current tab again. 0.
  int32_t SelectTab(int32_t tab);
  int32_t HandleElementMessage(CElementMessage& message) override;
  // What "ok" does once the dialog is down: 0 or the palette's write error.
  int32_t Apply();
  // The palette's settings become a copy of `settings` (undo of sky changes does the same).
  void StoreSkySettings(const SkyFogSettings& settings);
  // The canvas drawn again, then the current tab's fields inside `local` (all without one);
  // nothing while the dialog is hidden.
  void Repaint(const QRect* local = nullptr);
  // Where the deep texture editor is asked for (the program's peers unless replaced).
  void SetPeers(CEditorPeers* peers) {
    if (peers) peers_ = peers;
  }

  static int32_t HeartbeatCallback(void* data, CCFEntryParms* parms);
  // The pending preview slices while the clouds tab is shown, giving way to queued input as
  // `ticks` measures the time (the process clock in the heartbeat).
  void RenderCloudPreviews();
  void RenderCloudPreviews(const CloudTicks& ticks);
  // One slice of a layer's preview (0 stratus, 1 cumulus): 0 when its time ran out inside a pass,
  // 26 when a pass ended or nothing was left, 1 without the preview element or the copy.
  int32_t RenderCloudPreviewSlice(int32_t which);
  // A layer's preview state as its element keeps it.
  CloudPreviewState CloudPreview(int32_t which) const;
  // The pointer procedure of the drag elements: their cursor while the pointer is over them.
  static int32_t SkyItemPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
  // The drag element the pointer is over (the editor's pointer record), or null.
  CElement* Hovered() const { return hovered_; }

  int32_t CurrentTab() const { return tab_; }
  // The wind bars' drawn widths in pixels.
  int32_t WindBarWidth(bool turbulence) const;
  int32_t SelectedCloud() const { return selectedCloud_; }
  const SkyFogSettings& Working() const { return working_; }
  int32_t SunPosition(int32_t axis) const { return sunPosition_[size_t(axis)]; }
  bool CloudEdited(int32_t layer) const { return edited_[size_t(layer)]; }
  const C3dTexture* CloudCopy(int32_t layer) const { return clouds_[size_t(layer)].get(); }
  CTextFieldSet& Fields(int32_t tab) { return *fields_[size_t(tab - 1)]; }
  // An element of the tabs by name (a check, a field's text element), or null.
  CElement* FindInTabs(const char* name) const;
  CImElement* Check(const char* name) const;
  bool CheckOn(const char* name) const;
  const C3dVector& PhaseDirection() const { return phase_; }
  const CMoonShade& Moon() const { return moon_; }
  // Redraws the moon phase control: the plain or the moon picture, lit by the phase when on.
  void DrawMoon();
  // A pointer movement on the moon phase control, and the drag a press there starts (nothing
  // for a press off the disc or with the phase off).
  void MovePhase(int32_t dx, int32_t dy);
  void DragPhase(QPoint press);
  // The wind direction knob dragged around the dial from a press at `press` (desktop).
  void DragWindDirection(QPoint press);

 private:
  CSkyFogPalette* Palette() const;
  CElement* Container(int32_t tab) const { return containers_[size_t(tab - 1)]; }
  int32_t BindTab(int32_t tab);
  void FocusFirstField();
  // A readout of the map's entry: its value shown (two decimals with a fraction), or the field
  // disabled and blank.
  void ShowFieldValue(const char* name, double value);
  void ShowField(const char* name);
  void DisableTextField(const char* name);
  void SetCheck(const char* name, bool on);
  // The last typed value into the working settings, held to its field's range; the field shows
  // the held value, with a beep, once it is left (`left`), so that a value on its way can be typed.
  void StoreTypedValue(const char* name, bool left);
  void Refresh();
  void RefreshSunMoon();
  void ShowIllusion();
  void ShowRings();
  void ShowPhase();
  void ShowRainbows();
  void ShowVolumetric();
  void ShowBlend();
  void RefreshClouds();
  void RefreshAtmosphere();
  void HandleSunMoonTab(const char* name);
  void HandleCloudsTab(const char* name);
  void HandleAtmosphereTab(const char* name);
  void LoadSunPosition();
  void CopyCloudsFromSky();
  void CopyCloudFromSky(int32_t layer);
  // The layer's colour chips from its copy's colour map (hidden without one).
  void RefreshCloudColors(int32_t layer);
  // A change of the selected copy, which is then edited and prepared again.
  void ChangeSelectedCloud(const std::function<void(C3dTexture&)>& change);
  // The selected copy back from the document's sky, no longer edited.
  void ResetCloud();
  // A colour chip's new colour (kinds 2 and 3): that layer's colour map, which is then edited.
  void ChipColour(const char* name, uint32_t colour);
  // The wind bars cut to their value's share of their full width.
  void SizeWindBars();
  // The knob on the dial's circle in the direction (ux, uy), y downwards.
  void PlaceWindKnob(double ux, double uy);
  void PlaceWindKnobAt(int32_t degrees);
  CImElement* CloudPreviewElement(int32_t which) const;
  void RestartCloudPreview(int32_t which);
  // "cloud editor": the deep texture editor on the selected copy; its answer edits that layer
  // unless it was cancelled.
  void EditCloud();
  void TakeEditedCloud(const CElementMessage& answer);
  void Heartbeat();
  // The pointer procedures of the element under the pointer and of the one it left.
  void FollowPointer();
  int32_t ItemPointer(CElement* element, QPoint where);
  // The sun direction "ok" stores: the unit vector of the position, or `old` for none.
  C3dVector SunDirectionFromPosition(const C3dVector& old) const;

  // One axis of a value drag: the value, its range and the field that shows it.
  struct DragAxis {
    int32_t* value = nullptr;
    int32_t minimum = 0, maximum = 0;
    const char* field = nullptr;
  };
  // Follows the pinned pointer while the button is held; `step` runs after each change.
  void ValueDrag(const DragAxis& horizontal, const DragAxis& vertical, const std::function<void()>& step);
  // Starts the drag a press on a drag element asks for, when its group is on.
  void DragItem(const char* name);
  int32_t LoadMoonPictures(CResourceEnv& env);

  CEditorPeers* peers_;
  bool subscribed_ = false;
  int32_t tab_ = 1;
  SkyFogSettings working_;
  std::array<int32_t, 3> sunPosition_{};
  std::array<std::unique_ptr<CTextFieldSet>, 3> fields_;
  std::array<CElement*, 3> containers_{};
  std::array<std::unique_ptr<C3dTexture>, kCloudLayers> clouds_;
  std::array<bool, kCloudLayers> edited_{};
  int32_t selectedCloud_ = 0;
  C3dVector phase_{0.0, 0.0, -1.0};
  CMoonShade moon_;
  std::array<std::unique_ptr<CImage>, 2> moonPictures_;
  std::unique_ptr<CImage> moonMask_;
  CImElement* moonControl_ = nullptr;
  // The wind bars' full rectangles (parent coordinates), kept at set-up.
  QRect speedBar_{}, turbulenceBar_{};
  // The pictures the previews render into.
  std::array<CImage, kCloudLayers> previewPictures_;
  // The layer whose copy the deep texture editor has, or -1.
  int32_t cloudInTextureEditor_ = -1;
  CElement* hovered_ = nullptr;
  CElement* lastPointerHit_ = nullptr;
  uint32_t lastPointerBeat_ = 0;

 public:
  // Phase direction from a moon phase angle and tilt in degrees, for a control of `radius` pixels.
  static C3dVector PhaseVectorFromAngles(int32_t angle, int32_t tilt, int32_t radius);
  // Angle and tilt in whole degrees from a phase direction; the tilt stays `oldTilt` where the
  // direction cannot give one (angle 0 or 180).
  static void AnglesFromPhaseVector(const C3dVector& phase, int32_t oldTilt, int32_t radius, int32_t& angle,
                                    int32_t& tilt);
};
