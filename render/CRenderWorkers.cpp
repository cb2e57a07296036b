#include "render/CRenderWorkers.h"

#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

namespace {
// How often the calling thread looks at the clock while the workers run.
constexpr auto kWaitStep = std::chrono::milliseconds(1);
}  // namespace

bool CRenderWorkers::Stopping() {
  if (inlinePoll_) {
    if (!stop_.load(std::memory_order_relaxed) && (*inlinePoll_)()) stop_.store(true);
  }
  return stop_.load(std::memory_order_relaxed);
}

void CRenderWorkers::Work(uint32_t worker, int32_t count, const Task& task) {
  bool worked = false;
  while (!stop_.load(std::memory_order_relaxed)) {
    const int32_t item = next_.fetch_add(1, std::memory_order_relaxed);
    if (item >= count) break;
    worked = true;
    task(worker, item);
  }
  if (worked) busy_.fetch_add(1, std::memory_order_relaxed);
}

bool CRenderWorkers::Run(int32_t count, const Task& task, const Poll& poll) {
  stop_.store(false);
  next_.store(0);
  finished_.store(0);
  busy_.store(0);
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
        finished_.fetch_add(1, std::memory_order_release);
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
  while (finished_.load(std::memory_order_acquire) < threads.size()) {
    if (!stop_.load(std::memory_order_relaxed) && poll()) stop_.store(true);
    std::this_thread::sleep_for(kWaitStep);
  }
  for (std::thread& thread : threads) thread.join();
  return stop_.load();
}
