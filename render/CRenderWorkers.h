#pragma once
// A pool of tracing threads: started at the first batch, parked on a condition variable between
// batches (and between renders, for a pool the program keeps) and joined when the pool goes. A batch hands
// its items out in order to the workers (worker i traces in the job's context i). The calling thread is
// worker 0: it takes items too and keeps the interrupt poll, between its pixels and, once no item is left,
// every millisecond. The poll may ask for a pause: every worker parks after its current item, so that the
// calling thread can show the finished part and let the interface in while no worker writes.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "math/CacheLine.h"

class CRenderWorkers {
 public:
  // What the poll answers.
  enum class Look : uint8_t { kGoOn, kPause, kStop };
  // Runs task(worker, item) for item 0..count-1; a task looks at Stopping() between pixels.
  using Task = std::function<void(uint32_t worker, int32_t item)>;
  // Asked on the calling thread while the workers run.
  using Poll = std::function<Look()>;
  // Called on the calling thread during a pause, when items 0..done-1 have all run and no worker
  // runs one: true stops the batch.
  using Quiet = std::function<bool(int32_t done)>;

  explicit CRenderWorkers(uint32_t workers) : workers_(workers < 1 ? 1 : workers) {}
  ~CRenderWorkers();
  CRenderWorkers(const CRenderWorkers&) = delete;
  CRenderWorkers& operator=(const CRenderWorkers&) = delete;

  uint32_t Count() const { return workers_; }
  // The program's worker count: one for each core of the machine (1 when it cannot tell).
  static uint32_t MachineCount();
  // True when the poll (or the quiet call) stopped the batch: items after the stop may be left out
  // or half done. A pause asked for without a quiet call is not taken. A Run called while another
  // runs on the pool (from its poll or quiet call) runs nothing and answers true.
  bool Run(int32_t count, const Task& task, const Poll& poll, const Quiet& quiet = {});
  // Whether the running batch is to stop; called by tasks between pixels (the calling thread's
  // call polls).
  bool Stopping();
  // Whether the batch was stopped, without a poll.
  bool Stopped() const { return stop_.load(std::memory_order_relaxed); }
  // Whether a batch runs: a Run called from a poll or quiet call of another finds the pool busy.
  // Asked on the thread that runs batches.
  bool Running() const { return running_; }
  // How many threads started so far (the calling thread not counted).
  size_t Threads() const { return threads_.size(); }

 private:
  // Starts the threads (workers 1 and up) once; false when not one could start.
  bool Start();
  void ThreadMain(uint32_t worker);
  // A thread takes and runs items until none is left or the batch stops, parking while paused.
  void Work(uint32_t worker);
  // Parks the threads, calls quiet and lets them go on.
  void Pause(const Poll& poll, const Quiet& quiet);
  // Waits up to a step for the threads to end the batch or (with parked) park; true when they did.
  bool WaitFor(bool parked);

  // Read by every worker before every item and every pixel, written only as a batch starts, stops
  // or pauses: a line that stays shared in every core's cache while the batch runs.
  alignas(kCacheLine) const Task* task_ = nullptr;
  int32_t count_ = 0;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> pause_ = false;
  // The calling thread's poll, for its Stopping calls.
  std::thread::id caller_;
  const Poll* callerPoll_ = nullptr;

  // Taken by every item: the one line the workers write, apart from the one they read.
  alignas(kCacheLine) std::atomic<int32_t> next_ = 0;

  // Only the calling thread's, or touched only as a batch begins or ends and while threads park.
  alignas(kCacheLine) bool pauseDue_ = false;  // the poll asked for a pause
  bool running_ = false;
  const uint32_t workers_;
  std::vector<std::thread> threads_;
  uint64_t batch_ = 0;  // counts batches, so that a woken thread knows a new one began
  bool quit_ = false;
  // Threads that left the batch or park in it, told to the calling thread at once.
  std::mutex lock_;
  std::condition_variable workSignal_;  // to the threads: a batch, the end of a pause, quit
  std::condition_variable idleSignal_;  // to the calling thread: a thread ended or parked
  size_t ended_ = 0;
  size_t parked_ = 0;
};
