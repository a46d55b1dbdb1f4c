// A PostgreSQL 15 cluster of a test's own: made by initdb in a temporary folder, listening on a
// free port of 127.0.0.1 and on a unix socket in that folder, stopped and removed when the object
// goes. As root (CI runs as root, which PostgreSQL refuses) its programs run as "postgres".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace servertest {

class PostgresCluster {
public:
    // Check Error() before use: empty when the cluster runs.
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    const std::string& Error() const { return error_; }
    int Port() const { return port_; }
    // Creates an empty database and returns its connection URI (TCP to 127.0.0.1).
    std::string NewDatabase();
    // Fast shutdown, then start again on the same port: every open connection is cut.
    bool Restart();

private:
    bool Start();
    bool Stop();
    void Guard();
    // Runs a PostgreSQL program as the cluster's user; its output goes to the cluster's log.
    bool RunTool(const std::string& program, std::vector<std::string> args);

    std::filesystem::path folder_;
    std::string error_;
    int port_ = 0;
    int databases_ = 0;
    bool running_ = false;
    int guard_ = -1;  // the pipe to the process that stops the cluster should this one die
    int guardPid_ = -1;
};

}  // namespace servertest
