#pragma once
// A stand-in for the user while a render runs: a clock that moves on by tickStep ticks at each
// look (so the throttles fall due as a test wants) and a user who stops at every k-th question
// (never with 0).
#include <cstdint>

#include "render/CRenderInterrupt.h"

class ScriptedInterrupt : public CRenderInterrupt {
 public:
  explicit ScriptedInterrupt(int32_t every = 0, uint32_t tickStep = 11)
      : every_(every), tickStep_(tickStep) {}
  uint32_t Ticks() const override { return ticks_ += tickStep_; }
  bool Stop(bool) override {
    ++polls;
    return every_ > 0 && polls % every_ == 0;
  }
  int32_t polls = 0;

 private:
  int32_t every_;
  uint32_t tickStep_;
  mutable uint32_t ticks_ = 0;
};
