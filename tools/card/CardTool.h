// The card tool's commands (quernfold-card COMMAND ...), each given its command line after the
// command's name. Exit codes: 0 done, 1 the work failed or left entries out, 2 a bad command
// line or an image another program has open for writing.
#pragma once
#include <string>

#include "platform/fat/FatCard.h"
#include "platform/host/fat/ImageDevice.h"
#include "tools/card/CardArgs.h"

namespace CardTool {

struct Command {
  const char* name;
  const char* usage;  // the words after "quernfold-card NAME"
  const char* help;   // what it does, lines of two leading blanks
  int (*run)(const CardArgs& args);
  const char* options;  // what CardArgs::parse knows, separated by '|'
};
// Every command, in the order --help lists them; the end has a null name.
extern const Command kCommands[];

// A card image opened and mounted for a command.
struct Mounted {
  ImageDevice device;
  FatCard card;
};

// 0 with the card mounted; else the exit code, the reason said on stderr: 2 when another
// program has the image open for writing, 1 for the rest (no image, no FAT volume).
int mount(const std::string& image, bool readOnly, Mounted* out);
// `text` as a terminal may show it: control bytes (ESC, BEL, a line break in a name) written as
// \xNN, so that a name on a card or a host can neither move the cursor nor break a line.
std::string printable(const std::string& text);
// The message on stderr ("quernfold-card: ..."), its control bytes escaped; returns 1.
int fail(const std::string& message);
// The message and the command's usage on stderr; returns 2.
int usage(const std::string& command, const std::string& message);
// A path on the card as the layer takes it: "/" first, no "/" at the end ("/" for the root).
std::string cardPath(const std::string& path);
// Whether `path` names the root.
bool isRoot(const std::string& path);
// What `path` is on the card (the root a folder): FR_OK with its entry.
[[nodiscard]] FRESULT statPath(FatCard& card, const std::string& path, FatStat* out);

int create(const CardArgs& args);
int info(const CardArgs& args);
int import(const CardArgs& args);
int put(const CardArgs& args);
int get(const CardArgs& args);
int cat(const CardArgs& args);
int list(const CardArgs& args);
int makeFolder(const CardArgs& args);
int remove(const CardArgs& args);
int move(const CardArgs& args);

}  // namespace CardTool
