// How often one client may submit or look up: a token bucket per address (per /64 for IPv6) that
// holds `burst` requests and refills at `perMinute`. Used by the network thread only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace scoreserver {

// What an address's limits are counted under: the address, an IPv4 one mapped into IPv6 written as
// IPv4, or for IPv6 its /64, since one host commonly holds a whole /64.
std::string AddressGroup(const std::string& address);

class RateLimit {
public:
    // perMinute 0 lets every request through.
    RateLimit(int perMinute, int burst);

    // Takes one request from the client's bucket; false when it is empty, with the whole
    // seconds until it holds one again in retryAfterSeconds.
    bool Take(const std::string& client, std::int64_t nowMillis, int& retryAfterSeconds);

private:
    struct Bucket {
        double tokens = 0;
        std::int64_t atMillis = 0;
    };
    double Refilled(const Bucket& bucket, std::int64_t nowMillis) const;
    void Prune(std::int64_t nowMillis);

    double perMillis_;
    double burst_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::int64_t nextPruneMillis_ = 0;
};

}  // namespace scoreserver
