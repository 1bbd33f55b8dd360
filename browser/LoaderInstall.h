// Installing a loader image from the card into the loader's area at the top of flash, page by
// page through the kit, with the erase notice, a progress bar and the result.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Flash.h"

class FileHandle;

class LoaderInstall {
 public:
  // The loader's area: the last 32 KB sector of flash.
  static constexpr uint32_t kAreaStart = kLoaderAreaStart;
  static constexpr uint32_t kAreaEnd = kFlashSize;
  // The kit erases before it programs a page only at a sector's first page (here the area's
  // start) and at this page, before which it erases the whole area.
  static constexpr uint32_t kAreaErasingPage = 0x39000;
  // The image ends with its version and its flash start address.
  static constexpr uint32_t kTrailerSize = 8;

  // Shows the loader's information and, on the user's consent, writes it into flash. False
  // when the file cannot be opened after the consent: the browser is then left.
  static bool install(const std::string& path);

  // Told where an installation stands: before the first page is written (and the area
  // erased) with 0, and before each page after it with the bytes written so far.
  using Progress = void (*)(uint32_t written, uint32_t total);
  // The installation of an open image, without a screen of its own: what install does
  // between the user's consent and the result shown, telling `progress` (null: nobody) how far
  // it got. "" when the image stands in flash, else what to tell the user: why it was refused
  // (then nothing was written) or what failed. The caller closes the file.
  static std::string flashFrom(FileHandle* file, Progress progress);

  // Why an image of `size` bytes for `start` may not be written, or "" when it may: it must
  // start on a page of the loader's area, hold at least its trailer, end inside the flash,
  // and not run from below the erasing page over it.
  static std::string refusal(uint32_t start, uint32_t size);

 private:
  // Makes the kit erase the whole area, with the page buffer given; false when the write fails.
  static bool eraseArea(uint8_t* page);
};
