#include "ScoreService.h"

#include "AnswerText.h"
#include "RequestHead.h"

namespace scoreserver {

namespace {

Reply Refuse(int status, std::string note) {
    return {status, std::string(ReasonPhrase(status)) + "\n", std::move(note), {}};
}

}  // namespace

ScoreService::ScoreService(ScoreStore& store, Clock clock) : store_(store), clock_(std::move(clock)) {}

Reply ScoreService::Handle(std::string_view head) {
    std::optional<RequestHead> request = ParseRequestHead(head);
    if (!request) return Refuse(400, "malformed request line");
    if (request->headerLines > kMaxHeaderLines) return Refuse(431, "too many header lines");
    if (request->version != "HTTP/1.0" && request->version != "HTTP/1.1") return Refuse(505, "unsupported version");
    if (request->method != "GET") return Refuse(405, "method " + request->method.substr(0, 16));
    // The game writes the path after a slash of its own: "//Scores.php".
    if (request->path != "/Scores.php" && request->path != "//Scores.php") return Refuse(404, "unknown path");
    return Submit(request->query);
}

Reply ScoreService::Submit(std::string_view query) {
    if (QueryValue(query, "Game") != "0514") return Refuse(400, "wrong or missing game number");
    std::optional<std::string> score = QueryValue(query, "Score");
    if (!score) return Refuse(400, "missing Score");
    std::optional<Submission> submission = DecodeSubmission(*score);
    if (!submission) return Refuse(400, "invalid Score text");
    try {
        OnlineTables tables = store_.Submit(*submission, clock_());
        return {200, AnswerText(tables), "identity " + submission->identity};
    } catch (const StoreError& error) {
        return Refuse(503, std::string("store: ") + error.what());
    }
}

std::string_view ReasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 431: return "Request Header Fields Too Large";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        default: return "Error";
    }
}

std::string ResponseBytes(const Reply& reply) {
    std::string bytes =
        "HTTP/1.1 " + std::to_string(reply.status) + " " + std::string(ReasonPhrase(reply.status)) +
        "\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: " + std::to_string(reply.body.size()) +
        "\r\n";
    if (reply.status == 405) bytes += "Allow: GET\r\n";
    bytes += "Connection: close\r\n\r\n";
    return bytes + reply.body;
}

}  // namespace scoreserver
