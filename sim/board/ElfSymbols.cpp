/*
 * Reads an ELF image's symbol tables into two lists and answers lookups from them: one list of all
 * named symbols, scanned by name, and one of functions alone, sorted by start address for a binary
 * search. The lookups find nothing until load has filled the lists. Names are stored mangled and
 * are demangled only when functionAt hands one out.
 */
#include "sim/board/ElfSymbols.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/LittleEndian.h"

namespace {

constexpr uint32_t kSectionSymbolTable = 2;
constexpr uint8_t kTypeFunction = 2;

// Gives 0 for a field that runs past the end of the file.
uint32_t word(const std::vector<uint8_t>& f, size_t at) {
  return at + 4 <= f.size() ? LittleEndian::read32(f.data() + at) : 0;
}
uint16_t half(const std::vector<uint8_t>& f, size_t at) {
  return at + 2 <= f.size() ? LittleEndian::read16(f.data() + at) : 0;
}

std::string demangled(const std::string& name) {
  int status = 0;
  char* out = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  // A name the demangler rejects is returned as it stands; a successful result is malloc'd, hence
  // the free below.
  if (status != 0 || !out) return name;
  std::string text(out);
  std::free(out);
  return text;
}

}  // namespace

bool ElfSymbols::load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  // 52 bytes is the size of an ELF32 header. Byte 4 is the class (1 for 32-bit) and byte 5 the
  // byte order (1 for little-endian).
  if (f.size() < 52 ||
      std::memcmp(f.data(),
                  "\x7F"
                  "ELF",
                  4) != 0 ||
      f[4] != 1 || f[5] != 1) {
    if (error) *error = "'" + path + "' is not a 32-bit little-endian ELF file";
    return false;
  }
  const uint32_t sections = word(f, 32);
  const uint16_t entrySize = half(f, 46), count = half(f, 48);
  functions_.clear();
  all_.clear();
  for (uint16_t i = 0; i < count; ++i) {
    const size_t header = sections + size_t(i) * entrySize;
    if (word(f, header + 4) != kSectionSymbolTable) continue;
    const uint32_t offset = word(f, header + 16), size = word(f, header + 20);
    // For a symbol table the link field is the index of the section holding its names, whose file
    // offset is at +16 in that section's header.
    const uint32_t link = word(f, header + 24);
    const size_t strings = word(f, sections + size_t(link) * entrySize + 16);
    for (uint32_t at = offset; at + 16 <= offset + size && at + 16 <= f.size(); at += 16) {
      const size_t nameAt = strings + word(f, at);
      if (nameAt >= f.size()) continue;
      const char* name = reinterpret_cast<const char*>(f.data() + nameAt);
      const std::string text(name, strnlen(name, f.size() - nameAt));
      // Names starting with $ are ARM mapping symbols such as $t and $d, which mark stretches of
      // code and data.
      if (text.empty() || text[0] == '$') continue;
      const bool function = (f[at + 12] & 0xF) == kTypeFunction;
      Symbol s{word(f, at + 4), word(f, at + 8), function, text};
      if (function) s.value &= ~1u;  // the Thumb bit
      all_.push_back(s);
      if (function) functions_.push_back(s);
    }
  }
  if (all_.empty()) {
    if (error) *error = "'" + path + "' has no symbols";
    return false;
  }
  std::sort(functions_.begin(), functions_.end(),
            [](const Symbol& a, const Symbol& b) { return a.value < b.value; });
  return true;
}

const ElfSymbols::Symbol* ElfSymbols::functionSymbol(uint32_t address) const {
  // Finds the first function that starts above the address; the one before it is the only
  // candidate.
  auto it = std::upper_bound(functions_.begin(), functions_.end(), address,
                             [](uint32_t a, const Symbol& s) { return a < s.value; });
  if (it == functions_.begin()) return nullptr;
  --it;
  // A function without a size (hand-written code) reaches to the next one.
  const auto next = std::next(it);
  // The end is 64-bit so that a function near the top of the address space doesn't wrap. A last
  // function without a size is given 0x1000 bytes.
  const uint64_t end = it->size                   ? uint64_t(it->value) + it->size
                       : next != functions_.end() ? next->value
                                                  : uint64_t(it->value) + 0x1000;
  if (address >= end) return nullptr;
  return &*it;
}

std::optional<std::pair<uint32_t, uint32_t>> ElfSymbols::functionRange(uint32_t address) const {
  const Symbol* s = functionSymbol(address);
  if (!s) return std::nullopt;
  return std::make_pair(s->value, s->size);
}

std::string ElfSymbols::functionAt(uint32_t address) const {
  const Symbol* s = functionSymbol(address);
  return s ? demangled(s->name) : "";
}

std::optional<uint32_t> ElfSymbols::address(const std::string& name) const {
  for (const Symbol& s : all_) {
    if (s.name == name) return s.value;
  }
  return std::nullopt;
}

std::string ElfSymbols::describe(uint32_t address) const {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", address);
  const std::string function = functionAt(address);
  return function.empty() ? std::string(text) : std::string(text) + " in " + function;
}
