// The leaderboard page in a real browser (headless chromium) against the real server: a
// submission made with the game's own request appears on the open page by itself, hostile names
// show as text, ranks are found by identity, the page loads nothing from elsewhere, and a
// verified score links to its run.
#include <gtest/gtest.h>

#include "GameRun.h"
#include "GameSubmission.h"
#include "HeadlessChromium.h"
#include "RecordedRun.h"
#include "ServerProcess.h"

using namespace servertest;
using testing_support::ReadFile;

namespace {

// The text of a cell of a difficulty's table, or "" while there is none.
std::string CellText(int difficulty, int row, const std::string& kind) {
    return "(document.querySelectorAll('#difficulty-" + std::to_string(difficulty) + " tbody tr')[" +
           std::to_string(row) + "]?.querySelector('td." + kind + "')?.textContent ?? '')";
}

}  // namespace

TEST(WebPageTest, ASubmissionFromTheGameAppearsOnTheOpenPage) {
    testing_support::TempDir dir;
    ServerProcess server(dir / "scores.sqlite", dir / "server.log");
    ASSERT_GT(server.Port(), 0) << ReadFile(dir / "server.log");
    HeadlessChromium browser;
    ASSERT_EQ(browser.Error(), "");
    std::string page = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    ASSERT_TRUE(browser.Open(page));
    ASSERT_TRUE(browser.WaitUntil(CellText(1, 0, "note") + " === 'No scores yet'", 10))
        << browser.Evaluate("document.body.innerText");

    const std::string hostile = "<b>Zed</b>&'\"";
    auto submit = [&](const std::string& identity, const std::string& name, int easy, int hard) {
        std::string response = Exchange(server.Port(), GameRequest(GameScore(identity, name, easy, 1, 0, hard)));
        ASSERT_EQ(StatusOf(response), 200) << response;
    };
    submit("20240101000000001", "Ann          ", 300, 0);
    submit("20240101000000002", hostile, 500, 40);
    // Polling shows it without a reload, ranked, the name as text and nothing made of it.
    EXPECT_TRUE(browser.WaitUntil(CellText(1, 1, "name") + " === 'Ann'", 10))
        << browser.Evaluate("document.body.innerText");
    EXPECT_EQ(browser.Evaluate(CellText(1, 0, "name")), hostile);
    EXPECT_EQ(browser.Evaluate(CellText(1, 0, "rank")), "1");
    EXPECT_EQ(browser.Evaluate(CellText(1, 1, "score")), "300");
    EXPECT_EQ(browser.Evaluate(CellText(3, 0, "name")), hostile);
    EXPECT_EQ(browser.Evaluate("document.querySelector('#difficulty-1 .players').textContent"), "2 players");
    EXPECT_EQ(browser.Evaluate("document.querySelectorAll('tbody b').length"), 0);

    // A player's ranks by identity, as a link to the page would ask.
    ASSERT_TRUE(browser.Open(page + "#player=20240101000000001"));
    EXPECT_TRUE(
        browser.WaitUntil("document.getElementById('standing').textContent === 'Ann\\nEasy: rank 2 with 300'", 10))
        << browser.Evaluate("document.getElementById('standing').textContent");
    EXPECT_TRUE(browser.WaitUntil("document.querySelector('#difficulty-1 tr.me td.name')?.textContent === 'Ann'", 10));

    // Everything the page used came from the server itself.
    EXPECT_EQ(
        browser.Evaluate("performance.getEntriesByType('resource').every(e => e.name.startsWith(location.origin))"),
        true);
    EXPECT_EQ(browser.Evaluate("document.querySelectorAll('script[src], link, img, iframe').length"), 0);
}

TEST(WebPageTest, AVerifiedScoreLinksToItsRun) {
    const RecordedRun& run = TheRecordedRun();
    ASSERT_EQ(run.error, "");
    testing_support::TempDir dir;
    ServerProcess server(dir / "scores.sqlite", dir / "server.log");
    ASSERT_GT(server.Port(), 0) << ReadFile(dir / "server.log");
    for (const auto& [identity, score] :
         {std::pair{run.identity, run.score}, std::pair{std::string("20240101000000002"), 50}})
        ASSERT_EQ(StatusOf(Exchange(server.Port(), GameRequest(GameScore(identity, "Runner       ", score)))), 200);
    ASSERT_EQ(StatusOf(UploadRun(server.Port(), run.bytes)), 200);

    HeadlessChromium browser;
    ASSERT_EQ(browser.Error(), "");
    ASSERT_TRUE(browser.Open("http://127.0.0.1:" + std::to_string(server.Port()) + "/"));
    ASSERT_TRUE(browser.WaitUntil(CellText(1, 1, "score") + " === '50'", 10))
        << browser.Evaluate("document.body.innerText");
    EXPECT_EQ(browser.Evaluate(CellText(1, 0, "run")), "\u2713 verified");
    EXPECT_EQ(browser.Evaluate(CellText(1, 1, "run")), "");
    // The link hands over the very file that was uploaded.
    EXPECT_EQ(browser.Evaluate("fetch(document.querySelector('#difficulty-1 td.run a').href)"
                               ".then(r => r.arrayBuffer()).then(b => b.byteLength)"),
              run.bytes.size());
    EXPECT_EQ(browser.Evaluate("document.querySelector('#difficulty-1 td.run a').hasAttribute('download')"), true);
}
