#include "sim/core/CardCheck.h"

#include <filesystem>

#include "platform/fat/FatCard.h"
#include "platform/fat/FatHooks.h"
#include "platform/ff.h"
#include "platform/host/fat/CardMessage.h"
#include "platform/host/fat/ImageDevice.h"

namespace {

// The card tool beside the running simulator (both are built into one folder), else its name.
std::string cardTool() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto tool = exe.parent_path() / "quernfold-card";
    if (std::filesystem::exists(tool, ec)) return tool.string();
  }
  return "quernfold-card";
}

}  // namespace

namespace CardCheck {

std::string createCommand(const std::string& imagePath) {
  return cardTool() + " create " + imagePath + " 64";
}

std::string noVolumeNote(const std::string& imagePath) {
  ImageDevice device;
  std::string error;
  // An image that cannot be opened is reported by the slot itself.
  if (!device.open(imagePath, true, &error)) return "";
  // The host's look, before the device has the card: its reads take none of the device's time
  // (a run with the note starts at the same device time as one without).
  const FatHooks::CostFn sink = FatHooks::costSink();
  FatHooks::setCostSink(nullptr);
  FatCard card;
  const FRESULT r = card.mount(&device);
  card.unmount();
  FatHooks::setCostSink(sink);
  if (r == FR_OK) return "";
  return imagePath + " holds no FAT volume" +
         (r == FR_NO_FILESYSTEM ? "" : " (" + CardMessage::reason(r) + ")") +
         "; the program runs with it as the device would. Make a card image with: " + cardTool() +
         " create NEW.img 64 (and import a folder onto it with: " + cardTool() +
         " import NEW.img FOLDER)";
}

}  // namespace CardCheck
