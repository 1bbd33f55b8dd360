// The symbols of a linked ARM image (ELF32, little-endian): where each function and object
// lies, to name the function a program counter is in and to find the program's own markers
// (the heap's end, the screen buffer).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ElfSymbols {
 public:
  // False with a message when the file is not a 32-bit little-endian ELF with a symbol table.
  bool load(const std::string& path, std::string* error);

  // The function holding the address ("" when none does).
  std::string functionAt(uint32_t address) const;
  // The start and size of the function holding the address, when one does.
  std::optional<std::pair<uint32_t, uint32_t>> functionRange(uint32_t address) const;
  // A symbol's value by its (mangled) name.
  std::optional<uint32_t> address(const std::string& name) const;
  // "0x00000F58 in Name" as the stop reports write it.
  std::string describe(uint32_t address) const;

 private:
  struct Symbol {
    uint32_t value;
    uint32_t size;
    bool function;
    std::string name;
  };
  const Symbol* functionSymbol(uint32_t address) const;

  std::vector<Symbol> functions_;  // sorted by address
  std::vector<Symbol> all_;
};
