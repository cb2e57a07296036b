#include "render/CRenderInterrupt.h"

#include "quorl/CAppl.h"

bool CRenderInterrupt::Stop(bool dispatch) {
  (void)dispatch;
  CAppl* appl = CAppl::Appl();
  // The press or key that stops the slice stays queued: the run loop hands it on once the slice
  // has returned, and the render goes on at a later beat. Taking it here lost the user's click.
  return appl && appl->InterruptionInQueue();
}
