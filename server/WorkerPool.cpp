/*
 * Runs posted jobs on a fixed set of threads sharing one mutex-guarded queue. TryPost adds a job
 * and wakes one thread, each thread passes its own index to the job, and the destructor sets
 * stopping_, wakes every thread and joins them.
 */
#include "WorkerPool.h"

namespace scoreserver {

WorkerPool::WorkerPool(size_t workers, size_t queueLength) : queueLength_(queueLength) {
    for (size_t worker = 0; worker < workers; ++worker) threads_.emplace_back([this, worker] { Serve(worker); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

bool WorkerPool::TryPost(Job job) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (queue_.size() >= queueLength_) return false;
        queue_.push_back(std::move(job));
    }
    ready_.notify_one();
    return true;
}

void WorkerPool::Serve(size_t worker) {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> guard(lock_);
            ready_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
            // The wait ends with an empty queue only once stopping_ is set, so every job queued
            // before destruction still runs before its thread returns.
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job(worker);
    }
}

}  // namespace scoreserver
