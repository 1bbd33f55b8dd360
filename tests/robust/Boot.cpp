#include "tests/robust/Boot.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "app/Quernfold.h"
#include "platform/SDFileSystem.h"
#include "platform/host/HostCard.h"
#include "sim/core/SimHarness.h"
#include "ui/Palette.h"

namespace robust {

namespace fs = std::filesystem;

namespace {

std::string quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

Device sampleCopy(const std::string& name) {
  const std::string from = QUERNFOLD_SAMPLECARD_DIR;
  return copyOf(Device{from + "/card.img", from + "/eeprom.bin", from + "/flash.bin"}, name);
}

Device copyOf(const Device& from, const std::string& name) {
  const std::string dir = support::testDir() + "/" + name;
  fs::create_directories(dir);
  Device to{dir + "/card.img", dir + "/eeprom.bin", dir + "/flash.bin"};
  fs::copy_file(from.card, to.card, fs::copy_options::overwrite_existing);
  fs::copy_file(from.eeprom, to.eeprom, fs::copy_options::overwrite_existing);
  fs::copy_file(from.flash, to.flash, fs::copy_options::overwrite_existing);
  return to;
}

Child inChild(const std::function<int(std::FILE* report)>& body) {
  std::FILE* report = std::tmpfile();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    int code = body(report);
    std::fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Child c{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ""};
  std::rewind(report);
  char line[512];
  while (std::fgets(line, sizeof line, report)) c.report += line;
  std::fclose(report);
  return c;
}

std::map<std::string, Bytes> cardFiles(const std::string& image) {
  const std::string dir = support::tempPath("card-files");
  fs::remove_all(dir);
  fs::create_directories(dir);
  support::shell("MTOOLS_SKIP_CHECK=1 mcopy -s -n -m -i " + quoted(image) + " '::*' " +
                 quoted(dir) + " 2>/dev/null");
  std::map<std::string, Bytes> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file())
      files['/' + fs::relative(e.path(), dir).string()] = support::readHostFile(e.path().string());
  fs::remove_all(dir);
  return files;
}

DeviceConfig configOf(const Device& device) {
  DeviceConfig config;
  config.eepromPath = device.eeprom;
  config.flashPath = device.flash;
  return config;
}

std::string fsck(const std::string& image, int* rc) {
  return support::shellOutput("fsck.fat -n " + quoted(image) + " 2>&1", rc);
}

namespace {

std::string listsInThisProcess(const Device& device) {
  SimHarness sim(configOf(device));
  std::string error;
  if (!HostCard::insertImage(device.card, &error)) return "no card: " + error;
  // The splash, then A on "SD Card".
  sim.script("wait 20\npress A\nwait 10\n");
  const SimHarness::Result r = sim.run(quernfold_entry);
  if (r.outcome != SimHarness::ScriptEnd) return "the program stopped: " + r.message;
  // The listing's header: the root's path "/" in white.
  if (!sim.textAt(15, 12, "/", Palette::kWhite).empty()) return "the card's listing is not open";
  std::string first;
  if (DirHandle* root = sdFs ? sdFs->opendir("") : nullptr) {
    if (struct dirent* e = root->readdir()) first = e->d_name;
    root->closedir();
  }
  if (first.empty()) return "";  // an empty card lists nothing
  // The first row, highlighted: its name at (35, 27) in white.
  const std::string text = sim.textAt(35, 27, first.substr(0, 30), Palette::kWhite);
  HostCard::remove();
  return text.empty() ? "" : "the first row does not show \"" + first + "\": " + text;
}

}  // namespace

std::string bootsAndLists(const Device& device) {
  const Child c = inChild([&](std::FILE* report) {
    const std::string why = listsInThisProcess(device);
    std::fputs(why.c_str(), report);
    return why.empty() ? 0 : 1;
  });
  if (c.code != 0 && c.report.empty()) return "the boot died with code " + std::to_string(c.code);
  return c.report;
}

}  // namespace robust
