#pragma once
// The dialog that asks for the name and description of a preset about to be saved. It touches
// no preset: "ok" and "cancel" close it and travel on over the bus (group "add preset"), and the
// requester then stores the texts with StoreDescription.
#include <cstdint>

#include "app/CPaletteCanvas.h"
#include "editors/CTextFieldSet.h"

class CPresetDescr;

class CAddPresetDialog : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "add preset";
  static constexpr const char* kNameField = "preset name";
  static constexpr const char* kDescriptionField = "preset description";
  static constexpr const char* kPreview = "preset preview";
  static constexpr const char* kWidePreview = "wide preset preview";
  // Characters each text field holds.
  static constexpr int32_t kFieldLength = 256;

  CAddPresetDialog(CUICommandFunction& function, CResourceEnv* env);
  ~CAddPresetDialog() override;

  int32_t SetupFromResource(CResourceEnv* env) override;
  // Readies the dialog: the name (Windows character set; null for none) focused and selected,
  // the description empty.
  bool SetName(const char* name);
  // Both texts from the Mac Roman character set (at most 255 characters each).
  bool SetTexts(const char* name, const char* description);
  // The two texts, in Mac Roman, into the record (which cuts them to its lengths).
  bool StoreDescription(CPresetDescr& description);
  // Brings the readied dialog up with the name field alone focused, all its text selected.
  void BringUp();

  int32_t HandleElementMessage(CElementMessage& message) override;
  int32_t Notification(CElement* element, int32_t kind, void* data) override;

  CTextFieldSet& TextFields() { return fields_; }
  CEditField* NameField() const { return fields_.Field(0); }
  CEditField* DescriptionField() const { return fields_.Field(1); }
  CElement* PreviewElement() const { return preview_; }
  QRect PreviewArea() const { return previewArea_; }

 private:
  static int32_t HeartbeatProc(void* data, CCFEntryParms* parms);
  static int32_t DrawPreviewPicture(CElement* element, void* unused, CImage& image);
  // Lowers the modal level and hides, once.
  void Close();
  bool IsOwnButton(const CElementMessage& message) const;

  CTextFieldSet fields_{CTextFieldSet::kForgetOnLeave};
  CElement* preview_ = nullptr;
  QRect previewArea_{};
  bool subscribed_ = false;
};
