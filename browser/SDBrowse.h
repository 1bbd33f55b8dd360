// The SD card browser: lists the current folder five entries to a page with type icons,
// sizes, game icons and authors, walks the folder tree and opens files by their type.
// No entry list is kept: counting, drawing and selecting read the folder from the nearest place
// the listing keeps (FolderListing).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "browser/FileActions.h"
#include "browser/FolderListing.h"

class HexViewer;
class SoundPlayer;
class TextViewer;

// The browser is the listing it shows, with the screen, the keys and the files it opens.
class SDBrowse : public FolderListing {
 public:
  SDBrowse();
  ~SDBrowse();
  SDBrowse(const SDBrowse&) = delete;
  SDBrowse& operator=(const SDBrowse&) = delete;

  // Shows the waiting notice and counts the root folder.
  void init();
  // One frame of input; false when the browser is to be left.
  bool update();
  // Draws the sound player while it is open, else the listing when it has changed.
  void draw();

  // What is open over the listing.
  enum SubScreen : uint32_t { kListing, kSoundPlayer, kTextViewer, kHexViewer };

  uint32_t subScreen;        // a SubScreen
  SoundPlayer* soundPlayer;  // owned while subScreen is kSoundPlayer
  TextViewer* textViewer;    // owned while subScreen is kTextViewer
  HexViewer* hexViewer;      // owned while subScreen is kHexViewer
  uint32_t savedFirst;       // first and cursor when a folder was last entered
  uint32_t savedCursor;

 private:
  // Opens a file by its type; false when the browser is to be left.
  bool open(const std::string& fullPath);
  // Opens what the file menu's "Open as" chose; false when the browser is to be left.
  bool openAs(const FileActions::Opening& opening);
  // The sub-screen's frame; false when it has just been left.
  bool updateSubScreen();
  void showPop(const std::string& fullPath);
  void showBmp(const std::string& fullPath);
  // After the current folder could not be opened: says so and goes up to a folder that
  // opens. False when not even the root opens (the browser is then left).
  bool recover();
  // A pending operation's mark in the header: its icon on a white square from column x.
  static void drawMark(int16_t x, const unsigned char* icon);
  // The row of the entry `name` (the listing's own, not copied).
  void drawRow(unsigned row, const char* name, int16_t y);
  // The row's icon, and a file's size and game author, from the entry's full path (gone before
  // the name is drawn).
  void drawStatus(const std::string& fullPath, int16_t y);
  // The keys of one frame, in their order of precedence; false to leave.
  bool handleKeys();
};
