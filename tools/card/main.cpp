// quernfold-card: makes card images for the simulator and works on their files and folders.
// The commands are in CardTool.h; `quernfold-card --help` and `quernfold-card COMMAND --help`
// explain them. Exit codes: 0 done, 1 the work failed or left entries out, 2 a bad command
// line or an image another program has open for writing.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/card/CardArgs.h"
#include "tools/card/CardTool.h"

namespace {

using CardTool::Command;
using CardTool::kCommands;

void printUsage(std::FILE* out) {
  const char* lead = "usage:";
  for (const Command* c = kCommands; c->name; ++c) {
    std::fprintf(out, "%-6s quernfold-card %s %s\n", lead, c->name, c->usage);
    lead = "";
  }
}

void printHelp() {
  printUsage(stdout);
  std::printf("\n");
  for (const Command* c = kCommands; c->name; ++c) std::printf("%s\n%s", c->name, c->help);
  std::printf(
      "\nCARDPATH is a path on the card (\"/Games/a.pop\"; the root is \"/\"). A word after \"--\" "
      "is\n"
      "a path even when it starts with \"-\". Exit codes: 0 done, 1 the work failed or left\n"
      "entries out, 2 a bad command line or an image another program has open for writing\n"
      "(the simulator and this tool lock an image they write; mtools does not).\n");
}

std::vector<std::string> optionsOf(const Command& c) {
  std::vector<std::string> known;
  std::string all = c.options;
  for (size_t start = 0; start < all.size();) {
    size_t bar = all.find('|', start);
    if (bar == std::string::npos) bar = all.size();
    known.push_back(all.substr(start, bar - start));
    start = bar + 1;
  }
  return known;
}

}  // namespace

int main(int argc, char** argv) {
  const Command* command = nullptr;
  for (const Command* c = kCommands; argc > 1 && c->name; ++c) {
    if (std::strcmp(argv[1], c->name) == 0) command = c;
  }
  bool help = false;
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
    help = help || std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
  if (help && command) {
    std::printf("usage: quernfold-card %s %s\n\n%s", command->name, command->usage, command->help);
    return 0;
  }
  if (help) {
    printHelp();
    return 0;
  }
  if (!command) {
    if (argc > 1) std::fprintf(stderr, "quernfold-card: unknown command '%s'\n", argv[1]);
    printUsage(stderr);
    return 2;
  }
  CardArgs args;
  std::string error;
  if (!args.parse(argc, argv, 2, optionsOf(*command), &error))
    return CardTool::usage(command->name, error);
  return command->run(args);
}
