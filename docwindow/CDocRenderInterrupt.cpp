#include "docwindow/CDocRenderInterrupt.h"

#include "docwindow/CDocWindow.h"
#include "quorl/CAppl.h"

bool CDocRenderInterrupt::Stop(bool dispatch) {
  if (dispatch) return window_.PollRenderInterrupt();
  CAppl* appl = CAppl::Appl();
  return appl && appl->InterruptionInQueue();
}
