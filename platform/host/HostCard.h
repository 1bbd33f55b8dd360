// The simulated card slot: which card image sits in it.
#pragma once
#include <string>

namespace HostCard {

// Puts the card image file in the slot (opened for reading and writing). False with a message
// when the file cannot be opened; the slot then answers like one without a card.
bool insertImage(const std::string& imagePath, std::string* error);
// Puts a card made from a host folder in the slot (its files and folders as the card's).
// Optional: the simulator's --card-dir uses it when the card library provides it.
bool insertDirectory(const std::string& directory, std::string* error);
// Empties the slot: the card initialisation fails (card type 4).
void remove();

}  // namespace HostCard
