/*
 * Copies files and folders from a FAT card to the host, keeping their modification times.
 * exportTree() finds the starting entry, then exportEntry() and exportFolder() call each other
 * down the tree, and each file's bytes pass through writeFile(), which can also serve a stream the
 * caller opened. The first error ends the walk with a message in *error; what was copied before it
 * stays on the host.
 */
#include "platform/host/fat/CardExport.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/ff.h"
#include "platform/host/fat/CardMessage.h"

namespace fs = std::filesystem;

namespace CardExport {
namespace {

// Unpacks FAT's packed date and time, with years from 1980 and seconds in steps of two. Date
// 0x5821 gives year field 44, month 1 and day 1, so 2024-01-01. The -1 in tm_isdst lets mktime
// work out daylight saving.
std::tm fields(uint16_t date, uint16_t time) {
  std::tm tm{};
  tm.tm_year = 80 + (date >> 9);
  tm.tm_mon = ((date >> 5) & 15) - 1;
  tm.tm_mday = date & 31;
  tm.tm_hour = time >> 11;
  tm.tm_min = (time >> 5) & 63;
  tm.tm_sec = (time & 31) * 2;
  tm.tm_isdst = -1;
  return tm;
}

void setTime(const std::string& hostPath, const FatStat& st) {
  const struct timespec times[2] = {{hostTime(st.date, st.time), 0},
                                    {hostTime(st.date, st.time), 0}};
  (void)utimensat(AT_FDCWD, hostPath.c_str(), times, 0);  // a time not set is no lost data
}

bool copyOut(FatCard& card, const std::string& cardPath, const std::string& hostPath,
             std::string* error) {
  std::FILE* out = std::fopen(hostPath.c_str(), "wb");
  if (!out) {
    *error = "cannot write " + hostPath + ": " + std::strerror(errno);
    return false;
  }
  bool ok = writeFile(card, cardPath, out, error);
  // Buffered data may reach the disk only at fclose, so a full disk can first show here. An
  // earlier error keeps its own message.
  if (std::fclose(out) != 0 && ok) {
    *error = "cannot write " + hostPath + ": " + std::strerror(errno);
    ok = false;
  }
  return ok;
}

bool exportEntry(FatCard& card, const std::string& cardPath, const FatStat& st,
                 const std::string& hostPath, std::string* error);

bool exportFolder(FatCard& card, const std::string& cardPath, const std::string& hostPath,
                  std::string* error) {
  std::error_code ec;
  fs::create_directory(hostPath, ec);
  // A folder that already exists is accepted: the export merges into it and replaces files of the
  // same name.
  if (ec && !fs::is_directory(hostPath)) {
    *error = "cannot make folder " + hostPath + ": " + ec.message();
    return false;
  }
  FatDirCursor cursor;
  FRESULT r = card.openFolder(cardPath.c_str(), &cursor);
  std::vector<FatStat> entries;
  FatStat st;
  while (r == FR_OK && (r = card.readFolder(&cursor, &st)) == FR_OK) entries.push_back(st);
  // FR_NO_FILE is the normal end of the listing. The folder is read to its end before an entry is
  // copied, so a read error leaves none of its contents on the host.
  if (r != FR_NO_FILE) {
    *error = "cannot read the folder " + cardPath + ": " + CardMessage::reason(r);
    return false;
  }
  for (const FatStat& e : entries) {
    if (!exportEntry(card, cardPath + "/" + e.name, e, hostPath + "/" + e.name, error))
      return false;
  }
  return true;
}

bool exportEntry(FatCard& card, const std::string& cardPath, const FatStat& st,
                 const std::string& hostPath, std::string* error) {
  const bool ok = (st.attr & AM_DIR) ? exportFolder(card, cardPath, hostPath, error)
                                     : copyOut(card, cardPath, hostPath, error);
  // A folder's time after its contents, which change it on the host.
  if (ok) setTime(hostPath, st);
  return ok;
}

}  // namespace

// The card stores no time zone, so the fields are taken as the host's local time. mktime also
// normalises fields out of range, such as month 0.
std::time_t hostTime(uint16_t date, uint16_t time) {
  std::tm tm = fields(date, time);
  return std::mktime(&tm);
}

// Prints the fields as stored, without mktime's normalising: a date and time of zero reads
// 1980-00-00 00:00:00.
std::string dateText(uint16_t date, uint16_t time) {
  const std::tm tm = fields(date, time);
  char text[64];  // room for any field values, as the compiler counts them
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

bool exportTree(FatCard& card, const std::string& cardPath, const std::string& hostPath,
                std::string* error) {
  FatStat st;
  std::string path = cardPath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // The root has no entry of its own to stat, so it goes straight to exportFolder() and its host
  // folder gets no card time. The empty card path makes its children "/name" rather than "//name".
  if (path.empty() || path == "/") return exportFolder(card, "", hostPath, error);
  const FRESULT r = card.stat(path.c_str(), &st);
  if (r != FR_OK) {
    *error = "cannot get " + cardPath + ": " + CardMessage::reason(r);
    return false;
  }
  return exportEntry(card, path, st, hostPath, error);
}

// `out` stays open and belongs to the caller. On failure it may already hold the part of the file
// copied so far.
bool writeFile(FatCard& card, const std::string& cardPath, std::FILE* out, std::string* error) {
  FatFile* f;
  const FRESULT r = card.open(cardPath.c_str(), 0, &f);
  if (r != FR_OK) {
    *error = "cannot read " + cardPath + ": " + CardMessage::reason(r);
    return false;
  }
  std::vector<char> buf(64 * 1024);
  bool ok = true;
  for (;;) {
    const ssize_t n = f->read(buf.data(), buf.size());
    if (n == 0) break;
    if (n < 0) {
      *error = "cannot read " + cardPath + ": its chain is broken (fsck.fat -a mends the image)";
      ok = false;
      break;
    }
    if (std::fwrite(buf.data(), 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
      *error = std::string("cannot write what ") + cardPath + " holds: " + std::strerror(errno);
      ok = false;
      break;
    }
  }
  (void)card.close(f);  // a file opened for reading has nothing to write back
  return ok;
}

}  // namespace CardExport
