#include "browser/LoaderInstall.h"

#include <cstdio>
#include <cstring>

#include "browser/FileInfo.h"
#include "platform/Flash.h"
#include "platform/LittleEndian.h"
#include "platform/SDFileSystem.h"
#include "ui/Popup.h"

bool LoaderInstall::eraseArea(uint8_t* page) {
  std::memset(page, 0xFF, kFlashPageSize);
  return CopyPageToFlash(kAreaStart, page) == 0;
}

std::string LoaderInstall::refusal(uint32_t start, uint32_t size) {
  if (size < kTrailerSize) return "Loader file too short";
  if (start < kAreaStart || start >= kAreaEnd || start % kFlashPageSize != 0) {
    char text[80];
    std::snprintf(text, sizeof text, "Loader start 0x%05X is outside the loader area 0x%05X-0x%05X",
                  unsigned(start), unsigned(kAreaStart), unsigned(kAreaEnd - 1));
    return text;
  }
  // An image cut at the end of flash would lose its own trailer, and the loader with it.
  const uint32_t room = kAreaEnd - start;
  if (size > room) {
    char text[80];
    std::snprintf(text, sizeof text, "Loader of %u bytes from 0x%05X runs past the end of flash",
                  unsigned(size), unsigned(start));
    return text;
  }
  // Programming the page at 0x39000 erases the whole area first: an image that starts below it
  // and runs on past it would lose its first pages.
  if (start < kAreaErasingPage && size > kAreaErasingPage - start) {
    char text[80];
    std::snprintf(text, sizeof text,
                  "Loader from 0x%05X runs over 0x%05X, where flashing erases the area",
                  unsigned(start), unsigned(kAreaErasingPage));
    return text;
  }
  return "";
}

bool LoaderInstall::install(const std::string& path) {
  if (!Popup::LoaderInfo(path)) return true;
  FileHandle* file = sdFs ? sdFs->open(path.c_str(), O_RDONLY_) : nullptr;
  if (!file) return false;
  const std::string failed = flashFrom(file, [](uint32_t written, uint32_t total) {
    if (written == 0)
      Popup::Loading("Erasing old loader...");
    else
      Popup::progressBar("Flashing Loader", written * 100 / total);
  });
  // The file is closed before the result is shown, whichever it is.
  file->close();
  if (failed.empty())
    Popup::InfoBox("Loader", "Loader installed successfully");
  else
    Popup::Error("Error", failed, 0);
  return true;
}

std::string LoaderInstall::flashFrom(FileHandle* file, Progress progress) {
  const off_t length = file->flen();
  const uint32_t size = length < 0 ? 0 : uint32_t(length);
  uint8_t page[kFlashPageSize];
  uint32_t start = 0;
  if (size >= kTrailerSize && file->lseek(off_t(size - 4), 0) >= 0 && file->read(page, 4) == 4)
    start = LittleEndian::read32(page);
  // Nothing is erased before the image is known to belong in the loader's area: a damaged
  // trailer must never make the program overwrite itself.
  const std::string refused = refusal(start, size);
  if (!refused.empty()) return refused;
  if (file->lseek(0, 0) != 0) return "Reading Loader file";

  for (uint32_t off = 0;; off += kFlashPageSize) {
    if (progress) progress(off, size);
    // An image starting elsewhere in the area would be programmed over the old loader without
    // an erase: the page at the area's start, written erased, erases the area first.
    if (off == 0 && start != kAreaStart && start != kAreaErasingPage && !eraseArea(page))
      return "Flash write error";
    if (off >= size) return "";
    // What the file does not fill of the last page is written as erased flash.
    std::memset(page, 0xFF, sizeof page);
    const ssize_t got = file->read(page, sizeof page);
    const uint32_t wanted = size - off < kFlashPageSize ? size - off : kFlashPageSize;
    if (got < 0 || uint32_t(got) < wanted) return "Reading Loader file";
    if (CopyPageToFlash(start + off, page) != 0) return "Flash write error";
  }
}
