// Where the screens put things, seen in screenshots of the real game in a 640 x 480 window, full
// screen on a 1280 x 1024 display and full screen on a 600 x 800 (portrait) display, with the real
// score server answering so that the online board shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "GameRun.h"
#include "GameState.h"
#include "GameSubmission.h"
#include "Picture.h"
#include "ServerProcess.h"
#include "kit/State.h"
#include "save/SaveRecord.h"

using screens_test::Picture;
using testing_support::ReadFile;
using testing_support::TempDir;

namespace {

struct Shape {
    const char* name;
    const char* display;
    bool fullScreen;
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

// A box in the game's virtual units (the longer side of the window is 800).
struct Box {
    float x, y, w, h;
};

struct PixelBox {
    int x0, y0, x1, y1;  // inclusive
    bool Empty() const { return x1 < x0; }
    bool Meets(const PixelBox& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

float Scale(const Picture& picture) { return static_cast<float>(std::max(picture.Width(), picture.Height())) / 800; }
float UnitsWide(const Picture& picture) { return static_cast<float>(picture.Width()) / Scale(picture); }
float UnitsHigh(const Picture& picture) { return static_cast<float>(picture.Height()) / Scale(picture); }

PixelBox InPixels(const Picture& picture, Box box) {
    float s = Scale(picture);
    return {static_cast<int>(box.x * s), static_cast<int>(box.y * s), static_cast<int>((box.x + box.w) * s),
            static_cast<int>((box.y + box.h) * s)};
}

// The difficulty list: "Easy", "> Normal", "Hard" at a quarter of the width, 48 units apart above
// the bottom edge, their letters about 16 units either side of their lines.
Box ListBox(const Picture& picture) {
    float w = UnitsWide(picture), h = UnitsHigh(picture);
    return {0.25f * w - 4, h - 144 - 20, 200, 3 * 48 - 8};
}

// The smallest box holding every pixel in which the two pictures differ.
PixelBox Difference(const Picture& a, const Picture& b) {
    PixelBox box{a.Width(), a.Height(), -1, -1};
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            screens_test::Rgb p = a.At(x, y), q = b.At(x, y);
            if (p.r == q.r && p.g == q.g && p.b == q.b) continue;
            box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
        }
    return box;
}

bool SameBox(const Picture& a, const Picture& b, PixelBox box) {
    return a.SameBox(b, box.x0, box.y0, box.x1 - box.x0 + 1, box.y1 - box.y0 + 1);
}

// The pixels of a box that are the same in both pictures: white ones, and the others.
struct Letters {
    int white = 0, other = 0;
};

Letters StaticPixels(const Picture& a, const Picture& b, PixelBox box) {
    Letters count;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) {
            screens_test::Rgb p = a.At(x, y), q = b.At(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) continue;
            (std::min({p.r, p.g, p.b}) >= 200 ? count.white : count.other) += 1;
        }
    return count;
}

class ScreenLayoutGameTest : public testing::TestWithParam<Shape> {
protected:
    // A named player with a best score on Normal, so that the game submits and is ranked.
    void SetUp() override {
        yorv::SetGameNumber(514);
        testing_support::ResetState(yorv::player);
        yorv::SetDefaults();
        yorv::player.scores[40] = 4321;
        const std::string name = "Tester       ";
        for (int i = 0; i < yorv::kNameCells; ++i) yorv::player.name[i] = name[i] - 32;
        yorv::player.idA = 20240101;
        yorv::player.idB = 101010123;
        record_ = yorv::BuildRecord().ToUtf8();
    }

    // Runs the game with the script in the folder, on a display of the shape, going full screen
    // first when the shape asks.
    void Run(const TempDir& dir, const std::string& server, const std::string& script) {
        testing_support::WriteFile(dir / ".tavrenstate", record_);
        std::string full = GetParam().fullScreen ? "90 key-down 122\n92 key-up 122\n" : "";
        testing_support::WriteFile(dir / "script.txt", full + script);
        testing_support::PrivateDisplay display(GetParam().display);
        testing_support::GameRun run =
            testing_support::RunGame({"--fixed-clock", "--frames", "300", "--score-server", server, "--script",
                                      (dir / "script.txt").string()},
                                     dir.Path(), 60, &display);
        ASSERT_EQ(run.status, 0) << run.output;
    }

    std::string Shot(const TempDir& dir, int update, const std::string& name) {
        return std::to_string(update) + " screenshot " + (dir / (name + ".png")).string() + "\n";
    }

private:
    std::string record_;
};

}  // namespace

// The difficulty page with and without an answer from the score server: the online board takes
// no pixel of the list and lies wholly on screen.
TEST_P(ScreenLayoutGameTest, OnlineBoardStaysClearOfTheDifficultyList) {
    TempDir dir, alone;
    servertest::ServerProcess server(dir / "scores.sqlite", dir / "server.log");
    ASSERT_GT(server.Port(), 0) << ReadFile(dir / "server.log");
    for (auto [id, name, score] : {std::tuple{"20230505000000001", "Annabel Lee  ", 9000},
                                   std::tuple{"20230505000000002", "Bob          ", 1200}}) {
        std::string answer = servertest::Exchange(server.Port(), servertest::GameRequest(servertest::GameScore(
                                                                     id, name, 0, 0, score)));
        ASSERT_EQ(servertest::StatusOf(answer), 200) << answer;
    }
    std::string page = "100 key-down 13\n102 key-up 13\n";
    Run(dir, "127.0.0.1:" + std::to_string(server.Port()), page + Shot(dir, 200, "boards"));
    Run(alone, "127.0.0.1:1", page + Shot(alone, 200, "boards"));

    Picture online(dir / "boards.png"), local(alone / "boards.png");
    ASSERT_FALSE(online.Empty() || local.Empty());
    ASSERT_EQ(online.Width(), local.Width());
    PixelBox list = InPixels(online, ListBox(online));
    EXPECT_TRUE(SameBox(online, local, list));
    PixelBox board = Difference(online, local);
    ASSERT_FALSE(board.Empty()) << "no online board";
    EXPECT_FALSE(board.Meets(list));
    EXPECT_GT(board.x0, 0);
    EXPECT_GT(board.y0, 0);
    EXPECT_LT(board.x1, online.Width() - 1);
    EXPECT_LT(board.y1, online.Height() - 1);
}

// Texts that must read in full: the diagnostics line (F1) below the main page's last entry, the
// credits' corner captions beside the maker's and the tool's marks, and the play count at the
// right edge. The credits' backdrop changes its hue over time while white letters and the marks
// stay as they are, so in two screenshots a second apart a caption's box may hold no unchanged
// pixel but its letters'.
TEST_P(ScreenLayoutGameTest, TextsReadInFull) {
    TempDir dir;
    std::string f1 = "key-down 112\n", f1Up = "key-up 112\n";
    std::string script = Shot(dir, 120, "plain") + "122 " + f1 + "124 " + f1Up + Shot(dir, 130, "diagnostics") +
                         "132 " + f1 + "134 " + f1Up;
    for (int update : {140, 144, 148}) script += std::to_string(update) + " key-down 40\n" +
                                                 std::to_string(update + 2) + " key-up 40\n";
    script += "154 key-down 13\n156 key-up 13\n";
    Run(dir, "127.0.0.1:1", script + Shot(dir, 220, "early") + Shot(dir, 280, "late"));
    Picture plain(dir / "plain.png"), diagnostics(dir / "diagnostics.png");
    Picture early(dir / "early.png"), late(dir / "late.png");
    ASSERT_FALSE(plain.Empty() || diagnostics.Empty() || early.Empty() || late.Empty());
    float w = UnitsWide(plain), h = UnitsHigh(plain);

    // "Quit", size 0.75, 40 units above the bottom edge; its Q's tail reaches 13 units below.
    PixelBox line = Difference(plain, diagnostics);
    ASSERT_FALSE(line.Empty()) << "no diagnostics line";
    EXPECT_FALSE(line.Meets(InPixels(plain, {0.25f * w - 4, h - 56, 120, 29})));

    struct Caption {
        const char* text;
        Box box;
        int letters;
    };
    // "A Game by" is never near a mark: its letters measure the others.
    const Caption reference{"A Game by", {96 - 62, 24 - 8, 136, 16}, 8};
    const Caption captions[] = {{"for", {96 - 20, 80 - 8, 52, 16}, 3},
                                {"Created using", {w - 96 - 76, h - 128 - 8, 164, 16}, 12}};
    Letters measure = StaticPixels(early, late, InPixels(early, reference.box));
    ASSERT_EQ(measure.other, 0);
    for (const Caption& caption : captions) {
        Letters seen = StaticPixels(early, late, InPixels(early, caption.box));
        EXPECT_EQ(seen.other, 0) << caption.text;
        EXPECT_GT(seen.white * reference.letters, measure.white * caption.letters / 2) << caption.text;
    }
    // "Plays : 0" and the window size end at the right edge, 4 units inside it.
    PixelBox edge{early.Width() - 2, 0, early.Width() - 1, InPixels(early, {0, 0, 0, 40}).y1};
    EXPECT_EQ(StaticPixels(early, late, edge).white, 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenLayoutGameTest,
                         testing::Values(Shape{"Window", "1280x1024", false}, Shape{"FullScreen", "1280x1024", true},
                                         Shape{"Portrait", "600x800", true}),
                         [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });
