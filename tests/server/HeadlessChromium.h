// Debian's chromium, headless, as a child process of a test, driven over the Chrome DevTools
// Protocol: a small WebSocket client sends commands to its one page and reads the answers.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace servertest {

class HeadlessChromium {
public:
    // Check Error() before use: empty when the browser runs and its page is attached.
    HeadlessChromium();
    ~HeadlessChromium();
    HeadlessChromium(const HeadlessChromium&) = delete;
    HeadlessChromium& operator=(const HeadlessChromium&) = delete;

    const std::string& Error() const { return error_; }
    // Loads url and waits (at most 20 s) until the document has loaded; false otherwise.
    bool Open(const std::string& url);
    // The value of a JavaScript expression in the page (awaited when it is a promise), or null
    // when it threw or the browser did not answer.
    nlohmann::json Evaluate(const std::string& expression);
    // Polls the expression every 100 ms until it is true, at most timeoutSeconds.
    bool WaitUntil(const std::string& expression, int timeoutSeconds);

private:
    nlohmann::json Command(const std::string& method, const nlohmann::json& params);
    bool SendFrame(const std::string& payload);
    bool ReceiveMessage(std::string& message);
    bool ReceiveExactly(char* bytes, size_t count);

    std::filesystem::path profile_;
    std::string error_;
    int pid_ = -1;
    int socket_ = -1;
    int nextId_ = 0;
};

}  // namespace servertest
