#pragma once
// The dialog "edit tori": the tube thickness of the selected tori with a live wireframe preview.
// The edited value is the minor radius in 1/256 units; a drag keeps the outer radius (the major
// radius shrinks as the tube grows) unless the option modifier is held. "ok" writes the radii
// that changed into every selected torus under one undo action and auto-keys them.
#include <cstdint>
#include <memory>

#include "app/CPaletteCanvas.h"
#include "editors/CTextFieldSet.h"
#include "scene/CObjectTable.h"

class C3dBaseCamera;
class C3dTorusType;
class CEditedDocument;
class CImage;
class CUIController;
class CWireframeView;

class CTorusEditor : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "edit tori";
  // Model units per edited unit.
  static constexpr double kUnit = 1.0 / 256.0;
  static constexpr int32_t kMinValue = 1, kMaxValue = 512;

  struct Radii {
    double major = 3.0, minor = 1.0, outer = 4.0;
  };

  CTorusEditor(CUICommandFunction& function, CResourceEnv* env, CUIController& controller);
  ~CTorusEditor() override;

  int32_t SetupFromResource(CResourceEnv* env) override;
  int32_t Open();
  int32_t HandleElementMessage(CElementMessage& message) override;
  static int32_t Heartbeat(void* data, CCFEntryParms* parms);
  // The press on the preview: the pointer's horizontal movement changes the edited value within
  // 1 and the outer radius x 128 (with the option modifier the major radius x 256).
  static int32_t DragTorusRadius(CElement* element, CElement** out, QPoint where, const CEvent& event);

  int32_t SyncRadii(bool read);
  // The tube radius field takes the keys, its text selected, so that a radius typed at once
  // replaces it (once the editor is up).
  void FocusRadiusField();
  int32_t DrawPreview();
  // The typed value into the edited one, held to 1..512; the field shows the held value, with a
  // beep, once it is left (`left`), so that a value on its way can be typed.
  void StoreTypedValue(double value, bool left);
  // The drag's last value (as its kind-2 message gives it) becomes the minor radius.
  void TakeDraggedValue();

  const Radii& Current() const { return radii_; }
  const Radii& Baseline() const { return baseline_; }
  int32_t EditedValue() const;
  C3dTorusType* PreviewTorus() const { return torus_.get(); }
  CTextFieldSet& Fields() { return fields_; }

 private:
  CEditedDocument* Window() const;
  CElement* Named(const char* name) const;
  int32_t SetupPreviewScene();
  void SetupPreviewCamera();
  int32_t CreatePreviewTorus();
  void ShowValue();
  int32_t Close(bool apply);

  CUIController& controller_;
  CTextFieldSet fields_;
  Radii radii_;
  Radii baseline_;
  CObjectTable objects_;
  std::unique_ptr<C3dBaseCamera> camera_;
  std::unique_ptr<C3dTorusType> torus_;
  std::unique_ptr<CWireframeView> view_;
  std::unique_ptr<CImage> background_;
  bool subscribed_ = false;
};
