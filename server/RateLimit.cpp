#include "RateLimit.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cmath>

namespace scoreserver {

namespace {

// A full bucket is the same as none, so buckets are dropped once full again. Should addresses
// arrive faster than buckets refill (a spoofing flood of fresh IPv6 prefixes), the table is
// cleared rather than let grow: for a moment every address starts with a full bucket.
constexpr size_t kMaxBuckets = size_t{1} << 18;
constexpr std::int64_t kPruneEveryMillis = 10000;

}  // namespace

std::string AddressGroup(const std::string& address) {
    in6_addr ip{};
    if (inet_pton(AF_INET6, address.c_str(), &ip) != 1) return address;
    char text[INET6_ADDRSTRLEN];
    if (IN6_IS_ADDR_V4MAPPED(&ip)) {
        inet_ntop(AF_INET, &ip.s6_addr[12], text, sizeof text);
        return text;
    }
    std::fill(std::begin(ip.s6_addr) + 8, std::end(ip.s6_addr), 0);
    inet_ntop(AF_INET6, &ip, text, sizeof text);
    return std::string(text) + "/64";
}

RateLimit::RateLimit(int perMinute, int burst)
    : perMillis_(perMinute / 60000.0), burst_(std::max(burst, 1)) {}

double RateLimit::Refilled(const Bucket& bucket, std::int64_t nowMillis) const {
    return std::min(burst_, bucket.tokens + static_cast<double>(std::max<std::int64_t>(nowMillis - bucket.atMillis, 0)) * perMillis_);
}

bool RateLimit::Take(const std::string& client, std::int64_t nowMillis, int& retryAfterSeconds) {
    if (perMillis_ <= 0) return true;
    if (nowMillis >= nextPruneMillis_ || buckets_.size() >= kMaxBuckets) Prune(nowMillis);
    Bucket& bucket = buckets_.try_emplace(AddressGroup(client), Bucket{burst_, nowMillis}).first->second;
    bucket.tokens = Refilled(bucket, nowMillis);
    bucket.atMillis = nowMillis;
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
        return true;
    }
    retryAfterSeconds = static_cast<int>(std::ceil((1 - bucket.tokens) / perMillis_ / 1000));
    return false;
}

void RateLimit::Prune(std::int64_t nowMillis) {
    std::erase_if(buckets_, [&](const auto& entry) { return Refilled(entry.second, nowMillis) >= burst_; });
    if (buckets_.size() >= kMaxBuckets / 2) buckets_.clear();
    nextPruneMillis_ = nowMillis + kPruneEveryMillis;
}

}  // namespace scoreserver
