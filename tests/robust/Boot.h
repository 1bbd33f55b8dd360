// What the robustness tests share: the program booted on a set of state files (a card image,
// an EEPROM and a flash file) in a child process of its own, as a device boots afresh each
// time (a boot that dies takes only its child with it);
// the card's whole contents read back with mtools, or a large file judged where it lies;
// fsck.fat's verdict on it.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/DeviceConfig.h"
#include "tests/support/HostFiles.h"

namespace robust {

using support::Bytes;

// The state files of one device.
struct Device {
  std::string card, eeprom, flash;
};
// A copy of the sample card, its EEPROM and flash in the test's scratch folder, under `name`.
Device sampleCopy(const std::string& name);
// A copy of a device's files under another name.
Device copyOf(const Device& from, const std::string& name);
// The simulated device's set-up for a device's EEPROM and flash files (the card goes in the
// slot on its own).
DeviceConfig configOf(const Device& device);

// Runs `body` in a child process and waits for it: its exit code (128 + signal when it was
// killed) and what it wrote to `report` (a file the child may append lines to).
struct Child {
  int code;
  std::string report;
};
Child inChild(const std::function<int(std::FILE* report)>& body);

// The card's files by path (long names, as mtools lists them) with their bytes, but for the
// files in `leftOut`, which are not read.
std::map<std::string, Bytes> cardFiles(const std::string& image,
                                       const std::set<std::string>& leftOut = {});

// Where a file lies on a card as the card's own records give it, read with mtools: its line
// in the folder's listing (short and long name, size, time) and its chain of clusters. For a
// file with a long name (the listing's line ends with it).
struct Placement {
  std::string listing;
  std::vector<std::pair<uint32_t, uint32_t>> runs;  // first and last cluster of each run
  bool operator==(const Placement&) const = default;
};
Placement placementOf(const std::string& image, const std::string& path);
// Whether the file at `path` reads back from `image` as it does from `original` without
// reading it through the file system: the same placement, and the same bytes in its clusters
// of both images. A file that read back differently would need another entry, another chain
// or other bytes in its clusters. "" when it is the same, else what differs.
// Where a cluster's bytes begin in the image (from its boot sector); 0 when it has none.
uint64_t clusterOffset(const std::string& image, uint32_t cluster);
std::string samePlacedFile(const std::string& original, const Placement& was,
                           const std::string& image, const std::string& path);
// fsck.fat -n on the image: its exit code in rc, its output.
std::string fsck(const std::string& image, int* rc);

// In a child: the program boots on the device and runs until the key script ends; then it
// checks that the card is listed: the browser is open and its first row shows the first
// entry of the root. "" when it is, else what went wrong.
std::string bootsAndLists(const Device& device);

}  // namespace robust
