// A look at a card image before the simulated device gets it: whether it holds a FAT volume.
// The device runs on any card all the same (the program shows its own error); the front ends
// tell the user once why, and how to make a card that works.
#pragma once
#include <string>

namespace CardCheck {

// Empty when the image holds a volume the card layer mounts; otherwise the note for the user:
// the image holds no FAT volume, and the card tool's command that makes one.
std::string noVolumeNote(const std::string& imagePath);
// The card tool's command that makes a new card image at imagePath.
std::string createCommand(const std::string& imagePath);

}  // namespace CardCheck
