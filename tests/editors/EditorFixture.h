#pragma once
// The program on the headless backend with the editors wired as start-up wires them, a recorder
// first on the bus (it sees every broadcast before any canvas, as a requester that joined early
// would), and a small dialog of three text fields with "ok" and "cancel" for the text-field
// protocol. Steps run on the virtual clock once the splash screen is gone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../palettes/PaletteFixture.h"
#include "app/ButtonBehaviours.h"
#include "app/CUIController.h"
#include "app/ElementBinding.h"
#include "editors/CEditorProgramPeers.h"
#include "editors/CTextFieldSet.h"
#include "quorl/CImElement.h"

// Three text fields ("first", "offset y", "third") under "fields", "ok" (Return) and "cancel"
// (Escape), and the notices it receives.
class FieldsDialog : public CPaletteCanvas {
 public:
  static constexpr const char* kName = "fields dialog";

  FieldsDialog(CUICommandFunction& f, uint32_t options) : CPaletteCanvas(f, nullptr, kName), set(options) {
    SetLocation({100, 100, 300, 420});
    auto* root = new CElement("root", 'e', Local());
    Elements().SetRoot(root);
    root->SetCanvas(this);
    group = Add(root, new CElement("fields", 'e', {10, 10, 310, 110}));
    const char* names[] = {"first", "offset y", "third"};
    for (int i = 0; i < 3; ++i) Add(group, new CElement(names[i], 'e', {10, 10 + 30 * i, 110, 30 + 30 * i}));
    Add(root, new CImElement("cancel", {120, 10, 160, 50}));
    Add(root, new CImElement("ok", {120, 100, 160, 140}));
    BindElement(this, "ok", PressButtonDown, nullptr, PressOnReturnKey);
    BindElement(this, "cancel", PressButtonDown, nullptr, PressOnEscapeKey);
    for (const char* name : names) {
      CTextFieldSet::FieldParms parms;
      parms.name = name;
      parms.numeric = true;
      set.Create(this, parms);
    }
  }
  int32_t SetupFromResource(CResourceEnv*) override { return 0; }
  int32_t HandleElementMessage(CElementMessage& m) override {
    Seen s{m.elementName ? m.elementName : "", m.className ? m.className : "", m.data[0], m.IsBroadcast()};
    seen.push_back(s);
    return 0;
  }
  CEditField* Field(int i) const { return set.Field(i); }
  CElement* FieldElement(int i) const { return set.Element(i); }
  // The one focused field's index, -1 for none, -2 when more than one control has the focus.
  int Focused() const {
    int found = -1;
    for (int i = 0; i < set.Count(); ++i)
      if (set.Field(i)->Window()->HasFocus()) found = found == -1 ? i : -2;
    return found;
  }
  QPoint DesktopCentre(const CElement* e) {
    const QRect r = e->PhLocation();
    return LocalToQuorlDesktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }

  struct Seen {
    std::string name, cls;
    intptr_t word0;
    bool broadcast;
  };
  CTextFieldSet set;
  CElement* group = nullptr;
  std::vector<Seen> seen;

 private:
  CElement* Add(CElement* parent, CElement* child) {
    parent->AddDescendent(child);
    Elements().Register(child);
    return child;
  }
};

class EditorProgram : public BasicDocProgram<CEditorProgramPeers> {
 public:
  EditorProgram() {
    appl.SetInterfaceWiring([this](CUIController& c) {
      if (!recorder) recorder = std::make_unique<PaletteRecorder>(c.Function());
      peers.Wire();
    });
  }

  // Starts the program, runs `steps` once it is up, and stops it `ms` later.
  void RunEditors(const std::function<void(CDocWindow&)>& steps, uint32_t ms = 300) {
    RunWithWindow(steps, ms);
  }
  template <class T>
  T* Dialog(int32_t word) {
    return dynamic_cast<T*>(appl.Controller().Canvas(word));
  }
  int32_t Level() { return appl.Controller().Function().ModalLevel(); }
  // The names the recorder saw of a group, in order.
  std::vector<std::string> SeenOf(const char* group) const {
    std::vector<std::string> out;
    for (const auto& m : recorder->messages)
      if (m.GroupIs(group)) out.emplace_back(m.elementName ? m.elementName : "");
    return out;
  }

  std::unique_ptr<PaletteRecorder> recorder;
};

class EditorTest : public ::testing::Test, public EditorProgram {};
