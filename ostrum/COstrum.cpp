#include "ostrum/COstrum.h"

namespace {
bool gRunning = false;
}

int32_t COstrum::Initialize(int32_t mode) {
  if (mode != kModeDefault) return kUnknownMode;
  gRunning = true;
  return 0;
}

void COstrum::Terminate() { gRunning = false; }

bool COstrum::IsInitialized() { return gRunning; }
