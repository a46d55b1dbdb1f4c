// Helpers of the network tests: polling the asynchronous events as the game's update does, a
// receiver that records HTTP completions, and runtime errors checked in a child process.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "net/AsyncEvent.h"
#include "net/HttpRequest.h"
#include "sys/Platform.h"

namespace nettest {

// Polls once per millisecond, like a fast frame loop, until done() or the limit passes.
inline bool PollUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        asyncevent::UpdateAsyncEvents();
        if (done()) return true;
        sys::SleepMillis(1);
    }
    return false;
}

struct RecordingReceiver : net::IOnHttpRequestComplete {
    int completions = 0;
    int status = 0;
    std::string text;
    bool onMainThread = true;
    std::thread::id mainThread = std::this_thread::get_id();
    void OnHttpRequestComplete(net::HttpRequest& request) override {
        ++completions;
        status = request.Status();
        text = request.ResponseText().ToUtf8();
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
    }
};

// Runtime errors print on standard output and then wait for a debugger on standard input;
// the child of a death test sends the message to standard error and has no debugger.
inline void RouteRuntimeErrorsToStderr() {
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    if (!std::freopen("/dev/null", "r", stdin)) std::abort();
}

}  // namespace nettest

#define EXPECT_RUNTIME_ERROR(statement, message)                                                            \
    EXPECT_EXIT(                                                                                            \
        {                                                                                                   \
            nettest::RouteRuntimeErrorsToStderr();                                                          \
            statement;                                                                                      \
        },                                                                                                  \
        testing::ExitedWithCode(255), "Tavren Runtime Error : " message)
