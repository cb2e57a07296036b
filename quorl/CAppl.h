#pragma once
// The one application object: its spool system, the input state and the program's folder.
// The run loop, heartbeat and modal levels are added by deriving from CAppl and by a backend
// (CApplBackend) that supplies the input state; without a backend the state is whatever
// SetInputState last stored (tests set it directly).
#include <cstdint>
#include <string>

#include "quorl/CApplReceivers.h"
#include "quorl/CMemPool.h"
#include "quorl/QGeometry.h"

class CCmFunction;
struct CCFEntryParms;
class CSpoolSys;
class CFileSp;

struct CInputState {
  bool button = false;
  bool shift = false;
  bool control = false;
  bool option = false;  // Alt
  bool command = false;
  QPoint pointer;  // desktop coordinates
};

// What a backend supplies to the application; the interface layer implements it.
class CApplBackend {
 public:
  virtual ~CApplBackend() = default;
  virtual CInputState InputState() = 0;
};

class CAppl : public CBaseObject {
 public:
  // The newest application object becomes CAppl::Appl() until it is destroyed.
  CAppl();
  CAppl(const CAppl&) = delete;
  CAppl& operator=(const CAppl&) = delete;
  ~CAppl() override;

  static CAppl* Appl();

  // The application's spool system; null only when it could not be made.
  CSpoolSys* SpoolSystem() const { return spoolSystem_; }
  bool IsValid() const { return spoolSystem_ != nullptr; }

  // Input state, from the backend when there is one.
  virtual CInputState InputState() const;
  bool ButtonDown() const { return InputState().button; }
  bool ShiftDown() const { return InputState().shift; }
  bool ControlDown() const { return InputState().control; }
  bool OptionDown() const { return InputState().option; }
  // Whether the application's Alt key is down (false before there is an application).
  static bool AltHeld() { return Appl() && Appl()->OptionDown(); }
  bool CommandDown() const { return InputState().command; }
  QPoint PointerLoc() const { return InputState().pointer; }
  void SetInputState(const CInputState& state) { input_ = state; }
  void SetBackend(CApplBackend* backend) { backend_ = backend; }
  CApplBackend* Backend() const { return backend_; }

  // Interface services over the console and its loop (CConsole, CRunLoop). Without a console
  // they answer from the input state above and change nothing, so model code runs without one.
  // The polls (ButtonStillDown, IsKeyDown, the queue questions) advance the backend.
  bool ButtonStillDown();
  bool IsKeyDown(int32_t virtualKey);
  bool InterruptionInQueue();
  int32_t ButtonDownsInQueue();
  void FlushQueue();
  void HidePointer();
  void ShowPointer();
  bool PointerHidden() const;
  // Warps the pointer (desktop coordinates); relative motion after it applies to the new place.
  void MoveCursorTo(QPoint desktop);
  // The busy pointer is shown only while not hidden; ready brings back the arrow.
  void SetPointerBusy();
  void SetPointerReady();
  bool PointerBusy() const { return busy_; }
  bool IsFrontProcess() const;
  uint32_t DoubleClickTime() const;
  // Heartbeat procedures, called in the order they joined with the entry words {0, 0, pulse, 0,
  // 0, 0}; false when refused. Removal finds the subscription by its data.
  using HeartbeatProc = int32_t (*)(void* data, CCFEntryParms* parms);
  bool SubscribeToHCF(void* data, HeartbeatProc proc);
  bool RemoveFromHCF(void* data, HeartbeatProc proc = nullptr);
  // The loop's heartbeat command function; null without a loop.
  CCmFunction* HeartbeatCF() const;
  // Reports an error to the user; nothing for 0, 24 (cancelled) and 26 (handled).
  virtual void Tell(int32_t error);
  // The application's receivers (see CApplReceivers); Send answers the first non-zero answer.
  static constexpr int32_t kMessageKey = 1;  // data: the key's CEvent
  bool AddReceiver(void* receiver, CApplReceivers::Proc proc) { return receivers_.Add(receiver, proc); }
  bool RemoveReceiver(void* receiver) { return receivers_.Remove(receiver); }
  int32_t Send(int32_t message, void* data) { return receivers_.Send(message, data); }
  // Ends the running loop.
  void Stop();
  // Modality of the framework's own dialogs (file dialogs, error boxes).
  void BeginModality() { ++modality_; }
  void EndModality() { modality_ = modality_ > 0 ? modality_ - 1 : 0; }
  int32_t Modality() const { return modality_; }

  // The folder the program lives in (from /proc/self/exe unless set).
  const std::string& ApplFolder() const { return applFolder_; }
  void SetApplFolder(const std::string& folder);
  // Joins a relative path to the program's folder. -37 for an empty or absolute path, or one with
  // a ".." component (it could leave the folder); 0 otherwise.
  int32_t ResolveApplRelative(const char* relative, CFileSp& out) const;

 private:
  CAppl* previous_ = nullptr;
  CSpoolSys* spoolSystem_ = nullptr;
  CApplBackend* backend_ = nullptr;
  CInputState input_;
  std::string applFolder_;
  CApplReceivers receivers_;
  bool busy_ = false;
  int32_t modality_ = 0;
};
