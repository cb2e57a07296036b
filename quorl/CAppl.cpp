/*
 * Holds the process-wide current application and serves its input, pointer, heartbeat and folder
 * requests. Most interface calls look up the console or run loop afresh and forward to it; with
 * neither present they do nothing or give a fallback answer. Applications form a stack through
 * gAppl and previous_, so they must be destroyed newest first for previous_ to stay valid.
 */
#include "quorl/CAppl.h"

#include <unistd.h>

#include <climits>

#include "quorl/CConsole.h"
#include "quorl/CFileSp.h"
#include "quorl/CRunLoop.h"
#include "quorl/CSpoolSys.h"
#include "quorl/QuorlTypes.h"

namespace {
CAppl* gAppl = nullptr;

std::string ProgramFolder() {
  char buf[PATH_MAX];
  // readlink adds no terminator, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return ".";
  std::string path(buf, size_t(n));
  size_t slash = path.rfind('/');
  // "/opt/app/run" gives "/opt/app", while "/run" has its only slash at 0 and gives "/".
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}
}  // namespace

CAppl::CAppl() : previous_(gAppl), spoolSystem_(new CSpoolSys), applFolder_(ProgramFolder()) { gAppl = this; }

CAppl::~CAppl() {
  delete spoolSystem_;
  // Destroying an application that is not the current one leaves the current one in place.
  if (gAppl == this) gAppl = previous_;
}

CAppl* CAppl::Appl() { return gAppl; }

CInputState CAppl::InputState() const { return backend_ ? backend_->InputState() : input_; }

// Trailing slashes are trimmed, so "/opt/app//" becomes "/opt/app", but a lone "/" is kept.
void CAppl::SetApplFolder(const std::string& folder) {
  applFolder_ = folder;
  while (applFolder_.size() > 1 && applFolder_.back() == '/') applFolder_.pop_back();
}

int32_t CAppl::ResolveApplRelative(const char* relative, CFileSp& out) const {
  if (!relative || !*relative || relative[0] == '/') return kResultBadName;
  std::string rel(relative);
  size_t start = 0;
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    // Only a whole component counts: "a/../b" is refused, while "a..b" passes.
    if (rel.compare(start, end - start, "..") == 0 && end - start == 2) return kResultBadName;
    start = end + 1;
  }
  std::string folder = applFolder_.empty() ? "." : applFolder_;
  // The root already ends in a slash, so "/" and "data" give "/data".
  out.Set(folder == "/" ? "/" + rel : folder + "/" + rel);
  return kResultOK;
}

bool CAppl::ButtonStillDown() {
  CConsole* c = CConsole::Console();
  return c ? c->ButtonStillDown() : ButtonDown();
}

bool CAppl::IsKeyDown(int32_t virtualKey) {
  CConsole* c = CConsole::Console();
  return c && c->IsKeyDown(virtualKey);
}

bool CAppl::InterruptionInQueue() {
  CConsole* c = CConsole::Console();
  return c && c->InterruptionInQueue();
}

int32_t CAppl::ButtonDownsInQueue() {
  CConsole* c = CConsole::Console();
  return c ? c->ButtonDownsInQueue() : 0;
}

void CAppl::FlushQueue() {
  if (CConsole* c = CConsole::Console()) c->FlushQueue();
}

void CAppl::HidePointer() {
  if (CConsole* c = CConsole::Console()) c->HidePointer();
}

void CAppl::ShowPointer() {
  if (CConsole* c = CConsole::Console()) c->ShowPointer();
}

bool CAppl::PointerHidden() const {
  CConsole* c = CConsole::Console();
  return c && c->PointerHidden();
}

void CAppl::MoveCursorTo(QPoint desktop) {
  if (CConsole* c = CConsole::Console()) c->MoveCursorTo(desktop);
}

void CAppl::SetPointerBusy() {
  // Recorded even without a console, because PointerBusy and the nesting of CBusyPointer rely on
  // it.
  busy_ = true;
  if (CConsole* c = CConsole::Console()) c->SetCursorKind(CConsole::kBusy);
}

void CAppl::SetPointerReady() {
  busy_ = false;
  if (CConsole* c = CConsole::Console()) c->SetCursorKind(CConsole::kArrow);
}

bool CAppl::IsFrontProcess() const {
  CConsole* c = CConsole::Console();
  // Without a console the program counts as being in front.
  return !c || c->IsFrontProcess();
}

uint32_t CAppl::DoubleClickTime() const {
  CConsole* c = CConsole::Console();
  return c ? c->DoubleClickTime() : 500;
}

bool CAppl::SubscribeToHCF(void* data, HeartbeatProc proc) {
  CRunLoop* loop = CRunLoop::Loop();
  return loop && loop->SubscribeToHCF(data, proc);
}

bool CAppl::RemoveFromHCF(void* data, HeartbeatProc proc) {
  CRunLoop* loop = CRunLoop::Loop();
  return loop && loop->RemoveFromHCF(data, proc);
}

CCmFunction* CAppl::HeartbeatCF() const {
  CRunLoop* loop = CRunLoop::Loop();
  return loop ? &loop->HeartbeatCF() : nullptr;
}

void CAppl::Tell(int32_t error) {
  if (CRunLoop* loop = CRunLoop::Loop()) loop->Tell(error);
}

void CAppl::Stop() {
  if (CRunLoop* loop = CRunLoop::Loop()) loop->Stop();
}
