// A restartable worker thread. Start runs the body on a new operating-system thread unless the
// previous run is still going; a finished run is joined before the next starts, and the
// destructor waits for a run in progress.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace net {

class Thread {
public:
    explicit Thread(std::function<void()> body) : body_(std::move(body)) {}
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Main thread only. When the OS refuses a thread the process ends with status 255.
    void Start();
    bool IsRunning() const { return state_.load(std::memory_order_acquire) == kRunning; }

private:
    enum State { kNeverStarted, kRunning, kFinished };
    std::function<void()> body_;
    std::atomic<int> state_{kNeverStarted};
    std::thread thread_;
};

}  // namespace net
