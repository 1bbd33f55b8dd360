// Puts the sample card's content into a card image: formats it FAT32 (mkfs.fat, with a fixed
// volume id and label), then writes the entries through the simulator's own FAT layer in
// on-card order, each with its time stamp, and marks the read-only ones (mattrib). The image
// is built beside its final name and moved into place only when complete.
#pragma once
#include <string>
#include <vector>

#include "CardWriter.h"

namespace samplecard {

class SampleCardImage {
 public:
  // False with a message when a tool or a write fails.
  static bool build(const CardWriter& content, const std::string& imagePath, unsigned sizeMiB,
                    std::string* error);
};

}  // namespace samplecard
