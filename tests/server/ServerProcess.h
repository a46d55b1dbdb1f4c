// The real orvanel-score-server as a child process of a test, and a plain TCP client for it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace servertest {

class ServerProcess {
public:
    // Starts the server on a free port of 127.0.0.1 with the given database and extra options;
    // its standard output and error go to log. The limits per client address (connections, rates,
    // shares of uploads) are off unless extra sets them: most tests are many players on the one
    // loopback address.
    ServerProcess(const std::filesystem::path& database, const std::filesystem::path& log,
                  const std::vector<std::string>& extra = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // 0 when the server did not report a port within a few seconds.
    int Port() const { return port_; }
    int Pid() const { return pid_; }
    // Sends SIGTERM and returns the exit status (-1 when it had to be killed).
    int Stop();
    // Sends SIGKILL, as a crash or the OOM killer would, and reaps the process.
    void Kill();

private:
    int pid_ = -1;
    int port_ = 0;
};

// Runs the executable to its end with the arguments; returns its exit status, output in output.
int RunServerCommand(const std::vector<std::string>& args, std::string& output);

// Connects to 127.0.0.1:port, sends bytes and returns everything until the server closes (or
// 10 seconds pass).
std::string Exchange(int port, const std::string& bytes);

// The game's request for an escaped Score value.
std::string GameRequest(const std::string& escapedScore, const std::string& game = "0514");

// The status code of a response, or 0.
int StatusOf(const std::string& response);
// The body after the blank line.
std::string BodyOf(const std::string& response);

// A value of the server's /metrics, e.g. Metric(port, "orvanel_players{difficulty=\"1\"}"); -1
// when absent.
double Metric(int port, const std::string& series);

}  // namespace servertest
