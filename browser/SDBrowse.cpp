#include "browser/SDBrowse.h"

#include <cstring>

#include "browser/Bmp.h"
#include "browser/FileActions.h"
#include "browser/FileInfo.h"
#include "browser/FileTypes.h"
#include "browser/HexViewer.h"
#include "browser/LoaderInstall.h"
#include "browser/Pop.h"
#include "browser/SoundPlayer.h"
#include "browser/TextViewer.h"
#include "platform/LittleEndian.h"
#include "platform/Pokitto.h"
#include "platform/SDFileSystem.h"
#include "platform/ff.h"
#include "ui/DialogFrame.h"
#include "ui/Hosted.h"
#include "ui/Icons.h"
#include "ui/Layout.h"
#include "ui/Palette.h"
#include "ui/Popup.h"
#include "ui/TextFit.h"

using namespace Pokitto;

namespace {

using FileTypes::hasType;
using FileTypes::isBmp;
using FileTypes::isDer;
using FileTypes::isPop;
using FileTypes::isSound;

// A program image for the device starts with its stack pointer, the top of the RAM.
bool isProgramImage(const std::string& path) {
  FileHandle* file = sdFs ? sdFs->open(path.c_str(), O_RDONLY_) : nullptr;
  if (!file) return false;
  uint8_t b[4] = {0, 0, 0, 0};
  ssize_t got = file->read(b, 4);
  file->close();
  return got == 4 && LittleEndian::read32(b) == Pop::kImageMarker;
}

const unsigned char* typeIcon(const std::string& path) {
  if (hasType(path, ".bin", ".BIN"))
    return isProgramImage(path) ? Icons::Files::PokiBin : Icons::Files::Bin;
  if (hasType(path, ".snd", ".SND") || hasType(path, ".raw", ".RAW")) return Icons::Files::Snd;
  if (hasType(path, ".wav", ".WAV")) return Icons::Files::Wav;
  if (hasType(path, ".txt", ".TXT")) return Icons::Files::Txt;
  if (hasType(path, ".rom", ".ROM")) return Icons::Files::Rom;
  if (hasType(path, ".der", ".DER")) return Icons::Files::Der;
  if (hasType(path, ".bmp", ".BMP")) return Icons::Files::Bmp;
  return Icons::Files::File;
}

}  // namespace

SDBrowse::SDBrowse()
    : subScreen(kListing),
      soundPlayer(nullptr),
      textViewer(nullptr),
      hexViewer(nullptr),
      savedFirst(0),
      savedCursor(0) {}

SDBrowse::~SDBrowse() {
  if (subScreen == kSoundPlayer) delete soundPlayer;
  if (subScreen == kTextViewer) delete textViewer;
  if (subScreen == kHexViewer) delete hexViewer;
}

void SDBrowse::init() {
  Popup::Loading("Loading SD Card..");
  entryCount = fileCount(path);
}

bool SDBrowse::recover() {
  folderLost = false;
  Popup::Error("Error", "Cannot open the folder " + (path.empty() ? std::string("/") : path), 0);
  redraw = true;
  for (;;) {
    if (path.empty()) {
      DirHandle* root = sdFs ? sdFs->opendir("") : nullptr;
      if (!root) return false;
      root->closedir();
    } else {
      path.erase(path.rfind('/'));
    }
    first = cursor = 0;
    folderLost = false;
    entryCount = fileCount(path);
    if (!folderLost) return true;
    if (path.empty()) return false;
  }
}

bool SDBrowse::update() {
  if (subScreen) {
    // The sub-screen has the keys; when it ends, the listing comes back as it was left.
    if (!updateSubScreen()) {
      subScreen = kListing;
      redraw = true;
    }
    return true;
  }
  if (folderLost && !recover()) return false;
  if (!handleKeys()) return false;
  // A folder that would not open while handling the keys is dealt with at once.
  if (folderLost) return recover();
  return true;
}

bool SDBrowse::updateSubScreen() {
  if (subScreen == kSoundPlayer) return Hosted::update(soundPlayer);
  if (subScreen == kTextViewer) return Hosted::update(textViewer);
  return Hosted::update(hexViewer);
}

bool SDBrowse::handleKeys() {
  if (Buttons::repeat(BTN_RIGHT, 5) && entryCount > kPageSize) {
    if (first < entryCount - kPageSize) {
      first += kPageSize;
      cursor = 0;
      redraw = true;
    }
    return true;
  }
  if (Buttons::repeat(BTN_LEFT, 5) && entryCount > kPageSize) {
    if (first != 0) {
      first -= kPageSize;
      cursor = 0;
      redraw = true;
    }
    return true;
  }
  if (Buttons::repeat(BTN_UP, 1)) {
    if (cursor > 0) {
      cursor--;
      redraw = true;
    } else if (first >= kPageSize) {
      cursor = kPageSize - 1;
      first -= kPageSize;
      redraw = true;
    }
    return true;
  }
  if (Buttons::repeat(BTN_DOWN, 1)) {
    if (first + cursor + 1 < entryCount) {
      if (++cursor == kPageSize) {
        cursor = 0;
        first += kPageSize;
      }
      redraw = true;
    }
    return true;
  }
  if (Buttons::pressed(BTN_A)) {
    std::string fullPath;
    {
      std::string name;
      // No selected entry (an empty folder, a position past the end): nothing to open.
      if (!selectedName(&name)) return true;
      // The name is gone before the entry is opened: the path holds it.
      fullPath = joined(path, name);
    }
    DirHandle* dir = sdFs->opendir(fullPath.c_str());
    if (dir) {
      dir->closedir();
      if (fullPath.size() > kPathMost) {
        Popup::Error("Error", "Path too long", 0);
        redraw = true;
        return true;
      }
      path = std::move(fullPath);
      path.shrink_to_fit();
      savedFirst = first;
      savedCursor = cursor;
      first = cursor = 0;
      entryCount = fileCount(path);
      return true;
    }
    const bool stay = open(fullPath);
    redraw = true;
    return stay;
  }
  if (Buttons::pressed(BTN_B)) {
    if (path.empty()) return false;
    path.erase(path.rfind('/'));
    path.shrink_to_fit();
    first = savedFirst;
    cursor = savedCursor;
    entryCount = fileCount(path);
    // The folder may have lost entries meanwhile (a move out of it completed elsewhere).
    keepCursorInFolder();
    return true;
  }
  if (Buttons::pressed(BTN_C)) return openAs(FileActions::onC(*this));
  return true;
}

bool SDBrowse::openAs(const FileActions::Opening& opening) {
  redraw = true;
  switch (opening.viewer) {
    case FileActions::Viewer::None:
      return true;
    case FileActions::Viewer::Own:
      return open(opening.path);
    case FileActions::Viewer::Text:
      textViewer = new TextViewer(opening.path);
      if (textViewer->ok()) {
        subScreen = kTextViewer;
        return true;
      }
      delete textViewer;
      break;
    case FileActions::Viewer::Hex:
      hexViewer = new HexViewer(opening.path);
      if (hexViewer->ok()) {
        subScreen = kHexViewer;
        return true;
      }
      delete hexViewer;
      break;
  }
  Popup::Error("Error", "Cannot open the file\n" + opening.path, 0);
  return true;
}

bool SDBrowse::open(const std::string& fullPath) {
  // The order of these tests decides files whose path holds several type texts.
  if (isPop(fullPath)) {
    showPop(fullPath);
  } else if (isDer(fullPath)) {
    return LoaderInstall::install(fullPath);
  } else if (isSound(fullPath)) {
    soundPlayer = new SoundPlayer(fullPath);
    subScreen = kSoundPlayer;
  } else if (isBmp(fullPath)) {
    showBmp(fullPath);
  } else {
    Popup::fileInfo(fullPath);
  }
  return true;
}

void SDBrowse::showPop(const std::string& fullPath) {
  // Screenshots follow only when the dialog returns true and the file holds at least one. A then
  // steps through them and ends the viewing after the last, while B ends it at once.
  if (Popup::PopInfo(fullPath) && Pop::drawScreenShoot(0)) {
    unsigned n = 1;
    for (;;) {
      Buttons::update();
      if (Buttons::pressed(BTN_A)) {
        if (!Pop::drawScreenShoot(n)) break;
        n++;
      }
      if (Buttons::pressed(BTN_B)) break;
    }
  }
  // The dialog leaves the file open for the screenshots; nothing reads it after them.
  Pop::close();
}

void SDBrowse::showBmp(const std::string& fullPath) {
  if (Bmp::draw(fullPath)) DialogFrame::pollAorB();
}

void SDBrowse::draw() {
  if (subScreen == kSoundPlayer) soundPlayer->draw();
  if (subScreen == kTextViewer) textViewer->draw();
  if (subScreen == kHexViewer) hexViewer->draw();
  if (subScreen) return;
  if (!redraw) return;
  // Nothing to list when it cannot be opened: the next update() reports it and finds a folder
  // that opens.
  DirHandle* dir = openAt(first);
  if (!dir) return;

  const int16_t right = Display::width;
  Display::setColor(Palette::kListBackground);
  Display::fillRect(0, Layout::kScreenTop, right, Layout::kScreenHeight);

  Display::setColor(Palette::kDarkGrey);
  Display::fillRect(right - 3, 26, 2, 145);
  if (entryCount > kPageSize) {
    uint32_t pages = (entryCount + kPageSize - 1) / kPageSize;
    uint32_t h = 145 / pages;
    uint32_t top = 26 + h * first / kPageSize;
    // A position left past the end (the folder shrank) keeps the slider on its track.
    if (top + h > 26 + 145) top = 26 + 145 - h;
    Display::setColor(Palette::kWhite);
    Display::fillRect(right - 3, int16_t(top), 2, int16_t(h));
  }

  Display::setColor(Palette::kDarkGrey);
  Display::fillRect(0, 10, right, 12);
  Display::setFont(font5x7);
  Display::setColor(Palette::kTextOnDark);
  Display::setCursor(15, 12);
  // A path the kit prints on one line is shown whole, up to the last column; a deeper one
  // keeps its end in view, clear of the move or copy mark when it shows. The copy's mark
  // stands beside the place of the move's.
  const int headerRight = movePending ? right - 16 : copyPending ? right - 30 : right - 1;
  Display::print(TextFit::fitPath(path + "/", headerRight - 15).c_str());

  if (movePending) drawMark(right - 15, Icons::Actions::Move);
  if (copyPending) drawMark(right - 29, Icons::Actions::Copy);

  unsigned row = 0;
  for (; row < kPageSize && readIndex() == first + row; row++) {
    struct dirent* entry = readEntry(dir);
    if (!entry) break;
    drawRow(row, entry->d_name, int16_t(27 + 30 * row));
  }
  // Where the next page starts, for RIGHT and DOWN.
  if (row == kPageSize) keepPlace(dir);
  dir->closedir();
  redraw = false;
}

void SDBrowse::drawMark(int16_t x, const unsigned char* icon) {
  Display::setColor(Palette::kSurface);
  Display::fillRect(x, 10, 12, 12);
  Display::drawBitmap(int16_t(x + 2), 12, icon);
}

void SDBrowse::drawRow(unsigned row, const char* name, int16_t y) {
  const int16_t right = Display::width;
  bool selected = row == cursor;
  Display::setColor(selected ? Palette::kHighlight : Palette::kSurface);
  Display::fillRect(5, y - 2, right - 10, 28);

  drawStatus(joined(path, name), y);
  Display::setColor(selected ? Palette::kTextOnDark : Palette::kText);
  Display::setCursor(35, y);
  Display::print(TextFit::fitEnd(name, right - 5 - 35).c_str());
}

void SDBrowse::drawStatus(const std::string& fullPath, int16_t y) {
  const int16_t right = Display::width;
  FILINFO rowStatus{};
  f_stat(fullPath.c_str(), &rowStatus);

  if (rowStatus.fattrib & AM_DIR) {
    Display::drawBitmap(7, y, Icons::Files::Folder);
  } else {
    Display::drawBitmap(7, y, typeIcon(fullPath));
    Display::setFont(font3x5);
    Display::setColor(Palette::kLightGreen);
    std::string size = Popup::sizeText(rowStatus.fsize);
    Display::setCursor(int16_t(right - 10 - 4 * int16_t(size.size())), int16_t(y + 19));
    Display::print(size.c_str());
    if (isPop(fullPath)) {
      Pop::open(fullPath);
      if (!Pop::drawIcon24(7, y)) Display::drawBitmap(7, y, Icons::Files::Pop);
      Display::setColor(Palette::kPurple);
      Display::setCursor(35, int16_t(y + 19));
      // The author ends a blank's width before the size.
      const int authorRight = right - 10 - 4 * int(size.size()) - 3;
      const int authorRoom = authorRight - 35;
      Display::print(
          TextFit::fitEnd("by " + Pop::getAuthor(unsigned(TextFit::rowBytes(authorRoom, font3x5))),
                          authorRoom, font3x5)
              .c_str());
      Pop::close();
    }
    Display::setFont(font5x7);
  }
}
