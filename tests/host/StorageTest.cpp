// EEPROM, flash and boot ROM: state files, the flash erase rules and device memory.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "TestDevice.h"

using namespace Pokitto;

namespace {

// A file that cannot be opened gives an empty vector; the check that a missing boot ROM file was
// not created relies on this.
std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(StorageTest, NewStateFilesAreCreatedFreshAndKeptAcrossRuns) {
  TempDir dir;
  DeviceConfig config;
  config.eepromPath = dir.file("eeprom.bin");
  config.flashPath = dir.file("flash.bin");
  {
    SimHarness sim(config);
    ASSERT_TRUE(sim.ok()) << sim.error();
    EXPECT_EQ(readFile(config.eepromPath), std::vector<uint8_t>(4096, 0x00));
    EXPECT_EQ(readFile(config.flashPath), std::vector<uint8_t>(0x40000, 0xFF));
    eeprom_write_byte(4000, 0x60);
    const uint8_t block[3] = {1, 2, 3};
    // Addresses 4093 to 4095: the block ends exactly on the last EEPROM byte.
    writeEEPROM(4093, block, 3);
    std::vector<uint8_t> page(256, 0x5A);
    EXPECT_EQ(CopyPageToFlash(0x39000, page.data()), 0);
  }
  // Written through: the files hold the changes, and the next run starts from them.
  const std::vector<uint8_t> eeprom = readFile(config.eepromPath);
  ASSERT_EQ(eeprom.size(), 4096u);
  EXPECT_EQ(eeprom[4000], 0x60);
  EXPECT_EQ(eeprom[4095], 3);
  SimHarness again(config);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(eeprom_read_byte(4000), 0x60);
  uint8_t back[3];
  readEEPROM(4093, back, 3);
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(DeviceMemory::read32(0x39000), 0x5A5A5A5Au);
  EXPECT_EQ(readFile(config.flashPath).size(), 0x40000u);
}

TEST(StorageTest, StateFilesOfTheWrongSizeAreRefusedAndLeftUntouched) {
  TempDir dir;
  const std::vector<uint8_t> shortEeprom(100, 0xAB), shortFlash(4096, 0xCD), shortRom(10, 1);
  writeFile(dir.file("e"), shortEeprom);
  writeFile(dir.file("f"), shortFlash);
  writeFile(dir.file("r"), shortRom);
  struct Case {
    DeviceConfig config;
    const char* expect;
  };
  DeviceConfig e, f, r, missing;
  e.eepromPath = dir.file("e");
  f.flashPath = dir.file("f");
  r.bootRomPath = dir.file("r");
  // Unlike the EEPROM and flash files, a missing boot ROM file is not created; the harness reports
  // an error instead.
  missing.bootRomPath = dir.file("no-such-rom");
  for (const Case& c :
       {Case{e, "has 100 bytes, expected 4096"}, Case{f, "has 4096 bytes, expected 262144"},
        Case{r, "has 10 bytes, expected 32768"}, Case{missing, "cannot open"}}) {
    // A bad state file does not make the constructor throw. The harness exists either way, and
    // ok() and error() tell whether the device can be used.
    SimHarness sim(c.config);
    EXPECT_FALSE(sim.ok());
    EXPECT_NE(sim.error().find(c.expect), std::string::npos) << sim.error();
  }
  EXPECT_EQ(readFile(dir.file("e")), shortEeprom);
  EXPECT_EQ(readFile(dir.file("f")), shortFlash);
  EXPECT_EQ(readFile(dir.file("r")), shortRom);
  EXPECT_TRUE(readFile(dir.file("no-such-rom")).empty());
}

TEST(StorageTest, EepromAccessStaysInsideTheFourKilobytes) {
  SimHarness sim;
  uint8_t data[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  writeEEPROM(4092, data, 8);  // the last four bytes only
  EXPECT_EQ(eeprom_read_byte(4095), 9);
  uint8_t back[8];
  readEEPROM(4092, back, 8);
  EXPECT_EQ(back[3], 9);
  EXPECT_EQ(back[4], 0xFF);  // beyond the end reads as erased
  // 5000 lies past the 4096 bytes, so the write is dropped and the read gives 0xFF instead of the
  // 1.
  eeprom_write_byte(5000, 1);
  EXPECT_EQ(eeprom_read_byte(5000), 0xFF);
}

// Programs a page of zeros; flash starts erased (0xFF).
void zeroPage(uint32_t address) {
  // Zeros make an erase visible: programming only clears bits, so a byte that is back at 0xFF must
  // have been erased. A failing ASSERT leaves just this helper, and the calling test goes on.
  std::vector<uint8_t> zeros(256, 0);
  ASSERT_EQ(CopyPageToFlash(address, zeros.data()), 0);
}

TEST(StorageTest, CopyPageToFlashErasesSectorsAsTheKitDoes) {
  struct Case {
    uint32_t marked;   // a page programmed first
    uint32_t written;  // then this page
    bool erased;       // whether the marked page is erased by it
  };
  // Writing the first page of a sector erases that whole sector before the page is programmed.
  // Sectors are 4 KB up to 0x17FFF and 32 KB from 0x18000 on, so 0x18000 clears 0x1FF00 but not
  // 0x20000. 0x39000 is the exception: it lies inside the sector at 0x38000 and still erases all
  // of it, while 0x39100 leaves its neighbours alone.
  const Case cases[] = {
      {0x01F00, 0x01000, true},                             // 4 KB sector 1
      {0x02000, 0x01000, false},                            // the next sector stays
      {0x17F00, 0x17000, true},                             // the last 4 KB sector
      {0x1FF00, 0x18000, true},                             // the first 32 KB sector
      {0x20000, 0x18000, false}, {0x3FF00, 0x39000, true},  // 0x39000 erases 0x38000..0x3FFFF
      {0x38000, 0x39000, true},  {0x37F00, 0x39000, false},
      {0x3A000, 0x39100, false},  // other pages erase nothing
  };
  for (const Case& c : cases) {
    // Each case needs a new device, or pages programmed by the case before would still be zero.
    // The marked page has to be written first, so that the second write is the one that can erase
    // it.
    SimHarness sim;
    zeroPage(c.marked);
    zeroPage(c.written);
    EXPECT_EQ(DeviceMemory::read8(c.marked + 17), c.erased ? 0xFF : 0x00)
        << std::hex << c.marked << " after " << c.written;
  }
}

TEST(StorageTest, ProgrammingWithoutEraseOnlyClearsBitsAndBadAddressesAreRefused) {
  SimHarness sim;
  std::vector<uint8_t> a(256, 0xF0), b(256, 0x3C);
  ASSERT_EQ(CopyPageToFlash(0x39100, a.data()), 0);
  ASSERT_EQ(CopyPageToFlash(0x39100, b.data()), 0);
  // Page 0x39100 triggers no erase, so the second write is combined with the first: 0xF0 & 0x3C =
  // 0x30.
  EXPECT_EQ(DeviceMemory::read8(0x39100), 0x30);
  EXPECT_NE(CopyPageToFlash(0x39180, a.data()), 0);  // not page aligned
  EXPECT_NE(CopyPageToFlash(0x40000, a.data()), 0);  // past the end
  EXPECT_EQ(DeviceMemory::read8(0x39180), 0x30);
}

TEST(StorageTest, BootRomIsTheGivenFileOrTheSyntheticPattern) {
  {
    SimHarness sim;
    EXPECT_EQ(DeviceMemory::read8(0x1FFF0000), 'Q');
    EXPECT_EQ(DeviceMemory::read8(0x1FFF7FFF), HostDevice::syntheticBootRomByte(0x7FFF));
  }
  TempDir dir;
  std::vector<uint8_t> rom(0x8000);
  for (size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<uint8_t>(i * 3);
  writeFile(dir.file("rom"), rom);
  DeviceConfig c;
  c.bootRomPath = dir.file("rom");
  SimHarness sim(c);
  ASSERT_TRUE(sim.ok());
  EXPECT_EQ(DeviceMemory::read8(0x1FFF0000 + 1000), static_cast<uint8_t>(3000));
  // Bytes 4 to 7 of the file are 12, 15, 18 and 21, that is 0x0C, 0x0F, 0x12 and 0x15, and read32
  // puts the lowest address into the lowest byte.
  EXPECT_EQ(DeviceMemory::read32(0x1FFF0004), 0x15120F0Cu);
}

TEST(StorageTest, DeviceMemoryFaultsOutsideItsRegions) {
  SimHarness sim;
  DeviceMemory::write8(0x20000000, 'x');
  EXPECT_EQ(DeviceMemory::read8(0x20000000), 'x');
  // The unary plus turns each lambda into a plain function pointer; without it the four would have
  // different types and could not share one list. Each access goes through sim.run, which turns
  // the fault into a result, so the loop can go on to the next one.
  for (auto access : {+[] { DeviceMemory::read8(0x50000000); },
                      +[] { DeviceMemory::write8(0x1000, 1); },   // flash is not RAM
                      +[] { DeviceMemory::read32(0x1FFF0002); },  // unaligned
                      +[] { DeviceMemory::read8(0x20000800); }}) {
    auto r = sim.run(access);
    EXPECT_EQ(r.outcome, SimHarness::Fault);
    EXPECT_EQ(r.exitCode, SimExit::kFault);
  }
}

TEST(StorageTest, StartApplicationEndsTheRunWithTheAddressAndTheHandedOverName) {
  SimHarness sim;
  auto r = sim.run([] {
    const char name[] = "GAMES/TEST.BIN";
    // sizeof counts the terminating zero, so the name in RAM is a complete C string when the run's
    // message quotes it.
    for (uint32_t i = 0; i < sizeof name; ++i) DeviceMemory::write8(0x20000000 + i, name[i]);
    DeviceMemory::write32(DeviceMemory::kNvicIcer0, 1u << 18);
    start_application(0x39100);
  });
  EXPECT_EQ(r.outcome, SimHarness::StartApplication);
  EXPECT_EQ(r.exitCode, SimExit::kStartApplication);
  EXPECT_EQ(r.message, "start_application 0x00039100, file name \"GAMES/TEST.BIN\"");
  // Writing a one to this register disables the interrupt, and reading it gives the enable state,
  // so bit 18 now reads 0. Device memory can still be read after the run has ended, as long as the
  // harness lives.
  EXPECT_EQ(DeviceMemory::read32(DeviceMemory::kNvicIcer0) & (1u << 18), 0u);
}

}  // namespace
