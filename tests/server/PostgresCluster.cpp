/*
 * Makes a throwaway PostgreSQL cluster for tests. The constructor creates a randomly named
 * temporary folder, runs initdb, and starts pg_ctl on a free loopback port, trying up to three
 * times. After that it spawns a guard shell that stops the cluster and deletes the folder if this
 * process dies without running the destructor. Each PostgreSQL program goes through RunTool, which
 * uses runuser when running as root and appends all output to cluster.log. NewDatabase creates
 * numbered databases over libpq. Restart stops and starts the cluster on the same port. The
 * destructor stops the cluster, releases the guard, and removes the folder.
 */
#include "PostgresCluster.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

// environ is passed to posix_spawn so every child gets this process's environment.
extern char** environ;

namespace servertest {

namespace {

const std::filesystem::path kBin = "/usr/lib/postgresql/15/bin";

// A port nothing listens on just now.
int FreePort() {
    // The result is 0 when bind or getsockname fails, and the constructor then tries again.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

// Waits up to a minute for the child; true when it exited 0.
bool Finished(pid_t pid) {
    // The child is polled every 20 ms. After a minute it is killed and reaped, so no zombie is
    // left behind.
    auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child ended by a signal, or one that exits nonzero, counts as a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The end of a log, for a failure message: the folder goes with the cluster.
std::string Tail(const std::filesystem::path& log) {
    std::ifstream file(log);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Only the last 2000 characters are kept, so a failure message stays short.
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

}  // namespace

PostgresCluster::PostgresCluster() {
    std::random_device random;
    // create_directory returns false when the folder already exists, so a new random name is drawn
    // until an unused one turns up.
    do folder_ = std::filesystem::temp_directory_path() / ("orvanel-pg-" + std::to_string(random()));
    while (!std::filesystem::create_directory(folder_));
    if (geteuid() == 0) {
        const passwd* postgres = getpwnam("postgres");
        if (!postgres || chown(folder_.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
            error_ = "no postgres user to run the cluster as (Debian package postgresql)";
            return;
        }
    }
    if (!RunTool("initdb", {"-D", (folder_ / "data").string(), "-U", "postgres", "-A", "trust", "-E", "UTF8",
                            "--locale=C", "--no-sync"})) {
        error_ = "initdb failed: " + Tail(folder_ / "cluster.log");
        return;
    }
    // Each attempt takes a new port, because the one FreePort found may be taken before PostgreSQL
    // binds it.
    for (int attempt = 0; attempt < 3 && !running_; ++attempt) {
        port_ = FreePort();
        running_ = Start();
    }
    if (!running_) {
        error_ = "the cluster did not start: " + Tail(folder_ / "cluster.log") + Tail(folder_ / "server.log");
        return;
    }
    Guard();
}

PostgresCluster::~PostgresCluster() {
    // The cluster is stopped before the guard gets its line, because the guard exits quietly once
    // it reads one.
    if (running_) Stop();
    if (guard_ >= 0) {
        // A line tells the guard that all is done.
        [[maybe_unused]] ssize_t written = write(guard_, "\n", 1);
        close(guard_);
        waitpid(guardPid_, nullptr, 0);
    }
    std::error_code ignored;
    // Errors from removing the folder are ignored, so a destructor never throws.
    std::filesystem::remove_all(folder_, ignored);
}

void PostgresCluster::Guard() {
    // The guard waits for a line on a pipe that only this process holds open: should the
    // process die before its destructor (a crash, a timeout), the pipe ends empty and the guard
    // stops the cluster and removes its folder.
    int ends[2];
    // O_CLOEXEC keeps both pipe ends out of every tool and server started later. If a child kept
    // the write end open, the guard would never see the pipe end.
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    std::string stop = (geteuid() == 0 ? "/usr/sbin/runuser -u postgres -- " : "") + (kBin / "pg_ctl").string() +
                       " -D " + (folder_ / "data").string() + " -m immediate stop; rm -rf " + folder_.string();
    // read fails only when the pipe ends with no line, and only then does the stop command run.
    std::string script = "read line || { " + stop + "; }";
    const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // If the spawn fails, the write end is closed and guard_ stays -1, so the destructor skips the
    // guard.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) == 0) {
        guard_ = ends[1];
        guardPid_ = pid;
    } else {
        close(ends[1]);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
}

bool PostgresCluster::RunTool(const std::string& program, std::vector<std::string> args) {
    std::vector<std::string> command;
    if (geteuid() == 0) command = {"/usr/sbin/runuser", "-u", "postgres", "--"};
    command.push_back((kBin / program).string());
    command.insert(command.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings in command, so command must outlive the posix_spawn call.
    for (std::string& arg : command) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string log = (folder_ / "cluster.log").string();
    // Output is appended, so every tool run collects in the one log that Tail reads on failure.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The postgres user may not enter the test's own folder.
    posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 && Finished(pid);
}

bool PostgresCluster::Start() {
    // fsync off: the tests kill score servers, never the machine under the database.
    std::string settings = "-p " + std::to_string(port_) + " -k " + folder_.string() +
                           " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=60";
    // -w with -t 30 makes pg_ctl wait up to 30 seconds, well inside Finished's one-minute limit.
    return RunTool("pg_ctl", {"-D", (folder_ / "data").string(), "-l", (folder_ / "server.log").string(), "-w", "-t",
                              "30", "-o", settings, "start"});
}

bool PostgresCluster::Stop() {
    return RunTool("pg_ctl", {"-D", (folder_ / "data").string(), "-m", "fast", "-w", "-t", "30", "stop"});
}

bool PostgresCluster::Restart() {
    // If Stop fails, Start is not tried, running_ becomes false, and the destructor then skips
    // stopping.
    running_ = Stop() && Start();
    return running_;
}

std::string PostgresCluster::NewDatabase() {
    // Databases are named scores1, scores2 and so on, one per call.
    std::string name = "scores" + std::to_string(++databases_);
    std::string admin = "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/postgres";
    std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(admin.c_str()), PQfinish);
    std::unique_ptr<PGresult, decltype(&PQclear)> created(PQexec(connection.get(), ("CREATE DATABASE " + name).c_str()),
                                                          PQclear);
    // An empty string means the creation failed; a failed connection also ends here, because its
    // result is not OK.
    if (PQresultStatus(created.get()) != PGRES_COMMAND_OK) return "";
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/" + name;
}

}  // namespace servertest
