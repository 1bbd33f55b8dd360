/*
 * Runs the whole application on a simulated device and prepares the files it runs on. The makers
 * of card, flash and EEPROM images each write a host file and return its path, which a test hands
 * to runApp directly or through a DeviceConfig. runApp plays a script and returns the result, the
 * last screen and the named shots. cardFile then reads back what the run left on the card image.
 */
#include "SettingsFixture.h"

#include <fstream>

#include "platform/LittleEndian.h"
#include "platform/host/HostCard.h"

int quernfold_entry();

namespace settings_test {

AppRun runApp(const std::string& image, std::string script, const DeviceConfig& config,
              const std::function<void()>& after) {
  std::map<std::string, std::string> files;
  // Turns each "@name" up to its line end into a temporary path: "fb @done" gets the path for
  // done.fb. The search resumes at the inserted path, so that must hold no '@'.
  for (size_t at = script.find('@'); at != std::string::npos; at = script.find('@', at)) {
    const size_t end = script.find('\n', at);
    const std::string name = script.substr(at + 1, end - at - 1);
    const std::string path = support::tempPath(name + ".fb");
    files[name] = path;
    script.replace(at, end - at, path);
  }
  AppRun r;
  {
    SimHarness sim(config);
    EXPECT_TRUE(sim.ok()) << sim.error();
    // An empty image path runs the device with no card inserted.
    if (!image.empty()) {
      std::string error;
      EXPECT_TRUE(HostCard::insertImage(image, &error)) << error;
    }
    std::string error;
    EXPECT_TRUE(sim.script(script, &error)) << error;
    r.result = sim.run(quernfold_entry);
    r.last = probe::take(sim);
    // Called while the simulator still exists and the card is still in.
    if (after) after();
    HostCard::remove();
  }
  for (const auto& [name, path] : files) r.shots[name] = probe::readFb(path);
  return r;
}

std::string readyCard(const std::map<std::string, Bytes>& quernfoldFiles,
                      const std::vector<std::string>& readOnly) {
  CardImage card(support::testDir());
  card.folder("/Quernfold").folder("/Quernfold/EEPROM").folder("/Quernfold/Cookies");
  for (const auto& [name, bytes] : quernfoldFiles) card.file("/Quernfold/" + name, bytes);
  for (const std::string& name : readOnly) card.attrib("/Quernfold/" + name, "+r");
  return card.build();
}

Bytes cardFile(const std::string& image, const std::string& path) {
  const std::string local = support::tempPath("from-card.bin");
  // Every call shares this local name; without the removal a failed copy would return the previous
  // call's bytes.
  std::remove(local.c_str());
  support::shell("MTOOLS_SKIP_CHECK=1 mcopy -n -i '" + image + "' '::" + path + "' '" + local +
                 "' 2>/dev/null");
  return support::readHostFile(local);
}

namespace {
void put32(Bytes& b, uint32_t at, uint32_t value) { LittleEndian::write32(&b.at(at), value); }
}  // namespace

std::string flashFile(const std::vector<LoaderHeader>& headers) {
  Bytes flash(0x40000, 0xFF);
  for (const LoaderHeader& h : headers) {
    put32(flash, h.place, 0xB007AB1E);
    put32(flash, h.place + 4, 1);
    // A header at 0x3F004 has its vector table address at 0x3F00C.
    put32(flash, h.place + 8, h.vectors);
  }
  const std::string path = support::tempPath("flash.bin");
  support::writeHostFile(path, flash);
  return path;
}

std::string eepromFile(const std::map<uint16_t, uint8_t>& bytes) {
  Bytes eeprom(4096, 0);
  // Addresses not listed stay 0; one of 4096 or more throws.
  for (const auto& [address, value] : bytes) eeprom.at(address) = value;
  const std::string path = support::tempPath("eeprom.bin");
  support::writeHostFile(path, eeprom);
  return path;
}

int64_t utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // timegm takes the fields as UTC, whatever the host's time zone.
  return static_cast<int64_t>(timegm(&t));
}

::testing::AssertionResult errorDialog(const Shot& s, const std::string& title,
                                       const std::string& message) {
  if (s.at(10, 88) != 11) return ::testing::AssertionFailure() << "no error frame at (10, 88)";
  const std::string shown = title + " 0";
  // Centred on x = 110 at 6 pixels a character: "Error 0" has 7, so it starts at 89.
  if (auto r = probe::textAt(s, shown, 110 - 3 * static_cast<int>(shown.size()), 45, 11); !r)
    return r;
  return probe::textAt(s, message, 16, 70, 11);
}

}  // namespace settings_test
