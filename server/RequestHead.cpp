/*
 * Finds where an HTTP request head ends in bytes that arrive in pieces, checks its request line
 * and splits the target into path and query, and reads header and query values. Split serves every
 * level: head into lines, request line into words, query into pairs. HeaderValues returns views
 * into the caller's head, so they last only as long as it does. ParseRequestHead only counts
 * header lines; comparing the count with kMaxHeaderLines is left to the caller.
 */
#include "RequestHead.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace scoreserver {

namespace {

// Empty parts are kept and there is always at least one part, so n separators give n+1 parts:
// "a&&b" gives "a", "", "b", and "" gives one empty part. This is why lines[0] always exists in
// the callers.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (size_t at; (at = text.find(separator)) != std::string_view::npos; text.remove_prefix(at + 1))
        parts.push_back(text.substr(0, at));
    parts.push_back(text);
    return parts;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only "%XX" with two hex digits of either case is undone; "+" stays a plus. "%4" at the very end
// and "%G1" both fail. A decoded byte may be any value, including zero.
std::optional<std::string> PercentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

}  // namespace

// Each '\n' is tested for being followed by "\n" or "\r\n". For "GET / HTTP/1.0\r\n\r\n", the
// first '\n' is at 15 and is followed by "\r\n", so the result is 18. A '\n' followed only by "\r"
// so far gives 0 until the next byte arrives.
size_t HeadLength(std::string_view bytes, size_t from) {
    // The end may straddle the searched part: start three bytes back.
    for (size_t at = bytes.find('\n', from < 3 ? 0 : from - 3); at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
        if (at + 1 < bytes.size() && bytes[at + 1] == '\n') return at + 2;
        if (at + 2 < bytes.size() && bytes[at + 1] == '\r' && bytes[at + 2] == '\n') return at + 3;
    }
    return 0;
}

std::optional<RequestHead> ParseRequestHead(std::string_view head) {
    // Bytes above 127 pass; only bytes below 32 other than CR, LF and tab, and DEL, refuse the
    // head.
    for (char c : head)
        if ((static_cast<unsigned char>(c) < 32 && c != '\r' && c != '\n' && c != '\t') || c == 127)
            return std::nullopt;
    // The blank line that ends the head leaves empty lines at the end; those are not counted as
    // header lines below.
    std::vector<std::string_view> lines = Split(head, '\n');
    for (std::string_view& line : lines)
        if (line.ends_with('\r')) line.remove_suffix(1);
    // Words are split on single spaces, so "GET  / HTTP/1.1" gives four parts and is refused.
    std::vector<std::string_view> parts = Split(lines[0], ' ');
    if (parts.size() != 3 || parts[0].empty() || parts[1].empty() || !parts[2].starts_with("HTTP/"))
        return std::nullopt;
    RequestHead request;
    request.method = parts[0];
    // With no "?", the whole target is the path and the query stays empty; "/x?" also gives an
    // empty query.
    size_t question = parts[1].find('?');
    request.path = parts[1].substr(0, question);
    if (question != std::string_view::npos) request.query = parts[1].substr(question + 1);
    request.version = parts[2];
    for (size_t i = 1; i < lines.size(); ++i)
        if (!lines[i].empty()) ++request.headerLines;
    return request;
}

std::vector<std::string_view> HeaderValues(std::string_view head, std::string_view name) {
    std::vector<std::string_view> values;
    std::vector<std::string_view> lines = Split(head, '\n');
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        size_t colon = line.find(':');
        if (colon != name.size() || !std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            continue;
        std::string_view text = line.substr(colon + 1);
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
        values.push_back(text);
    }
    return values;
}

std::optional<std::string_view> HeaderValue(std::string_view head, std::string_view name) {
    std::vector<std::string_view> values = HeaderValues(head, name);
    if (values.empty()) return std::nullopt;
    return values.back();
}

// Keys are compared exactly, case included, before any decoding. A matching pair with no "="
// refuses the whole lookup, while "Score=" gives an empty string.
std::optional<std::string> QueryValue(std::string_view query, std::string_view key) {
    std::optional<std::string> value;
    for (std::string_view pair : Split(query, '&')) {
        size_t equals = pair.find('=');
        if (pair.substr(0, equals) != key) continue;
        if (value || equals == std::string_view::npos) return std::nullopt;
        value = PercentDecoded(pair.substr(equals + 1));
        if (!value) return std::nullopt;
    }
    return value;
}

}  // namespace scoreserver
