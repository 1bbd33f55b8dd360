// A FAT12/16/32 volume with long names on a block device: the boot sector and its geometry,
// the cluster chains in every FAT copy, FSInfo, folders and their entries, paths.
//
// Order of writes (what a card pulled at any moment leaves behind):
//  - sectors of the FAT reach the card before any directory entry that points into them;
//    a new cluster is marked end-of-chain before the cluster in front of it is linked to it,
//    and a new folder cluster is zeroed before it becomes part of a folder;
//  - when clusters are given back, the directory entry is changed first and the chain freed
//    afterwards;
//  - each FAT sector is written to every FAT copy in turn, FSInfo last;
//  - a new entry goes before the old one is removed when an entry is renamed or moved.
// A cut thus leaves at worst clusters that no entry uses, FAT copies that differ, or (inside a
// rename) two entries for the same data; the file being written may come back shorter.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/fat/BlockDevice.h"
#include "platform/ff.h"

// One entry of a folder as found there.
struct FatEntry {
  std::u16string longName;  // empty when the entry has none
  uint8_t shortName[11] = {};
  uint8_t attr = 0;
  uint8_t caseBits = 0;
  uint32_t firstCluster = 0;
  uint32_t size = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  uint32_t folder = 0;       // first cluster of the folder holding it (0: fixed root)
  uint32_t firstSlot = 0;    // index of its first slot (the long-name slots come first)
  uint32_t slot = 0;         // index of its 8.3 slot
  uint64_t sector = 0;       // where the 8.3 slot lies
  uint64_t firstSector = 0;  // where the first slot lies
  uint16_t offset = 0;

  std::u16string name() const;  // the long name, else the 8.3 name
  bool isFolder() const { return attr & 0x10; }
};

// A position in a folder.
struct FatDirCursor {
  uint32_t start = 0;    // first cluster (0: the fixed root of FAT12/16)
  uint32_t index = 0;    // entry index
  uint32_t cluster = 0;  // the cluster holding `index` once known
  uint32_t clusterIndex = 0;
};

// What the search for a name that its folder does not hold learned on its way, so that
// creating it takes no second pass: the 8.3 name (with the first numeric tail no name in the
// folder carries) and the first run of free slots long enough for the entry. On the device
// about 36 bytes, on the stack for one operation.
struct FatCreatePlan {
  static constexpr int kTails = 99;     // numeric tails tried
  static constexpr int kMaxSlots = 21;  // 20 long-name slots and the 8.3 slot
  bool ready = false;
  FRESULT result = FR_OK;  // or FR_DENIED when every tail is taken
  uint32_t folder = 0;
  uint8_t shortName[11] = {};
  uint8_t caseBits = 0;
  uint32_t longSlots = 0;
  FatDirCursor run;  // the run's first slot, its cluster known
};

// What a path leads to.
struct FatLookup {
  bool isRoot = false;
  bool found = false;
  uint32_t parent = 0;      // the folder holding the last component
  std::u16string lastName;  // the last component
  FatEntry entry;           // when found
  // First clusters of every folder passed, the parent last. Complete whenever the last
  // component is not found; an entry recalled from the last listing or search (see
  // FatVolume::lookup) has only the root here.
  std::vector<uint32_t> trail;
  bool hashed = false;    // every component is a valid name: `pathHash` holds
  uint64_t pathHash = 0;  // the whole path's identity (FatName::addToPath)
  FatCreatePlan plan;     // when looked up for creating and not found
};

class FatVolume {
 public:
  static constexpr uint32_t kSector = BlockDevice::kSectorSize;
  static constexpr int kCacheSlots = 2;           // sectors held for folders, FAT, boot and FSInfo
  static constexpr uint32_t kMaxEntries = 65536;  // entries a folder may hold

  FatVolume() = default;
  FatVolume(const FatVolume&) = delete;
  FatVolume& operator=(const FatVolume&) = delete;

  // FR_OK, FR_DISK_ERR when the card cannot be read, FR_NO_FILESYSTEM without a sound FAT
  // volume (bare, or the first FAT partition of an MBR).
  [[nodiscard]] FRESULT mount(BlockDevice* device);
  void unmount();
  bool mounted() const { return device_ != nullptr; }
  BlockDevice* device() const { return device_; }

  int fatType() const { return type_; }
  uint32_t clusterCount() const { return clusters_; }
  uint32_t clusterBytes() const { return sectorsPerCluster_ * kSector; }
  uint32_t sectorsPerCluster() const { return sectorsPerCluster_; }
  uint32_t rootFolder() const { return type_ == 32 ? rootCluster_ : 0; }
  uint64_t volumeStart() const { return start_; }
  // Free clusters: FSInfo's figure on FAT32 when it is known, otherwise counted.
  [[nodiscard]] FRESULT freeClusters(uint32_t* out);

  // --- Paths: "" or "/" is the root; "/" and "\" separate components.
  // The entry last listed or found is answered from its own sectors (one read at most, none
  // when they are cached) when the path names it in the folder that was last reached by the
  // same path (or in the root); any other path is walked from the root.
  // `creating`: the last component is searched in one pass from the folder's start, which
  // also fills `plan` when it is not found.
  [[nodiscard]] FRESULT lookup(const char* path, FatLookup* out, bool creating = false);
  // FR_OK with the entry found, FR_NO_FILE when no entry matches. The search starts where the
  // last entry listed or found lies and wraps around, so looking up the entry a listing has
  // just given reads no sector again.
  [[nodiscard]] FRESULT find(uint32_t folder, const std::u16string& name, FatEntry* out);
  // Remembers where an entry lies, as the start of the next search in its folder and as the
  // entry a lookup may answer without a search.
  void noteEntry(const FatEntry& entry);
  // Remembers that `folder` is what the path with identity `pathHash` leads to.
  void notePath(uint32_t folder, uint64_t pathHash);
  // The first cluster of the folder that `path` leads to, when it is the folder last reached
  // by a path of the same identity (no sector read); false when that is not known.
  bool knownFolder(const char* path, uint32_t* start);

  // --- Folders.
  // Counts every mount, unmount, FAT entry set and sector written, of any volume, over the
  // program's life. A place in a listing taken at one count is good while the count stays: no
  // folder can have changed meanwhile (nor, on a damaged card, file data lying in one).
  static uint32_t changeCount();
  void openFolder(uint32_t start, FatDirCursor* cursor) const;
  // The next entry a listing shows (no ".", "..", deleted entries, long-name slots, volume
  // label, nor an entry without a name that leads back to it: see FatName::usable); FR_NO_FILE
  // at the end. `every` also gives ".", ".." and the entries without such a name.
  [[nodiscard]] FRESULT next(FatDirCursor* cursor, FatEntry* out, bool every = false);
  // Adds an entry named as the path looked up says, in its parent folder (with the plan made
  // then, or after a pass of its own); `model` gives bytes 11-31 of the 8.3 slot.
  // `replacing`: the entry of that folder that the new one replaces (a rename that changes
  // only the case of the name); the name may match it, and its slots are not reused.
  [[nodiscard]] FRESULT addEntry(const FatLookup& at, const uint8_t model[32], FatEntry* out,
                                 const FatEntry* replacing = nullptr);
  [[nodiscard]] FRESULT removeEntry(const FatEntry& entry);
  // Rewrites bytes 11-31 of an entry's 8.3 slot.
  [[nodiscard]] FRESULT updateEntry(uint64_t sector, uint16_t offset, const uint8_t model[32]);
  // True when the folder holds nothing but "." and ".." (an entry without a usable name counts:
  // the folder is not given back with its clusters).
  [[nodiscard]] FRESULT isEmptyFolder(uint32_t start, bool* empty);

  // --- Clusters.
  bool validCluster(uint32_t c) const { return c >= 2 && c <= clusters_ + 1; }
  uint64_t clusterSector(uint32_t c) const {
    return dataStart_ + static_cast<uint64_t>(c - 2) * sectorsPerCluster_;
  }
  // The cluster after c, or 0 at the end of the chain; FR_INT_ERR for a broken chain.
  [[nodiscard]] FRESULT nextCluster(uint32_t c, uint32_t* next);
  // A free cluster marked end-of-chain, then linked behind `prev` (when not 0): at once when
  // prev is itself new since the FAT was last written, else when the FAT is next written,
  // after the new clusters' entries. FR_DENIED when the card is full.
  [[nodiscard]] FRESULT allocate(uint32_t prev, uint32_t* out);
  [[nodiscard]] FRESULT freeChain(uint32_t first);

  // --- Sectors of file data (no caching beyond keeping cached copies in step).
  bool readData(uint64_t sector, uint8_t* out);
  // `kind` only tells the counters what was written (a new folder's zeroed cluster).
  bool writeData(uint64_t sector, const uint8_t* data, BlockDevice::Kind kind = BlockDevice::kData);
  // The 32 bytes of a directory slot, through the sector cache.
  bool readEntry(uint64_t sector, uint16_t offset, uint8_t out[32]);
  // Writes what is held back: the FAT sector, then FSInfo.
  [[nodiscard]] FRESULT sync();

  // Date and time packed for an entry.
  static void stamp(std::time_t t, uint16_t* date, uint16_t* time);

 private:
  // Long-name slots gathered on the way to an 8.3 slot.
  struct Gather {
    int expect = 0;  // the order number the next long-name slot must have; 0 = none pending
    uint8_t sum = 0;
    uint32_t first = 0;
    uint64_t firstSector = 0;
    size_t length = 0;
    char16_t buf[260];
  };
  // What one slot of a folder walk gives: an entry, the end of the folder, or nothing yet.
  enum class Step { kEntry, kEnd, kMore };

  struct Slot {
    uint64_t lba = 0;
    bool valid = false;
    bool dirtyFat = false;
    uint32_t age = 0;
    uint8_t data[kSector];
  };

  [[nodiscard]] FRESULT tryMount(uint64_t start);
  Slot* cached(uint64_t lba);  // the cache slot holding the sector, null when none
  uint8_t* sector(uint64_t lba);
  [[nodiscard]] FRESULT commit(uint64_t lba);    // writes a cached sector through, the FAT first
  BlockDevice::Kind kindOf(uint64_t lba) const;  // for the counters
  [[nodiscard]] FRESULT markFat(uint64_t lba);   // a cached FAT sector changed
  [[nodiscard]] FRESULT flushFat();
  [[nodiscard]] FRESULT writeFatSector(Slot& slot);
  [[nodiscard]] FRESULT getFat(uint32_t c, uint32_t* value);
  // Remembers how the chain goes on from c, as far as the cached FAT sector holding c's entry
  // tells (runs_).
  void noteRun(uint32_t c);
  [[nodiscard]] FRESULT setFat(uint32_t c, uint32_t value);
  uint32_t endMark() const;
  bool isEnd(uint32_t v) const;
  [[nodiscard]] FRESULT locate(FatDirCursor* cursor, uint64_t* lba, uint16_t* offset);
  void advance(FatDirCursor* cursor);
  // Takes the slot `e` (index `here`, in sector `lba` at `off`) of `folder`: FR_OK with `out`
  // filled at an 8.3 slot a listing shows (with `every`, at any 8.3 slot but the volume
  // label), kEnd at the end mark, else kMore.
  Step take(Gather& g, const uint8_t* e, uint32_t here, uint64_t lba, uint16_t off, uint32_t folder,
            bool every, FatEntry* out) const;
  // The remembered entry read again from its sectors: FR_OK when it is still there and
  // carries `name`, FR_NO_FILE when it cannot be told without a search.
  [[nodiscard]] FRESULT recall(const std::u16string& name, FatEntry* out);
  // The identity of a path and of its parent (FatName::addToPath) and its last component;
  // false when a component is no valid name.
  static bool identify(const char* path, uint64_t* hash, uint64_t* parentHash,
                       std::u16string* last);
  void forgetPlace() { hintEntry_ = hintPath_ = false; }
  [[nodiscard]] FRESULT growFolder(FatDirCursor* cursor);
  // One pass over the folder: FR_OK with the entry that matches `name`, else FR_NO_FILE with
  // `plan` made for creating it. An entry whose 8.3 slot is `skip` (when not null) matches
  // nothing; its 8.3 name still takes its numeric tail.
  [[nodiscard]] FRESULT survey(uint32_t folder, const std::u16string& name, FatEntry* out,
                               FatCreatePlan* plan, const FatEntry* skip = nullptr);

  BlockDevice* device_ = nullptr;
  Slot cache_[kCacheSlots];
  uint32_t clock_ = 0;

  uint64_t start_ = 0;
  int type_ = 0;
  uint32_t sectorsPerCluster_ = 0;
  uint32_t reserved_ = 0;
  uint32_t fats_ = 0;
  uint32_t fatSize_ = 0;
  uint32_t activeFat_ = 0;
  bool mirror_ = true;
  uint32_t rootEntries_ = 0;
  uint64_t rootStart_ = 0;
  uint64_t dataStart_ = 0;
  uint32_t clusters_ = 0;
  uint32_t rootCluster_ = 0;
  uint32_t fsInfo_ = 0;  // sector of FSInfo within the volume, 0 when none
  uint32_t freeCount_ = 0xFFFFFFFF;
  uint32_t nextFree_ = 2;
  bool fsInfoDirty_ = false;
  // The link from a chain that may be on the card to its first new cluster, held back until
  // the new clusters' entries are written (flushFat); getFat already answers with it. The new
  // clusters since the FAT was last written end at freshTail_; on the device 14 bytes.
  bool deferred_ = false;
  uint32_t deferFrom_ = 0;
  uint32_t deferTo_ = 0;
  bool fresh_ = false;
  uint32_t freshTail_ = 0;
  // The chain as the FAT sector read at the last step tells it, from that step on, in runs of
  // consecutive clusters: inside a run each cluster is followed by the next one, the last of
  // a run by the first of the next run, and the very last ends the chain when runEnds_.
  // Stepping along it reads no FAT sector, so a walk along a folder's (or a file's) chain
  // reads a FAT sector about once per kRuns pieces of chain, or per FAT sector it spans,
  // instead of once a cluster. Dropped by every FAT entry written. On the device 8 runs of
  // two cluster numbers, the FAT sector's number and 2 bytes: 70 bytes.
  struct Run {
    uint32_t first;
    uint32_t last;
  };
  static constexpr int kRuns = 8;
  Run runs_[kRuns] = {};
  int runCount_ = 0;
  bool runEnds_ = false;
  uint64_t runSector_ = 0;  // the FAT sector they come from; 32 bits on the device
  // What the last entry listed or found leaves behind; all of it is dropped when an entry is
  // added or removed anywhere, the entry and the path also when a FAT entry or file data is
  // written. On the device: 4 + 2 + 2 + 4 + 4 + 8 bytes and the flags, 28 bytes.
  bool hintValid_ = false;  // the next search in `hintFolder_` starts at `hintSlot_`
  bool hintEntry_ = false;  // the entry from `hintSlot_` to `hintShort_` lies in these sectors
  bool hintPath_ = false;   // `hintFolder_` is where the path `hintPathHash_` leads
  uint32_t hintFolder_ = 0;
  uint32_t hintSlot_ = 0;         // 16 bits on the device (kMaxEntries)
  uint32_t hintShort_ = 0;        // its 8.3 slot; 16 bits on the device
  uint64_t hintFirstSector_ = 0;  // 32 bits on the device (an SDHC card's sector number)
  uint64_t hintSector_ = 0;
  uint64_t hintPathHash_ = 0;
};
