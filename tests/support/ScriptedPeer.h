// A score server reduced to its wire, for the tests of what the game sends: it listens on
// 127.0.0.1, takes one connection at a time, reads the head to the blank line and then the body its
// Content-Length announces, and answers the Nth request with the Nth scripted answer (the last one
// again after the script's end). An empty answer closes the connection without a word.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/AsyncEvent.h"
#include "sys/Platform.h"

namespace nettest {

struct ReceivedRequest {
    std::string head;  // up to and including the blank line
    std::string body;
};

class ScriptedPeer {
public:
    explicit ScriptedPeer(std::vector<std::string> answers) : answers_(std::move(answers)) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 8) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "cannot listen on 127.0.0.1";
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedPeer() {
        stopping_ = true;
        thread_.join();
        close(listener_);
    }
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::vector<ReceivedRequest> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // "HTTP/1.0 <status> Answer" with the given extra header lines and body.
    static std::string Answer(int status, const std::string& headers = "", const std::string& body = "") {
        return "HTTP/1.0 " + std::to_string(status) + " Answer\r\n" + headers +
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

private:
    void Serve() {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (poll(&waiting, 1, 20) <= 0) continue;
            int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            timeval timeout{10, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
            Take(fd);
            close(fd);
        }
    }
    void Take(int fd) {
        std::string bytes;
        char block[4096];
        size_t headEnd = std::string::npos;
        size_t wanted = 0;
        for (;;) {
            if (headEnd == std::string::npos && (headEnd = bytes.find("\r\n\r\n")) != std::string::npos) {
                headEnd += 4;
                size_t field = bytes.find("Content-Length: ");
                wanted = field < headEnd ? std::stoul(bytes.substr(field + 16)) : 0;
            }
            if (headEnd != std::string::npos && bytes.size() >= headEnd + wanted) break;
            ssize_t n = recv(fd, block, sizeof block, 0);
            if (n <= 0) break;
            bytes.append(block, static_cast<size_t>(n));
        }
        std::string answer;
        {
            std::lock_guard lock(mutex_);
            size_t split = std::min(headEnd, bytes.size());
            requests_.push_back({bytes.substr(0, split), bytes.substr(split)});
            answer = answers_.empty() ? "" : answers_[std::min(requests_.size(), answers_.size()) - 1];
        }
        if (!answer.empty()) send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    }

    std::vector<std::string> answers_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<ReceivedRequest> requests_;
    std::thread thread_;
};

// Polls the asynchronous events as the game's update does until done(), for at most 30 s.
inline bool PollUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        asyncevent::UpdateAsyncEvents();
        if (done()) return true;
        sys::SleepMillis(1);
    }
    return false;
}

}  // namespace nettest
