// Clients of the real server from chosen loopback addresses (127.0.0.2 and so on stand for other
// machines): one connection under the test's control, and a flood of idle connections that
// trickle bytes and come back whenever the server closes them.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace servertest {

class Client {
public:
    // Connects to 127.0.0.1:port from the address `from`.
    explicit Client(int port, const std::string& from = "127.0.0.1");
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Connected() const { return connected_; }
    void Send(const std::string& bytes);
    // Everything until the server closes, or 10 seconds pass.
    std::string ReadAll();
    // What one read brings (waiting up to 10 seconds for it).
    std::string ReadSome();

private:
    int fd_ = -1;
    bool connected_ = false;
};

// Connects from `from`, sends bytes and returns everything until the server closes.
std::string ExchangeFrom(const std::string& from, int port, const std::string& bytes);

class Flood {
public:
    // Keeps up to `perAddress` connections open from each address, sending one byte of a head
    // that never ends to each every 20 ms and connecting again 200 ms after the server closed
    // one, until destroyed or `seconds` pass.
    Flood(int port, std::vector<std::string> addresses, int perAddress, int seconds);
    ~Flood();
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    // Connections it has opened so far, counting every return after the server closed one.
    long Connects() const { return connects_.load(); }

private:
    void Run(int port, std::vector<std::string> addresses, int perAddress, int seconds);

    std::atomic<bool> stop_{false};
    std::atomic<long> connects_{0};
    std::thread thread_;
};

// Lets this process open at least `descriptors` at once (up to its hard limit).
void AllowDescriptors(long descriptors);

}  // namespace servertest
