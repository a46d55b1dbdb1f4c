// The command line and its environment variables: every option from either, a flag winning over
// its variable, and values out of range refused with a message naming where they came from.
#include <gtest/gtest.h>

#include <map>

#include "Options.h"

using namespace scoreserver;

namespace {

// Parsed holds either the parsed options or the error text.
struct Parsed {
    std::optional<Options> options;
    std::string error;
};

// A lookup over the map stands in for the environment, so no test reads or changes the real
// variables. The pointers returned point into the map, which outlives the call.
Parsed Parse(const std::vector<std::string>& args, const std::map<std::string, std::string>& environment) {
    Parsed parsed;
    parsed.options = ParseOptions(args, parsed.error, [&](const char* name) -> const char* {
        auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    });
    return parsed;
}

}  // namespace

TEST(OptionsTest, EveryOptionComesFromItsFlagOrItsVariable) {
    // Every variable is set to a value different from its default, so each field below can only
    // have come from its variable.
    const std::map<std::string, std::string> environment = {
        {"ORVANEL_SCORE_PORT", "9000"},          {"ORVANEL_SCORE_BIND", "::"},
        {"ORVANEL_SCORE_DB", "/srv/s.sqlite"},   {"ORVANEL_SCORE_TIMEOUT", "5"},
        {"ORVANEL_SCORE_WORKERS", "3"},          {"ORVANEL_SCORE_QUEUE", "50"},
        {"ORVANEL_SCORE_MAX_CONNECTIONS", "99"}, {"ORVANEL_SCORE_PER_ADDRESS", "4"},
        {"ORVANEL_SCORE_RATE", "7"},             {"ORVANEL_SCORE_BURST", "8"},
        {"ORVANEL_SCORE_TRUST_PROXY", "0:0::1"},  {"ORVANEL_SCORE_REQUIRE_VERIFIED", "yes"},
        {"ORVANEL_SCORE_VERIFIERS", "5"},        {"ORVANEL_SCORE_VERIFY_QUEUE", "6"},
        {"ORVANEL_SCORE_VERIFY_CPU", "7"},       {"ORVANEL_SCORE_VERIFY_TIMEOUT", "20"},
        {"ORVANEL_SCORE_VERIFY_MEMORY", "512"},  {"ORVANEL_SCORE_VERIFIER", "/usr/local/bin/sandboxed"},
        {"ORVANEL_SCORE_API_RATE", "120"},       {"ORVANEL_SCORE_API_BURST", "9"},
        {"ORVANEL_SCORE_UPLOAD_QUOTA", "16"},
    };
    Parsed fromEnvironment = Parse({}, environment);
    ASSERT_TRUE(fromEnvironment.options) << fromEnvironment.error;
    const Options& e = *fromEnvironment.options;
    EXPECT_EQ(e.server.port, 9000);
    EXPECT_EQ(e.server.bind, "::");
    EXPECT_EQ(e.database, "/srv/s.sqlite");
    // The timeout is given in seconds and stored in milliseconds: 5 becomes 5000.
    EXPECT_EQ(e.server.timeoutMillis, 5000);
    EXPECT_EQ(e.server.workers, 3);
    EXPECT_EQ(e.server.queueLength, 50);
    EXPECT_EQ(e.server.maxConnections, 99);
    EXPECT_EQ(e.server.maxPerAddress, 4);
    EXPECT_EQ(e.submissionsPerMinute, 7);
    EXPECT_EQ(e.submissionBurst, 8);
    EXPECT_EQ(e.server.trustedProxy, "::1");  // written the way peers are
    EXPECT_TRUE(e.requireVerified);
    EXPECT_EQ(e.server.verifiers, 5);
    EXPECT_EQ(e.server.verifyQueueLength, 6);
    EXPECT_EQ(e.verifier.cpuSeconds, 7);
    EXPECT_EQ(e.verifier.wallSeconds, 20);
    EXPECT_EQ(e.verifier.memoryMiB, 512);
    EXPECT_EQ(e.verifier.program, "/usr/local/bin/sandboxed");
    EXPECT_EQ(e.lookupsPerMinute, 120);
    EXPECT_EQ(e.lookupBurst, 9);
    EXPECT_EQ(e.uploadQuotaMiB, 16);

    // Each flag given overrides its variable. Options without a flag still come from their
    // variable, as workers staying 3 shows.
    Parsed flagsWin = Parse({"--port", "9001", "--db", "here.sqlite", "--per-address", "0", "--trust-proxy",
                             "10.0.0.5", "--api-rate", "0", "--api-burst", "1", "--upload-quota", "0"},
                            environment);
    ASSERT_TRUE(flagsWin.options) << flagsWin.error;
    EXPECT_EQ(flagsWin.options->server.port, 9001);
    EXPECT_EQ(flagsWin.options->database, "here.sqlite");
    // A per-address limit of 0 is accepted, while a burst of 0 is refused in the next test.
    EXPECT_EQ(flagsWin.options->server.maxPerAddress, 0);
    EXPECT_EQ(flagsWin.options->server.trustedProxy, "10.0.0.5");
    EXPECT_EQ(flagsWin.options->server.workers, 3);
    EXPECT_EQ(flagsWin.options->lookupsPerMinute, 0);
    EXPECT_EQ(flagsWin.options->lookupBurst, 1);
    EXPECT_EQ(flagsWin.options->uploadQuotaMiB, 0);  // no limit

    // A flag that takes no value: given, or turned off in its variable.
    Parsed flag = Parse({"--require-verified", "--verify-cpu", "3"}, {{"ORVANEL_SCORE_REQUIRE_VERIFIED", "0"}});
    ASSERT_TRUE(flag.options) << flag.error;
    EXPECT_TRUE(flag.options->requireVerified);
    EXPECT_EQ(flag.options->verifier.cpuSeconds, 3);
    Parsed off = Parse({}, {{"ORVANEL_SCORE_REQUIRE_VERIFIED", "false"}});
    ASSERT_TRUE(off.options) << off.error;
    EXPECT_FALSE(off.options->requireVerified);

    Parsed defaults = Parse({}, {{"ORVANEL_SCORE_PORT", ""}});  // empty counts as unset
    ASSERT_TRUE(defaults.options);
    // With the port variable empty, every value here is the built-in default.
    EXPECT_EQ(defaults.options->server.port, 8514);
    EXPECT_EQ(defaults.options->server.maxPerAddress, 16);
    EXPECT_EQ(defaults.options->lookupsPerMinute, 600);
    EXPECT_EQ(defaults.options->lookupBurst, 60);
    EXPECT_FALSE(defaults.options->requireVerified);
    EXPECT_GE(defaults.options->server.verifiers, 1);  // one per core
    EXPECT_EQ(defaults.options->verifier.program, "");
    EXPECT_EQ(defaults.options->uploadQuotaMiB, 64);

    // --help lists every option with its variable.
    std::string usage = UsageText();
    // The usage text must name the option with its argument and also its variable.
    for (const char* text : {"--upload-quota MIB", "ORVANEL_SCORE_UPLOAD_QUOTA"})
        EXPECT_NE(usage.find(text), std::string::npos) << text;
}

TEST(OptionsTest, BadValuesAreRefusedNamingTheirSource) {
    const struct {
        std::vector<std::string> args;
        std::map<std::string, std::string> environment;
        const char* error;
    } cases[] = {
        {{}, {{"ORVANEL_SCORE_PORT", "80x"}}, "bad value in ORVANEL_SCORE_PORT: 80x"},
        {{"--port", "1"}, {{"ORVANEL_SCORE_WORKERS", "0"}}, "bad value in ORVANEL_SCORE_WORKERS: 0"},
        {{}, {{"ORVANEL_SCORE_TRUST_PROXY", "proxy.example.org"}}, "ORVANEL_SCORE_TRUST_PROXY"},
        {{"--trust-proxy", "10.0.0"}, {}, "bad value for --trust-proxy: 10.0.0"},
        {{"--rate", "-1"}, {}, "bad value for --rate: -1"},
        {{"--burst", "0"}, {}, "bad value for --burst: 0"},
        {{"--api-rate", "-5"}, {}, "bad value for --api-rate: -5"},
        {{}, {{"ORVANEL_SCORE_API_BURST", "0"}}, "bad value in ORVANEL_SCORE_API_BURST: 0"},
        {{"--queue"}, {}, "--queue needs a value"},
        {{"--prot", "1"}, {}, "unknown option: --prot"},
        {{"admin"}, {}, "admin needs a command"},
        {{}, {{"ORVANEL_SCORE_REQUIRE_VERIFIED", "maybe"}}, "bad value in ORVANEL_SCORE_REQUIRE_VERIFIED: maybe"},
        {{"--verify-cpu", "0"}, {}, "bad value for --verify-cpu: 0"},
        {{"--verify-memory", "16"}, {}, "bad value for --verify-memory: 16"},
        {{"--verifiers", "0"}, {}, "bad value for --verifiers: 0"},
        {{"--upload-quota", "-1"}, {}, "bad value for --upload-quota: -1"},
        {{"remove-player", "1"}, {}, "unknown option: remove-player"},
    };
    // Each case must give no options, and its expected text must appear somewhere in the error.
    for (const auto& c : cases) {
        Parsed parsed = Parse(c.args, c.environment);
        EXPECT_FALSE(parsed.options) << c.error;
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    }
    // The words after admin are kept in order, and --db after them is still read as an option.
    Parsed admin = Parse({"admin", "remove-player", "20240101000000001", "--db", "x.sqlite"}, {});
    ASSERT_TRUE(admin.options) << admin.error;
    EXPECT_EQ(admin.options->admin, (std::vector<std::string>{"remove-player", "20240101000000001"}));
    EXPECT_EQ(admin.options->database, "x.sqlite");
}
