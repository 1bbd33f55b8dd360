// A card image in the slot with `sdFs` set, for tests that go through the application's
// interface; the clock and the cost sink are fixed so results repeat.
#pragma once
#include <memory>
#include <string>

#include "platform/SDFileSystem.h"
#include "tests/support/CardImage.h"

using support::CardImage;

class CardSession {
 public:
  CardSession(int fat, int sizeMiB, bool partitioned = false, int sectorsPerCluster = 0);
  ~CardSession();
  CardImage& image() { return image_; }
  // Takes the card out and puts it back: after mtools changed the image behind the layer.
  void reload();

  // Writes a whole file with the given flags; false when open or a write fails.
  static bool put(const std::string& path, const std::string& bytes, int flags = 0x602);
  static std::string get(const std::string& path);
  // Every name in the folder, in on-card order.
  static std::string list(const std::string& path);

  // 2026-03-14 15:09:26 UTC.
  static constexpr long kNow = 1773500966;

 private:
  CardImage image_;
  std::unique_ptr<SDFileSystem> fs_;
};
