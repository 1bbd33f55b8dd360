/*
 * Sorts the arguments from first on into words and given, checking each option against the list
 * the command takes; the first bad option ends the parse, with what came before it already stored.
 */
#include "tools/card/CardArgs.h"

#include <algorithm>

bool CardArgs::parse(int argc, char** argv, int first, const std::vector<std::string>& known,
                     std::string* error) {
  bool optionsEnd = false;
  for (int i = first; i < argc; ++i) {
    const std::string a = argv[i];
    // "-1" is a (bad) number, not an option.
    if (optionsEnd || a.size() < 2 || a[0] != '-' || (a[1] >= '0' && a[1] <= '9')) {
      words.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnd = true;
      continue;
    }
    if (std::find(known.begin(), known.end(), a) != known.end()) {
      given[a] = "";
      continue;
    }
    // Short flags together ("-lR").
    if (a[1] != '-' && std::all_of(a.begin() + 1, a.end(), [&](char c) {
          return std::find(known.begin(), known.end(), std::string{'-', c}) != known.end();
        })) {
      for (size_t k = 1; k < a.size(); ++k) given[std::string{'-', a[k]}] = "";
      continue;
    }
    // An entry such as "--fat=a type: 12, 16 or 32" matches "--fat" by its text up to "="; the
    // rest completes the message for a missing value.
    const auto withValue = std::find_if(known.begin(), known.end(), [&](const std::string& k) {
      return k.size() > a.size() && k.compare(0, a.size(), a) == 0 && k[a.size()] == '=';
    });
    if (withValue == known.end()) {
      *error = "unknown option '" + a + "'";
      return false;
    }
    if (i + 1 >= argc) {
      *error = a + " needs " + withValue->substr(a.size() + 1);
      return false;
    }
    // The next argument is the value whatever it looks like, even "--".
    given[a] = argv[++i];
  }
  return true;
}
