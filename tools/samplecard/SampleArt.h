// The game icons of the sample POP files, converted from the pixel maps in art/.
#pragma once

// NOLINTBEGIN(readability-identifier-naming): named after their pixel maps' files
namespace SampleArt {
extern const unsigned char Rocket24[];
extern const unsigned char Rocket36[];
extern const unsigned char Mole24[];
extern const unsigned char Star36[];
extern const unsigned char Quern24[];
extern const unsigned char Quern36[];
extern const unsigned char Puzzle24[];
}  // namespace SampleArt
// NOLINTEND(readability-identifier-naming)
