#include "shell/MainMenu.h"

#include <algorithm>
#include <array>

#include "kit/Controls.h"
#include "kit/Draw.h"
#include "kit/ScreenArt.h"
#include "kit/Sound.h"
#include "kit/State.h"
#include "runtime/Error.h"
#include "save/SaveRecord.h"
#include "shell/ScoreBoard.h"
#include "world/World.h"

namespace yorv {

namespace {

constexpr int kMainPage = 1, kDifficultyPage = 2;
constexpr int kMenuLock = 0;  // kdis element
constexpr int kButton3 = 12;  // control slot
constexpr int kButton4 = 13;  // control slot: watches the best run

constexpr int kSlideStep = 32;
constexpr int kIntroEnd = 140;

enum MainEntry { kStartGame, kName, kOptions, kCredits, kQuit };

bool Held(int slot) { return PlayKey(slot, kDeviceAll) != 0; }
bool Unlocked() { return controls.kdis[kMenuLock] == 0; }

// Every menu action plays its sound and waits for all controls to be released.
void Act(int sound) {
    LockKeys();
    PlaySFX(sound);
}

// The list's highlight moves with up and down and wraps at both ends.
void MoveListHighlight(int n) {
    int& highlight = flow.menuPos[kMenuListHighlight];
    if (Held(kCtlUp) && Unlocked()) {
        highlight -= 1;
        Act(kSoundMove);
    }
    if (Held(kCtlDown) && Unlocked()) {
        highlight += 1;
        Act(kSoundMove);
    }
    if (highlight < 0) highlight = n - 1;
    if (highlight >= n) highlight = 0;
}

void ListBackIcon() {
    ResetDraw();
    Alpha(0.75f);
    bool pressed = Button(kIconSheet, 64, 64, kIconBack) != 0;
    if ((pressed || Held(kCtlButton2) || Held(kButton3) || Held(kCtlBack)) && Unlocked()) {
        LockKeys();
        flow.menuPos[kMenuPage] = kMainPage;
        PlaySFX(kSoundSelect);
    }
}

rt::String MainLabel(int entry) {
    static const std::array<rt::String, 5> kLabels{"Start Game", "Name - ", "Options", "Credits", "Quit"};
    return entry == kName ? kLabels[kName] + MyName() : kLabels[entry];
}

void CarryOut(int entry) {
    Act(kSoundSelect);
    switch (entry) {
    case kStartGame: flow.menuPos[kMenuPage] = kDifficultyPage; break;
    case kName:
        flow.overlay = Overlay::NameEntry;
        flow.menuPos[kNameSelected] = 0;
        break;
    case kOptions:
        flow.overlay = Overlay::Options;
        flow.menuPos[kOptionsTarget] = 128;
        break;
    case kCredits: flow.overlay = Overlay::Credits; break;
    case kQuit: rt::voError(rt::String());  // ends the program at once, without saving
    default: break;
    }
}

void DrawBackdrop(int intro) {
    float cx = static_cast<float>(view.jscrw / 2), cy = static_cast<float>(view.jscrh / 2);
    ResetDraw();
    SetSize(0.85f);
    DrawImg(kMenuBackdrop, cx, cy - 8.0f * std::max(0, 140 - intro), 0);
    DrawImg(kMenuBackdrop, cx - 8.0f * std::max(0, 120 - intro), cy, 2);
    DrawImg(kMenuBackdrop, cx, cy + 8.0f * std::max(0, 100 - intro), 1);
}

void StartRun(int difficulty) {
    flow.mode = GameMode::StartingRun;
    run.gameType = difficulty;
    GuessControlMethod();
}

// Two coloured halves split along the diagonal; they part as the slide offset grows.
void DrawTriangles(int m) {
    float w = static_cast<float>(view.jscrw), h = static_cast<float>(view.jscrh), f = static_cast<float>(m);
    ResetDraw();
    SetRot(45);
    SetCol(100, 100, 0, 0.75f);
    Triangle(f - 124, -128, w + f + 132, h + 128, f - 124, h + 128);
    SetCol(100, 50, 0, 0.75f);
    Triangle(-f - 128, -128, w - f + 132, -128, w - f + 132, h + 128);
}

// Where the title settles once it has dropped in, and its size.
float TitleY() { return view.orientation != 0 ? 160.0f : 128.0f; }
float TitleSize() { return view.orientation != 0 ? 0.35f : 0.4f; }

void DrawTitleAndMark(int intro) {
    int drop = std::max(0, 100 - intro);
    ResetDraw();
    SetSize(TitleSize());
    DrawImg(kTitleLogo, static_cast<float>(view.jscrw / 2), TitleY() - 8.0f * static_cast<float>(drop), 0);
    SetSize(1);
    DrawImg(kIconSheet, static_cast<float>(view.jscrw - 64), 48, kIconMakerLogo);
}

constexpr float kBoardHalf = 128;  // the board picture is 256 units square
constexpr float kBoardGap = 16;
constexpr float kLetteringBelowCentre = 0.15f;  // the title's lettering ends this far (of its height) below its centre

struct BoardPlaces {
    float localX, localY, onlineX, onlineY;
};

// Where the boards settle on the difficulty page, each clear of the list. Tall windows have them
// side by side between the title and the list. Otherwise the local board keeps to the right edge
// and the online one to the left, just above the list, where only the title's sword (below its
// lettering) may pass behind it; windows too wide for that (wider than 4:3) have it beside the
// list instead at the local board's height, the outer half of its picture, without rows, past the
// left edge.
BoardPlaces PlaceBoards(int entries) {
    float w = static_cast<float>(view.jscrw), h = static_cast<float>(view.jscrh);
    float titleHeight = drawList.imgH[kTitleLogo] * TitleSize();
    float clearOfLettering = TitleY() + kLetteringBelowCentre * titleHeight + 0.5f * kBoardGap + kBoardHalf;
    float listTop = h - 48.0f * static_cast<float>(entries) - 24;  // the first entry's letters reach 24 units up
    if (listTop - (TitleY() + 0.5f * titleHeight) >= 2 * kBoardHalf + kBoardGap) {
        float y = 0.5f * (TitleY() + 0.5f * titleHeight + listTop);
        float dx = std::max(0.0f, std::min(kBoardHalf + kBoardGap, 0.5f * w - kBoardHalf));
        return {0.5f * w + dx, y, 0.5f * w - dx, y};
    }
    float localY = std::min(h - kBoardHalf, std::max(h - 190, clearOfLettering));
    BoardPlaces at{w - kBoardHalf, localY, kBoardHalf, listTop - 0.5f * kBoardGap - kBoardHalf};
    if (at.onlineY >= clearOfLettering) return at;
    at.onlineX = 0.25f * w - 0.5f * kBoardGap - kBoardHalf;
    at.onlineY = localY;
    return at;
}

// The boards slide in with the difficulty page (shift 0 once it is in), each from its own side.
void DrawBoards(int m, int entries) {
    BoardPlaces at = PlaceBoards(entries);
    float shift = static_cast<float>(2 * view.jscrw + m + 64);
    float onlineShift = at.onlineX < 0.5f * static_cast<float>(view.jscrw) ? -shift : shift;
    Draw_Scoreboard(at.localX + shift, at.localY, at.onlineX + onlineShift, at.onlineY);
}

}  // namespace

int TBut(float x, float y, const rt::String& label, int highlighted, int height) {
    int end = 0;
    if (drawList.font != 0) end = Text(x, y, highlighted == 1 ? "> " + label : label, 0, 1);
    // Without a font the box has no width: the lists then work with keys and joysticks only.
    int boxHeight = height - 8;
    float top = y - static_cast<float>(boxHeight / 2);
    return MouseIn(x, top, static_cast<float>(end) - x, static_cast<float>(boxHeight));
}

int Button(int slot, float x, float y, int frame) {
    if (slot < 1 || slot > 99) return 0;
    DrawImg(slot, x, y, frame);
    float w = drawList.imgW[slot];
    return MouseIn_Centered(x, y, w * drawList.style[kStyleSizeX], w * drawList.style[kStyleSizeY]);
}

int Menu_Basic(std::span<const rt::String> items) {
    int n = static_cast<int>(items.size());
    online.levels = n;
    flow.menuPos[kMenuSlide] += kSlideStep;
    ResetDraw();
    flow.menuPos[kMenuListLength] = n;
    int chosen = -1;
    float x = static_cast<float>(view.jscrw) * 0.25f;
    for (int j = 1; j <= n; ++j) {
        float y = static_cast<float>(view.jscrh - 48 * n + 48 * (j - 1));
        bool highlighted = j - 1 == flow.menuPos[kMenuListHighlight];
        bool clicked = TBut(x, y, items[j - 1], highlighted ? 1 : 0, 48) != 0;
        if (highlighted) {
            if ((Held(kCtlButton1) || clicked) && Unlocked()) {
                chosen = j;
                PlaySFX(kSoundSelect);
                LockKeys();
            }
        } else if (clicked && Unlocked()) {
            flow.menuPos[kMenuListHighlight] = j - 1;  // a click on another entry only moves the highlight
            PlaySFX(kSoundMove);
            LockKeys();
        }
    }
    MoveListHighlight(n);
    ListBackIcon();
    if (controls.mdAll == 0 && !Held(kCtlUp) && !Held(kCtlDown) && !Held(kCtlButton1) && !Held(kCtlButton2) &&
        !Held(kButton3) && !Held(kButton4) && !Held(kCtlBack))
        controls.kdis[kMenuLock] = 0;
    return chosen;
}

void Menu_A_Plus() {
    ResetDraw();
    SetSize(0.75f);
    int entries = flow.hasQuit == 1 ? 5 : 4;
    float x = static_cast<float>(view.jscrw) * 0.25f;
    int top = view.jscrh - (flow.hasQuit == 1 ? 200 : 160);
    int& highlight = flow.menuPos[kMenuMainHighlight];
    std::array<bool, 5> clicked{};
    for (int k = 0; k < entries; ++k)
        clicked[k] = TBut(x, static_cast<float>(top + 40 * k), MainLabel(k), k == highlight ? 1 : 0, 40) != 0;
    for (int k = 0; k < entries; ++k) {
        if (clicked[k] && k != highlight && Unlocked()) {
            highlight = k;
            Act(kSoundMove);
            clicked[k] = false;
        }
    }
    if (Held(kCtlUp) && highlight > 0 && Unlocked()) {
        highlight -= 1;
        Act(kSoundMove);
    }
    if (Held(kCtlDown) && highlight < entries - 1 && Unlocked()) {
        highlight += 1;
        Act(kSoundMove);
    }
    if (Held(kCtlButton1)) clicked[highlight] = true;
    if (controls.mdAll == 0 && !Held(kCtlUp) && !Held(kCtlDown) && !Held(kCtlButton1) && !Held(kCtlButton2))
        controls.kdis[kMenuLock] = 0;
    // Only the highlighted entry can still be clicked with the lock open: a click elsewhere or a
    // move above has locked it.
    if (clicked[highlight] && Unlocked()) CarryOut(highlight);
}

namespace {

// Above the list, when the highlighted difficulty has a best run kept: its button, or button 4.
void WatchBestRun(int entries) {
    int difficulty = flow.menuPos[kMenuListHighlight] + 1;
    if (difficulty < 1 || difficulty > 3 || !watchOffer.kept[difficulty]) return;
    ResetDraw();
    SetSize(0.6f);
    SetCol(255, 240, 160);
    float x = static_cast<float>(view.jscrw) * 0.25f;
    float y = static_cast<float>(view.jscrh - 48 * entries - 36);
    bool clicked = TBut(x, y, "Watch best run (V)", 0, 40) != 0;
    if ((clicked || Held(kButton4)) && Unlocked()) {
        Act(kSoundSelect);
        watchOffer.requested = difficulty;
    }
}

}  // namespace

void MainMenu() {
    static const std::array<rt::String, 3> kDifficulties{"Easy", "Normal", "Hard"};
    SetCLSCol(80, 140, 80, 1);
    int intro = flow.menuPos[kMenuIntro];
    if (intro <= kIntroEnd - 1) flow.menuPos[kMenuIntro] = std::min(intro + 4, kIntroEnd);
    DrawBackdrop(intro);

    ResetDraw();
    if (flow.menuPos[kMenuPage] == kDifficultyPage) {
        int difficulty = Menu_Basic(kDifficulties);
        if (difficulty >= 0) StartRun(difficulty);
        WatchBestRun(static_cast<int>(kDifficulties.size()));
    }
    int m = -2 * flow.menuPos[kMenuSlide];
    DrawTriangles(m);

    ResetDraw();
    if (flow.menuPos[kMenuPage] == kMainPage) {
        Menu_A_Plus();
        flow.menuPos[kMenuSlide] -= kSlideStep;
    }
    flow.menuPos[kMenuSlide] = std::clamp(flow.menuPos[kMenuSlide], 0, view.jscrw);
    DrawTitleAndMark(intro);
    DrawBoards(m, static_cast<int>(kDifficulties.size()));
}

}  // namespace yorv
