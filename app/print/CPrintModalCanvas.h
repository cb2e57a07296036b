#pragma once
// What the page set-up and the print dialog share: a canvas built from the application's
// resources, run modally in the middle of the console (presses elsewhere and every other event
// are dropped while it runs), its push buttons, check boxes, radio buttons and number fields.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "quorl/CHoCanvas.h"

class CTxElement;

class CPrintModalCanvas : public CHoCanvas {
 public:
  enum Control : int32_t { kButton = 1, kCheckBox, kRadio, kNumberField, kGroup, kList };
  // Digits a number field takes: every value fits an int32.
  static constexpr size_t kFieldDigits = 9;

  CPrintModalCanvas(const std::string& name, CConsole* console);

  // Builds the canvas from the application's resources: 0, or 26 when it cannot be made.
  int32_t Build();
  // Shows the canvas and runs until a press or key ends it: the result it ended with; 24 when
  // a finished headless script leaves nothing to answer it. A scripted answer for a modal
  // dialog is taken at once instead: Scripted decides what it means.
  int32_t RunModal();

  int32_t Notification(CElement* element, int32_t kind, void* data) override;
  int32_t HandleKeyDown(const CEvent& event) override;

  // The field that takes typed digits (null when none). A field given the focus shows its value
  // selected, and the first digit typed (or Backspace) replaces it, as Ctrl+A selects it again.
  CTxElement* FocusedField() const { return focus_; }
  void SetFocusedField(CTxElement* field);
  // Selects the focused field's whole value.
  void SelectFieldText();
  bool Checked(const char* name) const;
  void SetChecked(const char* name, bool on);
  // A field's text read as an unsigned number: 0 when it is not one (or does not fit an int32).
  static int32_t ReadUnsigned(const std::string& text);
  // Text of a named text element ("" when there is none).
  std::string FieldText(const char* name) const;
  void SetFieldText(const char* name, const std::string& text);

 protected:
  // The dialog's own parts once it is built (binding controls, showing the values).
  virtual int32_t Prepared() = 0;
  virtual void Pressed(CElement* element) = 0;
  // Enter presses the default button; a scripted answer (1 for OK) is handled here.
  virtual void Confirmed() = 0;
  virtual int32_t Scripted(int32_t answer) = 0;
  // Lets the dialog take a key first (list moves): true when taken.
  virtual bool Key(const CEvent&) { return false; }
  // Binds a control's look and press; false when the canvas has no element of that name.
  bool Bind(const char* name, Control kind);
  // Selects one radio button of a group, clearing the others.
  void SelectRadio(const char* name, std::initializer_list<const char*> group);
  void EndModal(int32_t result);
  // A message box over the dialog, which stays open, the focused field's value selected again.
  void Alert(const std::string& text, const std::string& caption);
  // The message that a number of copies below 1 is refused.
  void RefuseCopies();
  CElement* Named(const char* name) const;
  // Where the last press was, in canvas coordinates.
  QPoint LastPress() const { return lastPress_; }

 private:
  QPoint lastPress_{};
  bool ended_ = false;
  int32_t result_ = 0;
  CTxElement* focus_ = nullptr;
};
