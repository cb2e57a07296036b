#pragma once
// The program on the headless backend with its own data files and the palettes wired as start-up
// wires them; a recorder joins the bus before every canvas, so it sees each broadcast first and
// keeps what the palette sends. Steps run on the virtual clock once the splash screen is gone.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../docwindow/DocWindowFixture.h"
#include "app/CElementMessage.h"
#include "app/CUIController.h"
#include "palettes/CControlPalette.h"
#include "palettes/CNanoEditor.h"
#include "palettes/CPaletteProgramPeers.h"
#include "quorl/CImElement.h"

// A canvas that keeps every message of the bus it sees, answering none; a drag's press gets its
// canvas in the data word when asked, so that the steps come to it directly.
class PaletteRecorder : public CPaletteCanvas {
 public:
  PaletteRecorder(CUICommandFunction& f) : CPaletteCanvas(f, nullptr, "recorder") {
    SetLocation({0, 0, 1, 1});
    auto* root = new CElement("root", 'e', Local());
    Elements().SetRoot(root);
    root->SetCanvas(this);
  }
  int32_t SetupFromResource(CResourceEnv*) override { return 0; }
  int32_t HandleElementMessage(CElementMessage& m) override {
    CElementMessage kept = m;
    kept.elementName = Keep(m.elementName);
    kept.className = Keep(m.className);
    kept.groupName = Keep(m.groupName);
    messages.push_back(kept);
    if (takeDrags && m.kind == CElementMessage::kDragBegin) m.data[0] = reinterpret_cast<intptr_t>(this);
    if (onMessage) onMessage(m);
    // A message it swallows goes no further along the bus.
    return m.elementName && swallow.count(m.elementName) ? 26 : 0;
  }
  // The messages of that name, in order.
  std::vector<CElementMessage> Named(const char* name) const {
    std::vector<CElementMessage> out;
    for (const auto& m : messages)
      if (m.NameIs(name)) out.push_back(m);
    return out;
  }
  std::vector<CElementMessage> messages;
  bool takeDrags = false;
  std::set<std::string> swallow;
  std::function<void(CElementMessage&)> onMessage;

 private:
  const char* Keep(const char* name) {
    texts.emplace_back(name ? name : "");
    return texts.back().c_str();
  }
  std::deque<std::string> texts;
};

class PaletteProgram : public BasicDocProgram<CPaletteProgramPeers> {
 public:
  PaletteProgram() {
    appl.SetInterfaceWiring([this](CUIController& c) {
      if (!recorder) recorder = std::make_unique<PaletteRecorder>(c.Function());
      peers.Wire();
    });
  }

  // Starts the program, runs `steps` once it is up, and stops it `ms` later.
  void RunPalette(const std::function<void(CControlPalette&, CDocWindow&)>& steps, uint32_t ms = 300) {
    RunWithWindow(
        [this, &steps](CDocWindow& w) {
          CControlPalette* p = peers.ControlPalette();
          ASSERT_NE(p, nullptr) << "no control palette";
          ASSERT_TRUE(p->IsSetUp());
          steps(*p, w);
        },
        ms);
  }

  // Desktop centre of a palette element, or of a point inside it.
  static QPoint At(CPaletteCanvas& p, const char* name, QPoint offset = {-1, -1}) {
    CElement* e = nullptr;
    p.FindByName(name, &e);
    if (!e) return {};
    const QRect r = e->PhLocation();
    const QPoint local = offset.x < 0 ? QPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2}
                                      : QPoint{r.left + offset.x, r.top + offset.y};
    return p.LocalToQuorlDesktop(local);
  }
  static CImElement* Image(CPaletteCanvas& p, const char* name) {
    CElement* e = nullptr;
    p.FindByName(name, &e);
    return dynamic_cast<CImElement*>(e);
  }
  // Posts an event now (handled by the next polls).
  void Post(CEvent::Kind kind, QPoint where, uint32_t modifiers = 0, int32_t key = 0,
            uint32_t character = 0) {
    CEvent e;
    e.kind = kind, e.where = where, e.modifiers = modifiers, e.key = key, e.character = character;
    e.button = kind == CEvent::kButtonDown || kind == CEvent::kButtonUp ? 1 : 0;
    appl.Console().Post(e);
  }

  std::unique_ptr<PaletteRecorder> recorder;
};

class PaletteTest : public ::testing::Test, public PaletteProgram {};
