#include "ui/TextFit.h"

#include <cstring>

namespace {

int advance(char c, const unsigned char* font) {
  const int glyphWidth = font[0];
  return c == ' ' ? (glyphWidth + 1) / 2 + 1 : glyphWidth + 1;
}

int advanceOf(const std::string& s, const unsigned char* font) {
  int sum = 0;
  for (char c : s) sum += advance(c, font);
  return sum;
}

// The number of continuation bytes a UTF-8 lead byte announces, or -1 for a byte that leads
// no character.
int continuationBytes(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return -1;
}

// The first characters of a screen text and the cut mark, within `room` pixels.
std::string cutEnd(const std::string& s, int room, const unsigned char* font) {
  const int mark = advanceOf(TextFit::kCutMark, font);
  size_t keep = 0;
  int used = 0;
  while (keep < s.size() && used + advance(s[keep], font) + mark - 1 <= room)
    used += advance(s[keep++], font);
  while (keep > 0 && s[keep - 1] == ' ') --keep;
  std::string out = s.substr(0, keep) + TextFit::kCutMark;
  while (!out.empty() && TextFit::width(out, font) > room) out.pop_back();
  return out;
}

std::string cutPath(const std::string& s, int room, const unsigned char* font) {
  const int mark = advanceOf(TextFit::kCutMark, font);
  size_t from = s.size();
  int used = 0;
  while (from > 0 && used + advance(s[from - 1], font) + mark - 1 <= room)
    used += advance(s[--from], font);
  const size_t slash = s.find('/', from);
  if (slash != std::string::npos && slash + 1 < s.size()) from = slash;
  while (from < s.size() && s[from] == ' ') ++from;
  std::string out = TextFit::kCutMark + s.substr(from);
  while (!out.empty() && TextFit::width(out, font) > room) out.erase(0, 1);
  return out;
}

// A text for one row: a line break, which the kit would act on instead of drawing a glyph,
// becomes one `replacement` too.
std::string forRow(const std::string& text) {
  std::string s = TextFit::forScreen(text);
  for (char& c : s) {
    if (c == '\n' || c == '\r') c = TextFit::kReplacement;
  }
  return s;
}

}  // namespace

namespace TextFit {

size_t characterBytes(std::string_view text, size_t at) {
  if (at >= text.size()) return 0;
  const int more = continuationBytes(static_cast<unsigned char>(text[at]));
  if (more <= 0) return 1;
  size_t k = 1;
  while (k <= size_t(more) && at + k < text.size() &&
         (static_cast<unsigned char>(text[at + k]) & 0xC0) == 0x80)
    ++k;
  // A character cut short counts its lead byte only; its stray continuation bytes count one
  // each.
  return k == size_t(more) + 1 ? k : 1;
}

size_t lastCharacter(std::string_view text) {
  size_t last = 0;
  for (size_t i = 0; i < text.size(); i += characterBytes(text, i)) last = i;
  return last;
}

std::string forScreen(const std::string& text, size_t most) {
  std::string out;
  out.reserve(text.size() < most ? text.size() : most);
  for (size_t i = 0; i < text.size() && out.size() < most; i += characterBytes(text, i)) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    out.push_back(c < 0x80 ? static_cast<char>(c) : kReplacement);
  }
  return out;
}

size_t rowBytes(int room, const unsigned char* font) {
  // The narrowest glyph is the blank; a UTF-8 character takes at most 4 bytes. Beyond the
  // characters that fit: one that shows the text is cut, one cut short at the end, and as
  // many as the mark takes.
  const int narrowest = advance(' ', font);
  const int characters = (room > 0 ? room : 0) / narrowest + 2 + int(std::strlen(kCutMark));
  return 4 * size_t(characters);
}

size_t linesCharacters(unsigned lines, unsigned width) {
  // Each line of fmt takes at most `width` characters of the text (a line break inside the
  // text only makes a screen line sooner); whether a line is broken, and where, depends on
  // the `width` + 1 characters from its start.
  return size_t(lines + 1) * width + 1;
}

int width(const std::string& screenText, const unsigned char* font) {
  return screenText.empty() ? 0 : advanceOf(screenText, font) - 1;
}

std::string fitEnd(const std::string& text, int room, const unsigned char* font) {
  std::string s = forRow(text);
  return width(s, font) <= room ? s : cutEnd(s, room, font);
}

std::string fitPath(const std::string& path, int room, const unsigned char* font) {
  std::string s = forRow(path);
  return width(s, font) <= room ? s : cutPath(s, room, font);
}

std::string fitCount(const std::string& text, size_t count) {
  std::string s = forRow(text);
  if (s.size() <= count) return s;
  const size_t mark = std::strlen(kCutMark);
  if (count <= mark) return std::string(kCutMark).substr(0, count);
  size_t keep = count - mark;
  while (keep > 0 && s[keep - 1] == ' ') --keep;
  return s.substr(0, keep) + kCutMark;
}

std::string fitLines(const std::string& wrapped, unsigned lines, int room,
                     const unsigned char* font) {
  // The lines kept and whether more follow, then the text built in a string of its size: no
  // copy of the lines is held beside it.
  size_t kept = 0, keptEnd = 0;
  while (keptEnd < wrapped.size() && kept < lines) {
    const size_t end = wrapped.find('\n', keptEnd);
    keptEnd = end == std::string::npos ? wrapped.size() : end + 1;
    ++kept;
  }
  const bool more = keptEnd < wrapped.size();
  std::string out;
  // A cut line is no longer than itself and the mark.
  out.reserve(keptEnd + kept * std::strlen(kCutMark) + 1);
  for (size_t i = 0, start = 0; i < kept; ++i) {
    size_t end = wrapped.find('\n', start);
    if (end == std::string::npos) end = wrapped.size();
    const std::string line = wrapped.substr(start, end - start);
    start = end + 1;
    // More lines than room: the last line kept says so.
    const bool cut = (more && i + 1 == kept) || width(line, font) > room;
    out += cut ? cutEnd(line, room, font) : line;
    if (i + 1 < kept || wrapped.back() == '\n' || more) out.push_back('\n');
  }
  return out;
}

unsigned linesBetween(int top, int bottom, const unsigned char* font) {
  const int glyphHeight = font[1];
  const int pitch = glyphHeight + 1;
  if (bottom - top < glyphHeight) return 0;
  return unsigned((bottom - top - glyphHeight) / pitch + 1);
}

}  // namespace TextFit
