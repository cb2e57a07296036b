#include "render/CRenderWorkers.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace {
// How often the calling thread looks at the input while the workers run.
constexpr auto kWaitStep = std::chrono::milliseconds(1);
// More contexts than this cost memory without a core to use them.
constexpr uint32_t kMostWorkers = 64;
}  // namespace

CRenderWorkers::~CRenderWorkers() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    quit_ = true;
  }
  workSignal_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

uint32_t CRenderWorkers::MachineCount() {
  const uint32_t cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : (cores > kMostWorkers ? kMostWorkers : cores);
}

bool CRenderWorkers::Stopping() {
  if (callerPoll_ && !stop_.load(std::memory_order_relaxed) && std::this_thread::get_id() == caller_) {
    const Look look = (*callerPoll_)();
    if (look == Look::kStop) stop_.store(true, std::memory_order_relaxed);
    if (look == Look::kPause) pauseDue_ = true;
  }
  return stop_.load(std::memory_order_relaxed);
}

bool CRenderWorkers::Start() {
  if (!threads_.empty()) return true;
  threads_.reserve(workers_ - 1);
  try {
    for (uint32_t i = 1; i < workers_; ++i) threads_.emplace_back(&CRenderWorkers::ThreadMain, this, i);
  } catch (const std::system_error&) {
    // Fewer threads than asked: those that started take every item.
  }
  return !threads_.empty();
}

void CRenderWorkers::ThreadMain(uint32_t worker) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(lock_);
      workSignal_.wait(hold, [&] { return quit_ || batch_ != seen; });
      if (quit_) return;
      seen = batch_;
    }
    Work(worker);
    const std::lock_guard<std::mutex> hold(lock_);
    ++ended_;
    idleSignal_.notify_one();
  }
}

void CRenderWorkers::Work(uint32_t worker) {
  while (!stop_.load(std::memory_order_relaxed)) {
    if (pause_.load(std::memory_order_acquire)) {
      std::unique_lock<std::mutex> hold(lock_);
      ++parked_;
      idleSignal_.notify_one();
      workSignal_.wait(hold, [&] { return quit_ || !pause_.load(std::memory_order_relaxed); });
      --parked_;
      continue;
    }
    const int32_t item = next_.fetch_add(1, std::memory_order_relaxed);
    if (item >= count_) break;
    (*task_)(worker, item);
  }
}

bool CRenderWorkers::WaitFor(bool parked) {
  std::unique_lock<std::mutex> hold(lock_);
  return idleSignal_.wait_for(hold, kWaitStep,
                              [&] { return ended_ + (parked ? parked_ : 0) == threads_.size(); });
}

void CRenderWorkers::Pause(const Poll& poll, const Quiet& quiet) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    pause_.store(true);
  }
  // Each thread ends its item first; a stop meanwhile still reaches them between pixels.
  while (!WaitFor(true))
    if (!stop_.load(std::memory_order_relaxed) && poll() == Look::kStop) stop_.store(true);
  if (!stop_.load() && quiet(std::min(next_.load(), count_))) stop_.store(true);
  {
    const std::lock_guard<std::mutex> hold(lock_);
    pause_.store(false);
  }
  workSignal_.notify_all();
}

bool CRenderWorkers::Run(int32_t count, const Task& task, const Poll& poll, const Quiet& quiet) {
  if (running_) return true;  // the threads belong to the batch that runs: nothing is traced
  stop_.store(false);
  next_.store(0);
  if (count <= 0) return false;
  running_ = true;
  const bool threads = workers_ > 1 && Start();
  caller_ = std::this_thread::get_id();
  callerPoll_ = &poll;
  pauseDue_ = false;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    task_ = &task;
    count_ = count;
    pause_.store(false);
    ended_ = parked_ = 0;
    if (threads) ++batch_;
  }
  if (threads) workSignal_.notify_all();
  // Worker 0's items, with the poll between its pixels and the pauses between its items.
  while (!stop_.load(std::memory_order_relaxed)) {
    if (pauseDue_) {
      pauseDue_ = false;
      if (quiet) Pause(poll, quiet);
      continue;
    }
    const int32_t item = next_.fetch_add(1, std::memory_order_relaxed);
    if (item >= count) break;
    task(0, item);
  }
  // No item left here: the poll goes on while the threads end theirs.
  while (!WaitFor(false)) {
    if (stop_.load(std::memory_order_relaxed)) continue;
    const Look look = poll();
    if (look == Look::kStop) stop_.store(true);
    if (look == Look::kPause && quiet) Pause(poll, quiet);
  }
  callerPoll_ = nullptr;
  task_ = nullptr;
  running_ = false;
  return stop_.load();
}
