// quernfold-sim: runs the program on the simulated device. See SimOptions.h for the command
// line and KeyScript.h for the scripts. Exit codes: 0 the script ended (or `quit`), 2 a bad
// option, script line or state file, 3 the program started another image (start_application),
// 4 a device fault or the frame limit.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include <sys/stat.h>

#include "WindowRun.h"
#include "app/Quernfold.h"
#include "platform/host/CardCheck.h"
#include "platform/host/HostCard.h"
#include "platform/host/SimHarness.h"
#include "platform/host/SimOptions.h"

namespace {

int usageError(const std::string& message) {
  std::fprintf(stderr, "quernfold-sim: %s\n%s", message.c_str(), SimOptions::usage());
  return SimExit::Usage;
}

bool fileExists(const char* path) {
  struct stat st {};
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// A private copy of the sample card, removed at exit.
std::string g_sampleCopy;
void removeSampleCopy() {
  if (!g_sampleCopy.empty()) std::remove(g_sampleCopy.c_str());
}

bool copySampleCard(const std::string& original, std::string* copy, std::string* error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quernfold-card-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  std::FILE* in = std::fopen(original.c_str(), "rb");
  std::FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  bool ok = in && out;
  char buffer[65536];
  for (size_t n; ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
    ok = std::fwrite(buffer, 1, n, out) == n;
  }
  if (in) std::fclose(in);
  if (out && std::fclose(out) != 0) ok = false;
  if (fd >= 0) {
    g_sampleCopy = name.data();
    std::atexit(removeSampleCopy);
  }
  if (!ok) {
    *error = "cannot copy the sample card '" + original + "'";
    return false;
  }
  *copy = g_sampleCopy;
  return true;
}

// Puts the card the options name into the slot. False with a message when it cannot.
bool insertCard(const SimOptions& o, std::string* error) {
  if (o.noCard) return true;
  if (!o.cardDir.empty()) {
    std::vector<std::string> skipped;
    const bool ok = HostCard::insertFolder(o.cardDir, error, &skipped);
    for (const std::string& s : skipped) std::fprintf(stderr, "quernfold-sim: warning: %s\n", s.c_str());
    return ok;
  }
  std::string image = o.card;
  if (image.empty()) {
    // The built-in sample card, once the build has made one. Each run gets its own copy, so
    // that every run starts from the same card.
    const char* sample = std::getenv("QUERNFOLD_SAMPLE_CARD");
    const std::string original = sample ? sample : QUERNFOLD_SAMPLE_CARD;
    if (!fileExists(original.c_str())) return true;
    if (!copySampleCard(original, &image, error)) return false;
  }
  const std::string note = CardCheck::noVolumeNote(image);
  if (!note.empty()) std::fprintf(stderr, "quernfold-sim: %s\n", note.c_str());
  return HostCard::insertImage(image, error);
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  std::string error;
  if (!options.parse(argc, argv, &error)) return usageError(error);
  if (options.help) {
    std::printf("%s%s", SimOptions::usage(), SimOptions::optionHelp());
    return 0;
  }

  // An interactive run (no script, not --headless) opens the window front end where there is
  // a display; without one it runs headless as below.
  if (!options.headless && options.script.empty() && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))) {
    const int code = quernfold_window_run(argc, argv);
    if (code != kNoDisplay) return code;
  }

  SimHarness sim(options.deviceConfig());
  if (!sim.ok()) {
    std::fprintf(stderr, "quernfold-sim: %s\n", sim.error().c_str());
    return SimExit::Usage;
  }
  if (!options.script.empty()) {
    if (!sim.scriptFile(options.script, &error)) return usageError(error);
  } else {
    // No script: a short idle tour, so that a plain start shows the program is alive.
    sim.script("wait 100\n");
    std::fprintf(stderr, "quernfold-sim: no --script given; ran 100 idle frames\n");
  }
  if (!insertCard(options, &error)) {
    std::fprintf(stderr, "quernfold-sim: %s\n", error.c_str());
    return SimExit::Usage;
  }
  sim.setFrameLimit(options.maxFrames);

  const SimHarness::Result r = sim.run(quernfold_entry);
  switch (r.outcome) {
    case SimHarness::Fault:
    case SimHarness::FrameLimit:
      std::fprintf(stderr, "quernfold-sim: %s\n", r.message.c_str());
      break;
    case SimHarness::Returned:
    case SimHarness::ScriptEnd:
    case SimHarness::Quit:
    case SimHarness::StartApplication:
      break;
  }
  return r.exitCode;
}
