#pragma once
// Progress of long operations. A progress of n steps opened while another runs divides the
// running step of the outer one, so the overall fraction always moves forward. Nothing is drawn
// here: subscribers (the interface's progress displays) receive the events
//   0 start (the outermost progress begins), 2 progress (the fraction moved),
//   3 message (the title or the message changed), 7 end (the outermost progress ended)
// with a record of the title (the outermost progress's text), the latest message and the
// fraction 0..1.
//
// Cancelling: a display (its cancel button, Escape) asks with RequestCancel while an operation
// runs; long operations look at CancelRequested between their steps, stop, and answer 24. The
// request ends with the outermost progress.
#include <cstdint>

#include "quorl/CDynParms.h"
#include "quorl/CMemPool.h"

struct CProgressRecord {
  const char* title = nullptr;
  const char* message = nullptr;
  double fraction = 0.0;
};

class CProgress : public CBaseObject {
 public:
  enum : int32_t { kEventStart = 0, kEventProgress = 2, kEventMessage = 3, kEventEnd = 7 };
  using Procedure = void (*)(void* subscriber, int32_t event, const CProgressRecord& record);

  CProgress(int32_t steps, const char* text = nullptr, int32_t flag = 0);
  CProgress(const CProgress&) = delete;
  CProgress& operator=(const CProgress&) = delete;
  ~CProgress() override;

  // Moves on by steps (at most to the end); a text, when given, becomes the message.
  void Advance(const char* text = nullptr, int32_t steps = 1);
  // Sets the message without moving.
  void Message(const char* text);
  int32_t Steps() const { return steps_; }
  int32_t Done() const { return done_; }

  // The overall fraction of the running progress (0 when none runs).
  static double Get();
  static const CProgressRecord& Record();
  static int32_t Depth();

  // Asks the running operation to stop; nothing when no progress runs.
  static void RequestCancel();
  // Whether the running operation was asked to stop.
  static bool CancelRequested();

  // Subscribers, called in the order they subscribed; a subscriber appears at most once.
  static bool SubscribeToTLCF(void* subscriber, Procedure procedure);
  static void RemoveFromTLCF(void* subscriber);

  // The progress service's start and end around the program's life. Initialising twice or
  // terminating without initialising is harmless.
  static bool InitializeDefaultThread(int32_t capacity, const CDynParms& growth);
  static void TerminateDefaultThread();

 private:
  static void Notify(int32_t event);
  static void UpdateFraction();

  int32_t steps_;
  int32_t done_ = 0;
  char text_[256] = {};
  CProgress* outer_ = nullptr;
};
