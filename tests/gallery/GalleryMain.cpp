// Puts the gallery of screens together after the tests have run: screens_gallery DIR.
#include <cstdio>
#include <string>

#include "tests/gallery/GalleryPage.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screens_gallery DIR\n");
    return 2;
  }
  std::string error;
  int pictures = 0;
  if (!GalleryPage::assemble(argv[1], &error, &pictures)) {
    std::fprintf(stderr, "screens_gallery: %s\n", error.c_str());
    return 1;
  }
  std::printf("The screens: %s/index.html (%d pictures)\n", argv[1], pictures);
  return 0;
}
