// The file information dialogs: any file or folder (size, short name, time stamp,
// attributes), a POP game (name, author, size, icon, description, the way to its
// screenshots), a loader image (version, size, the way to its installation).
#pragma once
#include <cstdint>
#include <string>

namespace Popup {

// A size in kilobytes with one digit after the point: "1.5 KB". The digit is the remainder's
// tenth by integer division (remainder / 102), at most 9.
std::string sizeText(uint32_t bytes);

// Modal until A or B. When the file status cannot be read, an error dialog with the code.
void fileInfo(const std::string& path);

// True when the user asks for the screenshots (A): the POP file then stays open in the POP
// reader. False when closed (B) or when the file cannot be opened (after an error dialog).
bool PopInfo(const std::string& path);

// True when the user asks to install the image (A); false when closed (B) or when the file
// cannot be opened (then nothing is drawn).
bool LoaderInfo(const std::string& path);

}  // namespace Popup
