// libFuzzer target: mounts an arbitrary card image, walks every folder, reads every file,
// then writes to it (create, write, mkdir, rename, unlink). Nothing may crash, hang, or
// touch a sector outside the card.
//
// The last byte of the input chooses the card: odd = exactly the input's sectors (a cut-off
// image stays cut off), even = a 35 MB card whose first sectors are the input and whose
// rest reads as zeros, so that small inputs can hold a FAT16 or FAT32 volume.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/fat/BlockDevice.h"
#include "platform/fat/FatCard.h"
#include "platform/fat/MemoryDevice.h"
#include "platform/ff.h"

namespace {

class SparseDevice : public BlockDevice {
 public:
  SparseDevice(const uint8_t* data, size_t size) : head_(data, data + size) {
    setSectorCount(70000);
  }

 protected:
  bool readRaw(uint64_t sector, uint8_t* out) override {
    auto it = written_.find(sector);
    if (it != written_.end()) {
      std::memcpy(out, it->second.data(), kSectorSize);
      return true;
    }
    std::memset(out, 0, kSectorSize);
    size_t at = static_cast<size_t>(sector * kSectorSize);
    if (at < head_.size())
      std::memcpy(out, head_.data() + at, std::min<size_t>(kSectorSize, head_.size() - at));
    return true;
  }
  bool writeRaw(uint64_t sector, const uint8_t* data) override {
    written_[sector].assign(data, data + kSectorSize);
    return true;
  }

 private:
  std::vector<uint8_t> head_;
  std::map<uint64_t, std::vector<uint8_t>> written_;
};

int budget;  // entries and files the walk may still visit

void walk(FatCard& card, const std::string& path, int depth) {
  FatDirCursor cursor;
  if (card.openFolder(path.c_str(), &cursor) != FR_OK) return;
  FatStat st;
  std::vector<std::pair<std::string, bool>> entries;
  while (budget > 0 && card.readFolder(&cursor, &st) == FR_OK) {
    --budget;
    entries.push_back({st.name, (st.attr & AM_DIR) != 0});
  }
  for (const auto& [name, folder] : entries) {
    std::string full = path + "/" + name;
    FatStat info;
    (void)card.stat(full.c_str(), &info);  // any answer will do: only a crash is a finding
    if (folder) {
      if (depth < 6) walk(card, full, depth + 1);
      continue;
    }
    FatFile* f;
    if (card.open(full.c_str(), 0, &f) != FR_OK) continue;
    uint8_t buf[4096];
    for (int i = 0; i < 16 && f->read(buf, sizeof buf) > 0; ++i) {
    }
    f->seek(-100, 2);
    f->read(buf, 300);
    (void)card.close(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool exact = data[size - 1] & 1;
  MemoryDevice memory(data, size - 1);
  SparseDevice sparse(data, size - 1);
  BlockDevice* dev = exact ? static_cast<BlockDevice*>(&memory) : &sparse;
  FatCard card;
  if (card.mount(dev) != FR_OK) {
    if (dev->outsideTransfers() != 0) __builtin_trap();
    return 0;
  }
  budget = 3000;
  walk(card, "", 0);
  // Writes on whatever the volume holds; whether they succeed does not matter, only that the
  // layer survives them.
  FatFile* f;
  if (card.open("/Fuzz written file.txt", 0x602, &f) == FR_OK) {
    std::string text(3000, 'w');
    f->write(text.data(), text.size());
    f->seek(10000, 0);
    f->write("end", 3);
    (void)card.close(f);
  }
  (void)card.mkdir("/New Folder");
  (void)card.rename("/Fuzz written file.txt", "/New Folder/moved.txt");
  (void)card.unlink("/New Folder/moved.txt");
  (void)card.unlink("/New Folder");
  budget = 500;
  walk(card, "", 0);
  card.unmount();
  // The device refuses a sector outside the card; the layer must never ask for one.
  if (dev->outsideTransfers() != 0) __builtin_trap();
  return 0;
}
