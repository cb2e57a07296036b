#pragma once
// The one small floating canvas in which an exact number is typed in place of a slider or a value
// text: it opens centred over the element, modal, with the current value selected; Enter sends
// the new value back to the element, Esc drops it, Tab sends it and asks the owner to open the
// next value ("activate next te", with the target in data word 1).
#include <cstdint>

#include "app/CPaletteCanvas.h"
#include "app/widgets/CEditFieldList.h"

class CConsole;

class CTextEditPopup : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "text edit popup";
  static constexpr const char* kFieldName = "text edit field";
  static constexpr const char* kNextName = "activate next te";
  // The word of the kNextName message that is 1 when the field before is asked for (Shift+Tab).
  static constexpr int32_t kNextBackWord = 2;
  static constexpr int32_t kTagLength = 128;

  CTextEditPopup(CUICommandFunction& function, CResourceEnv* env);
  ~CTextEditPopup() override;

  // The front-most popup among the console's canvases (the program makes one), or null.
  static CTextEditPopup* On(const CConsole* console);

  int32_t SetupFromResource(CResourceEnv* env) override;
  int32_t HandleKeyDown(const CEvent& event) override;
  int32_t HandleElementMessage(CElementMessage& message) override;
  // Closes; with send the value goes back to the target element.
  void Close(bool send);
  // Closes, sends the value and asks for the next field (the one before with `back`).
  void Accept(bool back = false);
  // Shows the value in the field: whole numbers without decimals, others with two. 1 without a
  // field, else 0.
  static int32_t ShowValue(CEditField* field, float value);

  CEditField* Field() const { return fields_.Field(0); }
  float Value() const { return value_; }
  void SetValue(float value) { value_ = value; }
  // What an opening edits: the target element, the tag that comes back with the value (cut to
  // 127 characters) and the owner updated on closing.
  void Open(CElement* target, const char* tag, CPaletteCanvas* owner);
  CElement* Target() const { return target_; }
  CPaletteCanvas* Owner() const { return owner_; }
  // The last number read from the field.
  double Current() const { return current_; }
  void SetCurrent(double value) { current_ = value; }

 private:
  void SendValue(bool next, bool back = false);

  CEditFieldList fields_{32, 32};
  float value_ = 0;
  CElement* target_ = nullptr;
  CPaletteCanvas* owner_ = nullptr;
  char tag_[kTagLength] = {};
  double current_ = 0;
};

// Opens the popup over `element` with `value`; `tag` (cut to 127 characters) comes back with the
// value; `owner` is updated on closing and beats while the pointer moves over the field.
void ShowTextEditPopup(CElement* element, double value, const char* tag, CPaletteCanvas* owner);
// The last number read from the field of the console's popup (owners read the exact value here).
double TextEditPopupValue(const CConsole* console);
// The element the console's popup edits, or null.
CElement* TextEditPopupTarget(const CConsole* console);

// The field element's procedures (the key procedure is also the field's callback).
int32_t TextEditFieldKey(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t TextEditFieldClick(CElement* element, CElement** out, QPoint where, const CEvent& event);
int32_t TextEditFieldPointer(CElement* element, CElement** out, QPoint where, const CEvent& event);
