// The settings menu: a list of five tools. The device settings and the SD benchmark open as
// sub-screens in its place (B there goes back to this list); jumping to the loader and dumping
// the boot ROM run at once. B in the list goes back to the main menu.
#pragma once
#include <cstdint>

class PokittoSettings;
class SDBench;

class Settings {
 public:
  enum Item : uint32_t {
    POKITTO_SETTINGS,
    QUERNFOLD_SETTINGS,
    JUMP_TO_LOADER,
    DUMP_BOOT_ROM,
    SD_BENCHMARK
  };
  static constexpr uint32_t kItemCount = 5;
  enum SubScreen : uint32_t { OWN_MENU = 0, POKITTO = 1, BENCHMARK = 3 };

  // The loader's header: this signature word, looked for at these flash addresses in this
  // order; the word 8 bytes after it is the address of the loader's vector table.
  static constexpr uint32_t kLoaderSignature = 0xB007AB1E;
  static constexpr uint32_t kLoaderHeaderPlaces[4] = {0x3FFF4, 0x3FF04, 0x3FE04, 0x3F004};
  static constexpr uint32_t kLoaderVectorsOffset = 8;
  // The file name for the loader goes to the RAM bank at 0x20000000, which holds 2 KB.
  static constexpr uint32_t kLoaderNameSpace = 0x800;
  static constexpr const char* kBootRomPath = "/Quernfold/BootRom.bin";
  static constexpr uint32_t kBootRomChunk = 256;

  // Deletes the sub-screen it still hosts (a run of the simulator may end with one open).
  ~Settings();

  bool update();
  void draw();

  // Hands the chip to the installed loader with `fileName` (null: an empty name) for it to
  // start; returns false, after an error dialog, only when no loader is installed or its
  // vector table does not lie in the loader's area.
  static bool jumpToLoader(const char* fileName);
  // Writes the 32 KB boot ROM to BOOT_ROM_PATH in 256-byte chunks with a progress bar; the
  // file is rewritten in place, not emptied first. False when the file cannot be opened (after
  // an error dialog) or a chunk is not written whole.
  static bool dumpBootRom();

  uint32_t openSubScreen() const { return subScreen; }
  uint32_t selectedItem() const { return selected; }

 private:
  void act();

  uint32_t subScreen = OWN_MENU;
  PokittoSettings* pokittoSettings = nullptr;
  SDBench* sdBench = nullptr;
  uint32_t selected = POKITTO_SETTINGS;
};
