#include <cstdio>

#include "quorl/CElement.h"
#include "quorl/CImElement.h"
#include "quorl/CResourceEnv.h"
#include "quorl/QuorlResults.h"
#include "timeroom/CTimeRoom.h"

int32_t CTimeRoom::SetupFromResource(CResourceEnv* env) {
  if (!env) return kResultNotValid;
  if (!Root())
    if (int32_t err = SetupFromRes(*env, kCanvasName)) return err;
  return kResultOK;
}
