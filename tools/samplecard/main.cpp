// quernfold-samplecard OUTDIR: writes the sample card's content to OUTDIR/files with its
// manifest, and the EEPROM and flash images beside it (eeprom.bin, flash.bin).
#include <cstdio>
#include <exception>

#include "CardWriter.h"
#include "SampleCard.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  try {
    samplecard::CardWriter card(argv[1], samplecard::SampleCard::kFirstStamp);
    samplecard::SampleCard::write(card);
    std::printf("sample card: %d entries in %s/files\n", card.entries(), argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
