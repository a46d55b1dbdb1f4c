#include "net/Thread.h"

#include <cstdio>
#include <system_error>

#include "runtime/Error.h"
#include "sys/Platform.h"

namespace net {

Thread::~Thread() {
    if (thread_.joinable()) thread_.join();
}

void Thread::Start() {
    if (IsRunning()) return;
    if (thread_.joinable()) thread_.join();
    state_.store(kRunning, std::memory_order_relaxed);
    try {
        // After the final store the worker touches nothing of this object any more.
        thread_ = std::thread([this] {
            body_();
            state_.store(kFinished, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        std::puts("CreateThread failed!");
        sys::ExitProcess(rt::kErrorExitStatus);
    }
}

}  // namespace net
