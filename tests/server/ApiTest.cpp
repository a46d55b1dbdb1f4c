// The JSON interface over a real store: ranks and pages, names as the game shows them read back
// by a real JSON parser whatever they hold, and bad requests refused with a JSON error.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AnswerText.h"
#include "Api.h"
#include "GameRun.h"

using namespace scoreserver;
using nlohmann::json;

namespace {

// Opens a store in a temporary directory and submits three players with identities ending 1, 2 and
// 3, one second apart. Because at is increased before each submit, the first time is 12:00:01.
// Each player has a difficulty-1 best of 500, 400 or 300 with count i; only player 2 also has a
// difficulty-3 best of 70.
class ApiTest : public testing::Test {
protected:
    void SetUp() override {
        store_ = OpenStore((dir_ / "scores.sqlite").string());
        // 1 March 2024, 12:00:01 UTC onwards.
        std::int64_t at = 1709294400000;
        for (size_t i = 0; i < std::size(kNames); ++i) {
            Submission s{"2024010100000000" + std::to_string(i + 1), kNames[i], 1, {}};
            s.bests[0] = {500 - 100 * static_cast<int>(i), static_cast<int>(i)};
            s.bests[2] = {i == 1 ? 70 : 0, 0};
            store_->Submit(s, at += 1000);
        }
    }

    // Checks that every reply is JSON with the open CORS header and contains no '<', '>' or '&',
    // then parses the body.
    json Parse(const Reply& reply) {
        EXPECT_EQ(reply.contentType, "application/json");
        EXPECT_NE(reply.headers.find("Access-Control-Allow-Origin: *\r\n"), std::string::npos);
        // Safe to place inside an HTML script as it is.
        EXPECT_EQ(reply.body.find_first_of("<>&"), std::string::npos) << reply.body;
        return json::parse(reply.body);
    }

    // Names a player can enter, with JSON's and HTML's special characters and the answer's "{".
    static constexpr const char* kNames[] = {"\"</script>\\{", "<img src=x> ", "Ann   &  ' `"};
    testing_support::TempDir dir_;
    std::unique_ptr<ScoreStore> store_;
};

}  // namespace

TEST_F(ApiTest, TablesAndPlayersReadBackWithTheNamesTheGameShows) {
    json first = Parse(HandleApi("/api/scores", "difficulty=1&limit=2", *store_));
    EXPECT_EQ(first["difficulty"], 1);
    EXPECT_EQ(first["players"], 3);
    ASSERT_EQ(first["entries"].size(), 2u);
    EXPECT_EQ(first["entries"][0]["rank"], 1);
    // The name is shown the way the game shows it. For example, '{' becomes a space, and the
    // second name loses its trailing space.
    EXPECT_EQ(first["entries"][0]["name"], AnswerName(kNames[0]));
    EXPECT_EQ(first["entries"][0]["name"], "\"</script>\\ ");
    EXPECT_EQ(first["entries"][0]["score"], 500);
    EXPECT_EQ(first["entries"][0]["achieved"], "2024-03-01T12:00:01Z");
    EXPECT_EQ(first["entries"][1]["name"], "<img src=x>");
    // Entries never expose the identity, carry verified false, and have no replay field for these
    // submissions.
    EXPECT_FALSE(first["entries"][0].contains("identity"));
    EXPECT_EQ(first["entries"][0]["verified"], false);
    EXPECT_FALSE(first["entries"][0].contains("replay"));

    // Offset 2 with limit 2 returns only the third player, ranked 3.
    json next = Parse(HandleApi("/api/scores", "offset=2&limit=2&difficulty=1", *store_));
    ASSERT_EQ(next["entries"].size(), 1u);
    EXPECT_EQ(next["entries"][0]["rank"], 3);
    EXPECT_EQ(next["entries"][0]["name"], "Ann   &  ' `");
    EXPECT_EQ(next["entries"][0]["count"], 2);
    // Nobody has a difficulty-2 best, so that table is an empty array rather than an error.
    EXPECT_EQ(Parse(HandleApi("/api/scores", "difficulty=2", *store_))["entries"], json::array());

    // A player's bests list only the difficulties they have scores for, each ranked within its own
    // table.
    Reply reply = HandleApi("/api/player/20240101000000002", "", *store_);
    EXPECT_EQ(reply.status, 200);
    json player = Parse(reply);
    EXPECT_EQ(player["name"], "<img src=x>");
    ASSERT_EQ(player["bests"].size(), 2u);
    EXPECT_EQ(player["bests"][0]["difficulty"], 1);
    EXPECT_EQ(player["bests"][0]["rank"], 2);
    EXPECT_EQ(player["bests"][1]["difficulty"], 3);
    EXPECT_EQ(player["bests"][1]["rank"], 1);
    EXPECT_EQ(player["bests"][1]["score"], 70);
}

TEST_F(ApiTest, BadRequestsAreRefusedWithAJsonError) {
    struct Case {
        const char* path;
        const char* query;
        int status;
    };
    // Difficulty must be 1 to 3 with no leading zero, though the percent-encoded "%31" is
    // accepted. Limit must be 1 to 100, and an oversized offset is refused. Player identities must
    // be exactly 17 digits, and an unknown one gives 404. Replay ids must be decimal with no
    // leading zero and must not overflow.
    const Case cases[] = {
        {"/api/scores", "", 400},
        {"/api/scores", "difficulty=0", 400},
        {"/api/scores", "difficulty=4", 400},
        {"/api/scores", "difficulty=01", 400},
        {"/api/scores", "difficulty=1&limit=0", 400},
        {"/api/scores", "difficulty=1&limit=101", 400},
        {"/api/scores", "difficulty=1&limit=-5", 400},
        {"/api/scores", "difficulty=1&offset=99999999999", 400},
        {"/api/scores", "difficulty=%31", 200},
        {"/api/player/2024010100000000", "", 400},
        {"/api/player/2024010100000000x", "", 400},
        {"/api/player/20240101000000001/", "", 400},
        {"/api/player/20240101000000009", "", 404},
        {"/api/players", "", 404},
        {"/api/", "", 404},
        {"/api/replays/7", "", 404},
        {"/api/replays/07", "", 400},
        {"/api/replays/1x", "", 400},
        {"/api/replays/99999999999999999999", "", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + "?" + c.query);
        Reply reply = HandleApi(c.path, c.query, *store_);
        EXPECT_EQ(reply.status, c.status);
        json body = Parse(reply);
        // Refusals still answer JSON, carrying an "error" key; successful answers never do.
        EXPECT_EQ(body.contains("error"), c.status != 200);
    }
}
