// What a file on the card is, by its name: the extension in its all-lower-case or all-upper-case
// form, anywhere in the path. The listing's icons, A's action and the file menu's "Open as" ask
// the same questions here.
#pragma once
#include <string>

namespace FileTypes {

inline bool hasType(const std::string& path, const char* lower, const char* upper) {
  return path.find(lower) != std::string::npos || path.find(upper) != std::string::npos;
}

inline bool isPop(const std::string& p) { return hasType(p, ".pop", ".POP"); }
inline bool isBmp(const std::string& p) { return hasType(p, ".bmp", ".BMP"); }
inline bool isDer(const std::string& p) { return hasType(p, ".der", ".DER"); }
inline bool isSound(const std::string& p) {
  return hasType(p, ".raw", ".RAW") || hasType(p, ".snd", ".SND") || hasType(p, ".wav", ".WAV");
}

}  // namespace FileTypes
