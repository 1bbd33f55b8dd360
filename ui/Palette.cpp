#include "ui/Palette.h"

const uint16_t popPalette[16] = {
    0x18E4,  //  0 near-black: text on light surfaces, menu outlines, status-bar background
    0x4A8A,  //  1 dark grey: dark screen background, browser header
    0xA513,  //  2 light grey: dim marks, empty part of bars
    0xFFFF,  //  3 white: dialog and list surfaces, text on dark surfaces
    0x2173,  //  4 dark blue: headline text of the information dialogs
    0x52BF,  //  5 blue: the waiting dialog
    0x0D11,  //  6 teal: background of list screens
    0x3D9B,  //  7 sky blue: the selection highlight
    0x8915,  //  8 purple: detail text of the information dialogs
    0xF494,  //  9 pink: the transparent colour, never seen
    0xA102,  // 10 dark red: cancel buttons, the progress dialog
    0xFC23,  // 11 orange: the error dialog, changed bytes
    0xFEE7,  // 12 yellow: accents of the sound player
    0x7225,  // 13 brown
    0x53E2,  // 14 dark green: the information box
    0x8663,  // 15 light green: confirm buttons, filled part of bars
};
