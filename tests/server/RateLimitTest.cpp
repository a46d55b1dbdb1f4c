// Requests per client: a burst, then the rate; one bucket per IPv4 address and per IPv6 /64.
#include <gtest/gtest.h>

#include "RateLimit.h"

using scoreserver::AddressGroup;
using scoreserver::RateLimit;

TEST(RateLimitTest, ABurstThenTheRatePerAddressAndPerIpv6Prefix) {
    RateLimit limit(60, 2);  // one a second after two at once
    const struct {
        const char* client;
        std::int64_t atMillis;
        bool allowed;
        int retryAfter;
    } steps[] = {
        {"203.0.113.7", 0, true, 0},       {"203.0.113.7", 0, true, 0},
        {"203.0.113.7", 10, false, 1},     {"203.0.113.8", 10, true, 0},  // another address
        {"203.0.113.7", 1010, true, 0},    {"203.0.113.7", 1020, false, 1},
        {"2001:db8::1", 0, true, 0},       {"2001:db8::2", 0, true, 0},    // one host, one /64
        {"2001:db8::3", 0, false, 1},      {"2001:db8:0:1::1", 0, true, 0},  // the next /64
    };
    for (const auto& step : steps) {
        int retryAfter = 0;
        EXPECT_EQ(limit.Take(step.client, step.atMillis, retryAfter), step.allowed) << step.client << " at " << step.atMillis;
        EXPECT_EQ(retryAfter, step.retryAfter) << step.client << " at " << step.atMillis;
    }
    RateLimit unlimited(0, 1);
    int retryAfter = 0;
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(unlimited.Take("203.0.113.7", 0, retryAfter));
}

TEST(RateLimitTest, AnAddressIsCountedUnderItsIpv4FormOrItsIpv6Prefix) {
    const std::pair<const char*, const char*> cases[] = {
        {"203.0.113.7", "203.0.113.7"},
        {"::ffff:203.0.113.7", "203.0.113.7"},  // as a dual-stack proxy forwards it
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::9", "2001:db8:1:2::/64"},
        {"::1", "::/64"},
        {"not an address", "not an address"},
    };
    for (auto [address, group] : cases) EXPECT_EQ(AddressGroup(address), group) << address;
}
