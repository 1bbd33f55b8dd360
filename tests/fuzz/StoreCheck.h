// Checks of the EEPROM map that the fuzz targets share: what an operation on the cookie store
// may have changed between two images of the EEPROM.
#pragma once
#include <string>

#include "tests/fuzz/FuzzDevice.h"

namespace fuzz {

// Fails when an operation made an EEPROM map worse: a block newly owned by a slot past 47 or
// by a slot without a key, or a byte changed past the store's data area.
void checkStoreChange(const Bytes& before, const Bytes& after, const std::string& what);
// The blocks that slot owns in this image, ascending.
std::vector<unsigned> blocksOf(const Bytes& eeprom, unsigned slot);
// The slot whose 8 key bytes are these, or -1.
int slotOf(const Bytes& eeprom, const char* key8);

}  // namespace fuzz
