/*
 * Builds the score submission, sends it to the score server and installs the online tables from
 * the answer. SendScores scrambles and escapes ScoreText into a GET URL; when the player has a
 * key, SendClaim first posts a signed claim of that URL's query and holds the GET in heldUrl_. The
 * held GET goes out when the claim completes (ClaimReceiver) or when the ClaimWait source, polled
 * through the async event loop, finds kClaimWait passed. GetURL drops any pending claim, so a held
 * GET is sent at most once, and every completion of a classic request allows sending again.
 */
#include "save/ScoreExchange.h"

#include <cstdio>

#include "io/Files.h"
#include "kit/State.h"
#include "net/Url.h"
#include "save/SaveRecord.h"
#include "save/ScrambleTable.h"
#include "save/Scrambler.h"

namespace yorv {

namespace {

// Pads to at least four digits and keeps the last four: 7 gives "0007", 12345 gives "2345".
rt::String FourDigits(int value) { return (rt::String("0000") + rt::String(value)).Slice(-4); }

// Polled while a claim holds the classic request back.
class ClaimWait final : public asyncevent::IAsyncEventSource {
public:
    // Each poll hands over to the exchange, which removes this source once the held request is out
    // or the claim is gone.
    void UpdateAsyncEvents() override { Exchange().CheckClaimWait(); }
};

std::int64_t MillisSince1970() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// Stops at the first line feed or once 200 characters are kept; control characters and anything
// from 0x7F up are dropped, not counted.
std::string PrintableLine(const rt::String& text) {
    std::string line;
    for (int i = 0; i < text.Length() && text[i] != '\n' && line.size() < 200; ++i)
        if (text[i] >= 0x20 && text[i] < 0x7F) line += static_cast<char>(text[i]);
    return line;
}

rt::String ScoreQuery(const rt::String& url) {
    // The URL is parsed with http and port 80 as defaults, and the query is taken from the full
    // path so it matches what the request line carries; a URL without "?" gives an empty query.
    rt::String path = net::Url(url, "http", 80).FullPath();
    int mark = path.Find("?");
    return mark < 0 ? rt::String() : path.Slice(mark + 1);
}

std::optional<std::vector<std::uint8_t>> ClaimBody(std::int64_t millisSince1970, const rt::String& query) {
    // With 1234 milliseconds and the query "a=b" the body is the bytes "1234\na=b".
    std::string time = std::to_string(millisSince1970);
    std::vector<std::uint8_t> body(time.begin(), time.end());
    body.push_back('\n');
    for (int i = 0; i < query.Length(); ++i) {
        if (query[i] < 0x20 || query[i] > 0xFF) return std::nullopt;  // as net::HttpRequest refuses it
        body.push_back(static_cast<std::uint8_t>(query[i]));
    }
    return body;
}

rt::String ScoreText(int mode) {
    rt::StringStack text;
    for (const rt::String& piece : {MyUserID(), rt::String("{"), MyName(), rt::String("{"), FourDigits(flow.gameNum),
                                    rt::String("{"), FourDigits(kGameVersion), rt::String("{"), FourDigits(mode),
                                    rt::String("{")})
        text.Push(piece);
    // Only mode 0 carries scores: for each difficulty d from 1, the best score at 20d and its
    // companion at 20d + 10, each closed by "{".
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
    // Sending is allowed again and the board marked on before the head is checked; an answer whose
    // first field is not exactly "OnlineScores" clears the board and leaves the tables as they
    // were.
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
            // Each difficulty spans 22 fields and each rank 4, name before score: difficulty 1
            // rank 0 reads name 2 and score 3, rank 4 reads 18 and 19, difficulty 2 rank 0 reads
            // 24 and 25. An empty score field reads as 0.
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
    // canSend stays 0 until a classic request completes, so a second call before then sends
    // nothing.
    if (!TakesPartOnline() || canSend != 1) return;
    canSend = 0;
    // The URL is complete and escaped here, so the GET paths below pass escape 0 and send it as it
    // is.
    rt::String url = ScoreUrlPrefix(server) + EscapeScoreText(Scramble(ScoreText(mode)));
    if (const PlayerKey* key = Key()) {
        SendClaim(url, *key);
        return;
    }
    GetURL(url, rt::String(), 0);
}

void ScoreExchange::GetURL(const rt::String& prefix, const rt::String& text, int escape) {
    rt::String url = prefix + (escape == 1 ? EscapeScoreText(text) : text);
    // A claim still waiting is overtaken: its query is older.
    claim_.reset();
    // Once request_ is replaced, a completion of the older request still allows sending but no
    // longer sets webQueue or webReceived.
    request_ = std::make_shared<net::HttpRequest>("GET", url, this);
    request_->Send();
    webQueue = 1;
    webReceived = "N/A";
}

const PlayerKey* ScoreExchange::Key() {
    const std::string& record = io::StateFile();
    // The key is looked up again only when the state file's record text changes; otherwise the
    // cached result, found or not, is returned.
    if (record != keyRecord_) {
        keyRecord_ = record;
        key_ = PlayerKey::ForFile(PlayerKeyFile(record));
    }
    return key_ ? &*key_ : nullptr;
}

void ScoreExchange::SendClaim(const rt::String& url, const PlayerKey& key) {
    std::optional<std::vector<std::uint8_t>> body = ClaimBody(MillisSince1970(), ScoreQuery(url));
    // A query no request line can carry cannot be signed as sent, so the GET goes out at once
    // without a claim.
    if (!body) {
        GetURL(url, rt::String(), 0);
        return;
    }
    // The claim goes to the same server with its path kept as written, and its completion reaches
    // claimReceiver_ rather than this object.
    claim_ = std::make_shared<net::HttpRequest>("POST", rt::String("http://" + server + kClaimPath), &claimReceiver_,
                                                net::HttpRequest::PathForm::AsIs);
    claim_->AddHeader("X-Orvanel-Key", rt::String(key.PublicKeyHex()));
    claim_->AddHeader("X-Orvanel-Signature", rt::String(key.SignHex(kClaimSignatureContext, *body)));
    claim_->Send(*body, rt::String());
    heldUrl_ = url;
    // The held GET waits at most until this deadline; the wait source is added only once and
    // removed by CheckClaimWait.
    claimDeadline_ = std::chrono::steady_clock::now() + kClaimWait;
    if (!claimWait_) {
        claimWait_ = std::make_shared<ClaimWait>();
        asyncevent::AddAsyncEventSource(claimWait_);
    }
    // The flags read as in flight from here, although the GET itself leaves later.
    webQueue = 1;
    webReceived = "N/A";
}

void ScoreExchange::CheckClaimWait() {
    // Keeps waiting while the claim is pending and the deadline is ahead. A claim still pending
    // after it is given up on by sending the held GET, which drops the claim; a claim already
    // answered or overtaken leaves nothing to send.
    if (claim_ && std::chrono::steady_clock::now() < claimDeadline_) return;
    if (claim_) SendHeldRequest();
    asyncevent::RemoveAsyncEventSource(claimWait_.get());
    claimWait_.reset();
}

void ScoreExchange::SendHeldRequest() {
    rt::String url = heldUrl_;
    heldUrl_ = rt::String();
    GetURL(url, rt::String(), 0);
}

void ScoreExchange::ClaimReceiver::OnHttpRequestComplete(net::HttpRequest& request) {
    if (&request != exchange_.claim_.get()) return;  // overtaken; its classic request went already
    int status = request.Status();
    // An old server knows no claims; a refusal is worth one line, as the player may have to act.
    if (status == 400 || status == 403 || status == 409)
        std::fprintf(stderr, "orvanel: the score server refused the signed scores (status %d): %s\n", status,
                     PrintableLine(request.ResponseText()).c_str());
    // The held GET follows whatever the status, and GetURL drops the claim, so the wait source
    // finds nothing left at its next poll.
    exchange_.SendHeldRequest();
}

void ScoreExchange::OnHttpRequestComplete(net::HttpRequest& request) {
    // Only the request in flight sets the flags; any completion, current or overtaken, allows
    // sending again, and an answer starting with "OnlineScores" installs the tables.
    if (&request == request_.get()) {
        webQueue = 2;
        webReceived = request.ResponseText();
    }
    canSend = 1;
    if (request.ResponseText().Slice(0, 12) == rt::String("OnlineScores")) ManageOnline(request.ResponseText());
}

}  // namespace yorv
