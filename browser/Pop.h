// The POP game file reader: tagged records (id, length, data) in front of the program image.
// One file at a time is open; every search starts from the start of the file or continues
// from where the last one stopped (screenshots).
#pragma once
#include <cstdint>
#include <string>

#include "platform/FileHandle.h"

namespace Pop {

// The record ids the reader uses; other ids are skipped by their length.
enum PopTag : uint32_t {
  LongName = 7,
  Author = 8,
  Description = 9,
  Icon36 = 10,
  Icon24 = 11,
  Screenshot = 18,
};

// The open file, null when none is open.
extern FileHandle* popFile;
// The last record header read: id, data length.
extern uint32_t m_Tag[2];

// The first word of the program image, where the next record id would stand.
constexpr uint32_t kImageMarker = 0x10008000;
// Longest text returned: a text whose zero byte is missing (or lies further on) is cut here,
// so a damaged file cannot fill the RAM.
constexpr unsigned kMaxTextLength = 1024;

// Closes any open file, then opens path read-only (popFile stays null when that fails).
void open(const std::string& path);
// Closes the open file, if any.
void close();
// The reader's start-up state: no file open (one left open is closed), no record header read.
void reset();

// Leaves the file at the first data byte of the next record with id `tag`; false when the
// image marker or the end of the file comes first, or no file is open.
bool findTag(PopTag tag, bool fromStart);

// The texts of the records 7, 8 and 9, their first `limit` bytes at most (a row that shows
// one asks for no more than it can show: TextFit::rowBytes); empty when missing or no file is
// open.
std::string getLongName(unsigned limit = kMaxTextLength);
std::string getAuthor(unsigned limit = kMaxTextLength);
std::string getDescription(unsigned limit = kMaxTextLength);

// Draws the 24 x 24 (36 x 36) icon into the screen buffer with its top-left pixel at (x, y),
// every palette index visible. False when the icon is missing or cut off.
bool drawIcon24(unsigned short x, unsigned short y);
bool drawIcon36(unsigned short x, unsigned short y);

// Shows screenshot n (0 = the first) on the whole LCD, past the screen buffer. False when
// the file has no such screenshot.
bool drawScreenShoot(unsigned n);

}  // namespace Pop
