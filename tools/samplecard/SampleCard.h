// The sample card: which folders and files go on it, in which order, and the EEPROM and
// flash images that go with it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "CardWriter.h"
#include "EepromImage.h"
#include "FlashImage.h"

namespace samplecard {

class SampleCard {
 public:
  // 2025-06-01 09:30:00 UTC: the time stamp of the first entry.
  static constexpr int64_t kFirstStamp = 1748770200;
  // A file larger than the free space the 64 MiB card has left beside it: a copy of it fills
  // the card.
  static constexpr const char* kTooBigPath = "Copy and view/Too big to copy.bin";
  static constexpr size_t kTooBigSize = size_t(32) << 20;

  // The EEPROM: device settings and a few games' cookies.
  static EepromImage eeprom();
  // An EEPROM whose cookie store is full: 48 keys owning all 112 blocks (the sample's four
  // among them), with the sample's settings bytes.
  static EepromImage fullStore();
  // The flash: an installed loader (version 1) whose header lies at 0x3F004.
  static FlashImage flash();
  // Writes the whole card content (and eeprom.bin, flash.bin beside it).
  static void write(CardWriter& card);
};

}  // namespace samplecard
