#pragma once
// The dialog "edit camera": one camera's name, placement, lens and display flags, and for the
// main camera its links and animation display. The main camera is edited from the attributes
// command and from a camera chiclet (then at the pointer, and while the button stays down the
// user changes options by moving over them; the release applies and closes); the view camera is
// edited from the control palette. It works on a copy and writes the camera on "ok" only,
// keying what changed under auto-key. Its changes are not undoable.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/CPaletteCanvas.h"
#include "editors/CObjectMenu.h"
#include "editors/CPathPosition.h"
#include "editors/CTextFieldSet.h"
#include "editors/CameraEditorState.h"

class C3dBaseCamera;
class C3dObject;
class CEditedDocument;
class CEditorPeers;
class CImElement;
class CMenuTable;
class CTxElement;
class CUIController;

class CCameraEditor : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "edit camera";
  enum : int32_t { kParentMenu = 1202, kTrackMenu = 1203, kReferenceMenu = 301 };
  enum : int32_t { kWorldReference = 1, kOriginReference = 2 };
  // The thirteen numeric fields of the first tab, in their order.
  static constexpr int32_t kFieldCount = 13;
  static constexpr const char* kFieldNames[kFieldCount] = {
      "origin x", "origin y", "origin z",      "offset x", "offset y", "offset z", "rotate x",
      "rotate y", "rotate z", "field of view", "pan v",    "pan h",    "scale"};
  static constexpr const char* kModeRadios[4] = {"trackball check", "center check", "tripod check",
                                                 "free check"};
  static constexpr const char* kTrajectoryRadios[3] = {"anim check traj hide", "anim check traj show select",
                                                       "anim check traj show always"};
  static constexpr const char* kAlignRadios[4] = {"anim check align to none", "anim check align to traj",
                                                  "anim check align with twist", "anim check auto bank"};
  static constexpr const char* kRepeatRadios[4] = {"anim check one", "anim check repeat",
                                                   "anim check pendulum", "anim check circular"};
  static constexpr const char* kTabs[3] = {"tab 1", "tab 2", "tab 3"};
  // One model unit shows as 10.24.
  static constexpr double kShownPerModelUnit = 10.24;
  static constexpr double kDegreesPerRadian = 57.29577951308;
  static constexpr double kRadiansPerDegree = 0.01745329251994;
  static constexpr double kLengthBound = 99999, kRotateBound = 999, kPanBound = 99999;
  static constexpr double kFovMin = 1, kFovMax = 180, kScaleMin = 1, kScaleMax = 1000;
  // Ticks a press must stay down after the dialog appeared at the pointer for a drag-through.
  static constexpr uint32_t kDragThroughDelayTicks = 10;
  // The camera's pending-transform bits the apply keys.
  static constexpr uint32_t kPendingMove = 0x4, kPendingRotate = 0x8;
  // The director camera's navigation flags, and the bit telling any of the first three.
  static constexpr uint32_t kModeFlags[4] = {0x2000, 0x4000, 0x8000, 0x10000};
  static constexpr uint32_t kAnyTurnMode = 0x20000;

  CCameraEditor(CUICommandFunction& function, CResourceEnv* env, CUIController& controller,
                CEditorPeers& peers);
  ~CCameraEditor() override;

  int32_t SetupFromResource(CResourceEnv* env) override;
  // Brings the dialog up and focuses "origin x" with its text selected.
  int32_t Open();
  // Loads the main camera (`mainCamera`) or the current view camera; 6 without a document.
  int32_t LoadCamera(bool mainCamera);
  int32_t HandleElementMessage(CElementMessage& message) override;
  // The last typed number into the state, held to the field's range; the field shows the held
  // value, with a beep, once it is left (`left`). 1 for names it does not know.
  int32_t StoreTypedValue(const char* name, bool left);
  void Refresh(bool withFields);
  int32_t ShowTab(int32_t tab);
  // Writes the state into the camera: 0, or the error of a link or of the path.
  int32_t Apply();
  // The reference back to world, its text shown, the popups' menus dropped.
  void ResetReference();
  int32_t DragThrough();

  const CameraEditorState& State() const { return state_; }
  int32_t CurrentTab() const { return tab_; }
  int32_t Reference() const { return reference_; }
  bool ConstrainLock() const { return constrainLock_; }
  bool CameraUp() const { return cameraUp_; }
  C3dBaseCamera* Camera() const { return camera_; }
  CTextFieldSet& Fields() { return fields_; }
  CTextFieldSet& PathFields() { return pathFields_; }
  CObjectMenu& ParentMenu() { return parentMenu_; }
  CObjectMenu& TrackMenu() { return trackMenu_; }
  CMenuTable* ReferenceMenu() const { return referenceMenu_.get(); }

 private:
  CEditedDocument* Window() const;
  CElement* Named(const char* name) const;
  CImElement* Image(const char* name) const;
  CTxElement* Text(const char* name) const;
  int32_t CreateFields();
  int32_t OpenFromMessage(CElementMessage& message);
  int32_t HandleOwnMessage(CElementMessage& message);
  int32_t Close(bool apply);
  void FocusOriginX();
  void SetShown(const char* name, bool shown);

  // Loading and showing.
  void LoadLinks(C3dBaseCamera& camera);
  void ShowField(int32_t index);
  void ShowFields();
  void ShowModeRadios();
  void EnableOriginFields(bool enabled);
  void ShowChecks();
  void ShowLinkControls();
  void ShowPathGroups();
  void ShowAnimControls();
  void ShowRadios(const char* const* names, int32_t count, int32_t value);
  void ShowReferenceText();
  std::string LinkText(CObjectMenu& menu, const C3dObject* object, uint8_t chosen);
  double* FieldValue(int32_t index);

  // Actions of the controls (a click and a drag-through alike).
  void SetMode(int32_t mode);
  bool ToggleCheck(const char* name);
  void ToggleConstrainToPath();
  void PopUpParentMenu(QPoint desktop);
  void PopUpTrackMenu(QPoint desktop);
  void StorePathPercent(double percent);
  void SetRepeat(int32_t repeat);
  int32_t PickReference(QPoint desktop);
  void TakeReferenceValues(int32_t reference);
  C3dObject* ValidPathParent() const;

  // Apply steps.
  int32_t ApplyLinks(CEditedDocument& window, bool autoKey, double now, bool& onPath);
  void ApplyDisplayFlags();
  int32_t KeyChanges(double now, bool& keyMade);

  CElement* DragTarget(QPoint local) const;
  void DragAct(CElement* target, QPoint desktop);

  CUIController& controller_;
  CEditorPeers& peers_;
  CameraEditorState state_;
  CameraEditorState saved_;
  C3dBaseCamera* camera_ = nullptr;
  QPoint documentSize_{};
  int32_t tab_ = 1;
  int32_t reference_ = kWorldReference;
  C3dObject* referenceObject_ = nullptr;
  bool constrainLock_ = false;
  bool cameraUp_ = false;
  CTextFieldSet fields_{CTextFieldSet::kArrowSteps | CTextFieldSet::kNotify | CTextFieldSet::kSkipDisabled |
                        CTextFieldSet::kNotifyLeave};
  CTextFieldSet pathFields_{CTextFieldSet::kArrowSteps | CTextFieldSet::kNotify |
                            CTextFieldSet::kSkipDisabled};
  CObjectMenu parentMenu_{kParentMenu};
  CObjectMenu trackMenu_{kTrackMenu};
  std::unique_ptr<CMenuTable> referenceMenu_;
  CPathPosition path_;
  std::array<CElement*, 3> tabContainers_{};
};
