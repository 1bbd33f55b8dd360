// The application's bitmaps: byte width, byte height, then two 4-bit pixels per byte (left
// pixel in the high nibble), index 9 transparent. Drawn with Display::drawBitmap. The pixel
// maps are under art/icons/ and are converted into these arrays at build time.
#pragma once

// NOLINTBEGIN(readability-identifier-naming): the bitmaps are named by
// family and name, as the screens speak of them
namespace Icons {

// 48 x 48: the five main-menu tiles.
namespace MainMenu {
extern const unsigned char SDCard[];
extern const unsigned char EEPROM[];
extern const unsigned char Settings[];
extern const unsigned char Help[];
extern const unsigned char About[];
}  // namespace MainMenu

// 24 x 24: file types of the card listing.
namespace Files {
extern const unsigned char Folder[];
extern const unsigned char File[];
extern const unsigned char Bin[];
extern const unsigned char PokiBin[];
extern const unsigned char Snd[];
extern const unsigned char Wav[];
extern const unsigned char Txt[];
extern const unsigned char Rom[];
extern const unsigned char Der[];
extern const unsigned char Bmp[];
extern const unsigned char Pop[];
}  // namespace Files

// 16 x 16, black on transparent (Cookie adds orange): the EEPROM manager rows and cookies.
namespace EEPROM {
extern const unsigned char CookiesManager[];
extern const unsigned char Backup[];
extern const unsigned char Restore[];
extern const unsigned char Format[];
extern const unsigned char HexEdit[];
extern const unsigned char Cookie[];
}  // namespace EEPROM

// 16 x 16, black on transparent: the settings list rows.
namespace Settings {
extern const unsigned char Pokitto[];
extern const unsigned char Quernfold[];
extern const unsigned char JumpToLoader[];
extern const unsigned char SDBenchmark[];
}  // namespace Settings

// 8 x 8, black on transparent: the icon columns of the file and cookie menus.
namespace Actions {
extern const unsigned char Info[];
extern const unsigned char Open[];
extern const unsigned char Copy[];
extern const unsigned char Move[];
extern const unsigned char DeleteFile[];
extern const unsigned char Rename[];
extern const unsigned char NewFile[];
extern const unsigned char NewFolder[];
extern const unsigned char Restore[];
extern const unsigned char Backup[];
extern const unsigned char Delete[];
}  // namespace Actions

// 36 x 36, fully opaque: the About screen.
namespace About {
extern const unsigned char Icon36[];
}  // namespace About

}  // namespace Icons

// 64 x 12: the start-up splash, drawn on a dark grey screen.
extern const unsigned char authorLogo[];
// NOLINTEND(readability-identifier-naming)
