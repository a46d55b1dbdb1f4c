#include "save/ScoreExchange.h"

#include "save/SaveRecord.h"
#include "save/Scrambler.h"
#include "shell/MyGame.h"
#include "shell/NameEntry.h"
#include "kit/State.h"
#include "host/Options.h"
#include "net/HttpRequest.h"

namespace yorv {

int YORV_GameVersion = 1;
int YORV_WebQueue = 0;
rt::String YORV_WebReceived;

namespace {

rt::String FourDigits(int value) { return (rt::String("0000") + rt::String(value)).Slice(-4); }

}  // namespace

rt::String ScoreText(int mode) {
    rt::StringStack text;
    for (const rt::String& piece : {MyUserID(), rt::String("{"), MyName(), rt::String("{"), FourDigits(YORV_GameNum),
                                    rt::String("{"), FourDigits(YORV_GameVersion), rt::String("{"), FourDigits(mode),
                                    rt::String("{")})
        text.Push(piece);
    if (mode == 0) {
        for (int d = 1; d <= YORV_Levels; ++d) {
            text.Push(rt::String(YORV_Score[20 * d]));
            text.Push("{");
            text.Push(rt::String(YORV_Score[20 * d + 10]));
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

rt::String ScoreUrlPrefix() {
    return rt::String("http://") + rt::String(host::ScoreServer()) + "/Scores.php?Game=" + FourDigits(YORV_GameNum) +
           "&Score=";
}

void ManageOnline(const rt::String& answer) {
    YORV_CanSend = 1;
    YORV_OnlineBoard = 1;
    rt::Array<rt::String> fields = answer.Split("{");
    if (!(fields[0] == rt::String("OnlineScores"))) {
        YORV_OnlineBoard = 0;
        return;
    }
    auto field = [&fields](int index) { return index < fields.Length() ? fields[index] : rt::String(); };
    for (int d = 1; d <= YORV_Levels; ++d) {
        for (int r = 0; r < 5; ++r) {
            int f = 22 * (d - 1) + 4 * r + 3;
            YORV_OnScore[20 * d + r] = field(f).Length() == 0 ? 0 : field(f).ToInt();
            YORV_OnName[20 * d + r] = field(f - 1);
        }
    }
}

void SendScores(int mode) {
    if (auto* game = dynamic_cast<MyGame*>(app::GetApp())) game->SendScores(mode);
}

void MyGame::SendScores(int mode) {
    if (YORV_AllowName == 0 || YORV_CanSend != 1 || MyName() == rt::String(kPlaceholderName)) return;
    YORV_CanSend = 0;
    GetURL(ScoreUrlPrefix(), Scramble(ScoreText(mode)), 1);
}

void MyGame::GetURL(const rt::String& prefix, const rt::String& text, int escape) {
    rt::String url = prefix + (escape == 1 ? EscapeScoreText(text) : text);
    request_ = std::make_shared<net::HttpRequest>("GET", url, this);
    request_->Send();
    YORV_WebQueue = 1;
    YORV_WebReceived = "N/A";
}

void MyGame::OnHttpRequestComplete(net::HttpRequest& request) {
    if (&request == request_.get()) {
        YORV_WebQueue = 2;
        YORV_WebReceived = request.ResponseText();
    }
    YORV_CanSend = 1;
    if (request.ResponseText().Slice(0, 12) == rt::String("OnlineScores")) ManageOnline(request.ResponseText());
}

}  // namespace yorv
