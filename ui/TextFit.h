// Texts as the fonts can show them, cut to the box they are drawn in.
//
// Names, authors, descriptions and paths come from the card (UTF-8) and may be longer than the
// row, header or dialog that shows them. The kit's text output would wrap them at the screen
// edge over whatever lies below. Here every character the fonts do not hold becomes one
// `replacement` glyph (in a text of one row, a line break as well: fitEnd, fitPath and
// fitCount), and a text too long for its box is cut to the characters that fit with
// "..." marking the cut: names and other texts keep their start, paths on one line keep their
// end from a folder boundary. A text that fits comes back unchanged, so it is drawn exactly where
// it was.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Fonts.h"

namespace TextFit {

// The glyph drawn for a character the fonts do not hold: a full block.
constexpr char kReplacement = 127;
// What ends a text cut at its end, or starts one cut at its start.
constexpr const char* kCutMark = "...";

// Each UTF-8 character beyond ASCII (or a byte that starts none) as one `replacement`;
// ASCII stays as it is. The result has one byte per character drawn, at most `most` of them
// (the first ones).
std::string forScreen(const std::string& text, size_t most = std::string::npos);
// The most bytes of a text that can make a difference to what one row of `room` pixels in
// `font` shows (fitEnd, fitPath's start aside): a text cut after them is drawn the same, its
// cut mark included, since they hold more characters than the row and its mark can take.
// For reading texts from the card no longer than a row needs.
size_t rowBytes(int room, const unsigned char* font = font5x7);
// The most characters of a screen text that can make a difference to `lines` lines of
// Popup::fmt(margin, width, ...) kept by fitLines: the lines' own characters and those that
// decide the break after the last one and whether more follow.
size_t linesCharacters(unsigned lines, unsigned width);
// The bytes of the character that starts at byte `at` of `text`, as forScreen counts them (a
// character cut short, or a byte that starts none, is one byte); 0 at the end.
size_t characterBytes(std::string_view text, size_t at);
// Where the last character of `text` starts (0 for an empty text): what remains when it is
// taken away is whole characters only.
size_t lastCharacter(std::string_view text);

// The pixels from the cursor to the right edge of the last glyph of a screen text (one line)
// in `font` at size 1: the kit's advance (glyph width + 1, a space half the glyph width
// rounded up + 1), less the spacing after the last character.
int width(const std::string& screenText, const unsigned char* font = font5x7);

// The text for a box of `room` pixels to the right of its cursor: whole when it fits,
// otherwise its first characters and the cut mark.
std::string fitEnd(const std::string& text, int room, const unsigned char* font = font5x7);
// A path on one line: whole when it fits, otherwise the cut mark and its last characters, from
// the first "/" among them that is not the last character (the deepest folders and the name
// stay in view, whole where they can).
std::string fitPath(const std::string& path, int room, const unsigned char* font = font5x7);
// At most `count` characters: whole when it has no more, otherwise its first characters and
// the cut mark (texts whose position depends on their character count, like a centred title).
std::string fitCount(const std::string& text, size_t count);

// A text already broken into lines (Popup::fmt of a screen text), kept to `lines` screen
// lines of at most `room` pixels from x = 0; when lines are dropped the last one kept ends
// with the cut mark. Every newline starts a screen line, those inside the text as well.
std::string fitLines(const std::string& wrapped, unsigned lines, int room,
                     const unsigned char* font = font5x7);

// The screen lines of `font` that fit between text row `top` and row `bottom` (exclusive),
// one line pitch apart.
unsigned linesBetween(int top, int bottom, const unsigned char* font = font5x7);

}  // namespace TextFit
