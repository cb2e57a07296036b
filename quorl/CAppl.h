#pragma once
// The one application object: its spool system, the input state and the program's folder.
// The run loop, heartbeat and modal levels are added by deriving from CAppl and by a backend
// (CApplBackend) that supplies the input state; without a backend the state is whatever
// SetInputState last stored (tests set it directly).
#include <cstdint>
#include <string>

#include "quorl/CMemPool.h"
#include "quorl/QGeometry.h"

class CSpoolSys;
class CFileSp;

struct CInputState {
  bool button = false;
  bool shift = false;
  bool control = false;
  bool option = false;   // Alt
  bool command = false;
  QPoint pointer;        // desktop coordinates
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
  bool CommandDown() const { return InputState().command; }
  QPoint PointerLoc() const { return InputState().pointer; }
  void SetInputState(const CInputState& state) { input_ = state; }
  void SetBackend(CApplBackend* backend) { backend_ = backend; }
  CApplBackend* Backend() const { return backend_; }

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
};
