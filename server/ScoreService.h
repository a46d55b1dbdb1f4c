// What the server answers: a request head in, a status, a body and a note for the log out. A
// valid submission is recorded and answered with the online tables; anything else is refused
// with a 4xx status and changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ScoreStore.h"

namespace scoreserver {

struct Reply {
    int status = 200;
    std::string body;
    std::string note;  // for the log line: who submitted, or why the request was refused
    std::string contentType = "text/plain; charset=us-ascii";  // the game's answer has always said so
};

class ScoreService {
public:
    using Clock = std::function<std::int64_t()>;  // milliseconds since 1970
    ScoreService(ScoreStore& store, Clock clock);
    // head: the request up to and including its blank line.
    Reply Handle(std::string_view head);

private:
    Reply Submit(std::string_view query);

    ScoreStore& store_;
    Clock clock_;
};

std::string_view ReasonPhrase(int status);
// The whole HTTP/1.1 response; the connection closes after it.
std::string ResponseBytes(const Reply& reply);

}  // namespace scoreserver
