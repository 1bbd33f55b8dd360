/*
 * Keeps one kit and up to two cards alive for the whole process and lends them to the fuzz
 * targets. One path, through device(), builds the harness and mounts a card image from a temporary
 * folder. The other, through memoryFile(), powers the kit on by itself and mounts a card held in
 * memory. g_powered joins the two, so whichever comes first serves the EEPROM and flash functions
 * as well. Files and EEPROM contents outlast an input unless a target overwrites them, and a
 * failed step ends in fail().
 */
#include "tests/fuzz/FuzzDevice.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/Eeprom.h"
#include "platform/Flash.h"
#include "platform/Pokitto.h"
#include "platform/SDFileSystem.h"
#include "platform/fat/FatCard.h"
#include "platform/fat/MemoryDevice.h"
#include "platform/host/HostCard.h"
#include "platform/host/HostDevice.h"
#include "platform/host/HostMemory.h"
#include "platform/host/fat/CardImport.h"
#include "platform/host/fat/CardSlot.h"
#include "platform/kit/card/CardFileHandle.h"

namespace fuzz {

namespace {

// The card image lives for the process in a folder of its own, removed at exit.
std::string g_dir;
// The kit powered on, by the harness or without it.
bool g_powered = false;

// Does nothing once start() has run: a reset here would hit the kit that the harness is already
// using.
void powerOn() {
  if (g_powered) return;
  std::string error;
  if (!HostDevice::reset(DeviceConfig{}, &error)) fail("the kit does not start: " + error);
  HostDevice::setLcdShown(false);
  g_powered = true;
}

// A 1 MiB FAT12 card made by the card tool's formatter, read into memory and mounted there.
FatCard& memoryCard() {
  // The initializer runs on the first call only, so later inputs meet the files that earlier ones
  // left.
  static FatCard* card = [] {
    powerOn();
    char tmpl[] = "/tmp/quernfold-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) fail("no temporary folder");
    const std::string image = std::string(tmpl) + "/memory.img";
    std::string error;
    if (!CardImport::create(image, 1, 12, &error)) fail("no card: " + error);
    std::ifstream in(image, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // The bytes are in memory by now; the file goes first because rmdir takes only an empty
    // folder.
    std::remove(image.c_str());
    rmdir(tmpl);
    // Static, because the mounted card works on this device long after the lambda has returned.
    static MemoryDevice device(std::move(bytes));
    auto* mounted = new FatCard();
    if (mounted->mount(&device) != FR_OK) fail("the card in memory does not mount");
    return mounted;
  }();
  return *card;
}

void removeCard() {
  if (g_dir.empty()) return;
  HostCard::remove();
  std::remove((g_dir + "/card.img").c_str());
  rmdir(g_dir.c_str());
}

SimHarness* start() {
  auto* sim = new SimHarness();
  g_powered = true;
  // No target looks at the LCD: the pushes' pixels would be most of each input's time.
  HostDevice::setLcdShown(false);
  char tmpl[] = "/tmp/quernfold-fuzz-XXXXXX";
  if (!mkdtemp(tmpl)) fail("no temporary folder");
  g_dir = tmpl;
  // Registered once g_dir is set, so the handler knows what to remove on a normal exit.
  std::atexit(removeCard);
  const std::string image = g_dir + "/card.img";
  std::string error;
  if (!CardImport::create(image, 8, 16, &error) || !HostCard::insertImage(image, &error))
    fail("no card: " + error);
  static SDFileSystem fs(P0_9, P0_8, P0_6, P0_7, "sd", NC, SDFileSystem::SWITCH_NONE, 25000000);
  sdFs = &fs;
  if (sdFs->card_type() == SDFileSystem::CARD_UNKNOWN) fail("the card does not answer");
  FatCard* card = nullptr;
  if (CardSlot::instance().card(&card) != FR_OK) fail("the card does not mount");
  for (const char* folder : {"/Quernfold", "/Quernfold/EEPROM", "/Quernfold/Cookies"}) {
    if (card->mkdir(folder) != FR_OK) fail(std::string("cannot make ") + folder);
  }
  return sim;
}

}  // namespace

SimHarness& device() {
  static SimHarness* sim = start();
  return *sim;
}

void putFile(const std::string& path, const uint8_t* data, size_t size) {
  device();
  FileHandle* f = sdFs->open(path.c_str(), O_RDWR_CREAT_TRUNC);
  if (!f) fail("cannot create " + path);
  // An empty input skips the write and leaves an empty file; a short write, as on a full card,
  // counts as a failure.
  if (size && f->write(data, size) != ssize_t(size)) fail("cannot write " + path);
  f->close();
}

FileHandle* memoryFile(const std::string& path, const uint8_t* data, size_t size) {
  FatCard& card = memoryCard();
  FatFile* file = nullptr;
  if (card.open(path.c_str(), O_RDWR_CREAT_TRUNC, &file) != FR_OK) fail("cannot create " + path);
  if (size && file->write(data, size) != ssize_t(size)) fail("cannot write " + path);
  // Closed and opened again read-only, so the target reads from the start of a finished file.
  if (card.close(file) != FR_OK) fail("cannot close " + path);
  if (card.open(path.c_str(), O_RDONLY_, &file) != FR_OK) fail("cannot open " + path);
  return new CardFileHandle(card, file);
}

void runAnswered(const std::function<void()>& code, int presses, const char* key) {
  SimHarness& sim = device();
  std::string script;
  // With two presses of A the script is "wait 1, press A, wait 1, press A", one command a line.
  for (int i = 0; i < presses; ++i) script += std::string("wait 1\npress ") + key + "\n";
  if (!sim.script(script)) fail("bad script");
  sim.setFrameLimit(20000);
  const SimHarness::Result r = sim.run(code);
  if (!r.returned) fail("the run did not come back: " + r.message);
}

Bytes eeprom() {
  // Asks for the harness only when nothing is powered, so targets using memoryFile() alone never
  // pay for it.
  if (!g_powered) device();
  Bytes e(kEepromSize);
  std::memcpy(e.data(), HostDevice::eepromState().data(), e.size());
  return e;
}

void setEeprom(const uint8_t* data, size_t size) {
  if (!g_powered) device();
  uint8_t* e = HostDevice::eepromState().data();
  // Cleared first, so a 100-byte input leaves zeros from byte 100 on and nothing of the previous
  // input; longer data is cut at kEepromSize.
  std::memset(e, 0, kEepromSize);
  std::memcpy(e, data, size < kEepromSize ? size : kEepromSize);
}

Bytes flash() {
  if (!g_powered) device();
  Bytes f(kFlashSize);
  std::memcpy(f.data(), HostDevice::flashState().data(), f.size());
  return f;
}

void fail(const std::string& message) {
  std::fprintf(stderr, "fuzz check failed: %s\n", message.c_str());
  std::fflush(stderr);
  // abort raises the signal libFuzzer records the input on, and skips atexit handlers, so
  // removeCard does not run.
  std::abort();
}

}  // namespace fuzz
