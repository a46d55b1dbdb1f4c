// Everything the generator makes: each function draws one sheet or writes one group of sounds.
#pragma once

#include <filesystem>

#include "Sheet.h"
#include "TrueType.h"

namespace assetgen {

// Pictures.
Sheet MakeGameSprites();                      // 514/gfx.png
Sheet MakeMenuBackdrop();                     // 514/menu.png
Sheet MakeTitle(const TrueType& serif);       // 514/logob.png
Sheet MakeParticleSheet(int kind);            // common/part-shapefull .. parts_stars, kind 0 .. 4
Sheet MakeButtons();                          // common/Buttons.png
Sheet MakeOptionIcons(const TrueType& sans);  // common/options.png
Sheet MakeScoreboard();                       // common/scoreboard.png
Sheet MakeIcons(const TrueType& sans);        // common/icons.png
Sheet MakeRings();                            // common/circle.png
Sheet MakeLogo(const TrueType& sans);         // common/YORVLogo.png

// The application icon at the sizes desktops ask for; the game's window uses it too.
inline constexpr int kAppIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
Sheet MakeAppIcon(int size);                  // icon/SIZE.png

// Sounds: the effect WAV files and the tune.
void WriteSoundEffects(const std::filesystem::path& dataDir);
void WriteMusic(const std::filesystem::path& dataDir);

}  // namespace assetgen
