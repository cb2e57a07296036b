#include "render/CRenderWorkers.h"

#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {
// How often the calling thread looks at the clock while the workers run.
constexpr auto kWaitStep = std::chrono::milliseconds(1);
// More contexts than this cost memory without a core to use them.
constexpr uint32_t kMostWorkers = 64;
}  // namespace

uint32_t CRenderWorkers::MachineCount() {
  const uint32_t cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : (cores > kMostWorkers ? kMostWorkers : cores);
}

bool CRenderWorkers::Stopping() {
  if (inlinePoll_) {
    if (!stop_.load(std::memory_order_relaxed) && (*inlinePoll_)()) stop_.store(true);
  }
  return stop_.load(std::memory_order_relaxed);
}

void CRenderWorkers::Work(uint32_t worker, int32_t count, const Task& task) {
  while (!stop_.load(std::memory_order_relaxed)) {
    const int32_t item = next_.fetch_add(1, std::memory_order_relaxed);
    if (item >= count) break;
    task(worker, item);
  }
}

bool CRenderWorkers::Run(int32_t count, const Task& task, const Poll& poll) {
  stop_.store(false);
  next_.store(0);
  finished_ = 0;
  if (count <= 0) return false;
  if (workers_ == 1) {
    inlinePoll_ = &poll;
    Work(0, count, task);
    inlinePoll_ = nullptr;
    return stop_.load();
  }
  std::vector<std::thread> threads;
  threads.reserve(workers_);
  try {
    for (uint32_t i = 0; i < workers_; ++i)
      threads.emplace_back([this, i, count, &task] {
        Work(i, count, task);
        const std::lock_guard<std::mutex> lock(finishing_);
        ++finished_;
        finishedSignal_.notify_one();
      });
  } catch (const std::system_error&) {
    // Fewer threads than asked: those that started take every item.
  }
  if (threads.empty()) {
    // No thread at all: the items run here, in the first worker's context.
    inlinePoll_ = &poll;
    Work(0, count, task);
    inlinePoll_ = nullptr;
    return stop_.load();
  }
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(finishing_);
      if (finishedSignal_.wait_for(lock, kWaitStep, [&] { return finished_ == threads.size(); })) break;
    }
    if (!stop_.load(std::memory_order_relaxed) && poll()) stop_.store(true);
  }
  for (std::thread& thread : threads) thread.join();
  return stop_.load();
}
