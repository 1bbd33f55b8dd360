// The simulated device's host-side controls: reset to a clean state, the screen buffer and LCD
// memory, the input feed and the timing model. Used by the harness (SimHarness.h), the front
// ends and tests; the application never includes this.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Display.h"
#include "platform/host/DeviceConfig.h"
#include "platform/host/KeySource.h"

namespace HostDevice {

// Timing model. A push of the whole screen buffer to the LCD takes 20 ms of device time (the
// device's parallel bus moves a 220 x 176 frame in roughly that); a frame lasts the frame
// period or the push, whichever is longer. A direct Buttons::update() poll stands for one
// frame of input and lets 20 ms pass as well, so keys repeat as in the frame loop.
constexpr uint64_t kPushUs = 20000;
constexpr uint64_t kPollUs = 20000;
// Reading Core::getTime() takes 1 us, so that a loop that only waits on the clock ends.
constexpr uint64_t kClockReadUs = 1;
// The clock's start for scripted runs and tests: 2026-01-01 00:00:00 UTC.
constexpr int64_t kScriptedEpoch = 1767225600;

constexpr int kWidth = Pokitto::Display::width;
constexpr int kHeight = Pokitto::Display::height;

// Puts the whole device into its power-on state with this configuration: display, LCD,
// buttons, virtual time, clock, sound, EEPROM, flash, boot ROM, RAM, interrupts, power cuts.
// False with a message when a state file cannot be used (it is then left untouched). The
// harness (SimHarness::reset) empties the card slot and resets the card driver and the
// program's static state with it.
bool reset(const DeviceConfig& config, std::string* error);
// Writes pending output (the audio recording) and closes the state files.
void shutdown();
const DeviceConfig& config();

// The screen buffer (4 bits a pixel, platform/kit/ScreenBuffer.h) one palette index per
// byte, 220 x 176 row by row: a copy as it is at the call, so read it again after drawing.
const uint8_t* screenBuffer();
// The LCD memory: 220 x 176 RGB565 words row by row from the top left.
const uint16_t* lcd();
// The palette loaded with Display::load565Palette.
const uint16_t* palette();

// Checks that the screen buffer shows text as the kit prints it from cursor (x, y): every
// glyph pixel in colour and no clear pixel of a glyph cell in that colour (newline, wrap and
// size 2 as in Display::print). Empty when it does, else what differs first.
std::string checkText(int x, int y, const std::string& text, uint8_t colour,
                      const unsigned char* font, int fontSize = 1);

// Input: a source of frames (null: the held mask below, for ever).
void setKeySource(KeySource* source);
void setHeld(uint8_t mask);
// The raw held count of a button (255 in the frame after a release).
uint8_t heldCount(uint8_t button);
// Frames of input consumed so far (frame updates that started a frame, plus direct polls).
uint64_t framesConsumed();
// Ends the run with SimStop::FrameLimit once this many frames were consumed (0 = no limit).
void setFrameLimit(uint64_t frames);

// The boot-ROM byte at offset (0..32767) when no file is given: a fixed synthetic pattern,
// "QUERNFOLD SIMULATED BOOT ROM" at offset 0, then (offset * 37 + (offset >> 8)) & 0xFF.
uint8_t syntheticBootRomByte(uint32_t offset);

// What the speaker plays, as virtual time passes (unsigned 8-bit mono, 11025 Hz, silence 128):
// a front end's live sound. Null: none. Kept across reset().
using SoundTap = void (*)(const uint8_t* samples, size_t count, void* user);
void setSoundTap(SoundTap tap, void* user);

// How the music stream was fed since it was last opened: sector reads that refilled a
// buffer, samples the speaker stayed silent because no buffer was ready (the gaps), and the
// most frames that passed between two refills.
struct StreamStats {
  uint64_t refills = 0;
  uint64_t gapSamples = 0;
  uint64_t maxFramesBetweenRefills = 0;
};
StreamStats streamStats();

// Called after each push of the screen buffer to the LCD (Display::update, and so every frame
// and every dialog that shows itself at once): a front end's chance to show the LCD while the
// program works without frames. Null: none. Kept across reset().
using LcdHook = void (*)(void* user);
void setLcdHook(LcdHook hook, void* user);
void lcdPushed();  // calls the hook
// Whether a push turns the screen buffer into LCD pixels (true unless switched off). Off, the
// LCD keeps its last picture and a push costs only its virtual time and the hook: for runs
// that look at no picture (the fuzz targets), where the pixels are most of the time. Kept
// across reset().
void setLcdShown(bool shown);

// Power cuts: the k-th write from now on to the EEPROM or the flash (a byte, a block or a
// page, one write each) does not land, and the device stops there: SimStop::Fault with the
// message "power cut". 0 = never. reset() switches it off.
void cutPowerAtWrite(uint64_t k);
// Writes to the EEPROM and the flash since the last reset.
uint64_t persistentWrites();

// Each direct access of the program to the display controller, as it is made (setWindow,
// write_command_16, write_data_16, setDRAMpoint, fillLCD, with their arguments in order): what
// a test replays on another driver. Null: none. Kept across reset().
struct LcdCall {
  enum Kind : uint8_t { Window, Command, Data, Point, Fill } kind;
  int32_t a, b, c, d;
};
using LcdCallTap = void (*)(const LcdCall& call, void* user);
void setLcdCallTap(LcdCallTap tap, void* user);

// Per-module resets (reset() calls them all).
void resetTime();
void resetDisplay();
void resetLcd();
void resetButtons();
void resetCore();
void resetClock(int64_t epoch);
void resetAnalog(double batteryVolts, bool referenceZero);
bool resetSound(const DeviceConfig& config, std::string* error);
void shutdownSound();
bool resetStorage(const DeviceConfig& config, std::string* error);
void shutdownStorage();
void resetMemory();
void resetPowerCut();

// Internal seams between the modules.
void pushToLcd(int x, int y, int w, int h);  // the buffer through the palette into the LCD
void sampleButtonsForFrame();                // consumes one frame of input
void serviceSound();                         // plays the stream up to the current time
void feedStream();                           // refills one played-out buffer from the card
bool soundInterruptEnabled();                // timer 0 interrupt (bit 18) still enabled
void persistentWrite();                      // counts one EEPROM or flash write; may cut the power

}  // namespace HostDevice
