/*
 * Turns the simulator's command line into settings and applies them to the simulated device.
 * parse() fills the fields and checks which options go together, and chooseFiles() then falls back
 * to the sample files when no card option was given. deviceConfig(), insertCard() and armFaults()
 * read the result without changing it, so they have to come after both. An empty string or a zero
 * count in a field stands for "not given", and most of the checks here rest on that.
 */
#include "sim/core/SimOptions.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <sys/stat.h>

#include "platform/host/HostCard.h"
#include "platform/host/HostDevice.h"
#include "platform/host/fat/CardSlot.h"
#include "sim/core/CardCheck.h"

// The synopsis, also printed after a bad option. Nothing ties this text to parse(), so a new
// option has to be added here, in optionHelp() and in parse().
const char* SimOptions::usage() {
  return "usage: quernfold-sim [--card IMAGE | --no-card] [--card-dir DIR] [--eeprom FILE]\n"
         "                     [--flash FILE] [--bootrom FILE] [--time EPOCH] [--battery VOLTS]\n"
         "                     [--battery-reference-zero] [--script FILE|-] [--headless]\n"
         "                     [--audio-out FILE.wav] [--max-frames N] [--cost-report FILE]\n"
         "                     [--read-only]\n"
         "                     [--pull-card-at-write K [--pull-mode lost|torn|landed]]\n"
         "                     [--pull-card-at-read K] [--cut-power-at-write K]\n";
}

// The defaults named in this text are plain words: the 3.7 volts, for one, repeats the initial
// value of `battery` in the header and has to be changed along with it.
const char* SimOptions::optionHelp() {
  return "\n"
         "  --card IMAGE        the card image in the slot (bare FAT volume or MBR-partitioned);\n"
         "                      without --card, --card-dir and --no-card the sample card and,\n"
         "                      unless named, its EEPROM and flash (build/sample/), kept\n"
         "  --no-card           the slot is empty\n"
         "  --card-dir DIR      a temporary card made from the host folder DIR; changes made on\n"
         "                      it are not written back to DIR\n"
         "  --eeprom FILE       EEPROM state (4096 bytes), created all zero when missing\n"
         "  --flash FILE        flash state (262144 bytes), created erased (0xFF) when missing\n"
         "  --bootrom FILE      boot-ROM contents (32768 bytes); else a synthetic pattern\n"
         "  --time EPOCH        the clock's start, seconds since 1970 (scripted runs: 1767225600)\n"
         "  --battery VOLTS     battery voltage the ADC reads (3.7)\n"
         "  --battery-reference-zero  the reference input reads 0\n"
         "  --script FILE|-     key script (wait N, press K, hold K N, down K, up K, png F,\n"
         "                      lcd F, fb F, quit); K is LEFT UP RIGHT DOWN A B C\n"
         "  --headless          no window\n"
         "  --audio-out FILE    record what the speaker played to a WAV file\n"
         "  --max-frames N      stop with exit code 6 after N frames\n"
         "  --cost-report FILE  when the run ends, write what it cost the card: sectors read\n"
         "                      and written (FAT and folder sectors among them) and card time,\n"
         "                      for the whole run and for each frame over 20 ms of card time,\n"
         "                      and the most the program held on the heap\n"
         "  --read-only         the card is write-protected: it refuses every write and the\n"
         "                      image stays as it is (also when the image cannot be written)\n"
         "  --pull-card-at-write K  pull the card at its K-th sector write from power-on: that\n"
         "                      write and every transfer after it fail; the card stays pulled\n"
         "  --pull-mode MODE    what that write leaves: lost (nothing, the default), torn (its\n"
         "                      first half) or landed (all of it, though the card says failed)\n"
         "  --pull-card-at-read K  pull the card at its K-th sector read from power-on\n"
         "  --cut-power-at-write K  cut the power at the K-th EEPROM or flash write from\n"
         "                      power-on, which does not land; the run stops with exit code 5\n";
}

namespace {

// A count of transfers from 1 on, or false.
bool transferCount(const std::string& v, uint64_t* out) {
  // Leaves `*out` untouched on failure. Zero is refused because a count of 0 means "no fault" in
  // the fields this fills.
  char* end = nullptr;
  // strtoull sets errno on overflow but never resets it, so an old error would otherwise be taken
  // for this one.
  errno = 0;
  const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
  // The minus sign needs its own test: strtoull accepts "-1" and wraps it to 18446744073709551615
  // without an error. `*end` catches trailing text, as in "12x".
  if (errno || *end || v.empty() || v[0] == '-' || n == 0) return false;
  *out = n;
  return true;
}

}  // namespace

// The return value says only whether the option belongs to this group; whether its value was good
// is told by `error` alone, which the caller has to look at after a true.
bool SimOptions::faultOption(const std::string& opt, const std::function<bool(std::string*)>& value,
                             std::string* error) {
  // Null stands for --pull-mode, the one option of the group that takes a word and not a count, or
  // for an option that is not a fault at all.
  uint64_t* count = opt == "--pull-card-at-write"   ? &pullCardAtWrite
                    : opt == "--pull-card-at-read"  ? &pullCardAtRead
                    : opt == "--cut-power-at-write" ? &cutPowerAtWrite
                                                    : nullptr;
  if (count == nullptr && opt != "--pull-mode") return false;
  // Cleared first, since the caller reads any text left in here as a bad value.
  error->clear();
  std::string v;
  // True although the value is missing: value() has already put its message in `error`.
  if (!value(&v)) return true;
  if (count == nullptr) {
    if (v != "lost" && v != "torn" && v != "landed")
      *error = "option --pull-mode: '" + v + "' is none of lost, torn and landed";
    pullMode = v;
  } else if (!transferCount(v, count)) {
    *error = "option " + opt + ": '" + v + "' is not a count of writes or reads from 1";
  }
  return true;
}

// Takes the options in any order; when one is repeated, the later value replaces the earlier.
// Stops at the first bad option, with the fields before it already set.
bool SimOptions::parse(int argc, const char* const* argv, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    // Fetches the current option's value and moves `i` past it, so the loop doesn't read the value
    // as an option. An empty value is refused because the fields use the empty string for "not
    // given". A leading dash is let through, which "--script -" needs.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc || std::string(argv[i + 1]).empty()) {
        *error = "option " + opt + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (opt == "--card") {
      if (!value(&card)) return false;
    } else if (opt == "--no-card") {
      noCard = true;
    } else if (opt == "--card-dir") {
      if (!value(&cardDir)) return false;
    } else if (opt == "--eeprom") {
      if (!value(&eeprom)) return false;
    } else if (opt == "--flash") {
      if (!value(&flash)) return false;
    } else if (opt == "--bootrom") {
      if (!value(&bootrom)) return false;
    } else if (opt == "--time") {
      if (!value(&v)) return false;
      char* end = nullptr;
      errno = 0;
      const long long t = std::strtoll(v.c_str(), &end, 10);
      if (errno || *end || t < 0) {
        *error = "option --time: '" + v + "' is not a number of seconds since 1970";
        return false;
      }
      time = t;
    } else if (opt == "--battery") {
      if (!value(&v)) return false;
      char* end = nullptr;
      const double b = std::strtod(v.c_str(), &end);
      // Written as a negated range so that "nan" is refused too: every comparison with NaN is
      // false. An overflowing number becomes infinity and fails the upper bound.
      if (*end || !(b >= 0.0 && b <= 5.34)) {
        *error = "option --battery: '" + v + "' is not a voltage from 0 to 5.34";
        return false;
      }
      battery = b;
    } else if (opt == "--battery-reference-zero") {
      referenceZero = true;
    } else if (opt == "--script") {
      if (!value(&script)) return false;
    } else if (opt == "--headless") {
      headless = true;
    } else if (opt == "--audio-out") {
      if (!value(&audioOut)) return false;
    } else if (opt == "--max-frames") {
      if (!value(&v)) return false;
      char* end = nullptr;
      errno = 0;
      const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
      // 0 passes here, unlike in transferCount(), and equals the default of maxFrames.
      if (errno || *end || v[0] == '-') {
        *error = "option --max-frames: '" + v + "' is not a frame count";
        return false;
      }
      maxFrames = n;
    } else if (opt == "--cost-report") {
      if (!value(&costReport)) return false;
    } else if (opt == "--read-only") {
      // Which card this applies to is checked after the loop, once all options are known.
      readOnly = true;
    } else if (faultOption(opt, value, error)) {
      if (!error->empty()) return false;
    } else if (opt == "--help" || opt == "-h") {
      help = true;
    } else {
      *error = "unknown option '" + opt + "'";
      return false;
    }
  }
  // The checks on combinations wait until here because the options may come in any order. An
  // explicit "--pull-mode lost" passes alone, being the same as the default.
  if (pullMode != "lost" && pullCardAtWrite == 0) {
    *error = "option --pull-mode needs --pull-card-at-write";
    return false;
  }
  if (!card.empty() && noCard) {
    *error = "options --card and --no-card exclude each other";
    return false;
  }
  if (!cardDir.empty() && (noCard || !card.empty())) {
    *error = "option --card-dir excludes --card and --no-card";
    return false;
  }
  // Neither --card nor --card-dir is fine here: chooseFiles() then picks the sample image, which
  // can be write-protected like any other.
  if (readOnly && (noCard || !cardDir.empty())) {
    *error = "option --read-only is for a card image (--card, or the sample card)";
    return false;
  }
  return true;
}

// Has to run after parse(), whose exclusion checks take a filled `card` for a --card option, and
// before deviceConfig(), which copies the EEPROM and flash paths set here.
bool SimOptions::chooseFiles(const std::string& sampleDir, std::string* error) {
  // With a card option given, or an empty slot, the sample's EEPROM and flash stay out of the run
  // as well.
  if (!card.empty() || !cardDir.empty() || noCard) return true;
  card = sampleDir + "/card.img";
  if (eeprom.empty()) eeprom = sampleDir + "/eeprom.bin";
  if (flash.empty()) flash = sampleDir + "/flash.bin";
  struct stat st {};
  if (stat(card.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = "no sample card at " + card + " (cmake --build build --target samplecard makes it)";
    return false;
  }
  return true;
}

// The notes are handed over even when the insertion fails, so a caller can print them ahead of the
// error.
bool SimOptions::insertCard(std::string* error, std::vector<std::string>* notes) const {
  if (noCard) return true;
  std::vector<std::string> said;
  bool ok;
  if (!cardDir.empty()) {
    ok = HostCard::insertFolder(cardDir, error, &said);
    for (std::string& s : said) s = "warning: " + s;
  } else {
    // Asked before the insertion, so this note comes ahead of whatever insertImage() reports.
    const std::string note = CardCheck::noVolumeNote(card);
    if (!note.empty()) said.push_back(note);
    std::string notice;
    ok = HostCard::insertImage(card, error, readOnly, &notice);
    if (!notice.empty()) said.push_back(notice);
    struct stat st {};
    // The hint to create an image is added only when nothing exists at that path. lstat looks at
    // the link itself, so a symbolic link with a missing target gets no hint.
    if (!ok && lstat(card.c_str(), &st) != 0 && errno == ENOENT)
      *error += "; make one with: " + CardCheck::createCommand(card);
  }
  if (notes) notes->insert(notes->end(), said.begin(), said.end());
  return ok;
}

// Asks the card layer rather than `readOnly`, so it also covers an image that was write-protected
// without the option.
std::string SimOptions::cardEndNote() const {
  if (!HostCard::writeProtected()) return "";
  const uint64_t refused = HostCard::refusedWrites();
  return "the card was write-protected: " + std::to_string(refused) +
         (refused == 1 ? " write was" : " writes were") + " refused, nothing was written to " +
         card;
}

// Copies the paths as they stand; an option not given arrives as an empty path.
DeviceConfig SimOptions::deviceConfig() const {
  DeviceConfig c;
  c.eepromPath = eeprom;
  c.flashPath = flash;
  c.bootRomPath = bootrom;
  // Tests whether a time was given, not its value, so "--time 0" starts the clock at 1970.
  if (time) {
    c.epoch = *time;
  } else if (script.empty()) {
    c.epoch = static_cast<int64_t>(std::time(nullptr));
  } else {
    c.epoch = HostDevice::kScriptedEpoch;
  }
  c.batteryVolts = battery;
  c.referenceZero = referenceZero;
  c.audioOutPath = audioOut;
  return c;
}

// The card faults need a card in the slot, while the power cut counts EEPROM and flash writes and
// is armed without one too.
void SimOptions::armFaults() const {
  if (HostCard::hasCard()) {
    // This local hides the member `card`, which is the image path.
    ImageDevice& card = CardSlot::instance().device();
    const BlockDevice::Cut cut = pullMode == "torn"     ? BlockDevice::kTorn
                                 : pullMode == "landed" ? BlockDevice::kLanded
                                                        : BlockDevice::kLost;
    if (pullCardAtWrite) card.failWriteAfter(pullCardAtWrite, cut);
    if (pullCardAtRead) card.failReadAfter(pullCardAtRead);
  }
  if (cutPowerAtWrite) HostDevice::cutPowerAtWrite(cutPowerAtWrite);
}

// Follows parse()'s rule that a pull mode needs a write count. Write 3 with mode torn gives
// "--pull-card-at-write 3 --pull-mode torn"; the default mode is left out.
std::string SimOptions::faultArguments() const {
  std::string s;
  if (pullCardAtWrite) s += " --pull-card-at-write " + std::to_string(pullCardAtWrite);
  if (pullCardAtWrite && pullMode != "lost") s += " --pull-mode " + pullMode;
  if (pullCardAtRead) s += " --pull-card-at-read " + std::to_string(pullCardAtRead);
  if (cutPowerAtWrite) s += " --cut-power-at-write " + std::to_string(cutPowerAtWrite);
  // Each part starts with a space, so the first one is cut off. The empty case is kept apart
  // because substr(1) throws on an empty string.
  return s.empty() ? s : s.substr(1);
}
