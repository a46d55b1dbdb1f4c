// The real orvanel-score-server over real sockets: answers, ranking across identities, refusals
// that change nothing, oversized and silent clients, restarts and its command line.
#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <regex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "GameRun.h"
#include "GameSubmission.h"
#include "ServerProcess.h"

using namespace servertest;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

// Each test gets a fresh temporary folder, so servers started within one test share the same
// database and log, while different tests share nothing.
class ScoreServerTest : public testing::Test {
protected:
    std::filesystem::path Db() const { return dir_ / "scores.sqlite"; }
    std::filesystem::path Log() const { return dir_ / "server.log"; }

    // The answer body to a valid submission, after checking it was accepted.
    std::string Submit(int port, const std::string& identity, const std::string& name, int easy, int normal = 0) {
        std::string response = Exchange(port, GameRequest(GameScore(identity, name, easy, 1, normal)));
        EXPECT_EQ(StatusOf(response), 200) << response;
        // Exchange reads until the server closes the socket. An answer that left the connection
        // open would only end at the ten-second receive timeout, so every accepted answer must
        // announce the close.
        EXPECT_NE(response.find("\r\nConnection: close\r\n"), std::string::npos) << response;
        return BodyOf(response);
    }

    TempDir dir_;
};

// A socket connected to the server that sends nothing unless told to.
class RawClient {
public:
    // The connect result is stored rather than asserted, so a failed connection shows up later
    // through Connected() and not inside the constructor; the ten-second receive timeout bounds
    // every later blocking read.
    explicit RawClient(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        timeval timeout{10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~RawClient() { close(fd_); }
    bool Connected() const { return connected_; }
    // True while the server has neither answered nor closed.
    bool Waiting() {
        char byte;
        // Peeking one byte without blocking fails with EAGAIN only while nothing has arrived and
        // the socket is still open; data makes recv return a positive count and a close makes it
        // return 0, and both count as no longer waiting.
        return recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    void Send(const std::string& bytes) {
        // MSG_NOSIGNAL keeps a send to an already closed server from raising SIGPIPE and killing
        // the test process; the byte count is deliberately ignored.
        [[maybe_unused]] auto n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    std::string ReadAll() {
        std::string text;
        char buffer[4096];
        // Stops on close (0), on an error or on the ten-second timeout (-1), keeping whatever
        // arrived before.
        for (ssize_t n; (n = recv(fd_, buffer, sizeof buffer, 0)) > 0;) text.append(buffer, static_cast<size_t>(n));
        return text;
    }

private:
    int fd_;
    bool connected_ = false;
};

}  // namespace

TEST_F(ScoreServerTest, RanksSeveralIdentitiesAndKeepsThemOverARestart) {
    std::string before;
    {
        ServerProcess server(Db(), Log());
        ASSERT_GT(server.Port(), 0) << ReadFile(Log());
        Submit(server.Port(), "20240101000000001", "Ann          ", 300);
        Submit(server.Port(), "20240101000000002", "Bob          ", 700, 20);
        Submit(server.Port(), "20240101000000003", "Cid          ", 500);
        // Ann comes back with a lower score under a new name, so her 300 is kept but shown as
        // Annie. Three Easy slots are filled, so the two unused slots give eight empty fields
        // (nine braces). Then come the Easy player count 3 and the Normal table, where only Bob
        // has a score, 20.
        before = Submit(server.Port(), "20240101000000001", "Annie        ", 100);
        EXPECT_TRUE(std::regex_search(
            before,
            std::regex("^OnlineScores\\{1\\{Bob\\{700\\{1\\{\\d{8}\\{Cid\\{500\\{1\\{\\d{8}\\{Annie\\{300\\{1\\{\\d{8}"
                       "\\{\\{\\{\\{\\{\\{\\{\\{\\{3\\{2\\{Bob\\{20\\{")))
            << before;
        EXPECT_EQ(server.Stop(), 0);
    }
    std::string log = ReadFile(Log());
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 6) << log;  // start, 4 requests, stop
    EXPECT_NE(log.find("\"GET //Scores.php\" 200 identity 20240101000000002"), std::string::npos) << log;
    EXPECT_NE(log.find("stopped"), std::string::npos) << log;

    // Spawning truncates the log, so this second server's "listening" line cannot be confused with
    // the first one's.
    ServerProcess again(Db(), Log());
    ASSERT_GT(again.Port(), 0);
    // Repeating the no-change submission must give byte-identical tables, dates included, which
    // shows that the whole state came back from the database file.
    EXPECT_EQ(Submit(again.Port(), "20240101000000001", "Annie        ", 100), before);
}

TEST_F(ScoreServerTest, RefusesBadRequestsAndChangesNothing) {
    ServerProcess server(Db(), Log());
    ASSERT_GT(server.Port(), 0) << ReadFile(Log());
    int port = server.Port();
    // This answer is the baseline that the final comparison uses to prove that no refused request
    // changed the store.
    std::string tables = Submit(port, "20240101000000001", "Ann          ", 300);
    std::string other = GameScore("20240101000000009", "Mallory      ", 999999);
    // In order: the wrong game, the game without its leading zero, no Game parameter, a duplicated
    // Score, garbage, truncated and overlong scores, a 16-digit identity and an 11-character name.
    // Then come an oversized request, too many header lines, a wrong method, an unknown path, an
    // unsupported version, no request line, and a NUL inside the path.
    const std::pair<std::string, int> requests[] = {
        {GameRequest(other, "0513"), 400},
        {GameRequest(other, "514"), 400},
        {"GET //Scores.php?Score=" + other + " HTTP/1.0\r\n\r\n", 400},
        {GameRequest(other + "&Score=" + other), 400},
        {GameRequest("garbage!!"), 400},
        {GameRequest(other.substr(0, other.size() - 3)), 400},
        {GameRequest(other + "x"), 400},
        {GameRequest(GameScore("2024010100000009", "Mallory      ", 999999)), 400},
        {GameRequest(GameScore("20240101000000009", "Mallory    ", 999999)), 400},
        {GameRequest(std::string(70000, 'a')), 431},
        {"GET //Scores.php?Game=0514&Score=" + other + " HTTP/1.0\r\n" + std::string(100, 'X') + "\r\n" +
             [] {
                 // Seventy short headers follow the 100-byte line, making the header block too
                 // large to accept.
                 std::string h;
                 for (int i = 0; i < 70; ++i) h += "X-" + std::to_string(i) + ": y\r\n";
                 return h;
             }() +
             "\r\n",
         431},
        {"POST //Scores.php?Game=0514&Score=" + other + " HTTP/1.0\r\nContent-Length: 3\r\n\r\nabc", 405},
        {"GET /index.html HTTP/1.0\r\n\r\n", 404},
        {"GET //Scores.php?Game=0514&Score=" + other + " HTTP/2.0\r\n\r\n", 505},
        {"GARBAGE\r\n\r\n", 400},
        {std::string("GET //Scores.php\0 HTTP/1.0\r\n\r\n", 30), 400},
    };
    for (const auto& [request, status] : requests) {
        std::string response = Exchange(port, request);
        EXPECT_EQ(StatusOf(response), status) << request.substr(0, 200) << "\n" << response;
        // A refused request must not leak the tables, even in its error body.
        EXPECT_EQ(BodyOf(response).find("OnlineScores"), std::string::npos);
    }
    EXPECT_EQ(Submit(port, "20240101000000001", "Ann          ", 300), tables);
}

TEST_F(ScoreServerTest, SilentClientsAreDroppedWithoutHoldingUpOthers) {
    // A three-second idle timeout, well under RawClient's ten-second receive timeout, so each 408
    // arrives before the clients give up reading.
    ServerProcess server(Db(), Log(), {"--timeout", "3"});
    ASSERT_GT(server.Port(), 0) << ReadFile(Log());
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < 20; ++i) silent.push_back(std::make_unique<RawClient>(server.Port()));
    RawClient trickle(server.Port());
    // Half a request line, which must be timed out like a silent client rather than waited on
    // forever.
    trickle.Send("GET //Scores.php?Game=0514&Sc");
    // Answered while the silent ones still wait.
    Submit(server.Port(), "20240101000000001", "Ann          ", 300);
    // Checked right after the answer above, before the three-second timeout can have expired.
    for (auto& client : silent) EXPECT_TRUE(client->Waiting());
    for (auto& client : silent) {
        ASSERT_TRUE(client->Connected());
        // ReadAll blocks until the server writes its 408 and closes.
        EXPECT_EQ(StatusOf(client->ReadAll()), 408);
    }
    EXPECT_EQ(StatusOf(trickle.ReadAll()), 408);
    EXPECT_EQ(server.Stop(), 0);
}

TEST_F(ScoreServerTest, ConcurrentSubmissionsAreAllRecorded) {
    ServerProcess server(Db(), Log());
    ASSERT_GT(server.Port(), 0) << ReadFile(Log());
    // The game's scrambler is not for threads: the requests are made before the clients start.
    std::vector<std::vector<std::string>> requests(8);
    // Identities are "202401010000" plus 10000+100i+j, for example 20240101000010724 for i=7,
    // j=24, so all 200 are distinct, and the highest score is 1000+700+24 = 1724.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 25; ++j)
            requests[i].push_back(GameRequest(
                GameScore("202401010000" + std::to_string(10000 + 100 * i + j), "Racer        ", 1000 + 100 * i + j)));
    std::vector<std::future<int>> clients;
    for (const std::vector<std::string>& mine : requests)
        clients.push_back(std::async(std::launch::async, [&server, &mine] {
            int accepted = 0;
            for (const std::string& request : mine) accepted += StatusOf(Exchange(server.Port(), request)) == 200;
            return accepted;
        }));
    for (auto& client : clients) EXPECT_EQ(client.get(), 25);
    std::string tables = Submit(server.Port(), "20240101000000001", "Ann          ", 1);
    // Ann's score of 1 ranks below every racer, so the best Easy entry is the racer with 1724.
    EXPECT_NE(tables.find("{Racer{1724{0{"), std::string::npos) << tables;
    EXPECT_NE(tables.find("{201{2{"), std::string::npos) << tables;  // 200 racers and Ann ranked on Easy
}

TEST(ScoreServerCommandTest, HelpAndBadOptions) {
    TempDir dir;
    std::string output;
    // The help text must name the main options and exit with 0.
    EXPECT_EQ(RunServerCommand({"--help"}, output), 0);
    EXPECT_NE(output.find("--port"), std::string::npos);
    EXPECT_NE(output.find("--db"), std::string::npos);
    // A missing value, a port above 65535, a non-numeric port, an unknown option, and an
    // unresolvable bind host given together with otherwise valid options; each must fail with a
    // message prefixed by the program name.
    const std::vector<std::string> bad[] = {{"--port"},
                                            {"--port", "70000"},
                                            {"--port", "x"},
                                            {"--what"},
                                            {"--bind", "nohost", "--port", "0", "--db", (dir / "s.sqlite").string()}};
    for (const auto& args : bad) {
        EXPECT_NE(RunServerCommand(args, output), 0) << args[0];
        EXPECT_NE(output.find("orvanel-score-server: "), std::string::npos) << output;
    }
}
