/*
 * Runs headless Chromium as a child process with a new temporary profile and drives its page over
 * a WebSocket. The constructor goes step by step: spawn, read the DevTools port from the profile,
 * list targets over HTTP for the page's path, then the WebSocket handshake. Any failed step sets
 * error_ and stops there. Command sends a JSON message with a new id and reads messages until the
 * answer with that id; Evaluate, WaitUntil and Open build on it. The destructor ends the browser's
 * process group and deletes the profile.
 */
#include "HeadlessChromium.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <thread>

// Passed to posix_spawn so the browser gets this process's environment.
extern char** environ;

namespace servertest {

namespace {

// The 10-second send and receive timeouts make a silent browser fail recv or send rather than
// block, which bounds HttpGet, the handshake and ReceiveMessage.
int Connect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Returns false at the first failed send; MSG_NOSIGNAL turns a closed peer into an error rather
// than SIGPIPE.
bool SendAll(int fd, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The body of the DevTools HTTP endpoint's answer to a GET. It keeps the connection open, so
// the body ends by its length.
std::string HttpGet(int port, const std::string& path) {
    int fd = Connect(port);
    if (fd < 0) return "";
    std::string response;
    // Stays npos until a head with Content-Length is in, so the loop keeps reading.
    size_t end = std::string::npos;
    if (SendAll(fd, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) {
        char buffer[4096];
        for (ssize_t n; response.size() < end && (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            response.append(buffer, static_cast<size_t>(n));
            size_t head = response.find("\r\n\r\n");
            size_t length = response.find("Content-Length:");
            // Example: head ending at 100 and Content-Length 250 give end 354, and reading stops
            // once 354 bytes are in. Only a Content-Length before the blank line counts.
            if (head != std::string::npos && length < head) end = head + 4 + std::stoul(response.substr(length + 15));
        }
    }
    close(fd);
    size_t body = response.find("\r\n\r\n");
    // Without a complete head, the result is empty.
    return body == std::string::npos ? "" : response.substr(body + 4);
}

}  // namespace

HeadlessChromium::HeadlessChromium() {
    std::random_device random;
    // create_directory returns false when the name exists, so a new random suffix is tried until
    // the directory is this instance's own.
    do profile_ = std::filesystem::temp_directory_path() / ("orvanel-chromium-" + std::to_string(random()));
    while (!std::filesystem::create_directory(profile_));
    std::vector<std::string> args = {"/usr/bin/chromium",
                                     "--headless",
                                     "--no-sandbox",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--remote-debugging-address=127.0.0.1",
                                     "--remote-debugging-port=0",
                                     "--user-data-dir=" + profile_.string(),
                                     "about:blank"};
    std::vector<char*> argv;
    // argv points into the strings of args, which must stay alive until posix_spawn returns.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string log = (profile_ / "chromium.log").string();
    // Standard output goes to a log inside the profile, and standard error is duplicated onto it.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // A group of its own, so that the browser's helper processes end with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's pid its group id, which kill(-pid_) below depends on.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (pid_ < 0) {
        error_ = "chromium did not start (Debian package chromium)";
        return;
    }
    // The browser writes its port when it listens.
    int port = 0;
    // Polls up to 300 times at 100 ms, about 30 seconds; the file begins with the port, and a
    // failed read leaves port at 0.
    for (int attempt = 0; attempt < 300 && port == 0; ++attempt) {
        std::ifstream active(profile_ / "DevToolsActivePort");
        if (!(active >> port)) {
            port = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    std::string pagePath;
    for (int attempt = 0; attempt < 50 && port != 0 && pagePath.empty(); ++attempt) {
        // Parsing without exceptions turns a bad or empty body into a value that is not an array,
        // so the attempt just repeats (up to 50 times, about 5 seconds).
        nlohmann::json targets = nlohmann::json::parse(HttpGet(port, "/json/list"), nullptr, false);
        if (targets.is_array())
            for (const nlohmann::json& target : targets)
                if (target.value("type", "") == "page") {
                    std::string url = target.value("webSocketDebuggerUrl", "");
                    size_t path = url.find("/devtools/");
                    if (path != std::string::npos) pagePath = url.substr(path);
                }
        if (pagePath.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (pagePath.empty()) {
        error_ = "chromium offered no page to drive; see " + log;
        return;
    }
    socket_ = Connect(port);
    std::string handshake;
    if (socket_ >= 0 && SendAll(socket_, "GET " + pagePath +
                                             " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                             "Connection: Upgrade\r\nSec-WebSocket-Key: b3J2YW5lbC10ZXN0LWtleQ==\r\n"
                                             "Sec-WebSocket-Version: 13\r\n\r\n")) {
        char byte;
        while (handshake.find("\r\n\r\n") == std::string::npos && recv(socket_, &byte, 1, 0) == 1) handshake += byte;
    }
    // rfind with position 0 tests the prefix: only a 101 Switching Protocols answer means the
    // socket now speaks WebSocket.
    if (handshake.rfind("HTTP/1.1 101", 0) != 0) error_ = "the DevTools WebSocket refused the page: " + handshake;
}

HeadlessChromium::~HeadlessChromium() {
    if (socket_ >= 0) close(socket_);
    if (pid_ > 0) {
        // SIGTERM to the whole group, up to 10 seconds of polling every 20 ms for the browser to
        // exit, then SIGKILL to the group.
        kill(-pid_, SIGTERM);
        int status = 0;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(pid_, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(-pid_, SIGKILL);
        waitpid(pid_, &status, WNOHANG);
    }
    std::error_code ignored;
    // The error_code overload does not throw, so the destructor cannot throw here.
    std::filesystem::remove_all(profile_, ignored);
}

bool HeadlessChromium::SendFrame(const std::string& payload) {
    // A client's frames are masked: FIN + text, the length, the key, the masked bytes.
    std::string frame = "\x81";
    size_t size = payload.size();
    // The 0x80 bit marks the frame as masked. Under 126 the length fits in 7 bits; otherwise a 126
    // marker is followed by 2 big-endian bytes (300 gives 0xFE 0x01 0x2C), or a 127 marker by 8
    // bytes.
    if (size < 126) {
        frame += static_cast<char>(0x80 | size);
    } else if (size < 65536) {
        frame += static_cast<char>(0x80 | 126);
        frame += static_cast<char>(size >> 8);
        frame += static_cast<char>(size & 0xff);
    } else {
        frame += static_cast<char>(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((size >> shift) & 0xff);
    }
    const char key[4] = {0x12, 0x34, 0x56, 0x78};
    frame.append(key, 4);
    // Each payload byte is XORed with the key byte at its position modulo 4.
    for (size_t i = 0; i < size; ++i) frame += static_cast<char>(payload[i] ^ key[i % 4]);
    return SendAll(socket_, frame);
}

bool HeadlessChromium::ReceiveExactly(char* bytes, size_t count) {
    for (size_t got = 0; got < count;) {
        ssize_t n = recv(socket_, bytes + got, count - got, 0);
        // A close or a timeout returns false.
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool HeadlessChromium::ReceiveMessage(std::string& message) {
    message.clear();
    for (;;) {
        unsigned char head[2];
        if (!ReceiveExactly(reinterpret_cast<char*>(head), 2)) return false;
        std::uint64_t size = head[1] & 0x7f;
        // 126 and 127 mark 2 or 8 further big-endian length bytes. No mask key is read, as the
        // browser's frames carry none.
        int extra = size == 126 ? 2 : size == 127 ? 8 : 0;
        if (extra) {
            unsigned char length[8];
            if (!ReceiveExactly(reinterpret_cast<char*>(length), static_cast<size_t>(extra))) return false;
            size = 0;
            for (int i = 0; i < extra; ++i) size = size << 8 | length[i];
        }
        // More than 64 MiB ends the read with false rather than allocating it.
        if (size > (64u << 20)) return false;
        std::string payload(static_cast<size_t>(size), '\0');
        if (!ReceiveExactly(payload.data(), payload.size())) return false;
        int opcode = head[0] & 0x0f;
        if (opcode == 0x8) return false;  // closed
        // Text and continuation payloads make up the message; other frames, such as ping or pong,
        // are read and dropped.
        if (opcode == 0x1 || opcode == 0x0) message += payload;
        // The FIN bit on a data frame ends the message; otherwise the loop reads the next frame.
        if ((head[0] & 0x80) && (opcode == 0x1 || opcode == 0x0)) return true;
    }
}

nlohmann::json HeadlessChromium::Command(const std::string& method, const nlohmann::json& params) {
    // Ids start at 1 and grow, so each answer matches one command.
    int id = ++nextId_;
    if (!SendFrame(nlohmann::json{{"id", id}, {"method", method}, {"params", params}}.dump())) return nullptr;
    // Events arrive between the answers; the answer carries the command's id.
    for (std::string message; ReceiveMessage(message);) {
        nlohmann::json answer = nlohmann::json::parse(message, nullptr, false);
        // Events have no id and read as 0, which no command has. An answer without "result" gives
        // null, which Open treats as failure.
        if (answer.is_object() && answer.value("id", 0) == id) return answer.value("result", nlohmann::json());
    }
    return nullptr;
}

nlohmann::json HeadlessChromium::Evaluate(const std::string& expression) {
    nlohmann::json result =
        Command("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
    // A thrown exception or a missing answer gives null.
    if (!result.is_object() || result.contains("exceptionDetails")) return nullptr;
    return result["result"].value("value", nlohmann::json());
}

bool HeadlessChromium::WaitUntil(const std::string& expression, int timeoutSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    do {
        // Only a value equal to JSON true counts. The do-while evaluates at least once, even with
        // a timeout of 0.
        if (Evaluate(expression) == true) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

bool HeadlessChromium::Open(const std::string& url) {
    if (Command("Page.navigate", {{"url", url}}).is_null()) return false;
    // Dumping the url as JSON gives a quoted, escaped JavaScript string literal, so any quotes in
    // it cannot break the expression.
    return WaitUntil("location.href === " + nlohmann::json(url).dump() + " && document.readyState === 'complete'", 20);
}

}  // namespace servertest
