// A card tool command line: the command's words and its options. An option is never taken
// for a path: a word that starts with "-" is an option unless it comes after "--".
#pragma once
#include <map>
#include <string>
#include <vector>

struct CardArgs {
  std::vector<std::string> words;            // IMAGE and the paths, in order
  std::map<std::string, std::string> given;  // option -> its value ("" for a flag)

  // The options the command takes: a flag ("-r"), or one that takes a value, with what it
  // needs ("--fat=a type: 12, 16 or 32").
  // False with a message for an unknown option or a missing value.
  bool parse(int argc, char** argv, int first, const std::vector<std::string>& known,
             std::string* error);
  bool has(const std::string& option) const { return given.count(option) != 0; }
  std::string value(const std::string& option) const {
    const auto it = given.find(option);
    return it == given.end() ? "" : it->second;
  }
};
