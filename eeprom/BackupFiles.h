// The backup files of the EEPROM tools on the card: a numbered name that is not taken yet,
// and the choice of a file to restore from a folder.
#pragma once
#include <string>

namespace BackupFiles {

// The most files a choice offers.
constexpr unsigned kMaxListed = 10;

// prefix + n (at least two digits) + suffix for the first n = 0, 1, 2, ... whose file cannot
// be opened, so the gaps left by deleted backups are filled first.
std::string firstFreeName(const std::string& prefix, const char* suffix);

// "Searching for files..", then the first MAX_LISTED entries of `folder` (in on-card order)
// that have the archive attribute and whose full path contains `lower` or else `upper` (the
// extension in one case, anywhere in the path), offered in a menu "Choose a file". True with
// the chosen file's full path; false when the folder cannot be opened (said in an error), no
// file is found (said in an info box "Restoring" with `noneFound` and the folder) or the menu
// is cancelled.
bool choose(const char* folder, const char* lower, const char* upper, const char* noneFound,
            std::string* path);

}  // namespace BackupFiles
