#pragma once
// The object attributes dialog "edit objattrs": the name, boolean mode, flags, the origin,
// offset, rotation and size of every selected object at once, their link parent and path
// position, tracking target and axis, and their animation options. It edits one record read from
// the selection when it opens and applies it with one undo action on "ok". Opened from an
// object's attr chiclet it appears at the pointer, and while the button stays down the user
// toggles options by moving over them (quick edit); the release applies and closes. It is the
// program's reader of attributes for undoing such an edit.
#include <array>
#include <cstdint>
#include <memory>

#include "app/CPaletteCanvas.h"
#include "editors/CObjectMenu.h"
#include "editors/CPathPosition.h"
#include "editors/CTextFieldSet.h"
#include "editors/ObjAttrsRecord.h"
#include "scene/CObjAttrs.h"

class C3dObject;
class CEditedDocument;
class CEditField;
class CImElement;
class CMenuTable;
class CTxElement;
class CUIController;

class CObjAttrsEditor : public CPaletteCanvas, public CAttributesReader {
 public:
  static constexpr const char* kCanvasName = "edit objattrs";
  enum : int32_t { kParentMenu = 1200, kTrackMenu = 1201, kHierarchyMenu = 333 };
  // Items of the parent and track menus beside the two every object menu has.
  enum : int32_t { kMainCameraItem = 3 };
  // Items of the hierarchy menu.
  enum : int32_t { kWorldItem = 1, kOriginItem = 2, kFoldItem = 4, kRemoveShearItem = 5 };
  // Ticks the button must stay down after the dialog appeared at the pointer for a quick edit.
  static constexpr uint32_t kQuickEditDelayTicks = 10;

  CObjAttrsEditor(CUICommandFunction& function, CResourceEnv* env, CUIController& controller);
  ~CObjAttrsEditor() override;

  int32_t SetupFromResource(CResourceEnv* env) override;
  // Reads the selection and focuses the name field; the caller brings the dialog up.
  int32_t Open();
  // The remembered field (the name field after Open) focused with its text selected; a disabled
  // one passes the focus on.
  void FocusRememberedField();
  int32_t HandleElementMessage(CElementMessage& message) override;

  void ShowControls(bool withFieldValues);
  void ShowFieldValues();
  int32_t ShowTab(int32_t tab);
  // The last typed value into the record, held to its field's range; the field shows the held
  // value, with a beep, once it is left (`left`), so that a value on its way can be typed.
  void StoreTypedValue(const char* name, bool textNotEmpty, bool left);
  void PlaceAtPointer(int32_t x, int32_t y, bool show);
  int32_t QuickEdit();
  int32_t PickCoordinateMode(QPoint desktop);
  int32_t BuildHierarchyMenu();
  // Refused (1) for values other than 0..2 (-1 lights none).
  int32_t SetTrackingAxis(int32_t axis, int32_t negative);
  // Refused (1) for values other than 0..3 (-1 lights none).
  int32_t SetAlignment(int32_t alignment);
  // With the option modifier held the mode becomes mixed, so the objects keep theirs.
  int32_t SetRepeatMode(int32_t mode);
  void ResetAfterClose();
  // Hidden and applied, at a modal level its caller lowers (a press in the document window); the
  // apply's result.
  int32_t Dismiss();

  // The record's operations, over the current document.
  int32_t ReadAttributes(CObjAttrs& record, C3dObject* object) override;
  void MergeAttributes(C3dObject* object);
  void RereadTransform();
  int32_t SyncWithSelection(bool read);
  int32_t ApplyToObject(C3dObject* object, bool& keyMade);
  void SetShowAsBoxInGroup(C3dObject* group);
  static int32_t Relink(C3dObject* object, C3dObject* newParent);

  const CObjAttrs& Record() const { return state_.record; }
  const ObjAttrsState& State() const { return state_; }
  int32_t CurrentTab() const { return tab_; }
  bool QuickEditing() const { return quickEdit_; }
  CTextFieldSet& Fields() { return fieldsA_; }
  CTextFieldSet& PathFields() { return fieldsB_; }
  const CPathPosition& PathPosition() const { return path_; }
  CMenuTable* HierarchyMenu() const { return hierarchyMenu_.get(); }
  CObjectMenu& ParentMenu() { return parentMenu_; }
  CObjectMenu& TrackMenu() { return trackMenu_; }

 private:
  CEditedDocument* Window() const;
  CImElement* Image(const char* name) const;
  CTxElement* Text(const char* name) const;
  CElement* Named(const char* name) const;
  int32_t BindControls();
  int32_t CreateFields();
  // The chiclet's press: opens at the pointer and runs a quick edit while the button is held.
  int32_t OpenAtPointer(CElementMessage& message);
  int32_t HandleOwnMessage(CElementMessage& message);
  // "ok" (apply) and "cancel": down a level, hidden, the menus dropped.
  int32_t Close(bool apply);

  // Actions the dialog's controls take (a click and a quick edit alike).
  void ToggleCheck(const char* name);
  void SetBooleanMode(int32_t mode);
  void SetTrajectory(int32_t display);
  void ToggleConstrainLock();
  void ToggleConstrainToPath();
  int32_t PopUpParentMenu(QPoint desktop);
  int32_t PopUpTrackMenu(QPoint desktop);
  void StorePathPosition(double percent);
  // An element name's place among a radio group's names, or -1.
  static int32_t RadioIndex(const char* const* names, int32_t count, const char* name);

  // Showing parts of the record.
  void ShowBooleanMode();
  void ShowLinkTexts();
  void ShowParentGroups();
  void ShowHierarchyText();
  void ShowPathPositionField(bool select);
  void ShowRadios(const char* const* names, int32_t count, int32_t value);
  void ShowTransferControls();
  void EnableOriginFields();
  void SetShown(const char* name, bool shown);
  // A number as the fields show it (two decimals only when it has a fraction); empty when mixed.
  static void ShowValueIn(CEditField* field, double value, bool uniform);
  // The text of the menu's item (1-based), or "".
  static std::string MenuItemText(const CMenuTable* menu, int32_t item);
  std::string LinkText(CObjectMenu& menu, const C3dObject* object, uint8_t valid);

  // Quick edit: the element under a canvas point among those it works with, or null.
  CElement* QuickEditTarget(QPoint local) const;
  void QuickEditAct(CElement* target, QPoint desktop);

  CUIController& controller_;
  ObjAttrsState state_;
  int32_t tab_ = 1;
  CTextFieldSet fieldsA_{CTextFieldSet::kArrowSteps | CTextFieldSet::kNotify | CTextFieldSet::kSkipDisabled |
                         CTextFieldSet::kNotifyLeave};
  CTextFieldSet fieldsB_{CTextFieldSet::kArrowSteps | CTextFieldSet::kNotify | CTextFieldSet::kSkipDisabled};
  CObjectMenu parentMenu_{kParentMenu, kMainCameraItem};
  CObjectMenu trackMenu_{kTrackMenu, kMainCameraItem};
  std::unique_ptr<CMenuTable> hierarchyMenu_;
  CPathPosition path_;
  std::array<CElement*, 3> tabContainers_{};
  CElement* litBooleanRadio_ = nullptr;
  bool quickEdit_ = false;
};
