#pragma once
// A serial operation queue: one worker runs the added operations one after
// another in the order they were added, which is what the section list's
// chained read steps need.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class XReadOperationQueue {
public:
  XReadOperationQueue();
  ~XReadOperationQueue();
  XReadOperationQueue(const XReadOperationQueue&) = delete;
  XReadOperationQueue& operator=(const XReadOperationQueue&) = delete;

  // Adds the operations at once; with wait, returns when they have all run.
  void addOperations(std::vector<std::function<void()>> ops, bool wait);
  // Blocks until nothing is queued or running.
  void waitUntilAllOperationsAreFinished();
  bool isIdle();

private:
  void run();

  std::mutex guard_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> ops_;
  // Changed under the guard; read without it by the wait's fast path.
  std::atomic<uint64_t> added_{0};
  std::atomic<uint64_t> done_{0};
  bool stop_ = false;
  std::thread worker_;
};
