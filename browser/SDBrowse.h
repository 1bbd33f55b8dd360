// The SD card browser: lists the current folder five entries to a page with type icons,
// sizes, game icons and authors, walks the folder tree and opens files by their type.
// No entry list is kept: counting, drawing and selecting read the folder again from its start.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class SoundPlayer;

class SDBrowse {
 public:
  // The longest folder path (bytes of UTF-8) the browser enters: a deeper folder is refused
  // with an error, so that the paths it builds and shows stay within the heap.
  static constexpr size_t pathMost = 256;

  SDBrowse();
  ~SDBrowse();
  SDBrowse(const SDBrowse&) = delete;
  SDBrowse& operator=(const SDBrowse&) = delete;

  // Shows the waiting notice and counts the root folder.
  void init();
  // Counts the entries of a folder (0 when it cannot be opened) and asks for a redraw.
  unsigned fileCount(std::string folder);
  // One frame of input; false when the browser is to be left.
  bool update();
  // Draws the sound player while it is open, else the listing when it has changed.
  void draw();

  uint32_t subScreen;        // 0: the listing; 1: the sound player is open
  SoundPlayer* soundPlayer;  // owned while subScreen is 1
  uint32_t first;            // index of the entry in the top row, a multiple of 5
  uint32_t cursor;           // highlighted row, 0..4
  uint32_t savedFirst;       // first and cursor when a folder was last entered
  uint32_t savedCursor;
  uint32_t entryCount;   // entries of the current folder, as last counted
  bool redraw;           // the next draw() paints the listing
  std::string path;      // current folder: "" for the root, else "/A/B"
  std::string movePath;  // the entry a pending move takes
  bool movePending;      // a move waits for its target folder

  // "folder/name" in a string of its own size (a sum of strings would take up to twice it).
  static std::string joined(const std::string& folder, std::string_view name);
  // The name of the selected entry; false when there is none (or the folder is gone).
  bool selectedName(std::string* name);
  // After the folder was counted again: a position past the last entry goes to the last
  // entry, and to the top row of the first page when the folder is empty.
  void keepCursorInFolder();

 private:
  // Opens a file by its type; false when the browser is to be left.
  bool open(const std::string& fullPath);
  void showPop(const std::string& fullPath);
  void showBmp(const std::string& fullPath);
  // After the current folder could not be opened: says so and goes up to a folder that
  // opens. False when not even the root opens (the browser is then left).
  bool recover();
  // The row of the entry `name` (the listing's own, not copied).
  void drawRow(unsigned row, const char* name, int16_t y);
  // The row's icon, and a file's size and game author, from the entry's full path (gone before
  // the name is drawn).
  void drawStatus(const std::string& fullPath, int16_t y);
  // The keys of one frame, in their order of precedence; false to leave.
  bool handleKeys();

  // Set when the current folder could not be opened; the next update() deals with it.
  bool folderLost;
};
