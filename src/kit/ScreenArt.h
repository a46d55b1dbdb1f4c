// What the menu screens share: the image and sound slots they draw and play, and the drifting
// tiled backdrop behind the options, name entry and credits screens.
#pragma once

namespace yorv {

// Image slots (filled by the loading screen).
inline constexpr int kMenuBackdrop = 68;
inline constexpr int kTitleLogo = 69;
inline constexpr int kStarSheet = 74;
inline constexpr int kOptionsSheet = 81;
inline constexpr int kBoardPicture = 82;
inline constexpr int kIconSheet = 90;
inline constexpr int kCircleSheet = 91;

// Frames of the icon sheet.
inline constexpr int kIconQuit = 1;
inline constexpr int kIconResume = 3;
inline constexpr int kIconRing = 6;
inline constexpr int kIconToolLogo = 9;
inline constexpr int kIconMakerLogo = 10;
inline constexpr int kIconBack = 11;
inline constexpr int kIconCogMiddle = 12;
inline constexpr int kIconCogBack = 13;
inline constexpr int kIconCogCentre = 14;

// Sound slots: the highlight moved; an entry was chosen or a screen left.
inline constexpr int kSoundMove = 98;
inline constexpr int kSoundSelect = 99;

// A hue-cycling clear colour and a faint grid of tiles drifting right and up one unit every 64 ms.
void DrawDriftingBackdrop();

}  // namespace yorv
