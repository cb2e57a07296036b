#pragma once
// The dialog "doc setup": the document's size in pixels and its aspect, the render resolution as
// a multiple of that size, anti-aliasing and the render report, for a new document or for the
// open one. It works on its own copy; "ok" queues the size change for the document window (a
// new document, or the open one resized) and hands the window the render options.
#include <array>
#include <cstdint>
#include <functional>

#include "app/CPaletteCanvas.h"
#include "editors/CTextFieldSet.h"
#include "editors/DocSetupSizes.h"

class CDocumentView;
class CEditField;
class CEditorPeers;
class CTxElement;
class CUIController;

class CDocSetupDialog : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "doc setup";
  // The classes the dialog's own procedures give the messages of presets and resolutions.
  static constexpr const char* kPresetClass = "doc size";
  static constexpr const char* kResolutionClass = "render res";
  static constexpr int32_t kResolutionCount = 7;
  // The entry of the document size itself.
  static constexpr int32_t kUnitResolution = 2;
  static constexpr float kResolutionFactors[kResolutionCount] = {0.25f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 4.0f};
  // Where the size's message goes: false when it could not be queued.
  using Deferral = std::function<bool(const CElementMessage&)>;

  struct Resolution {
    CTxElement* choice = nullptr;
    CTxElement* title = nullptr;
    CImElement* band = nullptr;  // lit behind a chosen entry
    int32_t width = 0;
    int32_t height = 0;
    bool selected = false;
  };

  CDocSetupDialog(CUICommandFunction& function, CResourceEnv* env, CUIController& controller,
                  CEditorPeers& peers);
  ~CDocSetupDialog() override;

  // Builds the canvas and binds the buttons, presets, resolutions, checks and the four fields.
  int32_t SetupFromResource(CResourceEnv* env) override;
  // Readies the dialog for a document: its title (the new-document title when null), the sizes
  // and options of the current document window.
  void SetTitle(const char* title, bool newDocument);
  // Centres the dialog, brings it up and focuses the width with its text selected.
  int32_t Open();
  // A preset's size and aspect (null: the current size, its aspect recomputed); `show` shows
  // them with the x1 entry chosen when a preset was named.
  void ApplyPreset(const char* presetName, bool show);
  // The last typed number into the named field's value, held to its range; the field shows the
  // held value, with a beep, once it is left (`left`), so that "0." of "0.5" can be typed.
  void StoreTypedValue(const char* name, bool left);
  // The values into the checks and the resolution entries (and the fields with `writeFields`);
  // `selectUnit` chooses the x1 entry, `matchRender` the entry equal to the render size.
  void ShowValues(bool writeFields, bool selectUnit, bool matchRender);
  int32_t HandleElementMessage(CElementMessage& message) override;

  // Instead of the bus's deferred queue (which a null deferral restores).
  void SetDeferral(Deferral deferral) { deferral_ = std::move(deferral); }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  float AspectX() const { return aspectX_; }
  float AspectY() const { return aspectY_; }
  QPoint RenderSize() const { return render_; }
  bool NewDocument() const { return newDocument_; }
  bool AntiAliasNormal() const { return aaNormal_; }
  bool AntiAliasFine() const { return aaFine_; }
  bool Report() const { return report_; }
  bool Constrain() const { return constrain_; }
  const Resolution& Entry(int32_t index) const { return resolutions_[size_t(index)]; }
  int32_t CurrentResolution() const { return current_; }
  CTextFieldSet& Fields() { return fields_; }
  // The anti-aliasing code the options give: 'anl0', 'anl1' or 'anti'.
  int32_t AntiAliasCode() const;

  // Button-down procedures of the presets and the resolution entries.
  static int32_t PresetButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
  static int32_t ResolutionButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);

 private:
  CDocumentView* Window() const;
  int32_t ResolutionIndex(const CElement* element) const;
  void Highlight(int32_t index, bool on);
  void ChooseResolution(int32_t index);
  void ShowField(const char* name, double value, bool selectAll);
  CEditField* FieldNamed(const char* name) const;
  // The value a field's name stands for (width, height, an aspect): false for another name.
  bool TakenValue(const char* name, double& value) const;
  // "ok": the focused field, when its text is no number or beyond what was taken from it, shows
  // the value taken, with a beep.
  void ShowHeldAtOk();
  void ShowCheck(const char* name, bool on);
  void ShowDocTitle(const char* title);
  void ToggleAntiAlias();
  // "ok": the size queued first; the options only once it is.
  int32_t Confirm();
  QPoint ChosenRenderSize() const;

  CUIController& controller_;
  CEditorPeers& peers_;
  CTextFieldSet fields_;
  std::array<Resolution, kResolutionCount> resolutions_{};
  int32_t current_ = kUnitResolution;
  int32_t width_ = 480, height_ = 360;
  float aspectX_ = 4, aspectY_ = 3;
  QPoint render_{480, 360};
  bool newDocument_ = true;
  bool aaNormal_ = false, aaFine_ = false, report_ = false;
  bool constrain_ = true;
  bool aaOn_ = false;  // the "check aa" look
  Deferral deferral_;
};
