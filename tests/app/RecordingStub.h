#pragma once
// A stand-in dialog that keeps every element message it is handed and answers per kind as told.
#include <map>
#include <vector>

#include "StubCanvas.h"

class RecordingStub : public StubCanvas {
 public:
  using StubCanvas::StubCanvas;
  int32_t HandleElementMessage(CElementMessage& m) override {
    messages.push_back(m);
    const auto it = answers.find(m.kind);
    return it == answers.end() ? 0 : it->second;
  }
  std::vector<CElementMessage> messages;
  std::map<int32_t, int32_t> answers;
};
