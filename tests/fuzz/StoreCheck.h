// Checks of the EEPROM map shared by the fuzz targets and the robustness tests: what an
// operation on the cookie store may have changed between two images of the EEPROM.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace storemap {

using Bytes = std::vector<uint8_t>;

// What an operation made worse in the EEPROM map, "" when nothing: a block newly owned by a
// slot past 47 or by a slot without a key, or a byte changed past the store's data area.
std::string worse(const Bytes& before, const Bytes& after);
// What breaks the map's invariants in this image, "" when nothing: a block owned by a slot
// past 47 or by a slot without a key.
std::string broken(const Bytes& eeprom);
// The blocks that slot owns in this image, ascending.
std::vector<unsigned> blocksOf(const Bytes& eeprom, unsigned slot);
// The slot whose 8 key bytes are these, or -1.
int slotOf(const Bytes& eeprom, const char* key8);

}  // namespace storemap
