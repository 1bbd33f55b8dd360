/*
 * Composes POP game files in memory, each from its own PopWriter: text records, icons and
 * screenshots go in first, then finish() adds the program image and takes the bytes. The
 * screenshots are drawn on a Canvas from fixed numbers and seeds, so each run draws the same
 * pixels. damaged() takes a writer's bytes without a program image and then appends hand-made
 * records or cuts the end off, except for one file made wholly by hand. Art or screenshots that
 * the writer refuses end in an exception.
 */
#include "SampleGames.h"

#include "PopWriter.h"
#include "ProgramImage.h"
#include "SampleArt.h"
#include "ui/Palette.h"

#include <stdexcept>

namespace samplecard {

namespace {

// The size addShot() needs; every screen below is drawn on a canvas of kW x kH.
constexpr int kW = 220, kH = 176;

// A program bitmap (width, height, two pixels a byte) as one palette index per pixel.
std::vector<uint8_t> indices(const unsigned char* bitmap) {
  // The high four bits are the left pixel: a byte 0x3A gives 3, then 10. A 24 x 24 bitmap has 288
  // bytes after its two size bytes and yields 576 indices.
  std::vector<uint8_t> out;
  const size_t bytes = size_t(bitmap[0]) * bitmap[1] / 2;
  for (size_t i = 0; i < bytes; ++i) {
    out.push_back(bitmap[2 + i] >> 4);
    out.push_back(bitmap[2 + i] & 0x0F);
  }
  return out;
}

void addIcon(PopWriter& pop, const unsigned char* bitmap) {
  // Only the width picks the record kind; a bitmap of any other width goes to addIcon36(), whose
  // refusal becomes the exception.
  const bool ok = bitmap[0] == 24 ? pop.addIcon24(indices(bitmap)) : pop.addIcon36(indices(bitmap));
  if (!ok) throw std::invalid_argument("a POP icon is 24 x 24 or 36 x 36");
}

void addShot(PopWriter& pop, const Canvas& shot) {
  if (!pop.addScreenshot(shot.toRgb565())) throw std::invalid_argument("a screenshot is 220 x 176");
}

// Call this last for a game, since the bytes are taken as soon as the image is set.
Bytes finish(PopWriter& pop, const Bytes& image) {
  pop.setImage(image);
  return pop.bytes();
}

void stars(Canvas& c, unsigned seed) {
  for (int i = 0; i < 60; ++i) {
    // A linear congruential step that relies on unsigned wrap-around. Its lowest bits repeat after
    // short periods, so the shift by 8 drops them before the remainder is taken.
    seed = seed * 1103515245u + 12345u;
    int x = int((seed >> 8) % kW);
    seed = seed * 1103515245u + 12345u;
    int y = int((seed >> 8) % kH);
    // Every third star is bluish, 20 of the 60.
    c.set(x, y, (i % 3) ? 0xFFFFFF : 0x80C0FF);
  }
}

// Called last by each screen, so that the black strip covers whatever was drawn in the top 9 rows.
// The 26 pixels at the right hold "SHOT " and one digit at 4 pixels a character.
void hud(Canvas& c, const std::string& left, int shot) {
  c.fillRect(0, 0, kW, 9, 0x000000);
  c.drawText(2, 2, left, 0xFFE060, 1);
  c.drawText(kW - 26, 2, "SHOT " + std::to_string(shot), 0xFFFFFF, 1);
}

}  // namespace

Canvas SampleGames::rocketScreen(int n) {
  Canvas c(kW, kH, 0x000820);
  // A seed of its own gives each screenshot a different sky: 7, 8 and 9 for the three that games()
  // asks for.
  stars(c, 7u + unsigned(n));
  // The centre lies below the 176 rows, so only the planet's cap shows, from row 110 down. It
  // moves 40 pixels left per shot while the rocket moves 50 right and 30 up.
  c.fillCircle(170 - 40 * n, 200, 90, 0x406080);
  c.fillCircle(150 - 40 * n, 185, 20, 0x305070);
  c.drawBitmap(30 + 50 * n, 110 - 30 * n, SampleArt::Rocket36, popPalette, 2, 4, true);
  c.fillRect(180, 30 + 20 * n, 10, 6, 0xF0F0F0);  // a stranded astronaut's capsule
  hud(c, "SCORE " + std::to_string(1200 * (n + 1)), n + 1);
  return c;
}

Canvas SampleGames::moleScreen(int n) {
  Canvas c(kW, kH, 0x6B4423);
  c.gradient(0, 9, kW, 30, 0x60A0E0, 0xB0E0FF);
  c.fillRect(0, 39, kW, 5, 0x308030);
  // The remainder staggers the tunnels over three depths: for n = 0 they start at rows 60, 80,
  // 100, 60 and 80.
  for (int i = 0; i < 5; ++i) c.fillRect(20 + 40 * i, 60 + 20 * ((i + n) % 3), 30, 12, 0x3A2410);
  // The shaft begins under the grass at row 44 and ends at row 60 + 20n, 10 rows above the spot
  // where the mole is drawn.
  c.fillRect(20 + 40 * n, 44, 12, 16 + 20 * n, 0x3A2410);
  for (int i = 0; i < 6; ++i) c.fillCircle(15 + 37 * i, 130 + 10 * ((i * 7 + n) % 3), 4, 0xFFD700);
  c.drawBitmap(14 + 40 * n, 70 + 20 * n, SampleArt::Mole24, popPalette, 2, 13, true);
  hud(c, "GOLD " + std::to_string(3 + 4 * n), n + 1);
  return c;
}

Canvas SampleGames::quernScreen() {
  Canvas c(kW, kH, 0xE8D8B0);
  c.fillRect(10, 15, 200, 150, 0xF4ECD0);
  c.drawBitmap(20, 25, SampleArt::Quern36, popPalette, 2);
  c.drawText(100, 30, "CHAPTER 1", 0x603010, 2);
  // Line lengths cycle through 100, 93 and 86 pixels, which looks like ragged text and ends inside
  // the page's right edge at 210.
  for (int i = 0; i < 8; ++i) c.fillRect(100, 50 + 10 * i, 100 - 7 * (i % 3), 3, 0x806040);
  hud(c, "PAGE 1/40", 1);
  return c;
}

// The records differ on purpose from game to game: both icon sizes or one, three screenshots down
// to none, and long, short, upper-case and non-ASCII file names.
std::vector<SampleGames::Game> SampleGames::games() {
  std::vector<Game> out;
  {
    PopWriter pop;
    pop.addText(PopWriter::LongName, "Rocket Rescue");
    pop.addText(PopWriter::Author, "Quernfold Sample Games");
    pop.addText(PopWriter::Description,
                "Fly your rocket between the planets and bring the stranded crews home before "
                "their air runs out. Three screenshots show the first levels.");
    addIcon(pop, SampleArt::Rocket36);
    addIcon(pop, SampleArt::Rocket24);
    for (int i = 0; i < 3; ++i) addShot(pop, rocketScreen(i));
    out.push_back(
        {"Rocket Rescue.pop", finish(pop, ProgramImage::build("Rocket Rescue", 0, 16 * 1024))});
  }
  {
    PopWriter pop;
    pop.addText(PopWriter::LongName, "Mole Miner");
    pop.addText(PopWriter::Author, "A. Digger");
    pop.addText(PopWriter::Description, "Dig for gold under the meadow. Mind the water!");
    addIcon(pop, SampleArt::Mole24);
    for (int i = 0; i < 2; ++i) addShot(pop, moleScreen(i));
    out.push_back({"MOLEMINE.POP", finish(pop, ProgramImage::build("Mole Miner", 0, 12 * 1024))});
  }
  {
    // Name, author and the large icon only: no description, no small icon, no screenshot.
    PopWriter pop;
    pop.addText(PopWriter::LongName, "Starfield");
    pop.addText(PopWriter::Author, "Night Sky Software");
    addIcon(pop, SampleArt::Star36);
    out.push_back({"starfield.pop", finish(pop, ProgramImage::build("Starfield", 0, 4096))});
  }
  {
    // Records the reader does not use come first and are skipped by their length; the
    // author runs to 200 characters.
    PopWriter pop;
    pop.addRecord(1, Bytes{1, 2, 3, 4, 5, 6});
    pop.addRecord(99, Bytes(40, 0xAB));
    std::string author = "Written by the Guild of Millers, Quernfold Valley, with chapters by ";
    while (author.size() < 200) author += "many hands, ";
    // The opening words have 68 characters and eleven repeats of 12 bring them to exactly 200, so
    // this trims something only if the wording changes.
    author.resize(200);
    pop.addText(PopWriter::Author, author);
    pop.addText(PopWriter::LongName, "The Long Story of the Quern");
    pop.addText(PopWriter::Description,
                "An adventure in forty pages. The old quern of the valley has stopped turning and "
                "nobody knows why. Walk the mill road, talk to the millers and the river folk, and "
                "find out who took the iron spindle. Every choice you make changes the story.");
    addIcon(pop, SampleArt::Quern24);
    addIcon(pop, SampleArt::Quern36);
    addShot(pop, quernScreen());
    out.push_back({"The Long Story of the Quern.pop",
                   finish(pop, ProgramImage::build("Quern Story", 0, 8192))});
  }
  {
    PopWriter pop;
    pop.addText(PopWriter::LongName, "Puzzle Box");
    pop.addText(PopWriter::Author, "Square Peg");
    pop.addText(PopWriter::Description, "Slide the coloured tiles until every row matches.");
    addIcon(pop, SampleArt::Puzzle24);
    out.push_back({"Puzzle Box.pop", finish(pop, ProgramImage::build("Puzzle Box", 0, 2048))});
  }
  {
    // Name, author and description with letters beyond ASCII (UTF-8): the fonts show a block
    // for each of them.
    PopWriter pop;
    // Each accented letter takes two bytes in UTF-8, so this name has 10 letters but 12 bytes.
    pop.addText(PopWriter::LongName, "Caf\u00e9 Cr\u00e8me");
    pop.addText(PopWriter::Author, "Zo\u00eb Br\u00f6nte");
    pop.addText(
        PopWriter::Description,
        "Serve cr\u00e8me br\u00fbl\u00e9e and caf\u00e9 au lait before the customers leave. "
        "Every letter the fonts lack shows as one block.");
    addIcon(pop, SampleArt::Puzzle24);
    out.push_back(
        {"Caf\u00e9 Cr\u00e8me.pop", finish(pop, ProgramImage::build("Cafe Creme", 0, 2048))});
  }
  return out;
}

std::vector<SampleGames::Game> SampleGames::damaged() {
  std::vector<Game> out;
  {
    // The small icon's record promises 288 bytes; the file ends after 100 of them.
    PopWriter pop;
    pop.addText(PopWriter::LongName, "Icon Cut Short");
    pop.addText(PopWriter::Author, "Damaged Files Inc.");
    Bytes b = pop.bytes();
    // The record is put together by hand as type, length and data, because the length has to
    // disagree with the data. The +2 below skips the bitmap's width and height bytes.
    put32(b, PopWriter::Icon24);
    put32(b, 288);
    b.insert(b.end(), SampleArt::Puzzle24 + 2, SampleArt::Puzzle24 + 102);
    out.push_back({"Icon cut short.pop", b});
  }
  {
    // A name without its zero byte, running on for 6000 bytes to the end of the file.
    Bytes b;
    put32(b, PopWriter::LongName);
    // The length says 16 while 6000 letters follow, so neither the length nor a terminator matches
    // where the text really ends.
    put32(b, 16);
    for (int i = 0; i < 6000; ++i) b.push_back(uint8_t('A' + i % 26));
    out.push_back({"Endless name.pop", b});
  }
  {
    // A record whose length points far past the end of the file, before the author.
    PopWriter pop;
    pop.addText(PopWriter::LongName, "Record Past The End");
    Bytes b = pop.bytes();
    put32(b, 99);
    // Just 16 below 2^31: adding a file offset of 16 or more leaves the signed 32-bit range.
    put32(b, 0x7FFFFFF0);
    PopWriter rest;
    rest.addText(PopWriter::Author, "Never Found");
    const Bytes restBytes = rest.bytes();
    // The author record itself is well formed; what hides it is the length in front of it.
    b.insert(b.end(), restBytes.begin(), restBytes.end());
    out.push_back({"Record past the end.pop", b});
  }
  {
    // A screenshot that stops after 100 of its 176 rows.
    PopWriter pop;
    pop.addText(PopWriter::LongName, "Screenshot Cut Short");
    pop.addText(PopWriter::Author, "Damaged Files Inc.");
    addIcon(pop, SampleArt::Rocket24);
    addShot(pop, rocketScreen(0));
    Bytes b = pop.bytes();
    // A row is 220 pixels of two bytes, 440 in all, and 176 - 100 = 76 rows are dropped. The cut
    // hits the screenshot because it is the last thing added and no program image follows.
    b.resize(b.size() - 76 * 440);
    out.push_back({"Screenshot cut short.pop", b});
  }
  return out;
}

}  // namespace samplecard
