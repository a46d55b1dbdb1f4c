// Reading the head of an HTTP/1.0 or 1.1 request: where it ends, its request line, and the
// values of its query.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scoreserver {

// A head longer than this, or with more header lines, is refused.
inline constexpr size_t kMaxHeadBytes = 8192;
inline constexpr int kMaxHeaderLines = 64;

// Length of the head up to and including the blank line that ends it ("\r\n\r\n" or "\n\n"),
// or 0 while it has not arrived. from: how many bytes were already searched without finding it,
// so a head arriving in small pieces is searched once, not once per piece.
size_t HeadLength(std::string_view bytes, size_t from = 0);

struct RequestHead {
    std::string method;
    std::string path;   // the target before "?"
    std::string query;  // the target after "?", or ""
    std::string version;
    int headerLines = 0;  // lines after the request line
};

// nullopt unless the first line is "METHOD TARGET HTTP/x.y" and the head holds no control
// characters other than line ends and tabs.
std::optional<RequestHead> ParseRequestHead(std::string_view head);

// The values of every header line called name (any case), in order, spaces around each dropped.
std::vector<std::string_view> HeaderValues(std::string_view head, std::string_view name);

// The value of the last header line called name (any case), spaces around it dropped.
std::optional<std::string_view> HeaderValue(std::string_view head, std::string_view name);

// The value of key in a query of "key=value" pairs joined by "&", with "%XX" escapes undone;
// nullopt when the key is absent, given twice or badly escaped.
std::optional<std::string> QueryValue(std::string_view query, std::string_view key);

}  // namespace scoreserver
