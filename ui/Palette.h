// The application's 16-colour palette (RGB565, red in the top bits), loaded into the kit once
// at start-up. Colours everywhere else are indices into this table, drawn by these names: the
// colour itself, and beside it the role names under which the screens use it.
#pragma once
#include <cstdint>

// NOLINTBEGIN(readability-identifier-naming): the palette's name on the
// console
extern const uint16_t popPalette[16];
// NOLINTEND(readability-identifier-naming)

namespace Palette {

// The sixteen colours by what they look like.
constexpr uint8_t NearBlack = 0;
constexpr uint8_t DarkGrey = 1;
constexpr uint8_t LightGrey = 2;
constexpr uint8_t White = 3;
constexpr uint8_t DarkBlue = 4;
constexpr uint8_t Blue = 5;
constexpr uint8_t Teal = 6;
constexpr uint8_t SkyBlue = 7;
constexpr uint8_t Purple = 8;
constexpr uint8_t Pink = 9;
constexpr uint8_t DarkRed = 10;
constexpr uint8_t Orange = 11;
constexpr uint8_t Yellow = 12;
constexpr uint8_t Brown = 13;
constexpr uint8_t DarkGreen = 14;
constexpr uint8_t LightGreen = 15;

// The roles that recur across the screens.
constexpr uint8_t Text = NearBlack;           // ordinary text on light surfaces
constexpr uint8_t Surface = White;            // dialogs, menus and list rows
constexpr uint8_t TextOnDark = White;         // labels on dark or coloured surfaces
constexpr uint8_t DarkBackground = DarkGrey;  // splash, main menu, sound player
constexpr uint8_t Dim = LightGrey;            // secondary marks, empty part of bars
constexpr uint8_t ListBackground = Teal;      // browser, settings, EEPROM screens
constexpr uint8_t Highlight = SkyBlue;        // the selection, wherever it is
constexpr uint8_t Transparent = Pink;         // skipped by bitmaps and text backgrounds
constexpr uint8_t Confirm = LightGreen;       // "A: ..." buttons, filled part of bars
constexpr uint8_t Cancel = DarkRed;           // "B: ..." buttons
constexpr uint8_t Headline = DarkBlue;        // headline of the information dialogs
constexpr uint8_t Detail = Purple;            // detail text of the information dialogs
constexpr uint8_t Accent = Yellow;            // the sound player's accents

// For Display::setInvisibleColor: no colour is skipped (POP icons use all sixteen).
constexpr uint8_t Opaque = 255;

}  // namespace Palette
