// The sample card's POP game files, complete ones and damaged ones, with screenshots drawn
// in code.
#pragma once
#include <string>
#include <vector>

#include "Bytes.h"
#include "Canvas.h"

namespace samplecard {

class SampleGames {
 public:
  struct Game {
    std::string fileName;
    Bytes file;
  };
  // The playable sample games, in the order they go on the card.
  static std::vector<Game> games();
  // Damaged POP files that show how the reader copes.
  static std::vector<Game> damaged();

  // Screenshot n (from 0) of the Rocket Rescue game: a rocket over a planet, "SHOT n+1".
  static Canvas rocketScreen(int n);
  static Canvas moleScreen(int n);
  static Canvas quernScreen();
};

}  // namespace samplecard
