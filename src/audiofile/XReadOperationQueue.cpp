#include "audiofile/XReadOperationQueue.h"

XReadOperationQueue::XReadOperationQueue() : worker_([this] { run(); }) {}

XReadOperationQueue::~XReadOperationQueue() {
  {
    std::lock_guard<std::mutex> g(guard_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void XReadOperationQueue::addOperations(std::vector<std::function<void()>> ops, bool wait) {
  std::unique_lock<std::mutex> g(guard_);
  for (auto& op : ops) ops_.push_back(std::move(op));
  added_ += ops.size();
  const uint64_t target = added_;
  wake_.notify_one();
  if (wait) idle_.wait(g, [&] { return done_ >= target; });
}

void XReadOperationQueue::waitUntilAllOperationsAreFinished() {
  // Every synchronous read asks first; mostly nothing was ever queued. A done
  // count that has caught up with the added one was counted after its
  // operations ran, and the acquire load makes their effects visible here.
  const uint64_t added = added_.load(std::memory_order_acquire);
  if (done_.load(std::memory_order_acquire) >= added) return;
  std::unique_lock<std::mutex> g(guard_);
  const uint64_t target = added_;
  idle_.wait(g, [&] { return done_ >= target; });
}

bool XReadOperationQueue::isIdle() {
  std::lock_guard<std::mutex> g(guard_);
  return done_ == added_;
}

void XReadOperationQueue::run() {
  std::unique_lock<std::mutex> g(guard_);
  for (;;) {
    wake_.wait(g, [&] { return stop_ || !ops_.empty(); });
    if (ops_.empty()) return;  // stopping with nothing left
    std::function<void()> op = std::move(ops_.front());
    ops_.pop_front();
    g.unlock();
    op();
    op = nullptr;
    g.lock();
    ++done_;
    idle_.notify_all();
  }
}
