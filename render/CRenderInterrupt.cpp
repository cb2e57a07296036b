#include "render/CRenderInterrupt.h"

#include "quorl/CAppl.h"

bool CRenderInterrupt::Stop(bool dispatch) {
  CAppl* appl = CAppl::Appl();
  if (!appl || !appl->InterruptionInQueue()) return false;
  // The stop is taken: a resumed pass must not see the same key again.
  if (dispatch) appl->FlushQueue();
  return true;
}
