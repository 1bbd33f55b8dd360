// A card seen as numbered 512-byte sectors. Counts every transfer, charges its device time
// through FatHooks (SPI mode, one command per sector) and can be told to fail a chosen
// transfer, as a pulled card does.
#pragma once
#include <cstdint>

// What the card's transfers cost: every sector read and written, those of the FAT and of
// folders among them, and the device time they took (microseconds). The cost report, the
// tests and the benchmarks read these.
struct CardCounters {
  uint64_t reads = 0, writes = 0;
  uint64_t fatReads = 0, fatWrites = 0;
  uint64_t folderReads = 0, folderWrites = 0;
  uint64_t us = 0;

  CardCounters operator-(const CardCounters& o) const {
    return {reads - o.reads,
            writes - o.writes,
            fatReads - o.fatReads,
            fatWrites - o.fatWrites,
            folderReads - o.folderReads,
            folderWrites - o.folderWrites,
            us - o.us};
  }
};

class BlockDevice {
 public:
  static constexpr uint32_t kSectorSize = 512;
  // Device time of one sector on a 25 MHz SPI bus: the command, the card's access time and
  // 512 bytes on the wire (0.16 ms); writes also wait for the card's programming.
  static constexpr uint64_t kReadUs = 300;
  static constexpr uint64_t kWriteUs = 1500;

  // What a sector holds, for the counters (the FAT layer knows; the card does not care).
  enum Kind { kData, kFat, kFolder };

  virtual ~BlockDevice() = default;

  uint64_t sectorCount() const { return sectors_; }
  // False when the sector lies outside the card or the transfer fails. A transfer outside the
  // card is never made; it is counted (outsideTransfers), as the layer must never ask for one.
  bool read(uint64_t sector, uint8_t* out, Kind kind = kData);
  bool write(uint64_t sector, const uint8_t* data, Kind kind = kData);

  uint64_t readsDone() const { return counters_.reads; }
  uint64_t writesDone() const { return counters_.writes; }
  uint64_t outsideTransfers() const { return outside_; }
  const CardCounters& counters() const { return counters_; }
  void resetCounters() { counters_ = CardCounters{}; }
  // Tests: `watch` hears of every sector read or written from now on (null: nobody listens).
  using TransferWatch = void (*)(void* context, bool write, uint64_t sector);
  void watchTransfers(TransferWatch watch, void* context) {
    watch_ = watch;
    watchContext_ = context;
  }

  // What becomes of the write the card is pulled at: nothing of it lands, only its first half
  // (the cut lands half a sector), or all of it although the card reports a failure.
  enum Cut { kLost, kTorn, kLanded };
  // The k-th read (or write) from now on fails, and so does every transfer after it, read or
  // write: the card is gone. 0 switches the fault off (and brings the card back).
  void failReadAfter(uint64_t k) {
    failRead_ = k ? counters_.reads + k : 0;
    gone_ = false;
  }
  void failWriteAfter(uint64_t k, Cut cut = kLost) {
    failWrite_ = k ? counters_.writes + k : 0;
    cut_ = cut;
    gone_ = false;
  }

 protected:
  void setSectorCount(uint64_t n) { sectors_ = n; }
  virtual bool readRaw(uint64_t sector, uint8_t* out) = 0;
  virtual bool writeRaw(uint64_t sector, const uint8_t* data) = 0;
  // True while writeRaw lands a torn write: only the first half of `data` is to reach the
  // card, the rest of the sector keeps what it held. A simulated card does that without a
  // sector buffer; a real one cannot be told to, and writes the sector whole.
  bool tearing() const { return tearing_; }

 private:
  uint64_t sectors_ = 0;
  CardCounters counters_;
  uint64_t failRead_ = 0;
  uint64_t failWrite_ = 0;
  Cut cut_ = kLost;
  bool gone_ = false;
  bool tearing_ = false;
  uint64_t outside_ = 0;
  TransferWatch watch_ = nullptr;
  void* watchContext_ = nullptr;
};
