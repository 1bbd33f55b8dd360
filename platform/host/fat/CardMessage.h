// What a card operation's result means, in words for the user of the host tools (the card
// tool, the simulator's notes): no result number reaches them.
#pragma once
#include <string>

#include "platform/ff.h"

namespace CardMessage {

// Why an operation on the card failed, as the end of a sentence ("cannot create /a.txt: " +
// reason(r)), with the next step where there is one.
std::string reason(FRESULT r);

}  // namespace CardMessage
