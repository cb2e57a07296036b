#pragma once
// The program on the headless backend with its own data files and the editors' peers wired as
// start-up wires them. Two listeners hear the bus: `first` joins before every canvas (it sees
// each broadcast before anyone can answer it), `last` joins once the program is up (after the
// dialogs, so it hears their answers as the requesters do: after the dialog has closed).
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "../docwindow/DocWindowFixture.h"
#include "app/CElementMessage.h"
#include "app/CUICommandFunction.h"
#include "app/CUIController.h"
#include "editors/CEditorProgramPeers.h"

// What one listener heard: names, the modal level and whether the watched canvas showed.
class DialogListener {
 public:
  struct Heard {
    std::string name, group;
    int32_t kind = 0, level = 0;
    bool watchedVisible = false;
    intptr_t data0 = 0;
  };
  void Join(CUICommandFunction& function) {
    function_ = &function;
    AddCommandMember(function, this, &DialogListener::Proc);
  }
  void Leave() {
    if (function_) RemoveCommandMember(*function_, this);
    function_ = nullptr;
  }
  // The messages of that group, in order.
  std::vector<Heard> OfGroup(const std::string& group) const {
    std::vector<Heard> out;
    for (const Heard& h : heard)
      if (h.group == group) out.push_back(h);
    return out;
  }
  size_t Count(const std::string& name) const {
    size_t n = 0;
    for (const Heard& h : heard) n += h.name == name;
    return n;
  }
  std::vector<Heard> heard;
  const CPaletteCanvas* watched = nullptr;

 private:
  static int32_t Proc(void* data, CCFEntryParms* parms) {
    auto* self = static_cast<DialogListener*>(data);
    const auto& m = *static_cast<CElementMessage*>(parms);
    Heard h;
    h.name = m.elementName ? m.elementName : "";
    h.group = m.groupName ? m.groupName : "";
    h.kind = m.kind;
    h.level = self->function_ ? self->function_->ModalLevel() : -1;
    h.watchedVisible = self->watched && self->watched->Visible();
    h.data0 = m.data[0];
    self->heard.push_back(h);
    return 0;
  }
  CUICommandFunction* function_ = nullptr;
};

class DialogsProgram : public BasicDocProgram<CEditorProgramPeers> {
 public:
  // A pressed button shows for two ticks, and the steps due meanwhile fire inside that wait: a
  // check after a key waits this long, so that it runs once the key is done.
  static constexpr uint32_t kSettleMs = 100;

  DialogsProgram() {
    appl.SetInterfaceWiring([this](CUIController& c) {
      first.Join(c.Function());
      peers.Wire();
    });
  }
  ~DialogsProgram() {
    first.Leave();
    last.Leave();
  }

  // Starts the program, runs `steps` once it is up (scripted input may follow from there), and
  // stops it `ms` later; the program's shut-down runs before this returns.
  void RunDialogs(const std::function<void()>& steps, uint32_t ms = 400) {
    RunWithWindow(
        [this, &steps](CDocWindow&) {
          last.Join(appl.Controller().Function());
          steps();
        },
        ms);
  }

  template <class Dialog>
  Dialog* Canvas(int32_t word) {
    return dynamic_cast<Dialog*>(appl.Controller().Canvas(word));
  }
  int32_t Level() { return appl.Controller().Function().ModalLevel(); }
  std::string ConfigFolder() const { return config_.Path() + "/tarnvale3d"; }

  DialogListener first, last;
};
