#pragma once
// Asks for a picture texture's name: a one-line field over "save text edit" that keeps at most
// 31 characters (a longer text is cut back with a beep), an info line chosen from its text list,
// and "save ok" and "save cancel", which the requester answers.
#include <cstdint>
#include <memory>

#include "app/CPaletteCanvas.h"
#include "app/widgets/CEditField.h"

class CTxElement;

class CSaveNewTextureDialog : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "save new texture";
  static constexpr const char* kFieldName = "save text edit";
  static constexpr const char* kInfoName = "save info text";
  // The longest name kept, and the most characters the field lets one type.
  static constexpr int32_t kMaxNameLength = 31;
  static constexpr int32_t kTypedLimit = 64;
  // Info texts: 1 asks for a picture's new name.
  enum : int32_t { kInfoRename = 1, kInfoNameNeeded = 2 };

  CSaveNewTextureDialog(CUICommandFunction& function, CResourceEnv* env);
  ~CSaveNewTextureDialog() override;

  // Builds the canvas, binds the buttons and makes the name field (9 when it cannot be made).
  int32_t SetupFromResource(CResourceEnv* env) override;
  // Shows text `index` of the info line's list, centred; 0.
  int32_t SetInfoText(int32_t index);
  // Puts `name` (when given) into the field, brings the prompt up and selects the whole name; 0.
  int32_t Open(const char* name);
  // The field's change message: an empty name is refused (26), a long one cut to 31 characters
  // with a beep (26); everything else goes to the requester.
  int32_t HandleElementMessage(CElementMessage& message) override;

  CEditField* Field() const { return field_.get(); }

 private:
  std::unique_ptr<CEditField> field_;
  CElement* fieldElement_ = nullptr;
  CTxElement* info_ = nullptr;
};

// The name field element's procedures: a press focuses the field, the pointer shows the I-beam
// over the focused field, keys typed into it send the element's change message.
int32_t SaveNameFieldButtonDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t SaveNameFieldPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t SaveNameFieldKeyDown(CElement* element, CElement** out, QPoint where, const CEvent& event);
