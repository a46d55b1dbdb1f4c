// Threads that run database work off the network thread, fed by a bounded queue: when it is
// full the caller answers "busy" at once instead of letting waiting work pile up.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace scoreserver {

class WorkerPool {
public:
    using Job = std::function<void(size_t worker)>;

    WorkerPool(size_t workers, size_t queueLength);
    // Runs the jobs still queued, then joins the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False when the queue is full.
    bool TryPost(Job job);

private:
    void Serve(size_t worker);

    size_t queueLength_;
    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace scoreserver
