#pragma once
// Shares the items of one slice of a pass (its rows) among the job's workers: worker i traces in
// the job's context i, items are handed out in order, and the calling thread keeps the interrupt
// poll while they run. With one worker the items run on the calling thread, which then polls
// between pixels as the workers would look at their stop mark.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

class CRenderWorkers {
 public:
  // Runs task(worker, item) for item 0..count-1; a task looks at Stopping() between pixels.
  using Task = std::function<void(uint32_t worker, int32_t item)>;
  // Asked on the calling thread while the workers run: true stops them.
  using Poll = std::function<bool()>;

  explicit CRenderWorkers(uint32_t workers) : workers_(workers < 1 ? 1 : workers) {}
  CRenderWorkers(const CRenderWorkers&) = delete;
  CRenderWorkers& operator=(const CRenderWorkers&) = delete;

  uint32_t Count() const { return workers_; }
  // The program's worker count: one for each core of the machine (1 when it cannot tell).
  static uint32_t MachineCount();
  // True when the poll stopped the slice (items after the stop may be left out or half done).
  bool Run(int32_t count, const Task& task, const Poll& poll);
  // Whether the running slice is to stop; called by tasks.
  bool Stopping();
  // Whether the slice was stopped, without a poll.
  bool Stopped() const { return stop_.load(std::memory_order_relaxed); }

 private:
  void Work(uint32_t worker, int32_t count, const Task& task);

  const uint32_t workers_;
  const Poll* inlinePoll_ = nullptr;  // set while the items run on the calling thread
  std::atomic<bool> stop_ = false;
  std::atomic<int32_t> next_ = 0;
  // The workers that ended, told to the waiting caller at once.
  std::mutex finishing_;
  std::condition_variable finishedSignal_;
  size_t finished_ = 0;
};
