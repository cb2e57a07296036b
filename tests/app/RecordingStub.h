#pragma once
// A stand-in dialog that keeps every element message it is handed and answers per kind as told.
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "StubCanvas.h"

class RecordingStub : public StubCanvas {
 public:
  using StubCanvas::StubCanvas;
  int32_t HandleElementMessage(CElementMessage& m) override {
    // A message's names belong to its sender, which may be gone before the test reads them: the
    // kept copy points at texts of its own.
    CElementMessage kept = m;
    kept.elementName = Keep(m.elementName);
    kept.className = Keep(m.className);
    kept.groupName = Keep(m.groupName);
    messages.push_back(kept);
    if (onMessage) onMessage(m);
    const auto it = answers.find(m.kind);
    return it == answers.end() ? 0 : it->second;
  }
  std::vector<CElementMessage> messages;
  std::map<int32_t, int32_t> answers;
  // Looks at the sender while it handles the message.
  std::function<void(const CElementMessage&)> onMessage;

 private:
  const char* Keep(const char* name) {
    texts.emplace_back(name ? name : "");
    return texts.back().c_str();
  }
  std::deque<std::string> texts;
};
