#pragma once
// The message bus: every canvas's element-message handler in the order the canvases were built,
// the UI controller's filter last. It carries the modal level that modal dialogs raise and the
// deferred queue that the application runs once per loop pass.
#include <cstdint>
#include <vector>

#include "app/CElementMessage.h"
#include "quorl/CCmFunction.h"

class CUICommandFunction : public CCmFunction {
 public:
  // Members receive the entry words of a CElementMessage (every bus call passes one).
  using MessageProc = CCmFunction::Proc;

  CUICommandFunction() : CCmFunction(16) { queue_.reserve(kQueueGrowth); }
  ~CUICommandFunction() override = default;

  // Runs the members in order; the first non-zero answer, or 0 when all answered 0.
  virtual int32_t Broadcast(CElementMessage& message);
  // One pass of the deferred queue (below).
  int32_t RunDeferredMessages();
  // Copies the whole message to the end of the queue; false (queue unchanged) when it cannot grow.
  bool Defer(const CElementMessage& message);
  size_t QueuedMessages() const { return queue_.size(); }
  const CElementMessage& QueuedMessage(size_t index) const { return queue_[index]; }

  int32_t ModalLevel() const { return modalLevel_; }
  void RaiseModalLevel() { ++modalLevel_; }
  void LowerModalLevel() {
    if (modalLevel_ > 0) --modalLevel_;
  }

 private:
  static constexpr size_t kQueueGrowth = 32;
  int32_t modalLevel_ = 0;
  std::vector<CElementMessage> queue_;
};

// Members of the bus. The procedure receives the member's data and the message's entry words.
bool AddCommandMember(CUICommandFunction& function, void* data, CUICommandFunction::MessageProc proc);
bool RemoveCommandMember(CUICommandFunction& function, void* data);
// Linear search from `index` with a comparison answering 0 for a match; the index of the match.
using CommandEntryCompare = int32_t (*)(const void* key, const CCmFunction::Entry& entry);
bool FindCommandEntry(const CUICommandFunction& function, const void* key, int32_t& index,
                      CommandEntryCompare compare);
