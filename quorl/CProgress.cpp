/*
 * Keeps the running progresses as a chain from the innermost outwards and works out one overall
 * fraction from it. The constructor links a progress in and the destructor takes it out; between
 * them Advance and Message update the shared record, and Notify passes it to the subscribers. The
 * state is a single static object without a lock, so calls must not overlap on different threads.
 */
#include "quorl/CProgress.h"

#include <cstring>
#include <vector>

namespace {
struct Subscriber {
  void* who;
  CProgress::Procedure procedure;
};

struct ProgressState {
  CProgress* innermost = nullptr;
  int32_t depth = 0;
  bool cancel = false;
  CProgressRecord record;
  char title[256] = {};
  char message[256] = {};
  std::vector<Subscriber> subscribers;
};

ProgressState& Progress() {
  static ProgressState state;
  return state;
}

void CopyText(char* to, const char* from) {
  size_t n = strnlen(from, 255);
  std::memcpy(to, from, n);
  to[n] = 0;
}
}  // namespace

CProgress::CProgress(int32_t steps, const char* text, int32_t) : steps_(steps > 0 ? steps : 0) {
  ProgressState& s = Progress();
  if (text) CopyText(text_, text);
  outer_ = s.innermost;
  s.innermost = this;
  ++s.depth;
  if (!outer_) {
    s.cancel = false;
    CopyText(s.title, text_);
    s.message[0] = 0;
    // The record points at the state's own buffers, so the caller's text need not outlive the
    // constructor.
    s.record.title = s.title;
    s.record.message = s.message;
    s.record.fraction = 0.0;
    Notify(kEventStart);
  } else if (text) {
    Message(text);
  }
}

CProgress::~CProgress() {
  ProgressState& s = Progress();
  // Unlink wherever this progress stands, so that an out-of-order end cannot leave a stale one.
  CProgress** link = &s.innermost;
  while (*link && *link != this) link = &(*link)->outer_;
  if (*link) {
    *link = outer_;
    --s.depth;
  }
  if (s.depth == 0) {
    // The cancel request is cleared before the end event but the texts after it, so subscribers
    // can still read the title and message.
    s.cancel = false;
    s.record.fraction = 1.0;
    Notify(kEventEnd);
    s.title[0] = s.message[0] = 0;
    s.record.fraction = 0.0;
  } else {
    UpdateFraction();
  }
}

void CProgress::Advance(const char* text, int32_t steps) {
  // Comparing with the steps left avoids an overflowing sum: with 8 of 10 done, 5 more stop at 10.
  if (steps > 0) done_ = steps >= steps_ - done_ ? steps_ : done_ + steps;
  if (text) Message(text);
  double before = Progress().record.fraction;
  UpdateFraction();
  if (Progress().record.fraction != before) Notify(kEventProgress);
}

void CProgress::Message(const char* text) {
  if (!text) return;
  CopyText(Progress().message, text);
  Notify(kEventMessage);
}

void CProgress::UpdateFraction() {
  ProgressState& s = Progress();
  std::vector<const CProgress*> chain;
  for (const CProgress* p = s.innermost; p; p = p->outer_) chain.push_back(p);
  double fraction = 0.0, span = 1.0;
  // From the outermost in, each level adds its finished share of the span and hands one step's
  // width on. With 1 of 4 outer and 1 of 2 inner steps done, that is 1/4 + 1/4 * 1/2 = 0.375.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const CProgress* p = *it;
    if (p->steps_ == 0) break;  // nothing to divide
    fraction += span * p->done_ / p->steps_;
    if (p->done_ >= p->steps_) break;  // a finished level leaves no running step to divide
    span /= p->steps_;
  }
  s.record.fraction = fraction > 1.0 ? 1.0 : fraction;
}

double CProgress::Get() { return Progress().record.fraction; }
const CProgressRecord& CProgress::Record() { return Progress().record; }
int32_t CProgress::Depth() { return Progress().depth; }

void CProgress::RequestCancel() {
  if (Progress().depth > 0) Progress().cancel = true;
}

bool CProgress::CancelRequested() { return Progress().cancel; }

void CProgress::Notify(int32_t event) {
  // A copy, so that a subscriber may remove itself while being called.
  std::vector<Subscriber> list = Progress().subscribers;
  // A subscriber removed by another during the round is still called from the copy, so its pointer
  // must stay good until the round ends.
  for (const Subscriber& sub : list) sub.procedure(sub.who, event, Progress().record);
}

bool CProgress::SubscribeToTLCF(void* subscriber, Procedure procedure) {
  if (!procedure) return false;
  for (Subscriber& sub : Progress().subscribers) {
    if (sub.who == subscriber) {
      // Subscribing again replaces the procedure and keeps the place in the order.
      sub.procedure = procedure;
      return true;
    }
  }
  Progress().subscribers.push_back(Subscriber{subscriber, procedure});
  return true;
}

void CProgress::RemoveFromTLCF(void* subscriber) {
  auto& list = Progress().subscribers;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].who == subscriber) {
      list.erase(list.begin() + std::ptrdiff_t(i));
      return;
    }
  }
}

bool CProgress::InitializeDefaultThread(int32_t capacity, const CDynParms&) {
  // This just makes room; subscribing works without it.
  if (capacity > 0) Progress().subscribers.reserve(size_t(capacity));
  return true;
}

void CProgress::TerminateDefaultThread() { Progress().subscribers.clear(); }
