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

void DrawTitleAndMark(int intro) {
    int drop = std::max(0, 100 - intro);
    ResetDraw();
    bool portrait = view.orientation != 0;
    SetSize(portrait ? 0.35f : 0.4f);
    DrawImg(kTitleLogo, static_cast<float>(view.jscrw / 2), ((portrait ? 20.0f : 16.0f) - drop) * 8, 0);
    SetSize(1);
    DrawImg(kIconSheet, static_cast<float>(view.jscrw - 64), 48, kIconMakerLogo);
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
        !Held(kButton3) && !Held(kCtlBack))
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
    // The board settles with its scores 64 units inside the right edge once the difficulty page
    // is in, its online twin mirrored at the left edge.
    Draw_Scoreboard(static_cast<float>(3 * view.jscrw + m - 64), static_cast<float>(view.jscrh - 190));
}

}  // namespace yorv
