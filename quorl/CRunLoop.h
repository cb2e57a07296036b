#pragma once
// The application's loop over the console: every pass polls the backend, hands queued events to
// the client and the canvases, runs the client's Process, and on every new tick of 1/60 s its
// heartbeat and the heartbeat subscribers. Run, RunModal and any loop of a handler nest freely.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quorl/CCmFunction.h"
#include "quorl/CFailedFile.h"
#include "quorl/CEvent.h"
#include "quorl/QuorlResults.h"

class CConsole;

class CRunLoop {
 public:
  // What the application adds to the loop; every hook has a plain default.
  class Client {
   public:
    virtual ~Client() = default;
    virtual int32_t Process() { return kResultOK; }
    // Runs the heartbeat subscribers by default; `dispatch` as the application passes it.
    virtual int32_t Heartbeat(bool dispatch);
    // A key before the canvases see it: non-zero keeps it from them.
    virtual int32_t DispatchKeyDown(const CEvent&) { return kResultOK; }
    virtual void HandleDrop(const std::string&) {}
    // A command chosen from the console's menu bar.
    virtual void HandleMenuCommand(int32_t) {}
    // A menu of the console's menu bar is about to open (the application may update its items).
    virtual void HandleMenuOpening() {}
    virtual void HandleMinimise() {}
    // The screen changed size (its new width and height).
    virtual void HandleDisplayChange(QPoint) {}
    // The console stopped being the front window (called at once, from any loop).
    virtual int32_t HandleSuspend() { return kResultOK; }
    // What arrives from outside the window and must not wait for a dialog's own loop (called at
    // every poll of the console, from any loop).
    virtual void PollOutside() {}
    // Quit asked by the window system; stops the loop by default.
    virtual void HandleQuit();
    // The system ends the program: stops the loop, under any dialog and without asking.
    virtual void HandleTerminate();
    // Shows an error the loop was told of (already filtered and recorded), with the file it is
    // about when one was noted.
    virtual void ShowError(int32_t, const CFailedFile*) {}
    CRunLoop* loop = nullptr;
  };
  // A heartbeat procedure gets its data and the entry words {0, 0, pulse, 0, 0, 0}.
  using HeartbeatProc = CCmFunction::Proc;

  CRunLoop(CConsole& console, Client* client = nullptr);
  ~CRunLoop();
  static CRunLoop* Loop();  // the loop of the process, or null

  CConsole& Console() { return console_; }
  Client* GetClient() { return client_; }

  // Runs passes until Stop: 0.
  int32_t Run();
  void Stop() { stopped_ = true; }
  bool Running() const { return running_ && !stopped_; }
  // One pass of the loop; answers whether anything happened.
  bool Pass();
  // Hands one event where a pass would: keys to the client and then the key canvas, buttons and
  // pointer moves to the canvases, the rest to the client.
  void DispatchEvent(const CEvent& event);
  // Runs passes until EndModal for this level (or Stop): the result given to EndModal, or 24
  // when stopped. A scripted answer of the backend is answered at once instead.
  int32_t RunModal();
  void EndModal(int32_t result);
  int32_t ModalDepth() const { return int32_t(modal_.size()); }

  // The heartbeat command function: its members are the subscribers, run in the order they
  // joined and found by their data. A second subscription of the same pair is refused.
  CCmFunction& HeartbeatCF() { return heartbeat_; }
  bool SubscribeToHCF(void* data, HeartbeatProc proc);
  // Removes the subscription of `data` (of that procedure only, when one is given).
  bool RemoveFromHCF(void* data, HeartbeatProc proc = nullptr);
  // Runs the heartbeat command function with the pulse (the loop's own count when negative) in
  // the third entry word; the first non-zero answer ends the round and is returned.
  int32_t RunHeartbeatSubscribers(int32_t pulse = -1);
  int32_t Pulse() const { return pulse_; }

  // Records an error and has the client show it: nothing for 0, 24 (cancelled) and 26 (handled).
  // A file noted for that error goes with it; any noted file is forgotten here.
  void Tell(int32_t error);
  const std::vector<int32_t>& Told() const { return told_; }
  // Notes the file a failure is about until the next Tell, or until the pass that noted it ends:
  // a failure a caller swallows never names a file in a later, unrelated message.
  void NoteFailedFile(CFailedFile failed);
  const CFailedFile* NotedFile() const { return noted_ ? &*noted_ : nullptr; }

 private:
  bool PassBody();

  struct ModalFrame {
    bool ended = false;
    int32_t result = 0;
  };

  CConsole& console_;
  Client defaultClient_;
  Client* client_;
  CRunLoop* previous_ = nullptr;
  bool running_ = false;
  bool stopped_ = false;
  uint32_t lastTick_ = 0;
  int32_t pulse_ = 0;
  int32_t heartbeatDepth_ = 0;
  CCmFunction heartbeat_;
  std::vector<ModalFrame> modal_;
  std::vector<int32_t> told_;
  std::optional<CFailedFile> noted_;
  int32_t notedDepth_ = 0;  // the pass depth the file was noted at
  int32_t passDepth_ = 0;
};
