// Advance widths of the game's font at size 1, shared by the text layout and the tool that draws
// the font sheet, so that every glyph fits the cell the layout gives it.
#pragma once

#include <array>

namespace yorv {

// Character codes 32-143, indexed by code - 32.
inline constexpr std::array<int, 112> YORV_FontKern = {
    24, 9,  17, 22, 22, 22, 22, 9,  15, 15, 23, 22, 9,  22, 9,  22,  // space ! " # $ % & ' ( ) * + , - . /
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 9,  9,  22, 22, 22, 22,  // 0-9 : ; < = > ?
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22,  // @ A-O
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 15, 22, 15, 22, 22,  // P-Z [ \ ] ^ _
    9,  22, 22, 22, 22, 22, 22, 22, 22, 11, 18, 22, 9,  22, 22, 22,  // ` a-o
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 18, 9,  18, 22, 0,   // p-z { | } ~ and 127
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,   // 128-143
};

}  // namespace yorv
