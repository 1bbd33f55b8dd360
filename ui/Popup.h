// The modal dialogs. Each draws over whatever the screen buffer holds and restores nothing;
// the calling screen paints its area again in its next draw(). Modal dialogs wait for a new
// frame before they look at the keys and react only to a fresh press, so the press that opened
// them never answers them.
#pragma once
#include <cstdint>
#include <string>

namespace Popup {

// The result of Menu when B cancels it: an index no entry has.
constexpr uint32_t kMenuCancel = 0xFFFFFFFF;
// The most entries a menu shows (they fill the screen height).
constexpr uint32_t kMenuMaxEntries = 15;

// Breaks text into lines of at most `width` characters, each preceded by `margin` blanks and
// ended by a newline. A line that has to be broken is cut before the last character position
// at which a letter or digit does not continue a word, looking back no further than half the
// width. An empty text gives an empty result.
std::string fmt(unsigned margin, unsigned width, std::string text);

// The rows of the common frame's white box (DialogFrame::frame).
constexpr int16_t kBoxTop = 38;
constexpr int16_t kBoxHeight = 100;
// The row of the key-hint buttons inside it.
constexpr int16_t kButtonY = 115;

// The common frame: a white rounded box (10, 38, 200, 100) outlined in `color`, the title
// centred on x = 110 at y = 45, a rule at y = 60 and the wrapped body from y = 70, all in
// `color`.
void drawPopup(const std::string& title, const std::string& body, uint8_t color);

// A question: true for A (yes), false for B (no).
bool YesNo(std::string title, std::string question);
// An error message; the title shows the code after a blank. Closed with A or B.
void Error(std::string title, std::string message, uint32_t code);
// A confirmation. Closed with A or B.
void InfoBox(std::string title, std::string message);
// "Please Wait" with the message, pushed to the LCD at once; returns without waiting.
void Loading(std::string message);
// A progress bar at `percent` (at most 100 is shown), pushed to the LCD at once.
void progressBar(std::string title, uint32_t percent);

// The pixels of a Menu entry's row that its text may take.
int menuEntryRoom();
// A list of `count` entries (1..15) with an optional 8 x 8 icon each (icons may be null).
// UP and DOWN move the highlight (repeating every 3 frames, no wrap-around); A returns the
// highlighted index, B returns MENU_CANCEL.
uint32_t Menu(std::string title, const std::string* entries, const unsigned char* const* icons,
              uint32_t count);

}  // namespace Popup
