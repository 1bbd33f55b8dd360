// The files a user drops onto the page, copied onto a card image by the card layer with the card
// tool's own rules (platform/host/fat/CardImport.h): the page calls it in a module of its own
// that never starts the program, then starts the program on the card it gives back.
#include <emscripten.h>

#include <string>

#include "platform/fat/FatCard.h"
#include "platform/host/fat/CardImport.h"
#include "platform/host/fat/ImageDevice.h"

namespace {
std::string g_said;
}  // namespace

// Copies hostDir's contents into cardDir ("" = the root) of the image. What the import said, a
// line each: "warning: PATH skipped: WHY" for what the card cannot hold, "error: ..." last when
// it failed.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quernfold_import(const char* imagePath,
                                                             const char* hostDir,
                                                             const char* cardDir) {
  g_said.clear();
  ImageDevice device;
  FatCard card;
  std::string error;
  if (!device.open(imagePath, false, &error)) {
    g_said = "error: " + error + "\n";
    return g_said.c_str();
  }
  const FRESULT r = card.mount(&device);
  if (r != FR_OK) {
    g_said = "error: the card holds no FAT volume (result " + std::to_string(r) + ")\n";
    return g_said.c_str();
  }
  const bool ok = CardImport::importTree(card, hostDir, cardDir, &error,
                                         [](const std::string& path, const std::string& why) {
                                           g_said += "warning: " + path + " skipped: " + why + "\n";
                                         });
  card.unmount();
  if (!ok) g_said += "error: " + error + "\n";
  return g_said.c_str();
}
