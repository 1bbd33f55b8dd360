// The folder the card browser lists and the place in it: the folder's path, the page and row
// shown, the count of its entries and the move or copy held pending. The browser draws it and walks
// it with the keys; the file actions read and change it without knowing the browser.
// No entry list is kept. Reading goes from the nearest of a few places in the folder that the
// listing keeps (DirHandle::tell): the start of the page shown and of the pages next to it,
// and marks spread over the whole folder by the count; the card refuses a place from before
// it was written, and the listing then reads from the folder's start as a plain walk does.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/DirHandle.h"

class FolderListing {
 public:
  // Entries to a page of the listing.
  static constexpr uint32_t kPageSize = 5;
  // The longest folder path (bytes of UTF-8) the browser enters: a deeper folder is refused
  // with an error, so that the paths it builds and shows stay within the heap.
  static constexpr size_t kPathMost = 256;

  // Counts the entries of a folder (0 when it cannot be opened) and asks for a redraw.
  unsigned fileCount(std::string folder);
  // "folder/name" in a string of its own size (a sum of strings would take up to twice it).
  static std::string joined(const std::string& folder, std::string_view name);
  // The name of the selected entry; false when there is none (or the folder is gone).
  bool selectedName(std::string* name);
  // After the folder was counted again: a position past the last entry goes to the last
  // entry, and to the top row of the first page when the folder is empty.
  void keepCursorInFolder();

  uint32_t first = 0;        // index of the entry in the top row, a multiple of pageSize
  uint32_t cursor = 0;       // highlighted row, 0..pageSize - 1
  uint32_t entryCount = 0;   // entries of the current folder, as last counted
  bool redraw = true;        // the listing is to be painted again
  std::string path;          // current folder: "" for the root, else "/A/B"
  std::string movePath;      // the entry a pending move takes
  bool movePending = false;  // a move waits for its target folder
  std::string copyPath;      // the entry a pending copy takes
  bool copyPending = false;  // a copy waits for its target folder (never with a move)

 protected:
  // The current folder opened at entry `index`, or where it ends when it has fewer entries
  // (readIndex() says which); null when it cannot be opened (folderLost is then set).
  DirHandle* openAt(uint32_t index);
  // The next entry of a listing opened by openAt(); it notes the marks it passes.
  struct dirent* readEntry(DirHandle* dir);
  // The entry that readEntry() gives next.
  uint32_t readIndex() const { return readIndex_; }
  // Keeps the place a listing has reached (after a full page: the next page's start).
  void keepPlace(DirHandle* dir);

  // Set when the current folder could not be opened; the browser deals with it.
  bool folderLost = false;

 private:
  // The places kept, all of one stamp (DirPosition), which is kept once: kMarks marks, the
  // n-th (from 1) at entry n * markSpacing_, which doubles when a pass runs past the last of
  // them; and kNear page starts, those nearest the page last opened. Up to 2,240 entries the
  // marks lie 80 apart at most, so that a page reads at most 75 entries before its own. On
  // the device 8 + 27 * 8 + 4 * 12 bytes and 16 more: 288.
  static constexpr uint32_t kMarks = 27;
  static constexpr uint32_t kNear = 4;
  struct Place {
    uint32_t index;
    DirSpot spot;
  };
  // A place of this stamp is about to be kept: when the card changed since the places kept
  // were taken, they go (the card would refuse them) and the new stamp is kept.
  void keepStamp(const DirStamp& stamp);
  void forgetPlaces();

  DirStamp stamp_ = {};
  DirSpot marks_[kMarks] = {};
  Place near_[kNear] = {};
  uint32_t markSpacing_ = kPageSize;
  uint8_t markCount_ = 0;
  uint8_t nearCount_ = 0;
  uint32_t readIndex_ = 0;  // the entry the open listing gives next
  uint32_t focus_ = 0;      // the page start last opened at
};
