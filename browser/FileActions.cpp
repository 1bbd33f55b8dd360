#include "browser/FileActions.h"

#include <cstring>

#include "browser/FileCopy.h"
#include "browser/FileInfo.h"
#include "browser/FileTypes.h"
#include "browser/FolderListing.h"
#include "platform/SDFileSystem.h"
#include "platform/ff.h"
#include "ui/Icons.h"
#include "ui/Keyboard.h"
#include "ui/Popup.h"

namespace {

constexpr uint32_t kMenuCount = 8;
const char* const kMenuTexts[kMenuCount] = {"Info",   "Open as", "Copy",     "Move",
                                            "Delete", "Rename",  "New file", "New folder"};
const unsigned char* const kMenuIcons[kMenuCount] = {
    Icons::Actions::Info,    Icons::Actions::Open,       Icons::Actions::Copy,
    Icons::Actions::Move,    Icons::Actions::DeleteFile, Icons::Actions::Rename,
    Icons::Actions::NewFile, Icons::Actions::NewFolder};
enum MenuItem : uint32_t { Info, OpenAs, Copy, Move, Delete, Rename, NewFile, NewFolder };

// The file-system errors carry their result code after the title's trailing blank.
const char* const kFsErrorTitle = "Error ";

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameName(const std::string& a, size_t length, const std::string& b) {
  for (size_t i = 0; i < length; i++)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

std::string lastName(const std::string& fullPath) {
  return fullPath.substr(fullPath.rfind('/') + 1);
}

// The menu's strings live only while it is shown, in a frame of their own that the action
// chosen does not keep.
[[gnu::noinline]] uint32_t showMenu() {
  const std::string texts[kMenuCount] = {kMenuTexts[0], kMenuTexts[1], kMenuTexts[2],
                                         kMenuTexts[3], kMenuTexts[4], kMenuTexts[5],
                                         kMenuTexts[6], kMenuTexts[7]};
  return Popup::Menu("File menu", texts, kMenuIcons, kMenuCount);
}

}  // namespace

bool FileActions::validName(const char* name) {
  if (!name || !*name) return false;
  bool onlyDots = true;
  for (const char* p = name; *p; p++) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c)) return false;
    if (c != '.' && c != ' ') onlyDots = false;
  }
  return !onlyDots;
}

bool FileActions::within(const std::string& folder, const std::string& entry) {
  if (folder.size() < entry.size() || !sameName(folder, entry.size(), entry)) return false;
  return folder.size() == entry.size() || folder[entry.size()] == '/';
}

std::string FileActions::editable(const std::string& name, unsigned maxLength) {
  if (name.size() <= maxLength) return name;
  size_t cut = maxLength;
  // Never end inside a character of several bytes: back up over its continuation bytes.
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) cut--;
  return name.substr(0, cut);
}

FileActions::Opening FileActions::onC(FolderListing& listing) {
  Opening opening;
  if (listing.movePending)
    completeMove(listing);
  else if (listing.copyPending)
    completeCopy(listing);
  else
    opening = fileMenu(listing);
  listing.redraw = true;
  return opening;
}

const char* FileActions::ownViewer(const std::string& path) {
  // In the order in which the browser tests them on A.
  if (FileTypes::isPop(path)) return "Game";
  if (FileTypes::isDer(path)) return "Loader";
  if (FileTypes::isSound(path)) return "Sound";
  if (FileTypes::isBmp(path)) return "Picture";
  return nullptr;
}

FileActions::Opening FileActions::openAs(const std::string& fullPath) {
  const char* own = ownViewer(fullPath);
  const std::string entries[] = {own ? own : "Text", "Text", "Hex"};
  const uint32_t offset = own ? 0 : 1;
  const uint32_t count = 3 - offset;
  const uint32_t choice = Popup::Menu("Open as", entries + offset, nullptr, count);
  if (choice >= count) return {};
  const Viewer viewers[] = {Viewer::Own, Viewer::Text, Viewer::Hex};
  return {viewers[choice + offset], fullPath};
}

void FileActions::mark(FolderListing& listing, const std::string& fullPath, bool copy) {
  // One operation is held at a time: the newer mark replaces the older one.
  std::string().swap(copy ? listing.movePath : listing.copyPath);
  (copy ? listing.copyPath : listing.movePath) = fullPath;
  listing.copyPending = copy;
  listing.movePending = !copy;
}

void FileActions::completeCopy(FolderListing& listing) {
  if (!Popup::YesNo("Are you sure?", "Do you want to copy file here:\n" + listing.copyPath)) return;
  const bool copied = FileCopy::run(listing.copyPath, listing.path);
  // A folder copy that failed on the way leaves what it copied before, which is listed.
  listing.entryCount = listing.fileCount(listing.path);
  if (copied) {
    listing.copyPending = false;
    std::string().swap(listing.copyPath);
  }
}

void FileActions::completeMove(FolderListing& listing) {
  if (!Popup::YesNo("Are you sure?", "Do you want to move file here:\n" + listing.movePath)) return;
  const std::string target = FolderListing::joined(listing.path, lastName(listing.movePath));
  // A folder cannot go into itself or into one of its own folders; the card is not asked.
  const FRESULT result = within(listing.path, listing.movePath)
                             ? FR_DENIED
                             : f_rename(listing.movePath.c_str(), target.c_str());
  if (result != FR_OK) {
    Popup::Error(kFsErrorTitle, "moving file\n" + target, result);
    return;
  }
  listing.entryCount = listing.fileCount(listing.path);
  listing.movePending = false;
}

FileActions::Opening FileActions::fileMenu(FolderListing& listing) {
  std::string name;
  const bool selected = listing.selectedName(&name);
  const std::string fullPath = FolderListing::joined(listing.path, name);
  const uint32_t choice = showMenu();
  if (choice >= kMenuCount) return {};
  // Without an entry the actions on one have nothing to act on: never on the folder itself.
  if (!selected && (choice == Info || choice == Copy || choice == Move || choice == Delete ||
                    choice == Rename)) {
    Popup::Error("Error", "No file selected", 0);
    return {};
  }
  switch (choice) {
    case Info:
      Popup::fileInfo(fullPath);
      break;
    case OpenAs: {
      // Files only: on a folder, or without an entry, the menu answers as it always did.
      FILINFO info{};
      if (selected && f_stat(fullPath.c_str(), &info) == FR_OK && !(info.fattrib & AM_DIR))
        return openAs(fullPath);
      Popup::Error("Error", "Not implemented", 0);
      break;
    }
    case Copy:
      mark(listing, fullPath, true);
      break;
    case Move:
      mark(listing, fullPath, false);
      break;
    case Delete:
      remove(listing, fullPath);
      break;
    case Rename:
      rename(listing, fullPath, name);
      break;
    case NewFile:
      newFile(listing);
      break;
    case NewFolder:
      newFolder(listing);
      break;
  }
  return {};
}

void FileActions::remove(FolderListing& listing, const std::string& fullPath) {
  if (!Popup::YesNo("Are you sure?", "Do you want to delete:\n" + fullPath)) return;
  const FRESULT result = f_unlink(fullPath.c_str());
  if (result != FR_OK) {
    Popup::Error(kFsErrorTitle, "deleting file\n" + fullPath, result);
    return;
  }
  listing.entryCount = listing.fileCount(listing.path);
  listing.keepCursorInFolder();
}

void FileActions::rename(FolderListing& listing, const std::string& fullPath,
                         const std::string& name) {
  char buffer[kNameBufferSize];
  // A name longer than the keyboard holds is offered cut; taken back unedited it renames
  // nothing, since the user did not ask for the shorter name.
  const std::string offered = editable(name, kNameMaxLength);
  std::memcpy(buffer, offered.c_str(), offered.size() + 1);
  Popup::keyboard("enter file name", buffer, kNameMaxLength);
  if (!buffer[0]) return;
  if (offered.size() < name.size() && offered == buffer) return;
  const FRESULT result =
      validName(buffer)
          ? f_rename(fullPath.c_str(), FolderListing::joined(listing.path, buffer).c_str())
          : FR_INVALID_NAME;
  if (result != FR_OK) Popup::Error(kFsErrorTitle, "renaming file\n" + fullPath, result);
}

void FileActions::newFile(FolderListing& listing) {
  char buffer[kNameBufferSize] = "";
  Popup::keyboard("enter file name", buffer, kNameMaxLength);
  if (!buffer[0]) return;
  const std::string newPath = FolderListing::joined(listing.path, buffer);
  if (!validName(buffer)) {
    Popup::Error(kFsErrorTitle, "file create error\n" + newPath, FR_INVALID_NAME);
    return;
  }
  FileHandle* file = sdFs ? sdFs->open(newPath.c_str(), O_WRONLY_CREAT) : nullptr;
  if (file)
    file->close();
  else
    Popup::Error(kFsErrorTitle, "file create error\n" + newPath, 0);
  listing.entryCount = listing.fileCount(listing.path);
}

void FileActions::newFolder(FolderListing& listing) {
  char buffer[kNameBufferSize] = "New Folder";
  Popup::keyboard("enter folder name", buffer, kNameMaxLength);
  if (!buffer[0]) return;
  const std::string newPath = FolderListing::joined(listing.path, buffer);
  const FRESULT result = validName(buffer) ? f_mkdir(newPath.c_str()) : FR_INVALID_NAME;
  if (result != FR_OK) {
    Popup::Error(kFsErrorTitle, "mkdir error\n" + newPath, result);
    return;
  }
  listing.entryCount = listing.fileCount(listing.path);
}
