/*
 * Brings the device up, then runs a frame loop in which one number, state, decides who gets the
 * frame: 0 is the main menu, and an open screen is its item plus one. enter() creates the
 * highlighted item's screen and sets state. From the next frame runScreen() drives that screen,
 * until its update() asks to leave and state goes back to the menu. init() has to come before
 * run(), because it starts the display and creates sdFs.
 */
#include "app/Quernfold.h"

#include <string>

#include "browser/SDBrowse.h"
#include "eeprom/EEPROMManager.h"
#include "platform/Pokitto.h"
#include "platform/SDFileSystem.h"
#include "platform/ff.h"
#include "settings/About.h"
#include "settings/Help.h"
#include "settings/Settings.h"
#include "ui/Hosted.h"
#include "ui/Icons.h"
#include "ui/Layout.h"
#include "ui/Palette.h"
#include "ui/Popup.h"
#include "ui/Version.h"

using namespace Pokitto;

Quernfold quernfold;

namespace {

// The card's working folders, made at start-up in this order.
const char* const kWorkingFolders[] = {"/Quernfold", "/Quernfold/EEPROM", "/Quernfold/Cookies"};

struct MenuTile {
  const unsigned char* icon;
  const char* label;
};
// Indexed by item number, so the order must follow the Item enum.
const MenuTile kMenuTiles[Quernfold::kItemCount] = {
    {Icons::MainMenu::SDCard, "SD Card"},    {Icons::MainMenu::EEPROM, "EEPROM"},
    {Icons::MainMenu::Settings, "Settings"}, {Icons::MainMenu::Help, "Help"},
    {Icons::MainMenu::About, "About"},
};

// Three tiles to a row: item 4 is in column 1 of row 1, so at x = 26 + 60 = 86 and y = 20 + 70 =
// 90.
int16_t tileX(uint32_t item) { return static_cast<int16_t>(26 + 60 * (item % 3)); }
int16_t tileY(uint32_t item) { return static_cast<int16_t>(20 + 70 * (item / 3)); }

}  // namespace

void Quernfold::init() {
  Core::begin();
  Sound::ampEnable(0);
  Core::setFrameRate(255);
  Display::setFont(font5x7);
  Display::load565Palette(popPalette);
  Display::setInvisibleColor(Palette::kTransparent);
  Display::setColor(Palette::kWhite, Palette::kTransparent);
  // With persistence the library keeps the buffer between frames, so whatever draws must paint
  // over the old picture itself, as drawMenu() does.
  Display::persistence = true;

  // The splash goes to the LCD before the card is touched.
  Display::fillScreen(Palette::kDarkBackground);
  Display::drawBitmap(78, 82, authorLogo);
  Display::update();

  sdFs = new SDFileSystem(P0_9, P0_8, P0_6, P0_7, "sd", NC, SDFileSystem::SWITCH_NONE, 25000000);
  sdFs->crc(false);
  sdFs->write_validation(false);
  // Without a usable card only the folders are skipped; the caller still goes on to run() and the
  // menu.
  if (sdFs->card_type() == SDFileSystem::CARD_UNKNOWN) {
    Popup::Error("Error", "SD card initialization failed!", 0);
    return;
  }
  makeWorkingFolders();
}

void Quernfold::reset() {
  // The deletes come before the assignment, which overwrites the pointers and would leak an open
  // screen. Deleting a null pointer does nothing, so screens never opened need no test.
  delete sdBrowse;
  delete eepromManager;
  delete settings;
  delete about;
  delete help;
  *this = Quernfold();
}

void Quernfold::makeWorkingFolders() {
  for (const char* path : kWorkingFolders) {
    // Opening the folder serves as the test for its existence. The parent stands first in the list
    // because f_mkdir cannot create a folder inside a missing one.
    DirHandle* dir = sdFs->opendir(path);
    if (dir != nullptr) {
      dir->closedir();
      continue;
    }
    const FRESULT result = f_mkdir(path);
    if (result != FR_OK) {
      // A failure does not end the loop; the remaining folders are still tried.
      Popup::Error("Error ", std::string("mkdir error  ") + path, static_cast<uint32_t>(result));
    }
  }
}

void Quernfold::run() {
  uint32_t framesSeen = 0;
  for (;;) {
    while (!Core::update()) {
    }
    // The first 10 frames are counted and dropped, so the 11th is the first to reach frame().
    if (framesSeen < kSplashFrames) {
      ++framesSeen;
      continue;
    }
    frame();
  }
}

void Quernfold::frame() {
  statusBar.update();
  statusBar.draw();
  switch (state) {
    case kMainMenu:
      updateMenu();
      return;
    case SD_CARD + 1:
      runScreen(sdBrowse);
      return;
    case EEPROM + 1:
      runScreen(eepromManager);
      return;
    case SETTINGS + 1:
      runScreen(settings);
      return;
    case HELP + 1:
      runScreen(help);
      return;
    case ABOUT + 1:
      runScreen(about);
      return;
    default:
      state = kMainMenu;
      return;
  }
}

template <typename Screen>
void Quernfold::runScreen(Screen*& screen) {
  if (Hosted::update(screen)) {
    // Only reached while the screen is still alive. After a false it must not be touched, and the
    // menu is painted from the next frame on.
    screen->draw();
    return;
  }
  state = kMainMenu;
}

void Quernfold::updateMenu() {
  // At most one move per frame; the first matching key wins.
  if (Buttons::repeat(BTN_UP, 2)) {
    if (selected >= 3) selected -= 3;
  } else if (Buttons::repeat(BTN_DOWN, 2)) {
    // Only items 0 and 1 have a tile below them; from 2 the move would give 5, past the last item.
    if (selected <= 1) selected += 3;
  } else if (Buttons::repeat(BTN_LEFT, 2)) {
    if (selected > 0) selected -= 1;
  } else if (Buttons::repeat(BTN_RIGHT, 2)) {
    // Left and right follow reading order across the rows: right from 2 goes to 3, the first tile
    // of the second row.
    if (selected <= 3) selected += 1;
  }
  // The screen's first update() runs in the next frame; nothing is drawn in this one.
  if (Buttons::pressed(BTN_A) && enter()) return;
  drawMenu();
}

bool Quernfold::enter() {
  switch (selected) {
    case SD_CARD:
      sdBrowse = new SDBrowse();
      sdBrowse->init();
      break;
    case EEPROM:
      eepromManager = new EEPROMManager();
      break;
    case SETTINGS:
      settings = new Settings();
      break;
    case HELP:
      help = new Help();
      break;
    case ABOUT:
      about = new About();
      break;
    default:
      return false;
  }
  // Set last, once the pointer is filled, since the next frame uses the screen that state names:
  // HELP is 3, so state becomes 4.
  state = selected + 1;
  return true;
}

void Quernfold::drawMenu() {
  Display::setColor(Palette::kDarkBackground);
  Display::fillRect(0, Layout::kScreenTop, Display::width, Layout::kScreenHeight);
  Display::setColor(Palette::kHighlight);
  // Painted before the loop so that the selected icon lands on top of it.
  Display::fillRect(tileX(selected), tileY(selected), 48, 48);
  Display::setColor(Palette::kTextOnDark);
  for (uint32_t item = 0; item < kItemCount; ++item) {
    Display::drawBitmap(tileX(item), tileY(item), kMenuTiles[item].icon);
    Display::setCursor(tileX(item), static_cast<int16_t>(tileY(item) + 52));
    Display::print(kMenuTiles[item].label);
  }
  Display::setFont(font3x5);
  Display::setColor(Palette::kDim);
  // Counts characters without the closing zero, which works only while the version is a char
  // array. At 4 pixels each, 6 characters start 5 + 24 = 29 pixels from the right edge.
  const int16_t versionLength = static_cast<int16_t>(sizeof kQuernfoldVersion - 1);
  Display::setCursor(static_cast<int16_t>(Display::width - 5 - 4 * versionLength),
                     Display::height - 10);
  Display::print(kQuernfoldVersion);
  // The labels above rely on this font being set when the next frame draws them.
  Display::setFont(font5x7);
}
