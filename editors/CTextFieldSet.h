#pragma once
// The text fields of one dialog: edit fields laid over text elements of its canvas, in creation
// order, with the dialog's variant of the protocol (focus, Tab, arrows, pointer shape, change
// notices), the field remembered for the next bring-up and the number typed last. The element
// procedures find the set through the field an element carries.
#include <cstdint>
#include <vector>

#include "app/widgets/CEditFieldList.h"
#include "quorl/CElement.h"

class CEditField;
class CHoCanvas;
class CPaletteCanvas;
class CResourceEnv;

class CTextFieldSet {
 public:
  // The dialogs' variants, as options of one set.
  enum : uint32_t {
    kSkipDisabled = 0x1,      // disabled fields take no focus, click or key
    kTabStays = 0x2,          // Tab is claimed without moving the focus (a dialog of one field)
    kArrowSteps = 0x4,        // Up and Down step the number (see ArrowStep)
    kNotify = 0x8,            // a kind-0 notice after a step or a typed key
    kNotifyBroadcast = 0x10,  // the notice is broadcast with its data words 0
    kKeepNoValue = 0x20,      // the notice leaves the last typed value alone
    kForgetOnLeave = 0x40,    // the pointer leaving a field forgets the remembered field
    kRememberOnTab = 0x100,   // the field Tab moves to becomes the remembered one
    // With kNotify: leaving a field (Tab, a click on another field) sends its notice once more,
    // marked kFieldLeft, so that the dialog holds a typed value to its range then and not while
    // it is typed ("0." on the way to "0.5" stays as typed).
    kNotifyLeave = 0x200,
  };
  // The second data word of a notice sent as its field is left, or after an arrow stepped it.
  static constexpr intptr_t kFieldLeft = 1;
  // The class a notice carries when a field names none.
  static constexpr const char* kTextEditClass = "text edit";
  // Element names whose arrows step in interface length units with the command modifier.
  static constexpr const char* kOffsetNames[3] = {"offset x", "offset y", "offset z"};

  struct FieldParms {
    const char* name = nullptr;  // the text element
    CElement* parent = nullptr;  // searched under this element (the canvas's root when null)
    int32_t maxLength = 32000;
    int32_t alignment = 0;  // 0 left, 1 centred, 2 right
    bool multiLine = false;
    bool numeric = false;  // numbers only, centred, at most 10 characters
    const char* noticeClass = kTextEditClass;
    bool arrowSteps = true;    // in a set with kArrowSteps; a name field takes no steps
    bool lengthSteps = false;  // the command modifier steps as in an offset field
  };

  explicit CTextFieldSet(uint32_t options = 0) : options_(options) {}
  ~CTextFieldSet() { DeleteAll(); }
  CTextFieldSet(const CTextFieldSet&) = delete;
  CTextFieldSet& operator=(const CTextFieldSet&) = delete;

  // Binds the text element's procedures and lays a field over it: 0, the search's error, or 9
  // when the field cannot be made.
  int32_t Create(CHoCanvas* canvas, const FieldParms& wanted, CElement** out = nullptr);
  // A numeric field (centred, numbers only, at most 10 characters).
  int32_t CreateNumeric(CHoCanvas* canvas, const char* name, CElement** out = nullptr,
                        CElement* parent = nullptr);
  // Deletes every field (a set-up tried again starts from none).
  void DeleteAll();
  // Shows a number in a field: a whole one (within a thousandth) without decimals.
  static void ShowNumber(CEditField* field, double value);
  // Shows the number in the field over the canvas's element `name`, then either selects it all and
  // redraws it at once, or only marks it for the next redraw: a field rewritten while another one is
  // typed into must not let the next key through before this one is done.
  static void ShowNumberIn(const CHoCanvas& canvas, const char* name, double value, bool selectAll);
  // The start of its dialog's set-up: every field deleted, then StartDialogSetup (app/DialogSetup.h)
  // with `options`: 0, the first error, or kResultNotValid without a resource environment.
  int32_t StartDialog(CPaletteCanvas& dialog, CResourceEnv* env, const char* canvasName,
                      uint32_t options = 0);

  int32_t Count() const { return int32_t(entries_.size()); }
  CEditField* Field(int32_t index) const { return fields_.Field(index); }
  CElement* Element(int32_t index) const;
  int32_t IndexOf(const CElement* element) const;
  // The element a field of the set lies over, or null.
  CElement* ElementOf(const CEditField* field) const;
  CEditFieldList& Fields() { return fields_; }

  uint32_t Options() const { return options_; }
  bool Has(uint32_t option) const { return (options_ & option) != 0; }
  CElement* Remembered() const { return remembered_; }
  void SetRemembered(CElement* element) { remembered_ = element; }
  double LastValue() const { return lastValue_; }
  void SetLastValue(double value) { lastValue_ = value; }
  // The class of the notice a field's element sends.
  const char* NoticeClass(const CElement* element) const;
  // Whether Up and Down step the element's number, and in interface length steps.
  bool StepsArrows(const CElement* element) const;
  bool StepsLengths(const CElement* element) const;

  // After the dialog is brought up: the remembered field (else the first) focused alone with all
  // its text selected.
  void FocusRemembered();
  // A pointer at a canvas point, as the fields' pointer procedures see it (a dialog's heartbeat
  // passes the pointer on through this).
  void Hover(QPoint canvasPoint);
  // Repaints the fields meeting `rect` (all without one).
  void RedrawInRect(const QRect* rect) { fields_.RedrawInRect(rect); }

  // The set whose field `element` carries, or null.
  static CTextFieldSet* Of(const CElement* element);
  // True while a key the field's control processed is being handed on (only those are typed).
  bool InFieldKey() const { return inFieldKey_; }

 private:
  struct Entry {
    CElement* element;
    const char* noticeClass;
    bool arrowSteps;
    bool lengthSteps;
  };
  const Entry* EntryOf(const CElement* element) const;
  static int32_t FieldCallback(void* data, intptr_t* word, const CReceiverData& receiver);

  uint32_t options_;
  CEditFieldList fields_;
  std::vector<Entry> entries_;
  CElement* remembered_ = nullptr;
  double lastValue_ = 0;
  bool inFieldKey_ = false;
};
