#pragma once
// The program with its time palette shown and the answers of the palette's handler kept, objects
// placed in the document for the key buttons and selection tools to work on, and the pointer
// steps that hold a button and choose in its popup menu and submenus.
#include <functional>
#include <string>
#include <vector>

#include "PaletteFixture.h"
#include "app/widgets/CPopupMenuWindow.h"
#include "palettes/CTimePalette.h"
#include "scene/C3dObject.h"
#include "scene/animation/CTimeContext.h"

class AnsweringTimePalette : public CTimePalette {
 public:
  using CTimePalette::CTimePalette;
  int32_t HandleElementMessage(CElementMessage& m) override {
    const int32_t answer = CTimePalette::HandleElementMessage(m);
    if (m.elementName) answers.push_back({m.elementName, answer});
    return answer;
  }
  // The answers to presses of that element, in order.
  std::vector<int32_t> AnswersTo(const std::string& name) const {
    std::vector<int32_t> out;
    for (const auto& [element, answer] : answers)
      if (element == name) out.push_back(answer);
    return out;
  }
  std::vector<std::pair<std::string, int32_t>> answers;
};

class TimeKeysProgram : public PaletteProgram {
 public:
  TimeKeysProgram() {
    appl.SetInterfaceWiring([this](CUIController& c) {
      if (!recorder) recorder = std::make_unique<PaletteRecorder>(c.Function());
      CUIController* controller = &c;
      c.SetCanvasFactory(kWordTimePalette, [controller](CUICommandFunction& f, CResourceEnv* env) {
        return NewCanvas<AnsweringTimePalette>(f, env, controller);
      });
      peers.Wire();
    });
  }

  AnsweringTimePalette* Time() {
    return dynamic_cast<AnsweringTimePalette*>(appl.Controller().Canvas(kWordTimePalette));
  }

  // Runs the steps with the time palette in front showing the half asked for, nothing selected and
  // the document clock at 1 s of a 4 s length.
  void RunTime(const std::function<void(AnsweringTimePalette&, CDocWindow&)>& steps,
               bool selectionHalf = false, uint32_t ms = 300) {
    RunPalette(
        [this, steps, selectionHalf](CControlPalette&, CDocWindow& w) {
          AnsweringTimePalette* t = Time();
          ASSERT_NE(t, nullptr) << "no time palette";
          ASSERT_TRUE(t->IsSetUp());
          CElementMessage show(CElementMessage::kUsed, "time palette show", nullptr, "test",
                               CElementMessage::kBroadcast);
          appl.Controller().Function().Broadcast(show);
          ASSERT_TRUE(t->Visible());
          if (t->SelectionHalfShown() != selectionHalf) t->FlipHalves();
          w.Selection().Clear();
          CTimeContext& clock = w.Model().Clock();
          clock.SetDuration(4.0, false);
          clock.SetTime(1.0);
          t->answers.clear();
          steps(*t, w);
        },
        ms);
  }

  // Adds a made object to the document under the name, selected when asked.
  static C3dObject* Place(CDocWindow& w, C3dObject* made, const char* name, bool select) {
    if (!made || w.Model().Elements().Add(made) != 0) return nullptr;
    made->SetName(name);
    w.RebuildObjectLists(true);
    if (select) w.Selection().Add(made, false);
    return made;
  }

  // The desktop centre of row `row` (1-based) of an open popup.
  static QPoint PopupRow(const CPopupMenuWindow& p, int32_t row) {
    const QRect r = p.WindowRect();
    return {r.left + 20, r.top + 1 + (row - 1) * p.RowHeight() + p.RowHeight() / 2};
  }

  // Presses the element and keeps the button down; once the menu is up the pointer rests on row
  // `row` until its submenu opens, and the button comes up on row `subRow` of the submenu.
  void HoldAndChooseInSubmenu(CScriptDriver& s, CTimePalette& t, const char* element, int32_t row,
                              int32_t subRow) {
    s.WaitMs(20).PressAt(At(t, element)).WaitMs(400).Then([row](CConsole& c) {
      if (CPopupMenuWindow* top = CPopupMenuWindow::OpenPopup(c, 0)) c.MoveCursorTo(PopupRow(*top, row));
    });
    s.WaitMs(600).Then([subRow](CConsole& c) {
      CPopupMenuWindow* sub = CPopupMenuWindow::OpenPopup(c, 1);
      CEvent e;
      e.kind = CEvent::kButtonUp, e.button = 1;
      e.where = sub ? PopupRow(*sub, subRow) : QPoint{1, 1};
      c.Post(e);
    });
  }
};

class TimeKeysTest : public ::testing::Test, public TimeKeysProgram {};
