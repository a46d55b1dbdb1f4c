/*
 * Tests the text side of the score exchange: escaping unsafe characters into *!X!* codes, the
 * layout of the score text built from the player tables, and the parsing of the server's answer
 * into the online tables. The tests share the global player and online state and set what they
 * need themselves.
 */
#include <gtest/gtest.h>

#include "GameState.h"
#include "kit/State.h"
#include "save/SaveRecord.h"
#include "save/ScoreExchange.h"
#include "save/Scrambler.h"

using namespace yorv;
using testing_support::ResetState;
using rt::String;

TEST(ScoreExchangeTest, EscapesEveryUnsafeCharacterAmpersandFirst) {
    EXPECT_EQ(EscapeScoreText("a&b/c?d#e f%g").ToUtf8(), "a*!A!*b*!F!*c*!Q!*d*!H!*e*!U!*f*!P!*g");
    EXPECT_EQ(EscapeScoreText("\\'`\"><^{}|+$,").ToUtf8(),
              "*!B!**!C!**!D!**!E!**!G!**!L!**!I!**!J!**!K!**!M!**!R!**!S!**!T!*");
    // These characters pass unchanged, including the '*' and '!' that make up the escape codes.
    EXPECT_EQ(EscapeScoreText(":;=@!*()[]_").ToUtf8(), ":;=@!*()[]_");
}

TEST(ScoreExchangeTest, ScoreTextCarriesIdentityNameAndBestScores) {
    SetGameNumber(514);
    ResetState(player);
    player.idA = 20160302;
    player.idB = 90507042;
    const char* name = "Ada          ";
    for (int i = 0; i < 16; ++i) player.name[i] = i < 13 ? name[i] - 32 : 0;
    player.scores[20] = 1500;
    player.scores[30] = 12;
    player.scores[60] = -3;
    // Reading the expected text: idB is padded to 9 digits (90507042 becomes 090507042), and the
    // argument becomes the four digits after 0001. With 0, the scores at entries 20, 30, 40, 50,
    // 60 and 70 follow: 1500, 12, 0, 0, -3, 0. With 7, no scores are included.
    EXPECT_EQ(ScoreText(0).ToUtf8(), "20160302090507042{Ada          {0514{0001{0000{1500{12{0{0{-3{0{YORV{");
    EXPECT_EQ(ScoreText(7).ToUtf8(), "20160302090507042{Ada          {0514{0001{0007{YORV{");
}

// Entry r of block d lands at index 20·d + r. For example, d = 3 and r = 4 gives index 64, with
// name P34 and score 3000 − 4 = 2996.
TEST(ScoreExchangeTest, OnlineTablesComeFromTheAnswerFields) {
    String answer("OnlineScores");
    for (int d = 1; d <= 3; ++d) {
        answer = answer + "{block" + String(d);
        for (int r = 0; r < 5; ++r)
            answer = answer + "{P" + String(d) + String(r) + "{" + String(1000 * d - r) + "{x{y";
        answer = answer + "{end";
    }
    online.board = 0;
    ManageOnline(answer + "{trailing");
    EXPECT_EQ(online.board, 1);
    EXPECT_EQ(online.scores[20], 1000);
    EXPECT_EQ(online.names[21].ToUtf8(), "P11");
    EXPECT_EQ(online.scores[64], 2996);
    EXPECT_EQ(online.names[64].ToUtf8(), "P34");
}

TEST(ScoreExchangeTest, ShortOrEmptyAnswersReadMissingFieldsAsEmpty) {
    online.scores[20] = 5;
    online.names[20] = "old";
    ManageOnline("OnlineScores{b{Zed{77");
    EXPECT_EQ(online.board, 1);
    EXPECT_EQ(online.names[20].ToUtf8(), "Zed");
    EXPECT_EQ(online.scores[20], 77);
    EXPECT_EQ(online.scores[21], 0);
    EXPECT_EQ(online.names[64].Length(), 0);

    // A head that is not exactly "OnlineScores" leaves board at 0.
    ManageOnline("OnlineScoresX{1{2");
    EXPECT_EQ(online.board, 0);
}
