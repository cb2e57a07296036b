#pragma once
// The document window's answer to the render passes' question: the full poll drains the input
// queue through the window (stop keys, a click in front, 'M' minimises); the quick look only asks
// whether a stop key or a press in front waits, so that other keys neither stop it nor get lost,
// and takes the stop key it finds.
#include "render/CRenderInterrupt.h"

class CDocWindow;

class CDocRenderInterrupt : public CRenderInterrupt {
 public:
  explicit CDocRenderInterrupt(CDocWindow& window) : window_(window) {}
  bool Stop(bool dispatch) override;

 private:
  CDocWindow& window_;
};
