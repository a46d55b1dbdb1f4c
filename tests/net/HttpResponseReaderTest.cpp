// The receive state machine, fed exactly as the socket layer would feed it: every chunk is
// written where the reader asked for the next receive.
#include "net/HttpResponseReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using net::DataBuffer;
using net::HttpResponseReader;

// Outcome records what Feed saw: whether the reader ended early, the status it parsed and the
// decoded body.
struct Outcome {
    bool ended = false;  // the reader ended the response before the server closed
    int status = -1;
    std::string text;
};

// Feeds the chunks, then closes the connection unless the reader has already ended.
Outcome Feed(const std::vector<std::string>& chunks, int bufferSize = 16384) {
    // Feed uses one buffer and one reader for the whole exchange; each chunk is placed where the
    // previous Next asked.
    DataBuffer buffer(bufferSize);
    HttpResponseReader reader(buffer);
    // The first receive may fill the whole buffer from offset 0.
    HttpResponseReader::Next next{false, 0, bufferSize};
    Outcome outcome;
    for (const std::string& chunk : chunks) {
        // Any part of a chunk beyond the space the reader asked for is dropped, not carried over,
        // as when a socket receives into limited room.
        int count = std::min(static_cast<int>(chunk.size()), next.count);
        std::memcpy(buffer.Data() + next.offset, chunk.data(), static_cast<size_t>(count));
        // The returned offset can lie past bytes the reader kept, such as an unfinished header
        // line waiting for its end.
        next = reader.OnReceived(next.offset, count);
        if (next.ended) {
            outcome.ended = true;
            break;
        }
    }
    // A count of 0 stands for the server's close, and it is only sent if the reader has not
    // already ended.
    if (!outcome.ended) reader.OnReceived(next.offset, 0);
    outcome.status = reader.Status();
    outcome.text = reader.Text().ToUtf8();
    return outcome;
}

// Split cuts the text into pieces of the given size, and the last piece may be shorter.
std::vector<std::string> Split(const std::string& text, size_t size) {
    std::vector<std::string> chunks;
    for (size_t i = 0; i < text.size(); i += size) chunks.push_back(text.substr(i, size));
    return chunks;
}

TEST(HttpResponseReaderTest, HeaderSplitAcrossEveryPossibleChunkSizeIsReassembled) {
    const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-A: b\r\n\r\nOnlineScores{1{2";
    // Trying every size from 1 to the whole response puts a chunk boundary at every position,
    // including between CR and LF.
    for (size_t size = 1; size <= response.size(); ++size) {
        Outcome outcome = Feed(Split(response, size));
        EXPECT_EQ(outcome.status, 200) << size;
        EXPECT_EQ(outcome.text, "OnlineScores{1{2") << size;
    }
}

struct StatusCase {
    const char* response;
    int status;
    const char* text;
};

// The response is printed as a quoted string so that CR and LF show in failure messages.
void PrintTo(const StatusCase& c, std::ostream* out) { *out << testing::PrintToString(std::string(c.response)); }

class StatusLineTest : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusLineTest, DecidesWhetherThereIsABody) {
    Outcome outcome = Feed({GetParam().response});
    EXPECT_EQ(outcome.status, GetParam().status);
    EXPECT_EQ(outcome.text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Responses, StatusLineTest,
    testing::Values(StatusCase{"HTTP/1.1 200 OK\r\n\r\nbody", 200, "body"},
                    StatusCase{"HTTP/1.0 404 Not Found\r\n\r\n", 404, ""},
                    StatusCase{"http/1.0 200 ok\n\nlf only", 200, "lf only"},  // LF alone, any case
                    StatusCase{"HTTP/1.0 200\r\n\r\nbody", -1, ""},            // two pieces only
                    StatusCase{"ICY 200 OK\r\n\r\nbody", -1, ""},
                    StatusCase{"\r\nHTTP/1.0 200 OK\r\n\r\nbody", -1, ""},   // blank line before any
                    StatusCase{"HTTP/1.0 200 OK\r\nX: y", -1, ""},           // closed inside the header
                    StatusCase{"", -1, ""}));

TEST(HttpResponseReaderTest, BodyChunksAreDecodedOneByOne) {
    // A character split between two receives falls back to 8-bit text in both.
    Outcome outcome = Feed({"HTTP/1.0 200 OK\r\n\r\n\xC3\xA9", "x\xC3", "\xA9"});
    // The first chunk decodes as UTF-8; "x\xC3" ends in a lead byte, so the whole chunk becomes
    // 8-bit text: x followed by U+00C3, which is C3 83 in UTF-8; the lone A9 becomes U+00A9, which
    // is C2 A9.
    EXPECT_EQ(outcome.text, "\xC3\xA9x\xC3\x83\xC2\xA9");
}

TEST(HttpResponseReaderTest, HeaderLineLongerThanTheBufferEndsTheResponse) {
    // A header line of over 300 bytes cannot fit in a 256-byte buffer, so the reader ends on its
    // own instead of waiting for the close.
    Outcome outcome = Feed(Split("HTTP/1.0 200 OK\r\nX: " + std::string(300, 'a') + "\r\n\r\nbody", 64), 256);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, -1);
    EXPECT_EQ(outcome.text, "");
}

TEST(HttpResponseReaderTest, ResponseBeyondTheCapEndsWithNoBody) {
    std::vector<std::string> chunks{"HTTP/1.0 200 OK\r\n\r\n"};
    std::string block(16384, 'z');
    // One block more than the cap holds in 16384-byte blocks, so header plus blocks is sure to
    // pass it.
    int blocks = HttpResponseReader::kMaxResponseBytes / 16384 + 1;
    for (int i = 0; i < blocks; ++i) chunks.push_back(block);
    Outcome outcome = Feed(chunks);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.text, "");

    // Just below the cap the body is kept in full.
    chunks.resize(static_cast<size_t>(blocks) - 1);
    // With the header, the bytes now fed total (blocks - 1) * 16384, and the expected body length
    // of kMaxResponseBytes minus the header shows that this total is still kept in full.
    chunks.push_back(std::string(16384 - chunks[0].size(), 'z'));
    outcome = Feed(chunks);
    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(outcome.text.size(), static_cast<size_t>(HttpResponseReader::kMaxResponseBytes) - chunks[0].size());
}

TEST(HttpResponseReaderTest, EndlessHeaderLinesHitTheCap) {
    std::vector<std::string> chunks{"HTTP/1.0 200 OK\r\n"};
    // No blank line ever comes, so only header bytes arrive, and these count against the cap as
    // well.
    for (int i = 0; i < 70000; ++i) chunks.push_back("X: yyyyyyyyyyyy\r\n");
    EXPECT_TRUE(Feed(chunks).ended);
}

TEST(HttpResponseReaderTest, FailedReceiveEndsLikeAClose) {
    DataBuffer buffer(64);
    HttpResponseReader reader(buffer);
    std::memcpy(buffer.Data(), "HTTP/1.0 200 OK\r\n\r\nab", 21);
    // The 21 bytes are a 19-byte header followed by the body "ab".
    HttpResponseReader::Next next = reader.OnReceived(0, 21);
    ASSERT_FALSE(next.ended);
    // A count of -1 is a failed receive; it ends the response like a close and keeps the body
    // received so far.
    EXPECT_TRUE(reader.OnReceived(next.offset, -1).ended);
    EXPECT_EQ(reader.Text().ToUtf8(), "ab");
}

}  // namespace
