// The folder the card browser lists and the place in it: the folder's path, the page and row
// shown, the count of its entries and the move or copy held pending. The browser draws it and walks
// it with the keys; the file actions read and change it without knowing the browser.
// No entry list is kept: counting and selecting read the folder again from its start.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
  // Set when the current folder could not be opened; the browser deals with it.
  bool folderLost = false;
};
