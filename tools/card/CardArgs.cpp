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
    given[a] = argv[++i];
  }
  return true;
}
