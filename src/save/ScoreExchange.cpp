#include "save/ScoreExchange.h"

#include "kit/State.h"
#include "save/SaveRecord.h"
#include "save/ScrambleTable.h"
#include "save/Scrambler.h"

namespace yorv {

namespace {

rt::String FourDigits(int value) { return (rt::String("0000") + rt::String(value)).Slice(-4); }

}  // namespace

rt::String ScoreText(int mode) {
    rt::StringStack text;
    for (const rt::String& piece : {MyUserID(), rt::String("{"), MyName(), rt::String("{"), FourDigits(flow.gameNum),
                                    rt::String("{"), FourDigits(kGameVersion), rt::String("{"), FourDigits(mode),
                                    rt::String("{")})
        text.Push(piece);
    if (mode == 0) {
        for (int d = 1; d <= online.levels; ++d) {
            text.Push(rt::String(player.scores[20 * d]));
            text.Push("{");
            text.Push(rt::String(player.scores[20 * d + 10]));
            text.Push("{");
        }
    }
    text.Push("YORV{");
    return text.Join();
}

rt::String EscapeScoreText(const rt::String& text) {
    rt::String escaped = text;
    for (const ScoreEscape& escape : kScoreEscapes)
        escaped = escaped.Replace(rt::String(std::string(1, escape.character)), rt::String(std::string(escape.code)));
    return escaped;
}

rt::String ScoreUrlPrefix(const std::string& server) {
    return rt::String("http://") + rt::String(server) + "/Scores.php?Game=" + FourDigits(flow.gameNum) + "&Score=";
}

void ManageOnline(const rt::String& answer) {
    Exchange().canSend = 1;
    online.board = 1;
    rt::Array<rt::String> fields = answer.Split("{");
    if (!(fields[0] == rt::String("OnlineScores"))) {
        online.board = 0;
        return;
    }
    auto field = [&fields](int index) { return index < fields.Length() ? fields[index] : rt::String(); };
    for (int d = 1; d <= online.levels; ++d) {
        for (int r = 0; r < 5; ++r) {
            int f = 22 * (d - 1) + 4 * r + 3;
            online.scores[20 * d + r] = field(f).Length() == 0 ? 0 : field(f).ToInt();
            online.names[20 * d + r] = field(f - 1);
        }
    }
}

ScoreExchange& Exchange() {
    static ScoreExchange exchange;
    return exchange;
}

bool TakesPartOnline() { return flow.allowName != 0 && !(MyName() == rt::String(kPlaceholderName)); }

void ScoreExchange::SendScores(int mode) {
    if (!TakesPartOnline() || canSend != 1) return;
    canSend = 0;
    GetURL(ScoreUrlPrefix(server), Scramble(ScoreText(mode)), 1);
}

void ScoreExchange::GetURL(const rt::String& prefix, const rt::String& text, int escape) {
    rt::String url = prefix + (escape == 1 ? EscapeScoreText(text) : text);
    request_ = std::make_shared<net::HttpRequest>("GET", url, this);
    request_->Send();
    webQueue = 1;
    webReceived = "N/A";
}

void ScoreExchange::OnHttpRequestComplete(net::HttpRequest& request) {
    if (&request == request_.get()) {
        webQueue = 2;
        webReceived = request.ResponseText();
    }
    canSend = 1;
    if (request.ResponseText().Slice(0, 12) == rt::String("OnlineScores")) ManageOnline(request.ResponseText());
}

}  // namespace yorv
