#pragma once
// The dialog "edit family": the 25 colour families as chiclets. Opened at the pointer from the
// family chiclet while objects are selected, it renames and recolours the chosen family (for the
// rest of the run) and gives it to every selected object, group members at any depth, on "ok" or
// when a press dragged over the chiclets is released. It records no undo.
#include <array>
#include <cstdint>

#include "app/CPaletteCanvas.h"
#include "editors/CTextFieldSet.h"

class C3dObject;
class CEditedDocument;
class CFamilyTable;
class CImElement;

class CFamilyEditor : public CPaletteCanvas {
 public:
  static constexpr const char* kCanvasName = "edit family";
  static constexpr int32_t kChicletCount = 25;
  // Ticks the press must stay down after the dialog appeared for a drag choice.
  static constexpr uint32_t kDragChoiceDelayTicks = 10;
  static constexpr uint32_t kPickerGrey = 0xC0C0C0;
  static constexpr uint32_t kChosenFrame = 0xFF0000, kOtherFrame = 0x000000;

  // Names the table's families from the resource list "family names", when it can be read.
  CFamilyEditor(CUICommandFunction& function, CResourceEnv* env, CFamilyTable& table);
  ~CFamilyEditor() override;

  int32_t SetupFromResource(CResourceEnv* env) override;
  // The document whose selection the editor assigns to.
  void SetDocument(CEditedDocument* window) { window_ = window; }
  int32_t HandleElementMessage(CElementMessage& message) override;
  // The chiclet of family `index` becomes the chosen one.
  void Choose(int32_t index);
  // Gives the chosen family to the selection (group members at any depth).
  void AssignToSelection();
  int32_t Chosen() const { return chosen_; }
  CTextFieldSet& Fields() { return fields_; }
  CImElement* Chiclet(int32_t index) const;

 private:
  static int32_t ChicletPress(CElement* element, CElement** out, QPoint where, const CEvent& event);
  void NameFamilies(CResourceEnv* env);
  void DrawChiclet(int32_t index);
  void ShowChosen();
  // The colour swatch shows the chosen family's colour.
  void ShowSwatch();
  void StoreName();
  int32_t Open();
  int32_t DragChoice();
  void Close(bool assign);
  // Gives the chosen family to the object and, in a group, its members; whether any changed.
  bool AssignTo(C3dObject* object, uint32_t color);

  CFamilyTable& table_;
  CEditedDocument* window_ = nullptr;
  int32_t chosen_ = 0;
  std::array<CImElement*, kChicletCount> chiclets_{};
  CTextFieldSet fields_{CTextFieldSet::kTabStays | CTextFieldSet::kNotify | CTextFieldSet::kKeepNoValue};
};
