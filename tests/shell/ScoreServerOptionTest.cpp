// The --score-server option: accepted forms, clear errors, and the server it exposes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GameRun.h"
#include "shell/Options.h"

namespace {

// The program name goes first, as in argv, so ParseOptions reads the options from the second entry
// on.
yorv::ParseResult Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "orvanel");
    return yorv::ParseOptions(static_cast<int>(args.size()), args.data());
}

// With no option given, the server is the one the build defines in ORV_DEFAULT_SCORE_SERVER, both
// in the parsed options and from ScoreServer().
TEST(ScoreServerOptionTest, DefaultComesFromTheBuild) {
    yorv::ParseResult parsed = Parse({});
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->scoreServer, ORV_DEFAULT_SCORE_SERVER);
    EXPECT_EQ(yorv::ScoreServer(), ORV_DEFAULT_SCORE_SERVER);
}

// ScoreServer() follows each successful parse, so every server in the loop is checked right after
// its own parse.
TEST(ScoreServerOptionTest, ChosenServerIsExposed) {
    for (const char* server : {"scores.example.org", "127.0.0.1:8080", "h-1_x:65535"}) {
        yorv::ParseResult parsed = Parse({"--score-server", server});
        ASSERT_TRUE(parsed.options) << server << ": " << parsed.error;
        EXPECT_EQ(yorv::ScoreServer(), server);
    }
}

TEST(ScoreServerOptionTest, BadServersAreRejectedWithAClearError) {
    struct Case {
        const char* server;
        const char* error;
    };
    // A port of 0, above 65535, with letters, empty or signed gets the port message; an empty
    // host, a slash, a user part or an empty string gets the HOST[:PORT] message.
    for (const Case& c : {Case{"h:0", "port from 1 to 65535"}, Case{"h:65536", "port from 1 to 65535"},
                          Case{"h:8o", "port from 1 to 65535"}, Case{"h:", "port from 1 to 65535"},
                          Case{"h:-80", "port from 1 to 65535"}, Case{":80", "HOST[:PORT]"},
                          Case{"h/x", "HOST[:PORT]"}, Case{"u@h", "HOST[:PORT]"}, Case{"", "HOST[:PORT]"}}) {
        yorv::ParseResult parsed = Parse({"--score-server", c.server});
        EXPECT_FALSE(parsed.options) << c.server;
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.server << ": " << parsed.error;
    }
    // The option without its value is refused too.
    EXPECT_FALSE(Parse({"--score-server"}).options);
}

// ORVANEL_SCORE_SERVER is used only when the option is absent; a bad value there is an error, yet
// the option still wins over it.
TEST(ScoreServerOptionTest, TheEnvironmentNamesTheServerUnlessTheOptionDoes) {
    setenv("ORVANEL_SCORE_SERVER", "scores.example.org:9000", 1);
    EXPECT_EQ(Parse({}).options->scoreServer, "scores.example.org:9000");
    EXPECT_EQ(Parse({"--score-server", "127.0.0.1:1"}).options->scoreServer, "127.0.0.1:1");
    setenv("ORVANEL_SCORE_SERVER", "u@h", 1);
    yorv::ParseResult bad = Parse({});
    EXPECT_FALSE(bad.options);
    EXPECT_NE(bad.error.find("ORVANEL_SCORE_SERVER expects HOST[:PORT], got 'u@h'"), std::string::npos) << bad.error;
    EXPECT_TRUE(Parse({"--score-server", "127.0.0.1:1"}).options);
    // Unset so the remaining tests fall back to the build's default.
    unsetenv("ORVANEL_SCORE_SERVER");
}

// Runs the whole game in a temporary folder: a port of 99999, above 65535, ends the process with
// status 2 and the message in its output.
TEST(ScoreServerOptionTest, GameExitsWithStatusTwoOnABadPort) {
    testing_support::TempDir dir;
    testing_support::GameRun run = testing_support::RunGame({"--score-server", "localhost:99999"}, dir.Path());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("--score-server expects a port from 1 to 65535"), std::string::npos) << run.output;
}

}  // namespace
