// The device's SD card driver against a model of a card in SPI mode: start-up of each kind
// of card, single-block reads and writes, the failures and time-outs of a card that stops
// answering, and the card layer mounted through the driver on an image made by mkfs.fat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/device/SdBlockDevice.h"
#include "platform/device/SdCard.h"
#include "platform/fat/FatCard.h"
#include "platform/ff.h"
#include "sim/board/SdCardModel.h"
#include "tests/support/CardImage.h"
#include "tests/support/HostFiles.h"

namespace {

using Kind = SdCardModel::Kind;
using Fault = SdCardModel::Fault;

// Seven is odd, so i * 7 runs through the byte values and is back at its start after 256 bytes.
// Without i / 512, which adds the block's number, the blocks would all look the same. Block 5
// starts with 5 and block 6 with 6, so data from a wrong block shows.
std::vector<uint8_t> numbered(size_t blocks) {
  std::vector<uint8_t> v(blocks * 512);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 512);
  return v;
}

// Copies without a range check, so n must be a block the image really has: 0 to 63 for an image of
// 64.
std::vector<uint8_t> block(const std::vector<uint8_t>& image, uint32_t n) {
  return {image.begin() + n * 512, image.begin() + (n + 1) * 512};
}

TEST(SdCard, StartsEachKindOfCardAndReportsItsType) {
  struct Case {
    const char* name;
    Kind kind;
    int type;
    std::vector<int> commands;  // ACMD41 twice busy, then ready
  };
  // Command 55 goes before each 41, and two busy rounds make three such pairs. The lists differ in
  // their tails: the version 1 card gets no 58, the high capacity card no 16, and with no card the
  // model logs nothing.
  const Case cases[] = {
      {"version 1 card", Kind::Version1, Sd::kSd, {0, 8, 55, 41, 55, 41, 55, 41, 16}},
      {"standard capacity",
       Kind::StandardCapacity,
       Sd::kSd,
       {0, 8, 55, 41, 55, 41, 55, 41, 58, 16}},
      {"high capacity", Kind::HighCapacity, Sd::kSdhc, {0, 8, 55, 41, 55, 41, 55, 41, 58}},
      {"no card", Kind::None, Sd::kUnknown, {}},
  };
  for (const Case& c : cases) {
    SdCardModel model(c.kind, numbered(64));
    model.setStartRounds(2);
    SdCard<SdCardModel> card(model);
    EXPECT_EQ(card.begin(), c.type) << c.name;
    EXPECT_EQ(model.commands(), c.commands) << c.name;
    // Started at 400 kHz, then the full 24 MHz; the card is released afterwards.
    for (uint32_t p : model.prescales()) EXPECT_EQ(p, Sd::kSlowPrescale) << c.name;
    if (c.type != Sd::kUnknown) {
      EXPECT_EQ(model.read(Chip::Ssp::CPSR), Sd::kFastPrescale) << c.name;
    }
    EXPECT_FALSE(model.selected()) << c.name;
  }
}

// One card is addressed in bytes and the other in blocks, so block 5 has to go out as 2560 to the
// first and as 5 to the second. A mix-up would fetch other bytes or run past the 64 blocks.
TEST(SdCard, ReadsAndWritesSingleBlocksByBlockOrByteAddress) {
  for (Kind kind : {Kind::StandardCapacity, Kind::HighCapacity}) {
    const auto original = numbered(64);
    SdCardModel model(kind, original);
    SdCard<SdCardModel> card(model);
    ASSERT_NE(card.begin(), Sd::kUnknown);
    uint8_t got[512];
    ASSERT_TRUE(card.readBlock(5, got));
    EXPECT_EQ(std::vector<uint8_t>(got, got + 512), block(original, 5));
    uint8_t data[512];
    for (int i = 0; i < 512; ++i) data[i] = static_cast<uint8_t>(255 - i);
    ASSERT_TRUE(card.writeBlock(7, data));
    EXPECT_EQ(block(model.image(), 7), std::vector<uint8_t>(data, data + 512));
    // The neighbours must keep their old bytes; a write that is misplaced or too long would spill
    // into one of them.
    for (uint32_t b : {6u, 8u}) EXPECT_EQ(block(model.image(), b), block(original, b));
    ASSERT_TRUE(card.readBlock(7, got));
    EXPECT_EQ(std::memcmp(got, data, 512), 0);
    EXPECT_FALSE(model.selected());
  }
}

TEST(SdCard, FailuresAndSilentCardsEndTheOperation) {
  struct Case {
    const char* name;
    Fault fault;
    bool write;
    uint32_t block;
    uint64_t maxExchanges;  // the operation's bound
  };
  // 600 leaves 88 exchanges around the 512 data bytes of a block; where the card stays silent or
  // busy, the driver's own wait limits are part of the bound. Block 64 is the first past the end
  // of this image.
  const Case cases[] = {
      {"error token", Fault::ReadErrorToken, false, 3, 600},
      {"no data token", Fault::NoReadToken, false, 3, Sd::kReadTokenBytes + Sd::kReadyBytes + 100},
      {"block past the end", Fault::None, false, 64, Sd::kReadyBytes + 100},
      {"write rejected", Fault::WriteRejected, true, 3, 600},
      {"busy for ever", Fault::BusyForever, true, 3, Sd::kWriteBusyBytes + 600},
  };
  for (const Case& c : cases) {
    const auto original = numbered(64);
    SdCardModel model(Kind::HighCapacity, original);
    SdCard<SdCardModel> card(model);
    ASSERT_EQ(card.begin(), Sd::kSdhc);
    // Set after begin(), so that start-up succeeds and the fault meets just the one transfer
    // counted below.
    model.setFault(c.fault);
    uint8_t buffer[512] = {};
    const uint64_t before = model.exchanges();
    const bool ok = c.write ? card.writeBlock(c.block, buffer) : card.readBlock(c.block, buffer);
    EXPECT_FALSE(ok) << c.name;
    EXPECT_LE(model.exchanges() - before, c.maxExchanges) << c.name;
    EXPECT_FALSE(model.selected()) << c.name;
    if (c.fault == Fault::WriteRejected) {
      EXPECT_EQ(model.image(), original) << c.name;
    }
  }
  // A card that is still busy refuses the next command within the wait for it.
  SdCardModel busy(Kind::HighCapacity, numbered(8));
  SdCard<SdCardModel> card(busy);
  ASSERT_EQ(card.begin(), Sd::kSdhc);
  busy.setFault(Fault::BusyForever);
  uint8_t buffer[512] = {};
  // This write leaves the model busy, which is the state the read after it has to give up on.
  EXPECT_FALSE(card.writeBlock(1, buffer));
  EXPECT_FALSE(card.readBlock(1, buffer));
}

TEST(SdCard, ACardThatNeverStartsIsUnknownAndRefusesTransfers) {
  SdCardModel model(Kind::StandardCapacity, numbered(8));
  model.setFault(Fault::NeverReady);
  SdCard<SdCardModel> card(model);
  EXPECT_EQ(card.begin(), Sd::kUnknown);
  EXPECT_LE(std::count(model.commands().begin(), model.commands().end(), 41), Sd::kInitTries);
  // Taken after begin(), so start-up traffic doesn't count. The same number at the end shows that
  // both transfers were refused without touching the bus.
  const uint64_t before = model.exchanges();
  uint8_t buffer[512];
  EXPECT_FALSE(card.readBlock(0, buffer));
  EXPECT_FALSE(card.writeBlock(0, buffer));
  EXPECT_EQ(model.exchanges(), before);  // nothing more sent
}

TEST(SdCard, TheCardLayerWorksThroughTheDriver) {
  // A card made by mkfs.fat and mtools; the program's writes are judged by fsck.fat.
  const std::string dir = support::testDir();
  const support::Bytes text = {'h', 'e', 'l', 'l', 'o', '\n'};
  const std::string path =
      support::CardImage(dir).folder("/Games").file("/Games/readme.txt", text).build();
  // The model works on the image in memory, so the file at path stays as it was built until the
  // result is written back.
  SdCardModel model(Kind::HighCapacity, support::readHostFile(path));
  SdCard<SdCardModel> card(model);
  SdBlockDevice<SdCardModel> device(card);
  ASSERT_EQ(device.begin(), Sd::kSdhc);
  FatCard fat;
  ASSERT_EQ(fat.mount(&device), FR_OK);
  FatFile* file = nullptr;
  ASSERT_EQ(fat.open("/Games/readme.txt", 0, &file), FR_OK);
  // Zeroed because the read delivers the file's 6 bytes without a terminator, and the string
  // comparison needs one.
  char got[16] = {};
  EXPECT_EQ(file->read(got, sizeof got), 6);
  EXPECT_STREQ(got, "hello\n");
  EXPECT_EQ(fat.close(file), FR_OK);
  ASSERT_EQ(fat.mkdir("/Saves"), FR_OK);
  ASSERT_EQ(fat.open("/Saves/slot.bin", 0x602, &file), FR_OK);
  // 1500 bytes are two whole blocks of 512 and 476 bytes of a third, so the write covers full and
  // partly filled blocks.
  std::vector<uint8_t> data(1500, 0x5A);
  EXPECT_EQ(file->write(data.data(), data.size()), 1500);
  EXPECT_EQ(fat.close(file), FR_OK);
  fat.unmount();
  // Goes over the original file, after the close and the unmount, so that the checks below judge
  // what the driver left on the card.
  support::writeHostFile(path, support::Bytes(model.image().begin(), model.image().end()));
  EXPECT_TRUE(support::CardImage::consistent(path));
  EXPECT_EQ(support::shellOutput("mtype -i '" + path + "' ::/Games/readme.txt"), "hello\n");
}

}  // namespace
