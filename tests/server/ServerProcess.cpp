/*
 * Starts the score server executable as a child process with posix_spawn, sending its stdout and
 * stderr into one log file, and learns the port it chose by polling that log for its "listening
 * on" line. Stop sends SIGTERM and waits up to ten seconds before killing the child, and the
 * destructor calls it, so every server dies with its ServerProcess. The free helpers speak raw
 * HTTP/1.0 over loopback. Exchange sends bytes and reads until the server closes, and StatusOf,
 * BodyOf and Metric pick the answer apart. RunServerCommand runs one-off invocations and captures
 * what they print.
 */
#include "ServerProcess.h"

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
#include <regex>
#include <sstream>
#include <thread>

extern char** environ;

namespace servertest {

namespace {

// The arguments are copied because argv needs mutable char pointers, and the copies must live
// until posix_spawn returns. Descriptor 1 is opened (truncating) on the output file and then
// duplicated onto 2, so both streams land in one file. Returns -1 if the spawn fails.
int Spawn(const std::vector<std::string>& args, const std::filesystem::path& output) {
    std::vector<char*> argv;
    std::string executable = ORV_SCORE_SERVER_EXE;
    argv.push_back(executable.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Waits up to timeout for the child; its exit status, or -1 after killing it.
int WaitFor(int pid, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    // Polls every 10 ms. A child that ended by a signal also gives -1, since it did not exit
    // normally.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            // Reaps the killed child so that no zombie is left.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ServerProcess::ServerProcess(const std::filesystem::path& database, const std::filesystem::path& log,
                             const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--port", "0", "--db", database.string(), "--rate", "0", "--api-rate", "0",
                                     "--per-address", "0"};
    // The extra options come after the defaults, so a test can add options such as --timeout or
    // --require-verified.
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = Spawn(args, log);
    // When the spawn fails, the log is not polled and no port is learned; the tests catch this
    // with ASSERT_GT on Port().
    if (pid_ < 0) return;
    std::regex listening("listening on \\S+ port (\\d+)");
    // Up to 500 polls at 10 ms, about five seconds, rereading the whole log each time until the
    // port line appears.
    for (int attempt = 0; attempt < 500 && port_ == 0; ++attempt) {
        std::smatch match;
        std::string text = Slurp(log);
        if (std::regex_search(text, match, listening))
            port_ = std::stoi(match[1]);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ServerProcess::~ServerProcess() { Stop(); }

int ServerProcess::Stop() {
    if (pid_ < 0) return -1;
    kill(pid_, SIGTERM);
    // SIGTERM lets the server shut down on its own terms (it logs "stopped"). Setting pid_ to -1
    // makes a second call, including the destructor's, return -1 without signalling.
    int status = WaitFor(pid_, std::chrono::seconds(10));
    pid_ = -1;
    return status;
}

void ServerProcess::Kill() {
    if (pid_ < 0) return;
    // Unlike Stop, no chance to shut down, and the exit status is discarded.
    kill(pid_, SIGKILL);
    WaitFor(pid_, std::chrono::seconds(10));
    pid_ = -1;
}

int RunServerCommand(const std::vector<std::string>& args, std::string& output) {
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("orvanel-server-out-" + std::to_string(getpid()));
    int pid = Spawn(args, file);
    int status = pid < 0 ? -1 : WaitFor(pid, std::chrono::seconds(10));
    output = Slurp(file);
    std::filesystem::remove(file);
    return status;
}

std::string Exchange(int port, const std::string& bytes) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    std::string response;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // Loops because send may take only part of the bytes; an error stops sending, but whatever
        // answer the server gives is still read.
        for (size_t sent = 0; sent < bytes.size();) {
            ssize_t count = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count <= 0) break;
            sent += static_cast<size_t>(count);
        }
        char buffer[4096];
        // Reads until the server closes, an error occurs or the ten-second timeout passes; the
        // response stays empty if the connect failed.
        for (ssize_t count; (count = recv(fd, buffer, sizeof buffer, 0)) > 0;)
            response.append(buffer, static_cast<size_t>(count));
    }
    close(fd);
    return response;
}

std::string GameRequest(const std::string& escapedScore, const std::string& game) {
    // The score is inserted as given, so callers pass it already escaped for a query string.
    return "GET //Scores.php?Game=" + game + "&Score=" + escapedScore + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
}

int StatusOf(const std::string& response) {
    std::smatch match;
    // Returns 0 when the response has no status line, for example when it is empty after a failed
    // connection.
    return std::regex_search(response, match, std::regex("^HTTP/1\\.[01] (\\d{3}) ")) ? std::stoi(match[1]) : 0;
}

std::string BodyOf(const std::string& response) {
    size_t at = response.find("\r\n\r\n");
    return at == std::string::npos ? "" : response.substr(at + 4);
}

double Metric(int port, const std::string& series) {
    std::string text = BodyOf(Exchange(port, "GET /metrics HTTP/1.0\r\n\r\n"));
    // The leading newline makes the match a whole series name at the start of a line, and the
    // offset skips that newline and the following space. A series that is absent, or sits on the
    // body's first line, gives -1.
    size_t at = text.find("\n" + series + " ");
    return at == std::string::npos ? -1 : std::stod(text.substr(at + series.size() + 2));
}

}  // namespace servertest
