#include "quorl/CRunLoop.h"

#include "quorl/CConsole.h"
#include "quorl/QuorlClock.h"
#include "quorl/QuorlTypes.h"

namespace {
CRunLoop* gLoop = nullptr;
}

int32_t CRunLoop::Client::Heartbeat(bool) { return loop ? loop->RunHeartbeatSubscribers() : 0; }
void CRunLoop::Client::HandleQuit() {
  if (loop) loop->Stop();
}
void CRunLoop::Client::HandleTerminate() {
  if (loop) loop->Stop();
}

CRunLoop::CRunLoop(CConsole& console, Client* client)
    : console_(console), client_(client ? client : &defaultClient_), previous_(gLoop) {
  client_->loop = this;
  lastTick_ = QuorlClock::Ticks();
  gLoop = this;
  console_.SetSuspendHook([](void* loop) { static_cast<CRunLoop*>(loop)->client_->HandleSuspend(); }, this);
  console_.SetPollHook([](void* loop) { static_cast<CRunLoop*>(loop)->client_->PollOutside(); }, this);
}

CRunLoop::~CRunLoop() {
  if (console_.SuspendHookData() == this) console_.SetSuspendHook(nullptr, nullptr);
  if (console_.PollHookData() == this) console_.SetPollHook(nullptr, nullptr);
  if (gLoop == this) gLoop = previous_;
}

CRunLoop* CRunLoop::Loop() { return gLoop; }

int32_t CRunLoop::Run() {
  const bool wasRunning = running_;
  running_ = true;
  // A stop asked before the loop started (e.g. during start-up) ends it at once; the outermost
  // loop clears it on the way out so that a later run starts afresh.
  while (!stopped_) Pass();
  running_ = wasRunning;
  if (!wasRunning) stopped_ = false;
  return kResultOK;
}

bool CRunLoop::Pass() {
  ++passDepth_;
  const bool busy = PassBody();
  // A file noted in this pass (or outside any) and not told by its end belongs to nothing.
  if (noted_ && notedDepth_ >= passDepth_) noted_.reset();
  --passDepth_;
  return busy;
}

bool CRunLoop::PassBody() {
  console_.Poll();
  bool busy = false;
  // Only the events queued now: a handler that posts more sees them on the next pass.
  size_t count = console_.QueuedEvents();
  CEvent ev;
  while (count-- > 0 && console_.TakeEvent(CEvent::kAllMask, ev)) {
    busy = true;
    DispatchEvent(ev);
  }
  // An end request taken in this pass ends the loop here: the pass's work could open a message
  // that waits for the user, and the request is already spent.
  if (stopped_) return busy;
  Tell(client_->Process());
  const uint32_t tick = QuorlClock::Ticks();
  if (tick != lastTick_ && heartbeatDepth_ == 0) {
    lastTick_ = tick;
    busy = true;
    // A heartbeat that starts a nested loop must not be re-entered by it.
    ++heartbeatDepth_;
    Tell(client_->Heartbeat(true));
    --heartbeatDepth_;
  }
  console_.Update();
  if (!busy && console_.QueuedEvents() == 0) {
    // Sleep until the next tick is due.
    const uint32_t nextTickMs = uint32_t((uint64_t(lastTick_) + 1) * 50 / 3) + 1;
    const uint32_t now = QuorlClock::Milliseconds();
    console_.Backend().Idle(nextTickMs > now ? nextTickMs - now : 1);
  }
  return busy;
}

void CRunLoop::DispatchEvent(const CEvent& ev) {
  switch (ev.kind) {
    case CEvent::kKeyDown:
      if (client_->DispatchKeyDown(ev) == 0) Tell(console_.Dispatch(ev));
      break;
    case CEvent::kButtonDown:
    case CEvent::kPointerMove:
      Tell(console_.Dispatch(ev));
      break;
    case CEvent::kDropFile:
      client_->HandleDrop(ev.path);
      break;
    case CEvent::kMinimise:
      client_->HandleMinimise();
      break;
    case CEvent::kQuit:
      client_->HandleQuit();
      break;
    case CEvent::kTerminate:
      client_->HandleTerminate();
      break;
    case CEvent::kDisplayChange:
      client_->HandleDisplayChange(ev.where);
      break;
    default:
      break;
  }
}

int32_t CRunLoop::RunModal() {
  int32_t answer = 0;
  if (console_.Backend().TakeScriptedAnswer(answer)) return answer;  // a test answers for the user
  modal_.push_back({});
  const size_t level = modal_.size();
  const int32_t savedDepth = heartbeatDepth_;
  heartbeatDepth_ = 0;  // heartbeats go on inside a modal loop
  while (!modal_[level - 1].ended && !stopped_) Pass();
  heartbeatDepth_ = savedDepth;
  const int32_t result = modal_[level - 1].ended ? modal_[level - 1].result : kResultCancelled;
  modal_.resize(level - 1);
  return result;
}

void CRunLoop::EndModal(int32_t result) {
  if (modal_.empty()) return;
  modal_.back().ended = true;
  modal_.back().result = result;
}

bool CRunLoop::SubscribeToHCF(void* data, HeartbeatProc proc) { return heartbeat_.AddMember({data, proc}); }

bool CRunLoop::RemoveFromHCF(void* data, HeartbeatProc proc) {
  return proc ? heartbeat_.RemoveMember(data, proc) : heartbeat_.RemoveMember(data);
}

int32_t CRunLoop::RunHeartbeatSubscribers(int32_t pulse) {
  ++pulse_;
  CCFEntryParms parms;
  parms.words[2] = pulse < 0 ? pulse_ : pulse;
  return heartbeat_.Execute(&parms);
}

void CRunLoop::Tell(int32_t error) {
  if (error == kResultOK || error == kResultCancelled || error == kResultHandled) return;
  std::optional<CFailedFile> noted;
  noted.swap(noted_);
  told_.push_back(error);
  console_.Backend().Beep();
  client_->ShowError(error, noted && noted->error == error ? &*noted : nullptr);
}

void CRunLoop::NoteFailedFile(CFailedFile failed) {
  noted_ = std::move(failed);
  // Noted outside any pass (during start-up), it lasts through the first one.
  notedDepth_ = passDepth_ > 0 ? passDepth_ : 1;
}
