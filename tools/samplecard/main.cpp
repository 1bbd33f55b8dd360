// quernfold-samplecard OUTDIR [SIZE_MIB]: writes the sample card's content to OUTDIR/files
// with its manifest, the EEPROM and flash images beside it (eeprom.bin, flash.bin), and the
// card image OUTDIR/card.img (SIZE_MIB, 64 when not given).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "CardWriter.h"
#include "SampleCard.h"
#include "SampleCardImage.h"

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::printf(
        "usage: %s OUTDIR [SIZE_MIB]\n"
        "Writes the sample card's content to OUTDIR/files with its manifest, eeprom.bin and\n"
        "flash.bin, and the FAT32 card image OUTDIR/card.img (33 to 4096 MiB, 64 by default).\n",
        argv[0]);
    return 0;
  }
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s OUTDIR [SIZE_MIB]\n", argv[0]);
    return 2;
  }
  const unsigned sizeMiB = argc == 3 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 64;
  if (sizeMiB < 33 || sizeMiB > 4096) {
    std::fprintf(stderr, "%s: the card is FAT32: 33 to 4096 MiB\n", argv[0]);
    return 2;
  }
  try {
    samplecard::CardWriter card(argv[1], samplecard::SampleCard::kFirstStamp);
    samplecard::SampleCard::write(card);
    std::string error;
    if (!samplecard::SampleCardImage::build(card, std::string(argv[1]) + "/card.img", sizeMiB,
                                            &error)) {
      std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
      return 1;
    }
    std::printf("sample card: %zu entries in %s/card.img\n", card.entries().size(), argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
