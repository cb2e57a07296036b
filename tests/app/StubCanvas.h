#pragma once
// A canvas standing in for a palette, dialog or the document window: it records its set-ups and
// the element messages it receives, and answers what a test sets.
#include <string>
#include <vector>

#include "app/CPaletteCanvas.h"
#include "app/CUIController.h"
#include "quorl/CResourceEnv.h"

class StubCanvas : public CPaletteCanvas {
 public:
  // Shared by the stubs of one test: "<name>:<message>" in the order received.
  static std::vector<std::string>* journal;

  StubCanvas(CUICommandFunction& f, CResourceEnv* env, const std::string& name, QRect at = {0, 0, 120, 80})
      : CPaletteCanvas(f, env, name) {
    SetLocation(at);
    SetElements();
  }

  int32_t SetupFromResource(CResourceEnv* env) override {
    ++setUps;
    seenEnv = env;
    if (failSetUps > 0) {
      --failSetUps;
      return 13;
    }
    return 0;
  }
  int32_t HandleElementMessage(CElementMessage& m) override {
    if (journal) journal->push_back(Name() + ":" + m.elementName);
    received.push_back(m.elementName);
    return answer;
  }
  int32_t HandleButtonDown(const CEvent& e) override {
    const int32_t r = CPaletteCanvas::HandleButtonDown(e);
    if (r != kResultHandled || Level() == Function().ModalLevel()) ++clicks;
    return r;
  }
  void Shadows(bool on) { SetHasShadows(on); }
  void Draggable(bool on) { SetDraggable(on); }

  int32_t setUps = 0;
  int32_t failSetUps = 0;
  int32_t answer = 0;
  int32_t clicks = 0;
  CResourceEnv* seenEnv = nullptr;
  std::vector<std::string> received;

 private:
  // A root element covering the canvas, so that clicks reach the canvas.
  void SetElements() {
    auto* root = new CElement("root", 'e', Local());
    Elements().SetRoot(root);
    root->SetCanvas(this);
  }
};
