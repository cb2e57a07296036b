/*
 * Chooses between the window's full poll and its quick look.
 */
#include "docwindow/CDocRenderInterrupt.h"

#include "docwindow/CDocWindow.h"

bool CDocRenderInterrupt::Stop(bool dispatch) {
  return dispatch ? window_.PollRenderInterrupt() : window_.LookForRenderStop();
}
