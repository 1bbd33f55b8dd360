// Names on the volume: long names in UTF-16, 8.3 short names with their case bits, numeric
// tails and the long-name checksum. Names on the interface are UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace FatName {

constexpr uint8_t kLowerBase = 0x08;  // the 8.3 name part is shown in lower case
constexpr uint8_t kLowerExt = 0x10;   // the extension is shown in lower case

// One path component (not NUL-terminated) to a long name: UTF-8 decoded, trailing dots and
// blanks dropped. False for an invalid name: empty, ".", "..", a character out of "*:<>?|,
// a control character, bad UTF-8, or longer than 255 UTF-16 units.
// With `creatable`, names that other systems may have left on a card (with those characters)
// are taken too, for finding them; `creatable` then says whether a new entry may be so named.
bool parse(const char* text, size_t length, std::u16string* out, bool* creatable = nullptr);
// Whether a listing may hand out this name: a path ending in it leads back to the entry and
// to nothing else. Not so for an empty name, ".", "..", one with "/" or "\\", NUL or a lone
// surrogate, one ending in a dot or blank (a path drops those), or one longer than 255 bytes
// in UTF-8 (a listing would cut it).
bool usable(const std::u16string& name);

// How a long name is stored. `shortName` gets the 8.3 form (11 bytes, blank padded) when
// the name fits it without loss; then `caseBits` may hold the lower-case bits and
// `needsLong` says whether a long-name entry must keep the case. Returns false when the
// name does not fit 8.3: `shortName` then holds the basis for a numeric tail.
bool toShort(const std::u16string& name, uint8_t shortName[11], uint8_t* caseBits, bool* needsLong);
// The basis with numeric tail number n (1, 2, ...): sequential tails for the first tries,
// tails made from a hash of the name after that.
void withTail(const uint8_t basis[11], const std::u16string& name, int n, uint8_t out[11]);
// The number tail n shows (its digits read as hexadecimal: n itself for the first five).
unsigned tailValue(const std::u16string& name, int n);
// Whether an 8.3 name could be the basis with some tail: part of the basis, "~", hexadecimal
// digits, blanks, the basis's extension; `value` gets the digits read as hexadecimal. A
// cheap test that leaves few names for the exact comparison with withTail.
bool tailShape(const uint8_t basis[11], const uint8_t shortName[11], unsigned* value);

uint8_t checksum(const uint8_t shortName[11]);

// "NAME.EXT" (the case bits applied), as the file information record shows it. Only the
// trailing blanks of each part are padding: blanks inside or in front are kept, so that a
// damaged name ("NA E5   BIN") never reads as another ("NA.BIN").
std::string shortText(const uint8_t shortName[11], uint8_t caseBits);
std::u16string shortText16(const uint8_t shortName[11], uint8_t caseBits);
// 8.3 bytes as characters: bytes above 0x7F are read as Latin-1 (the volume's code page is
// not interpreted), so that each names one character and the name leads back to its entry.
std::u16string fromLatin1(const std::string& bytes);

std::string toUtf8(const std::u16string& name);
// Case-insensitive equality, as names match on the volume.
bool same(const std::u16string& a, const std::u16string& b);

// A path's identity without keeping the path: start from kPathHash and add each component.
// Names that match give the same value (64-bit FNV-1a over the case-folded units).
constexpr uint64_t kPathHash = 0xCBF29CE484222325ull;
uint64_t addToPath(uint64_t hash, const std::u16string& component);

}  // namespace FatName
