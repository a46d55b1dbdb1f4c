/*
 * Loads the game's assets a few at a time, one numbered stage per call to LoadScreen, with the
 * stage kept in flow.loader. Each stage loads its font, its image from the table and its sounds,
 * and then the screen is drawn for the next stage. That stage number also times the falling logo
 * tiles. The call that finds the counter at 61 loads the menu backdrop and resets the counter to
 * 0, which ends loading.
 */
#include "shell/LoadScreen.h"

#include "kit/Draw.h"
#include "kit/ScreenArt.h"
#include "kit/Sound.h"
#include "kit/State.h"

namespace yorv {

namespace {

constexpr int kLastStage = 61;
constexpr int kLogoTiles = 95;  // the logo cut into 32 x 32 tiles
constexpr int kLogo = 96;

struct ImageStage {
    int stage, slot;
    const char* name;
    int frameWidth, frameHeight, frames;
};

// No stage appears twice here, so a stage loads at most one image; a stage that is not listed
// loads none.
constexpr ImageStage kImageStages[] = {
    {2, kLogoTiles, "YORVLogo", 32, 32, 1024}, {30, kLogo, "YORVLogo", 1024, 1024, 1},
    {31, 70, "part-shapefull", 32, 32, 16}, {32, 71, "parts_shape", 32, 32, 16},
    {33, 72, "parts_smoke", 32, 32, 16},    {34, 73, "parts_cluster", 32, 32, 16},
    {35, 74, "parts_stars", 32, 32, 16},    {36, 80, "Buttons", 64, 64, 16},
    {37, 90, "icons", 128, 128, 16},        {38, 91, "circle", 256, 256, 4},
    {39, 69, "logob", 1024, 512, 1},        {41, 81, "options", 68, 68, 49},
    {42, 82, "scoreboard", 256, 256, 1},    {43, 1, "gfx", 36, 36, 49},
};

void LoadSounds(int stage) {
    if (stage == 1) LoadSFX(96, 7);
    if (stage == 5) PlaySFX(96);  // the logo jingle
    if (stage == 30) LoadSFX(98, -1);
    if (stage >= 31 && stage <= 34) LoadSFX(99, -1);
    if (stage >= 44 && stage <= 49) LoadSFX(stage - 43, -1);
    if (stage == 50) LoadSFX(8, -1);
}

void LoadStage(int stage) {
    if (stage == 1) {
        player.settings[kSetLoadingStarted] = 1;
        LoadFont(99, "bandwidth");
    }
    for (const ImageStage& image : kImageStages)
        if (image.stage == stage) LoadImg(image.slot, image.name, image.frameWidth, image.frameHeight, image.frames);
    LoadSounds(stage);
    if (stage == kLastStage - 1) {
        // The logo has shown its last frame. Its texture is released with the next frame drawn,
        // before the largest sheet, the menu's backdrops, is loaded in the last update.
        FreeImg(kLogoTiles);
        FreeImg(kLogo);
    }
}

// Each tile falls into place from above: the bottom rows land first, the right-hand columns last.
void DrawLogo(int stage) {
    SetSize(0.5f);
    float left = static_cast<float>(view.jscrw / 2) - 239.85f;
    float top = static_cast<float>(view.jscrh / 2) - 239.85f;
    for (int c = 0; c < 32; ++c) {
        for (int r = 0; r < 32; ++r) {
            // Tile (c, r) hangs height steps above its place. At stage 3, tile (0, 0) has height
            // 27 and sits 5 * 27 * 27 = 3645 units up; it lands at stage 30. Tile (31, 0) rests
            // only from stage 33.
            float height = 30 - (static_cast<float>(r) - 0.3f * static_cast<float>(c)) * 0.25f - static_cast<float>(stage);
            float drop = height >= 0 ? 5 * height * height : 0;
            // Frames are numbered row by row, so frame c + 32 * r is the tile in column c of row
            // r.
            DrawImg(kLogoTiles, static_cast<float>(c) * 15.99f + left, static_cast<float>(r) * 15.99f + top - drop,
                    c + 32 * r);
        }
    }
}

void DrawLoadingScreen(int stage) {
    ResetDraw();
    SetCol(180, 160, 120);
    Rect(-128, -128, static_cast<float>(view.jscrw + 256), static_cast<float>(view.jscrh + 256), 0, 0);
    ResetDraw();
    // The tile sheet is loaded at stage 2, so the logo is drawn only from the stage after that.
    if (stage > 2 && stage < kLastStage) DrawLogo(stage);
    ResetDraw();
    if (drawList.font == 0) return;
    rt::String dots;
    // One to four dots, from stage % 4: at stage 6 this draws "...Loading...".
    for (int i = 0; i <= stage % 4; ++i) dots += ".";
    Text(static_cast<float>(view.jscrw / 2), static_cast<float>(view.jscrh - 64), dots + "Loading" + dots, 1, 1);
}

}  // namespace

void LoadScreen() {
    // The counter reads 61 once stage 60 has been loaded. Here loading ends, and the counter
    // returns to 0 so that no further stage runs.
    if (flow.loader >= kLastStage) {
        flow.loader = 0;
        LoadImg(kMenuBackdrop, "menu", 1024, 1024, 4);
    } else {
        LoadStage(flow.loader);
    }
    if (flow.loader > 0) {
        ++flow.loader;
        flow.menuPos[kMenuIntro] = -64;
    }
    DrawLoadingScreen(flow.loader);
}

}  // namespace yorv
