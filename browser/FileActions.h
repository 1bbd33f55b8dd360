// What C does in the card browser: the file menu for the selected entry (information, copy,
// move, delete, rename, new file, new folder) and the completion of a pending copy or move. They
// work on the folder listing alone, not on the browser that shows it.
#pragma once
#include <string>

class FolderListing;

class FileActions {
 public:
  // The size of the name buffer and the most characters the keyboard puts in it.
  static constexpr unsigned kNameBufferSize = 32;
  static constexpr unsigned kNameMaxLength = 30;

  // What "Open as" chose; the browser opens it.
  enum class Viewer { None, Own, Text, Hex };
  struct Opening {
    Viewer viewer = Viewer::None;
    std::string path;
  };

  // C pressed in the browser's listing.
  static Opening onC(FolderListing& listing);
  // The name of the viewer a file's type opens with A, or null for one without.
  static const char* ownViewer(const std::string& path);

  // A name one folder entry can carry: not empty, not only dots and blanks, and none of the
  // characters a FAT name cannot hold (control characters, / \ : * ? " < > |), so never a path.
  static bool validName(const char* name);
  // True when `folder` is `entry` itself or lies inside it (ASCII letters match in any case,
  // as on the card).
  static bool within(const std::string& folder, const std::string& entry);
  // The first characters of `name` that fit `maxLength` bytes, cut at a character boundary.
  static std::string editable(const std::string& name, unsigned maxLength);

 private:
  static void completeMove(FolderListing& listing);
  static void completeCopy(FolderListing& listing);
  // Marks the entry for a copy (or a move), dropping any other pending operation.
  static void mark(FolderListing& listing, const std::string& fullPath, bool copy);
  static Opening fileMenu(FolderListing& listing);
  // The "Open as" menu for a file.
  static Opening openAs(const std::string& fullPath);
  static void rename(FolderListing& listing, const std::string& fullPath, const std::string& name);
  static void newFile(FolderListing& listing);
  static void newFolder(FolderListing& listing);
  static void remove(FolderListing& listing, const std::string& fullPath);
};
