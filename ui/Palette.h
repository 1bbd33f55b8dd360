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
constexpr uint8_t kNearBlack = 0;
constexpr uint8_t kDarkGrey = 1;
constexpr uint8_t kLightGrey = 2;
constexpr uint8_t kWhite = 3;
constexpr uint8_t kDarkBlue = 4;
constexpr uint8_t kBlue = 5;
constexpr uint8_t kTeal = 6;
constexpr uint8_t kSkyBlue = 7;
constexpr uint8_t kPurple = 8;
constexpr uint8_t kPink = 9;
constexpr uint8_t kDarkRed = 10;
constexpr uint8_t kOrange = 11;
constexpr uint8_t kYellow = 12;
constexpr uint8_t kBrown = 13;
constexpr uint8_t kDarkGreen = 14;
constexpr uint8_t kLightGreen = 15;

// The roles that recur across the screens.
constexpr uint8_t kText = kNearBlack;           // ordinary text on light surfaces
constexpr uint8_t kSurface = kWhite;            // dialogs, menus and list rows
constexpr uint8_t kTextOnDark = kWhite;         // labels on dark or coloured surfaces
constexpr uint8_t kDarkBackground = kDarkGrey;  // splash, main menu, sound player
constexpr uint8_t kDim = kLightGrey;            // secondary marks, empty part of bars
constexpr uint8_t kListBackground = kTeal;      // browser, settings, EEPROM screens
constexpr uint8_t kHighlight = kSkyBlue;        // the selection, wherever it is
constexpr uint8_t kTransparent = kPink;         // skipped by bitmaps and text backgrounds
constexpr uint8_t kConfirm = kLightGreen;       // "A: ..." buttons, filled part of bars
constexpr uint8_t kCancel = kDarkRed;           // "B: ..." buttons
constexpr uint8_t kHeadline = kDarkBlue;        // headline of the information dialogs
constexpr uint8_t kDetail = kPurple;            // detail text of the information dialogs
constexpr uint8_t kAccent = kYellow;            // the sound player's accents

// For Display::setInvisibleColor: no colour is skipped (POP icons use all sixteen).
constexpr uint8_t kOpaque = 255;

}  // namespace Palette
