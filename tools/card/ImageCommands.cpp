// The commands on a card image as a whole: create and info.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/LittleEndian.h"
#include "platform/fat/FatLayout.h"
#include "platform/host/fat/CardImport.h"
#include "platform/host/fat/CardMessage.h"
#include "platform/host/fat/ImageLock.h"
#include "tools/card/CardTool.h"

namespace CardTool {
namespace {

// The label as mkfs.fat keeps it (capitals), or why it cannot be one.
bool labelFor(const std::string& given, std::string* label, std::string* problem) {
  // The length is counted in bytes, to match the 11-byte label field of a FAT boot sector.
  if (given.empty() || given.size() > 11) {
    *problem = "--label '" + given + "': a label has 1 to 11 characters";
    return false;
  }
  label->clear();
  // Each character is checked and then added in capitals, so "my card" becomes "MY CARD". On a
  // refusal the label may hold the first part only, so callers must use it only after true.
  for (char c : given) {
    // The cast matters: isalnum and toupper are undefined for negative values, which a plain char
    // can hold for bytes above 0x7F.
    const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '_' ||
                    c == '-' || c == '!' || c == '#' || c == '$' || c == '%' || c == '&' ||
                    c == '(' || c == ')' || c == '@' || c == '^' || c == '{' || c == '}' ||
                    c == '~' || c == '\'';
    // In some locales isalnum accepts bytes above 0x7F, so these are refused separately.
    if (!ok || static_cast<unsigned char>(c) > 0x7F) {
      *problem =
          "--label '" + given + "': a label holds letters, digits, blanks and _-!#$%&'()@^{}~";
      return false;
    }
    *label += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return true;
}

// The volume label of the boot sector, "" for none.
std::string bootLabel(const uint8_t* boot, int fatType) {
  // The label sits at a different offset on FAT32, whose boot sector has more fields ahead of it.
  // The field has a fixed width and is padded with blanks, so the blanks are cut before the
  // comparison with "NO NAME", the standard filler for no label.
  const int at = fatType == 32 ? FatLayout::kFat32VolumeLabel : FatLayout::kBpbVolumeLabel;
  std::string label(reinterpret_cast<const char*>(boot + at), FatLayout::kVolumeLabelSize);
  while (!label.empty() && label.back() == ' ') label.pop_back();
  return label == "NO NAME" ? "" : label;
}

// From 1 MiB up the size is given both ways: 1572864 becomes "1572864 bytes (1.5 MiB)", while
// 1048575 stays in bytes alone.
std::string bytesText(uint64_t bytes) {
  char text[64];
  if (bytes >= (1ull << 20)) {
    std::snprintf(text, sizeof text, "%llu bytes (%.1f MiB)",
                  static_cast<unsigned long long>(bytes), static_cast<double>(bytes) / (1 << 20));
  } else {
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  }
  return text;
}

// "MBR partition 1 from sector 2048 (1 MiB), 129024 sectors, type 0x06", or "none".
std::string partitionText(Mounted& m) {
  // A volume at sector 0 fills the image from its start, so there is no partition table to read.
  const uint64_t start = m.card.volume().volumeStart();
  if (start == 0) return "none (the volume starts at sector 0)";
  uint8_t mbr[512];
  if (!m.device.read(0, mbr)) return "the partition table cannot be read";
  for (int i = 0; i < FatLayout::kMbrEntries; ++i) {
    const uint8_t* e = mbr + FatLayout::kMbrPartitionTable + FatLayout::kMbrEntrySize * i;
    // The entry is recognised by its first sector, the one value the mounted volume shares with
    // the table. If none matches, the start sector alone is reported.
    if (LittleEndian::read32(e + FatLayout::kPartFirstSector) != start) continue;
    char text[128];
    // Sectors are 512 bytes, two to a KiB, so a start at 2048 prints as 1024 KiB. Partitions are
    // numbered from 1.
    std::snprintf(text, sizeof text,
                  "MBR partition %d from sector %llu (%llu KiB on), %u sectors, type 0x%02X", i + 1,
                  static_cast<unsigned long long>(start),
                  static_cast<unsigned long long>(start / 2),
                  LittleEndian::read32(e + FatLayout::kPartSectorCount), e[FatLayout::kPartType]);
    return text;
  }
  return "from sector " + std::to_string(start);
}

}  // namespace

int create(const CardArgs& args) {
  if (args.words.size() != 2) return usage("create", "create needs an IMAGE and a SIZE_MIB");
  // Stays 0 when no --fat is given. Only the three accepted texts reach stoi, so it cannot throw.
  int fat = 0;
  if (args.has("--fat")) {
    const std::string v = args.value("--fat");
    if (v != "12" && v != "16" && v != "32")
      return usage("create", "--fat " + v + ": the type is 12, 16 or 32");
    fat = std::stoi(v);
  }
  CardImport::Layout layout;
  layout.mbr = args.has("--mbr");
  std::string problem;
  if (args.has("--label") && !labelFor(args.value("--label"), &layout.label, &problem))
    return usage("create", problem);
  const std::string& image = args.words[0];
  const std::string& size = args.words[1];
  char* end = nullptr;
  // strtoull stops at the first character that is no digit, so "64x" leaves end at the "x" and is
  // refused. It would also accept a minus sign and wrap the value round, hence the test for "-".
  const unsigned long long mib = std::strtoull(size.c_str(), &end, 10);
  if (size.empty() || *end || size[0] == '-')
    return usage("create", "the size '" + size + "' is not a whole number of MiB");
  // Runs on the full 64-bit number, before the cast to 32 bits in the create call could cut a huge
  // size down to a small one.
  if (const std::string p = CardImport::sizeProblem(mib, fat); !p.empty())
    return usage("create", p);
  // A card another program has open for writing stays as it is.
  if (const std::string who = ImageLock::holder(image); !who.empty()) {
    // fail would return 1, but an image in use has exit code 2, so its result is dropped.
    fail(image + " is in use by " + who + "; close it first");
    return 2;
  }
  std::string error;
  if (!CardImport::create(image, static_cast<uint32_t>(mib), fat, &error, args.has("--force"),
                          layout))
    return fail(error);
  return 0;
}

int info(const CardArgs& args) {
  if (args.words.size() != 1) return usage("info", "info needs an IMAGE");
  Mounted m;
  if (const int code = mount(args.words[0], true, &m)) return code;
  FatVolume& v = m.card.volume();
  uint8_t boot[512];
  // Read straight from the device at the volume's own start, which on a partitioned image is not
  // sector 0.
  if (!m.device.read(v.volumeStart(), boot)) return fail("cannot read the boot sector");
  // The 16-bit count is 0 when the volume has too many sectors for it; 129024, for example, is
  // above 65535 and stands in the 32-bit field.
  uint32_t sectors = LittleEndian::read16(boot + FatLayout::kBpbTotalSectors16);
  if (sectors == 0) sectors = LittleEndian::read32(boot + FatLayout::kBpbTotalSectors32);
  uint32_t free = 0;
  if (const FRESULT r = v.freeClusters(&free); r != FR_OK)
    return fail("cannot count the free clusters: " + CardMessage::reason(r));
  const std::string label = bootLabel(boot, v.fatType());
  std::printf("FAT type:      FAT%d\n", v.fatType());
  std::printf("cluster size:  %u bytes (%u sectors)\n", v.clusterBytes(), v.sectorsPerCluster());
  std::printf("clusters:      %u\n", v.clusterCount());
  std::printf("sectors:       %u of the volume, %llu of the image\n", sectors,
              static_cast<unsigned long long>(m.device.sectorCount()));
  // Widened before the multiplication: 200000 free clusters of 32768 bytes are 6553600000 bytes,
  // more than 32 bits hold.
  std::printf("free space:    %s in %u clusters\n",
              bytesText(static_cast<uint64_t>(free) * v.clusterBytes()).c_str(), free);
  std::printf("label:         %s\n", label.empty() ? "(none)" : label.c_str());
  std::printf("partition:     %s\n", partitionText(m).c_str());
  m.card.unmount();
  return 0;
}

}  // namespace CardTool
