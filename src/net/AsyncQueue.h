// One direction of a socket: operations wait in a ring, a worker thread executes them in order
// while there are any, and the main thread completes the executed ones during the poll.
// The ring has one producer and one consumer: the main thread writes put and get, the worker
// writes run, and the indices publish the slots with release and acquire ordering.
#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "net/AsyncOps.h"
#include "net/Thread.h"

namespace net {

class Socket;

class AsyncQueue {
public:
    explicit AsyncQueue(Socket& socket) : socket_(socket) {}

    // Main thread. At most 255 operations may wait; one more is a runtime error.
    void Enqueue(std::shared_ptr<AsyncOp> op);
    // Main thread: completes, in order, every operation the worker has executed.
    void UpdateAsyncEvents();
    // True when no operation waits, runs or awaits its completion.
    bool Idle() const { return get_ == put_.load(std::memory_order_relaxed); }

private:
    static constexpr int kSlots = 256;
    static int Next(int index) { return (index + 1) % kSlots; }
    void RunUnsafe();

    Socket& socket_;
    std::array<std::shared_ptr<AsyncOp>, kSlots> ring_;
    std::atomic<int> put_{0};
    std::atomic<int> run_{0};
    int get_ = 0;
    // Last, so that it is destroyed first: the worker is joined before the ring goes.
    Thread worker_{[this] { RunUnsafe(); }};
};

}  // namespace net
