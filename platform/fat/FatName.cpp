/*
 * Converts file names between UTF-8 paths, UTF-16 long names and the 11-byte 8.3 form, and
 * compares them the way the volume matches them. parse() decodes a path component and toShort()
 * tries to fit it into 8.3. When it does not fit, the result is a basis that withTail() completes
 * with a numbered tail, while tailShape() quickly sorts out existing names that could not be such
 * a result. same() and addToPath() share one case folding, so names that match also hash alike.
 * The functions keep no state between calls.
 */
#include "platform/fat/FatName.h"

#include <cstring>

#include "platform/fat/FatLayout.h"

namespace FatName {
namespace {

using namespace FatLayout;

// Folds ASCII and Latin-1 letters only: 0xE9 becomes 0xC9, while Greek or Cyrillic letters keep
// their case. 0xF7 is left out because it is the division sign, and 32 below it lies the
// multiplication sign.
char16_t fold(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

bool invalidAnywhere(char32_t c) {
  return c < 0x20 || c == 0x7F || c == '"' || c == '*' || c == ':' || c == '<' || c == '>' ||
         c == '?' || c == '|' || c == '/' || c == '\\';
}

// Characters that an 8.3 name may hold (after upper-casing). Only ASCII: other characters
// always need a long name.
bool shortChar(char16_t c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  // strchr also finds the terminating NUL of its string, so zero has to be excluded by itself.
  return c < 0x80 && std::strchr("!#$%&'()-@^_`{}~", static_cast<int>(c)) != nullptr && c != 0;
}

}  // namespace

// Writes `creatable` only on success; after a false return `out` may hold part of the name.
bool parse(const char* text, size_t length, std::u16string* out, bool* creatable) {
  out->clear();
  // A name takes at most one unit a byte; one of more than 255 units is refused below.
  out->reserve(length < 256 ? length : 256);
  bool strict = true;
  size_t i = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (i < length) {
    char32_t c = s[i];
    int more = 0;
    if (c < 0x80) {
      more = 0;
    } else if ((c & 0xE0) == 0xC0) {
      c &= 0x1F;
      more = 1;
    } else if ((c & 0xF0) == 0xE0) {
      c &= 0x0F;
      more = 2;
    } else if ((c & 0xF8) == 0xF0) {
      c &= 0x07;
      more = 3;
    } else {
      return false;
    }
    for (int k = 1; k <= more; ++k) {
      if (i + k >= length || (s[i + k] & 0xC0) != 0x80) return false;
      c = (c << 6) | (s[i + k] & 0x3F);
    }
    // Refuses overlong forms, so that each character has one spelling: 0xC0 0xAF would otherwise
    // decode to "/". Surrogate values and those past 0x10FFFF are no characters either.
    if ((more == 1 && c < 0x80) || (more == 2 && c < 0x800) || (more == 3 && c < 0x10000) ||
        c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      return false;
    }
    i += more + 1;
    if (invalidAnywhere(c)) {
      // NUL and the path separators are refused even for a lookup; the other forbidden characters
      // only make the name unfit for a new entry.
      if (!creatable || c == 0 || c == '/' || c == '\\') return false;
      strict = false;
    }
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600: the upper ten bits give 0xD83D, the lower ten 0xDE00.
      c -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(c));
    }
  }
  while (!out->empty() && (out->back() == u'.' || out->back() == u' ')) out->pop_back();
  // The dots and blanks are gone by now, so "." and ".." end up empty and are refused here. The
  // limit counts UTF-16 units, not bytes.
  if (out->empty() || out->size() > 255) return false;
  if (creatable) *creatable = strict;
  return true;
}

// Checks what parse() would do to the name on its way back: anything it would trim or refuse as a
// separator, NUL or broken pair makes the name unusable.
bool usable(const std::u16string& name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  if (name.back() == u'.' || name.back() == u' ') return false;
  size_t bytes = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    if (c == 0 || c == u'/' || c == u'\\') return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return false;
      ++i;
      bytes += 4;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    } else {
      bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
  }
  return bytes <= 255;
}

// Works in two passes: an exact fit first, then, if any character or length fails, a fresh start
// that builds the lossy basis. On false, `caseBits` is 0 and `needsLong` false, so the return
// value has to be tested first.
bool toShort(const std::u16string& name, uint8_t shortName[11], uint8_t* caseBits,
             bool* needsLong) {
  std::memset(shortName, ' ', 11);
  *caseBits = 0;
  *needsLong = false;
  size_t dot = name.rfind(u'.');
  bool fits = true;
  // A straight 8.3 name: 1-8 characters, optionally one dot and 1-3 more.
  size_t baseLen = dot == std::u16string::npos ? name.size() : dot;
  size_t extLen = dot == std::u16string::npos ? 0 : name.size() - dot - 1;
  // Refuses an empty base (".txt"), a trailing dot and a second dot, none of which the 8.3 form
  // can give back.
  if (baseLen == 0 || baseLen > 8 || extLen > 3 ||
      (dot != std::u16string::npos && (extLen == 0 || name.find(u'.') != dot))) {
    fits = false;
  }
  if (fits) {
    int lower[2] = {0, 0}, upper[2] = {0, 0};
    for (size_t i = 0; i < name.size() && fits; ++i) {
      if (i == dot) continue;
      int part = (dot != std::u16string::npos && i > dot) ? 1 : 0;
      char16_t c = name[i];
      if (c >= u'a' && c <= u'z') {
        ++lower[part];
        c -= 32;
      } else if (c >= u'A' && c <= u'Z') {
        ++upper[part];
      }
      if (!shortChar(c)) {
        fits = false;
        break;
      }
      size_t at = part == 0 ? i : kDirExtension + (i - dot - 1);
      shortName[at] = static_cast<uint8_t>(c);
    }
    if (fits) {
      for (int part = 0; part < 2; ++part) {
        // One case bit covers a whole part: "readme.TXT" needs only kLowerBase, while "ReadMe.txt"
        // mixes cases within a part and needs a long name.
        if (lower[part] && upper[part])
          *needsLong = true;
        else if (lower[part])
          *caseBits |= part == 0 ? kLowerBase : kLowerExt;
      }
      // The long name then carries the case, so a bit set for the other part is dropped.
      if (*needsLong) *caseBits = 0;
      if (shortName[kDirName] == kDirDeleted) shortName[kDirName] = kDirE5Escape;
      return true;
    }
  }
  // The basis of a lossy name: blanks and leading dots dropped, the part after the last dot
  // as extension, embedded dots dropped, characters an 8.3 name cannot hold become '_'.
  std::memset(shortName, ' ', 11);
  size_t start = 0;
  while (start < name.size() && (name[start] == u'.' || name[start] == u' ')) ++start;
  size_t last = name.rfind(u'.');
  // The only dots are leading ones, so there is no extension: ".bashrc" gives the base "BASHRC".
  if (last != std::u16string::npos && last < start) last = std::u16string::npos;
  size_t b = 0;
  // "my.long file.text" gives "MYLONGFI" and, below, "TEX".
  for (size_t i = start; i < name.size() && i != last && b < 8; ++i) {
    char16_t c = fold(name[i]);
    if (c == u' ' || c == u'.') continue;
    if (c >= 0xD800 && c <= 0xDBFF) continue;  // one '_' for the pair's second half
    shortName[b++] = shortChar(c) ? static_cast<uint8_t>(c) : '_';
  }
  if (last != std::u16string::npos) {
    size_t e = 0;
    for (size_t i = last + 1; i < name.size() && e < 3; ++i) {
      char16_t c = fold(name[i]);
      if (c == u' ') continue;
      if (c >= 0xD800 && c <= 0xDBFF) continue;
      shortName[kDirExtension + e++] = shortChar(c) ? static_cast<uint8_t>(c) : '_';
    }
  }
  // The base must not be blank, since withTail() puts the tail after at least one character.
  if (b == 0) shortName[0] = '_';
  return false;
}

// Must give the same value for the same name and number each time, since tails are recognised by
// computing them again.
unsigned tailValue(const std::u16string& name, int n) {
  if (n <= 5) return static_cast<unsigned>(n);
  // CRC-16 (CCITT polynomial) of the name seeded with the try number: tails that keep
  // their order of creation out of a directory full of similar names.
  uint32_t crc = static_cast<uint32_t>(n) * 0x9E37u;
  for (char16_t c : name) {
    for (int bit = 0; bit < 16; ++bit) {
      // Feeds the 16 bits of each unit lowest first. Bits above 16 are never tested and fall to
      // the final mask, so the large seed does no harm.
      crc = (crc << 1) | ((c >> bit) & 1);
      if (crc & 0x10000) crc ^= 0x11021;
    }
  }
  return crc & 0xFFFF;
}

// Passing is necessary but not sufficient: for basis "ABCDEFGH", "AB~1" passes although withTail()
// would make "ABCDEF~1".
bool tailShape(const uint8_t basis[11], const uint8_t shortName[11], unsigned* value) {
  if (std::memcmp(basis + kDirExtension, shortName + kDirExtension, kDirExtensionSize) != 0) {
    return false;
  }
  // The tail is the last "~" and what follows it (the basis may hold a "~" of its own).
  int tilde = 6;
  while (tilde >= 1 && shortName[tilde] != '~') --tilde;
  if (tilde < 1) return false;
  if (std::memcmp(basis, shortName, static_cast<size_t>(tilde)) != 0) return false;
  unsigned v = 0;
  int i = tilde + 1;
  for (; i < 8 && shortName[i] != ' '; ++i) {
    uint8_t c = shortName[i];
    if (c >= '0' && c <= '9')
      v = v * 16 + (c - '0');
    else if (c >= 'A' && c <= 'F')
      v = v * 16 + (c - 'A' + 10);
    else
      return false;
  }
  // A "~" with no digit after it is an ordinary character, not a tail.
  if (i == tilde + 1) return false;
  for (; i < 8; ++i) {
    if (shortName[i] != ' ') return false;
  }
  *value = v;
  return true;
}

void withTail(const uint8_t basis[11], const std::u16string& name, int n, uint8_t out[11]) {
  std::memcpy(out, basis, 11);
  unsigned value = tailValue(name, n);
  bool hex = n > 5;
  char tail[8];
  int len = 0;
  char digits[8];
  int nd = 0;
  // Runs at least once, so a hash of 0 still gives the digit "0". Digits come out lowest first and
  // are reversed below.
  do {
    unsigned d = hex ? value % 16 : value % 10;
    digits[nd++] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
    value = hex ? value / 16 : value / 10;
  } while (value && nd < 6);
  tail[len++] = '~';
  while (nd) tail[len++] = digits[--nd];
  int baseLen = 0;
  while (baseLen < 8 && out[baseLen] != ' ') ++baseLen;
  // The base gives way to the tail: "MYLONGFI" with "~1" keeps 6 characters and becomes
  // "MYLONG~1", while "AB" keeps both and becomes "AB~1".
  int keep = baseLen < 8 - len ? baseLen : 8 - len;
  for (int i = 0; i < len; ++i) out[keep + i] = static_cast<uint8_t>(tail[i]);
  for (int i = keep + len; i < 8; ++i) out[i] = ' ';
}

// Rotates the sum right by one bit and adds the next byte, modulo 256: after "A" it is 0x41, then
// "B" gives 0xA0 + 0x42 = 0xE2. Blanks count too, so the padding must be in place.
uint8_t checksum(const uint8_t shortName[11]) {
  uint8_t sum = 0;
  for (int i = 0; i < 11; ++i)
    sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + shortName[i]);
  return sum;
}

std::string shortText(const uint8_t shortName[11], uint8_t caseBits) {
  std::string s;
  int baseEnd = kDirExtension, extEnd = kDirNameSize;
  while (baseEnd > 0 && shortName[baseEnd - 1] == ' ') --baseEnd;
  while (extEnd > kDirExtension && shortName[extEnd - 1] == ' ') --extEnd;
  for (int i = 0; i < baseEnd; ++i) {
    // The escape is undone for the first byte only; elsewhere 0x05 stays as it is.
    char c = static_cast<char>(i == 0 && shortName[0] == kDirE5Escape ? kDirDeleted : shortName[i]);
    if ((caseBits & kLowerBase) && c >= 'A' && c <= 'Z') c += 32;
    s.push_back(c);
  }
  if (extEnd > kDirExtension) {
    s.push_back('.');
    for (int i = kDirExtension; i < extEnd; ++i) {
      char c = static_cast<char>(shortName[i]);
      if ((caseBits & kLowerExt) && c >= 'A' && c <= 'Z') c += 32;
      s.push_back(c);
    }
  }
  return s;
}

std::u16string shortText16(const uint8_t shortName[11], uint8_t caseBits) {
  return fromLatin1(shortText(shortName, caseBits));
}

std::u16string fromLatin1(const std::string& bytes) {
  std::u16string out;
  // Taken as unsigned, or a byte such as 0xE9 could be sign-extended to 0xFFE9.
  for (unsigned char c : bytes) out.push_back(static_cast<char16_t>(c));
  return out;
}

std::string toUtf8(const std::u16string& name) {
  std::string out;
  // At most three bytes a unit (a surrogate pair takes four for its two): room for them at
  // once rather than growing by doubling.
  size_t most = 0;
  for (char16_t c : name) most += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
  out.reserve(most);
  for (size_t i = 0; i < name.size(); ++i) {
    char32_t c = name[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
        name[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A lone surrogate has no UTF-8 form and becomes the replacement character, so such a name
      // does not lead back to its entry.
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Compares unit by unit, since folding never changes the length.
bool same(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

uint64_t addToPath(uint64_t hash, const std::u16string& component) {
  constexpr uint64_t kPrime = 0x100000001B3ull;
  // A separator first: no name holds '/', so ("ab", "c") and ("a", "bc") differ.
  hash = (hash ^ u'/') * kPrime;
  for (char16_t c : component) {
    char16_t f = fold(c);
    // Each unit goes in as two bytes, low one first. The fold must stay the one same() uses, or
    // matching names would get different hashes.
    hash = (hash ^ (f & 0xFF)) * kPrime;
    hash = (hash ^ (f >> 8)) * kPrime;
  }
  return hash;
}

}  // namespace FatName
