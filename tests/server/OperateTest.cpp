// What a host runs the server with: /healthz and /metrics, a database that fails under it, the
// version, a mistyped --db, the admin commands, and the systemd unit and nginx front end in
// contrib/ checked by systemd and run through a real nginx.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <regex>
#include <thread>

#include "AnswerText.h"
#include "Clients.h"
#include "GameRun.h"
#include "GameSubmission.h"
#include "ServerProcess.h"
#include "Sqlite.h"
#include "SqliteStore.h"

using namespace servertest;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// kAnn and kBob are distinct identities, and kAnn submits twice in the first test, so three
// submissions count as two players.
const std::string kAnn = "20240501000000001";
const std::string kBob = "20240501000000002";

// The value of one series in /metrics; -1 when absent.
long Metric(const std::string& text, const std::string& series) {
    // The series is matched only after a newline and before a space, so it must be a whole series
    // name that starts a line. The value is read from two characters past that point, skipping the
    // newline and the space. For example, "\nfoo 5\n" with series "foo" gives at = 0 and substr(5)
    // = "5\n", and stol returns 5.
    size_t at = text.find("\n" + series + " ");
    return at == std::string::npos ? -1 : std::stol(text.substr(at + series.size() + 2));
}

// The request is a bare HTTP/1.0 GET with no headers. The raw response, status line included, is
// returned for StatusOf and BodyOf to take apart.
std::string Get(int port, const std::string& path) { return Exchange(port, "GET " + path + " HTTP/1.0\r\n\r\n"); }

std::filesystem::path ContribFile(const std::string& name) {
    // The contrib files are read from the source tree named at build time, not from an installed
    // copy.
    return std::filesystem::path(ORV_SOURCE_DIR) / "contrib" / name;
}

// Binding port 0 makes the kernel pick a port, and getsockname reads the number back. The socket
// is closed before returning, so the port is only known to be free at that moment.
int FreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Runs a shell command; its exit status, with its output in output.
int Shell(const std::string& command, std::string& output, const std::filesystem::path& scratch) {
    // The shell runs the whole string, with standard output and standard error both sent to the
    // scratch file, so output holds everything the command printed.
    int status = std::system((command + " >" + scratch.string() + " 2>&1").c_str());
    output = ReadFile(scratch);
    // A command ended by a signal gives -1, which no real exit status can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(OperateTest, HealthAndMetricsShowHowTheServerIsDoingAndADatabaseFailureIsNamed) {
    TempDir dir;
    ServerProcess server(dir / "scores.sqlite", dir / "server.log");
    ASSERT_GT(server.Port(), 0) << ReadFile(dir / "server.log");
    // There are three successful submissions, two of them from kAnn. Each name is padded to the
    // width the game sends.
    for (const auto& [identity, score] : {std::pair{kAnn, 300}, std::pair{kBob, 200}, std::pair{kAnn, 400}})
        ASSERT_EQ(StatusOf(Exchange(server.Port(), GameRequest(GameScore(identity, "Player       ", score)))), 200);
    EXPECT_EQ(StatusOf(Get(server.Port(), "/nowhere")), 404);
    std::string health = Get(server.Port(), "/healthz");
    EXPECT_EQ(StatusOf(health), 200);
    EXPECT_EQ(BodyOf(health), "ok\n");

    std::string metrics = Get(server.Port(), "/metrics");
    EXPECT_NE(metrics.find("\r\nContent-Type: text/plain; version=0.0.4"), std::string::npos) << metrics;
    std::string text = BodyOf(metrics);
    // Four answers had status 200: the three submissions and /healthz. The /metrics request being
    // answered is not yet counted, so the total of five is these four plus the 404.
    EXPECT_EQ(Metric(text, "orvanel_answers_total{status=\"200\"}"), 4) << text;
    EXPECT_EQ(Metric(text, "orvanel_answers_total{status=\"404\"}"), 1);
    EXPECT_EQ(Metric(text, "orvanel_answer_seconds_count"), 5);
    EXPECT_EQ(Metric(text, "orvanel_answer_seconds_bucket{le=\"+Inf\"}"), 5);
    EXPECT_EQ(Metric(text, "orvanel_players{difficulty=\"1\"}"), 2);
    EXPECT_EQ(Metric(text, "orvanel_players{difficulty=\"2\"}"), 0);
    EXPECT_EQ(Metric(text, "orvanel_connections_open"), 1);  // this request
    EXPECT_EQ(Metric(text, "orvanel_database_errors_total"), 0);

    {
        // The test opens the server's own file and drops its table, so the server's next query
        // fails while the server keeps running. The scope closes this handle before the next
        // request.
        scoreserver::SqliteDatabase db((dir / "scores.sqlite").string());
        db.Execute("DROP TABLE ranked");
    }
    std::string refused = Exchange(server.Port(), GameRequest(GameScore(kBob, "Player       ", 900)));
    EXPECT_EQ(StatusOf(refused), 503) << refused;
    EXPECT_EQ(BodyOf(refused).find("scores.sqlite"), std::string::npos);  // the file is for the log only
    EXPECT_EQ(StatusOf(Get(server.Port(), "/healthz")), 503);
    // Two database errors are counted: one for the refused submission and one for the failed
    // health check.
    EXPECT_EQ(Metric(BodyOf(Get(server.Port(), "/metrics")), "orvanel_database_errors_total"), 2);
    server.Stop();
    // The log is read only after Stop, when it is complete. The log line names the database path
    // and the SQLite message, both of which the response body leaves out.
    std::string log = ReadFile(dir / "server.log");
    EXPECT_NE(log.find(" 503 database: " + (dir / "scores.sqlite").string() + ": no such table: ranked"),
              std::string::npos)
        << log;
}

TEST(OperateTest, VersionAndAMistypedDatabaseFolder) {
    TempDir dir;
    std::string output;
    EXPECT_EQ(RunServerCommand({"--version"}, output), 0);
    // The first line must give the program name, a three-part version and the SQLite library
    // version.
    EXPECT_TRUE(std::regex_search(output, std::regex("^orvanel-score-server \\d+\\.\\d+\\.\\d+ \\(SQLite 3\\."))) << output;

    std::string missing = (dir / "typo" / "scores.sqlite").string();
    // A --db under a folder that does not exist makes the server exit with 1 before it creates
    // anything.
    EXPECT_EQ(RunServerCommand({"--port", "0", "--db", missing}, output), 1);
    EXPECT_NE(output.find(missing + ": no such folder"), std::string::npos) << output;
    // The same path given through the variable must give the same message. The variable is removed
    // straight after, so later tests and children do not inherit it.
    setenv("ORVANEL_SCORE_DB", missing.c_str(), 1);
    EXPECT_EQ(RunServerCommand({"--port", "0"}, output), 1);
    unsetenv("ORVANEL_SCORE_DB");
    EXPECT_NE(output.find(missing + ": no such folder"), std::string::npos) << output;
    // Neither run may have made the mistyped folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "typo"));
}

// The default database's folder may be the player's data folder, where the game keeps its record:
// what the server makes there is private, whatever the umask.
TEST(OperateTest, TheDefaultDatabaseFolderIsMadePrivate) {
    TempDir dir;
    // A port held here, so the server stops at its bind, after making its folder.
    int held = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(held, 1), 0);
    getsockname(held, reinterpret_cast<sockaddr*>(&address), &length);

    // The old value is saved and restored, because setenv changes this whole test process and
    // every child it starts afterwards.
    const char* before = std::getenv("XDG_DATA_HOME");
    std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    setenv("XDG_DATA_HOME", (dir / "data-home").c_str(), 1);
    // With umask 022, a folder made with default permissions would be 0755. Expecting owner_all
    // (0700) therefore shows the server sets the mode itself.
    mode_t previous = umask(022);
    std::string output;
    // The exit status is nonzero because the port is already taken.
    EXPECT_NE(RunServerCommand({"--port", std::to_string(ntohs(address.sin_port)), "--bind", "127.0.0.1"}, output), 0);
    umask(previous);
    if (saved)
        setenv("XDG_DATA_HOME", saved->c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    close(held);
    // The check covers both the data home the server had to create and the orvanel folder inside
    // it.
    for (const char* folder : {"data-home", "data-home/orvanel"})
        EXPECT_EQ(std::filesystem::status(dir / folder).permissions(), std::filesystem::perms::owner_all)
            << folder << ": " << output;
}

TEST(OperateTest, AdminCommandsRemoveACheaterAndBackUpWhileTheServerRuns) {
    TempDir dir;
    std::string db = (dir / "scores.sqlite").string();
    ServerProcess server(db, dir / "server.log");
    ASSERT_GT(server.Port(), 0) << ReadFile(dir / "server.log");
    Exchange(server.Port(), GameRequest(GameScore(kAnn, "Ann          ", 300, 1, 50)));
    Exchange(server.Port(), GameRequest(GameScore(kBob, "Cheater      ", 999999, 1, 99999)));

    std::string output;
    // remove-player works on the database file while the server has it open.
    EXPECT_EQ(RunServerCommand({"admin", "remove-player", kBob, "--db", db}, output), 0) << output;
    EXPECT_NE(output.find("removed player " + kBob), std::string::npos) << output;
    // Removing the same player again exits with 1, because that player is no longer there.
    EXPECT_EQ(RunServerCommand({"admin", "remove-player", kBob, "--db", db}, output), 1) << output;
    // A fresh submission returns the server's current tables, which shows the running server sees
    // the removal.
    std::string tables = BodyOf(Exchange(server.Port(), GameRequest(GameScore(kAnn, "Ann          ", 300, 1, 50))));
    EXPECT_EQ(tables.find("Cheater"), std::string::npos) << tables;
    EXPECT_TRUE(tables.starts_with("OnlineScores{1{Ann{300{")) << tables;
    EXPECT_NE(tables.find("{1{2{Ann{50{"), std::string::npos) << tables;  // one player on Easy, Ann leads Normal

    std::string copy = (dir / "copy.sqlite").string();
    EXPECT_EQ(RunServerCommand({"admin", "backup", copy, "--db", db}, output), 0) << output;
    // The copy is read by a new SqliteStore and formatted by AnswerText, and it must match the
    // server's answer byte for byte.
    EXPECT_EQ(scoreserver::AnswerText(scoreserver::SqliteStore(copy).Tables()), tables);
    // backup refuses to overwrite a file that already exists.
    EXPECT_NE(RunServerCommand({"admin", "backup", copy, "--db", db}, output), 0);
    EXPECT_NE(output.find(copy + ": already exists"), std::string::npos) << output;

    std::string absent = (dir / "absent.sqlite").string();
    // An admin command on a missing database file exits with 1 and does not create the file.
    EXPECT_EQ(RunServerCommand({"admin", "remove-player", kAnn, "--db", absent}, output), 1);
    EXPECT_NE(output.find(absent + ": no such database file"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(absent));
    // An unknown admin command exits with 2, which is distinct from the 1 of a command that
    // failed.
    EXPECT_EQ(RunServerCommand({"admin", "forget", kAnn, "--db", db}, output), 2);
}

TEST(ContribTest, TheSystemdUnitVerifies) {
    TempDir dir;
    // The unit names the installed path; systemd checks that the program is there.
    std::string unit = ReadFile(ContribFile("orvanel-score-server.service"));
    // ExecStart is pointed at the built program, so the verifier's check that the program exists
    // passes without installing it.
    unit = std::regex_replace(unit, std::regex("ExecStart=\\S+"), std::string("ExecStart=") + ORV_SCORE_SERVER_EXE);
    WriteFile(dir / "orvanel-score-server.service", unit);
    std::string output;
    EXPECT_EQ(Shell("systemd-analyze verify " + (dir / "orvanel-score-server.service").string(), output,
                    dir / "verify.out"),
              0);
    EXPECT_EQ(output, "");  // unknown keys and bad values are only warnings
}

TEST(ContribTest, TheNginxFrontEndPassesEachPlayersAddress) {
    TempDir dir;
    // --trust-proxy makes the server take the player's address from the proxy. A rate and burst of
    // 1 let each address make only one submission.
    ServerProcess server(dir / "scores.sqlite", dir / "server.log",
                         {"--trust-proxy", "127.0.0.1", "--per-address", "16", "--rate", "1", "--burst", "1"});
    ASSERT_GT(server.Port(), 0) << ReadFile(dir / "server.log");
    int port = FreePort();
    std::string site = ReadFile(ContribFile("orvanel-score.nginx"));
    // The site's own listen lines are removed, its server_name line is replaced by a listen on a
    // free loopback port, and its upstream is pointed at the test server's port.
    site = std::regex_replace(site, std::regex("\n *listen [^\n]*"), "");
    site = std::regex_replace(site, std::regex("server_name _;"), "listen 127.0.0.1:" + std::to_string(port) + ";");
    site = std::regex_replace(site, std::regex("127\\.0\\.0\\.1:8515"), "127.0.0.1:" + std::to_string(server.Port()));
    WriteFile(dir / "site.conf", site);
    std::string prefix = dir.Path().string() + "/";
    // Every path nginx writes is inside the temporary folder, so it runs without root and leaves
    // nothing behind. daemon off keeps nginx in the forked child, so SIGTERM reaches it.
    WriteFile(dir / "nginx.conf", "daemon off;\npid " + prefix + "nginx.pid;\nerror_log " + prefix +
                                      "error.log;\nevents {}\nhttp {\n  access_log off;\n  client_body_temp_path " +
                                      prefix + "body;\n  proxy_temp_path " + prefix + "proxy;\n  include " + prefix +
                                      "site.conf;\n}\n");
    std::string output;
    // The configuration is checked with nginx -t before nginx is started.
    ASSERT_EQ(Shell("nginx -t -p " + prefix + " -c " + prefix + "nginx.conf", output, dir / "check.out"), 0) << output;
    int nginx = fork();
    ASSERT_GE(nginx, 0);
    if (nginx == 0) {
        execlp("nginx", "nginx", "-p", prefix.c_str(), "-c", (prefix + "nginx.conf").c_str(), nullptr);
        // If exec fails, _exit leaves the child without running the test process's exit handlers.
        _exit(127);
    }
    std::string submission = GameRequest(GameScore(kAnn, "Ann          ", 300));
    std::string first;
    // The loop tries up to 200 times, 25 ms apart (about five seconds), until nginx gives any
    // status at all.
    for (int attempt = 0; attempt < 200 && StatusOf(first) == 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        first = ExchangeFrom("127.0.0.5", port, submission);
    }
    // Each player has a rate of their own behind the proxy: 127.0.0.5 has used its one.
    std::string second = ExchangeFrom("127.0.0.5", port, submission);
    std::string other = ExchangeFrom("127.0.0.6", port, submission);
    std::string metrics = ExchangeFrom("127.0.0.5", port, "GET /metrics HTTP/1.0\r\n\r\n");
    std::string upload = ExchangeFrom("127.0.0.7", port,
                                      "POST /api/replays HTTP/1.0\r\nContent-Length: 600000\r\n\r\n" +
                                          std::string(600000, 'x'));
    // nginx is stopped and reaped before the checks, so no check can leave it running.
    kill(nginx, SIGTERM);
    waitpid(nginx, nullptr, 0);
    EXPECT_EQ(StatusOf(first), 200) << first << ReadFile(dir / "error.log");
    EXPECT_TRUE(BodyOf(first).starts_with("OnlineScores{1{Ann{300{")) << first;
    EXPECT_EQ(StatusOf(second), 429) << second;
    EXPECT_EQ(StatusOf(other), 200) << other;
    EXPECT_EQ(StatusOf(metrics), 403) << metrics;  // for operators on the machine only
    EXPECT_EQ(StatusOf(upload), 400) << upload;     // passed on whole and read by the server
    server.Stop();
    std::string log = ReadFile(dir / "server.log");
    // The log must show the forwarded player addresses, not the proxy's 127.0.0.1.
    EXPECT_NE(log.find(" 127.0.0.5 \"GET //Scores.php\" 200 "), std::string::npos) << log;
    EXPECT_NE(log.find(" 127.0.0.6 \"GET //Scores.php\" 200 "), std::string::npos) << log;
}
