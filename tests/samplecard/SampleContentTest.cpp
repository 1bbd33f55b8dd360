// The sample content formats, checked byte by byte and, for the pictures, against ImageMagick.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BmpWriter.h"
#include "CardWriter.h"
#include "EepromImage.h"
#include "LoaderImage.h"
#include "ProgramImage.h"
#include "SampleArt.h"
#include "SampleCard.h"
#include "SampleGames.h"
#include "SamplePictures.h"
#include "SampleTunes.h"
#include "ToneSynth.h"
#include "platform/LittleEndian.h"
#include "tests/support/HostFiles.h"

using namespace samplecard;

namespace {

using support::shellOutput;
using support::tempPath;
using support::writeHostFile;

const char* kConvert = QUERNFOLD_CONVERT;

// The picture as ImageMagick decodes the file: 8-bit red, green, blue per pixel, from the top.
std::string decodeWithImageMagick(const Bytes& bmp, const std::string& name) {
  std::string path = tempPath(name + ".bmp");
  writeHostFile(path, bmp);
  int status = -1;
  std::string rgb =
      shellOutput(std::string(kConvert) + " '" + path + "' -depth 8 rgb:- 2>/dev/null", &status);
  std::remove(path.c_str());
  EXPECT_EQ(status, 0) << name;
  return rgb;
}

struct Record {
  uint32_t id;
  uint32_t length;
  size_t offset;
};

// Walks a POP file's records up to the program image; *imageAt gets where it starts.
std::vector<Record> walkPop(const Bytes& b, size_t* imageAt) {
  std::vector<Record> out;
  size_t off = 0;
  *imageAt = 0;
  while (off + 8 <= b.size()) {
    uint32_t id = peek32(b, off);
    if (id == 0x10008000) {
      *imageAt = off;
      break;
    }
    uint32_t len = peek32(b, off + 4);
    out.push_back({id, len, off + 8});
    off += 8 + size_t(len);
  }
  return out;
}

const SampleGames::Game& game(const std::vector<SampleGames::Game>& games,
                              const std::string& name) {
  for (const auto& g : games)
    if (g.fileName == name) return g;
  ADD_FAILURE() << "no game " << name;
  static SampleGames::Game none;
  return none;
}

}  // namespace

TEST(SampleBmp, ImageMagickReadsEveryLayoutAsDrawn) {
  struct Case {
    const char* name;
    Canvas picture;
    BmpOptions options;
  };
  BmpOptions topDown;
  topDown.topDown = true;
  BmpOptions bits32;
  bits32.bitsPerPixel = 32;
  Case cases[] = {
      {"bottom-up 100x50", SamplePictures::orientation(100, 50), {}},
      {"top-down 100x50", SamplePictures::orientation(100, 50), topDown},
      {"21 wide, padded rows", SamplePictures::stripes(21, 120), {}},
      {"320x240", SamplePictures::landscape(320, 240), {}},
      {"odd sizes top-down", SamplePictures::flower(33, 7), topDown},
      {"32 bits", SamplePictures::flower(40, 30), bits32},
  };
  for (const Case& c : cases) {
    std::string rgb = decodeWithImageMagick(BmpWriter::encode(c.picture, c.options), c.name);
    ASSERT_EQ(rgb.size(), size_t(c.picture.width()) * c.picture.height() * 3) << c.name;
    int wrong = 0;
    for (int y = 0; y < c.picture.height(); ++y)
      for (int x = 0; x < c.picture.width(); ++x) {
        size_t i = (size_t(y) * c.picture.width() + x) * 3;
        uint32_t got = uint32_t(uint8_t(rgb[i])) << 16 | uint32_t(uint8_t(rgb[i + 1])) << 8 |
                       uint8_t(rgb[i + 2]);
        if (got != c.picture.at(x, y)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

TEST(SampleBmp, HeaderFieldsOfTheDamagedSamples) {
  Canvas pic = SamplePictures::flower(40, 30);
  BmpOptions planes, rle;
  planes.planes = 2;
  rle.compression = 1;
  Bytes good = BmpWriter::encode(pic), twoPlanes = BmpWriter::encode(pic, planes),
        compressed = BmpWriter::encode(pic, rle);
  auto u16 = [](const Bytes& b, size_t at) { return unsigned{LittleEndian::read16(&b[at])}; };
  EXPECT_EQ(u16(good, 0), 0x4D42u);
  EXPECT_EQ(peek32(good, 10), 54u);
  EXPECT_EQ(u16(good, 26), 1u);
  EXPECT_EQ(u16(good, 28), 24u);
  EXPECT_EQ(peek32(good, 30), 0u);
  EXPECT_EQ(u16(twoPlanes, 26), 2u);
  EXPECT_EQ(peek32(compressed, 30), 1u);
  // Rows of 21 pixels take 64 bytes (63 rounded up to a multiple of 4).
  EXPECT_EQ(BmpWriter::rowSize(21), 64u);
  EXPECT_EQ(BmpWriter::encode(SamplePictures::stripes(21, 2)).size(), 54u + 2 * 64);
  // ImageMagick refuses both damaged ones.
  int status = 0;
  for (const Bytes* b : {&twoPlanes, &compressed}) {
    std::string path = tempPath("damaged.bmp");
    writeHostFile(path, *b);
    shellOutput(std::string(kConvert) + " '" + path + "' rgb:- >/dev/null 2>&1", &status);
    EXPECT_NE(status, 0);
    std::remove(path.c_str());
  }
}

TEST(SampleSound, TunesAreUnsigned8BitAt11025Hz) {
  // The first note of Ode to Joy is E4: count its rising crossings of the middle over the
  // first quarter second (the note lasts half a second at 120 beats a minute).
  Bytes ode = SampleTunes::odeToJoy();
  ASSERT_GT(ode.size(), size_t(11025));
  int rises = 0;
  for (size_t i = 1; i < 11025 / 4; ++i)
    if (ode[i - 1] < 128 && ode[i] >= 128) ++rises;
  EXPECT_NEAR(rises / 0.25, ToneSynth::frequency(64), 12.0);  // bass below adds little
  EXPECT_NEAR(ToneSynth::frequency(64), 329.63, 0.01);

  // Silence is 128 and the sound keeps off the rails.
  Bytes rest = [] {
    ToneSynth s(120);
    s.addVoice(ToneSynth::parse("- 4 C4 4"), Wave::Square, 100);
    return s.render();
  }();
  ASSERT_EQ(rest.size(), size_t(8 * ToneSynth(120).samplesPerStep()));
  EXPECT_EQ(rest[100], 128);
  for (uint8_t s : ode) ASSERT_TRUE(s >= 1 && s <= 255);

  EXPECT_EQ(SampleTunes::scale(110250).size(), 110250u);
  EXPECT_EQ(SampleTunes::scale(11024).size(), 11024u);
}

TEST(SampleSound, WavFileHeader) {
  Bytes samples(1001, 128);
  Bytes wav = ToneSynth::wavFile(samples);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(peek32(wav, 24), 11025u);  // samples per second
  EXPECT_EQ(wav[34], 8);               // bits per sample
  EXPECT_EQ(peek32(wav, 40), 1001u);   // data length
  EXPECT_EQ(wav.size(), 44u + 1002u);  // odd data padded
  EXPECT_EQ(peek32(wav, 4), 36u + 1001u);
}

TEST(SamplePop, RecordsOfTheGames) {
  auto games = SampleGames::games();
  struct Case {
    const char* file;
    std::vector<uint32_t> ids;
  };
  Case cases[] = {
      {"Rocket Rescue.pop", {7, 8, 9, 10, 11, 18, 18, 18}},
      {"MOLEMINE.POP", {7, 8, 9, 11, 18, 18}},
      {"starfield.pop", {7, 8, 10}},
      {"The Long Story of the Quern.pop", {1, 99, 8, 7, 9, 11, 10, 18}},
      {"Puzzle Box.pop", {7, 8, 9, 11}},
  };
  for (const Case& c : cases) {
    const Bytes& b = game(games, c.file).file;
    size_t imageAt = 0;
    auto records = walkPop(b, &imageAt);
    std::vector<uint32_t> ids;
    for (const Record& r : records) {
      ids.push_back(r.id);
      if (r.id == 10) {
        EXPECT_EQ(r.length, 648u) << c.file;
      }
      if (r.id == 11) {
        EXPECT_EQ(r.length, 288u) << c.file;
      }
      if (r.id == 18) {
        EXPECT_EQ(r.length, 77440u) << c.file;
      }
      if (r.id >= 7 && r.id <= 9) {
        EXPECT_EQ(b[r.offset + r.length - 1], 0) << c.file << " text " << r.id;
      }
    }
    EXPECT_EQ(ids, c.ids) << c.file;
    ASSERT_NE(imageAt, 0u) << c.file;
    EXPECT_EQ(peek32(b, imageAt), 0x10008000u);
  }
  // The long author is 200 characters, and the icon data is the pixel map's, two pixels a byte.
  const Bytes& quern = game(games, "The Long Story of the Quern.pop").file;
  size_t imageAt;
  auto records = walkPop(quern, &imageAt);
  EXPECT_EQ(records[2].length, 201u);
  EXPECT_EQ(std::string(quern.begin() + long(records[5].offset),
                        quern.begin() + long(records[5].offset) + 288),
            std::string(SampleArt::Quern24 + 2, SampleArt::Quern24 + 290));
  // A screenshot holds RGB565 words, little-endian, from the top-left.
  const Bytes& rocket = game(games, "Rocket Rescue.pop").file;
  records = walkPop(rocket, &imageAt);
  auto shot = SampleGames::rocketScreen(1).toRgb565();
  size_t at = records[6].offset + 2 * (100 * 220 + 50);
  EXPECT_EQ(unsigned{LittleEndian::read16(&rocket[at])}, shot[100 * 220 + 50]);
}

TEST(SamplePop, DamagedFilesAreDamagedAsIntended) {
  auto damaged = SampleGames::damaged();
  size_t imageAt;
  // The small icon's record promises more than the file holds.
  const Bytes& icon = game(damaged, "Icon cut short.pop").file;
  auto r = walkPop(icon, &imageAt);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[2].id, 11u);
  EXPECT_EQ(icon.size() - r[2].offset, 100u);
  // The name never ends.
  const Bytes& name = game(damaged, "Endless name.pop").file;
  EXPECT_EQ(std::find(name.begin() + 8, name.end(), 0), name.end());
  // A length past the end, and the screenshot cut at 100 rows.
  const Bytes& past = game(damaged, "Record past the end.pop").file;
  r = walkPop(past, &imageAt);
  EXPECT_GT(r[1].offset + r[1].length, past.size());
  const Bytes& shot = game(damaged, "Screenshot cut short.pop").file;
  r = walkPop(shot, &imageAt);
  EXPECT_EQ(r.back().id, 18u);
  EXPECT_EQ(shot.size() - r.back().offset, 100u * 440);
}

TEST(SampleImages, ProgramAndLoaderImages) {
  Bytes program = ProgramImage::build("Hello", 0, 6000);
  EXPECT_EQ(program.size(), 6000u);
  EXPECT_EQ(peek32(program, 0), 0x10008000u);
  EXPECT_EQ(peek32(program, 4), 0xC1u);  // reset handler, a Thumb address

  // The installable loader: 28 KB at 0x39000, header where the application looks first.
  Bytes loader = LoaderImage::build("L", 2, 0x39000, 0x7000, 0x3FFF4);
  EXPECT_EQ(peek32(loader, loader.size() - 8), 2u);        // version
  EXPECT_EQ(peek32(loader, loader.size() - 4), 0x39000u);  // flash start
  EXPECT_EQ(peek32(loader, 0x3FFF4 - 0x39000), LoaderImage::kSignature);
  EXPECT_EQ(peek32(loader, 0), 0x10008000u);
  EXPECT_THROW(LoaderImage::build("L", 1, 0x39000, 0x7100, 0),
               std::invalid_argument);  // past the end

  // The flash holds version 1, found at the last place looked at.
  FlashImage flash = SampleCard::flash();
  const Bytes& f = flash.bytes();
  ASSERT_EQ(f.size(), 0x40000u);
  uint32_t header = 0;
  for (uint32_t place : LoaderImage::kHeaderPlaces)
    if (!header && peek32(f, place) == LoaderImage::kSignature) header = place;
  EXPECT_EQ(header, 0x3F004u);
  uint32_t vectors = peek32(f, header + 8);
  EXPECT_EQ(vectors, 0x38000u);
  EXPECT_EQ(peek32(f, vectors), 0x10008000u);
  EXPECT_EQ(peek32(f, header + 4), 1u);
  EXPECT_EQ(f[0], 0xFF);
  EXPECT_EQ(f[0x37FFF], 0xFF);
}

TEST(SampleEeprom, CookieStoreAndSettings) {
  EepromImage e = SampleCard::eeprom();
  const Bytes& b = e.bytes();
  ASSERT_EQ(b.size(), 4096u);
  auto key = [&](int slot) { return std::string(b.begin() + 8 * slot, b.begin() + 8 * slot + 8); };
  EXPECT_EQ(key(0), "HISCORE ");
  EXPECT_EQ(key(1), "ROCKET  ");
  EXPECT_EQ(key(2), "MOLEMINE");
  EXPECT_EQ(key(3), "PUZZLEBO");
  EXPECT_EQ(b[8 * 4], 0);
  // HISCORE grew after the others took blocks 2 to 5: its third block is 6.
  const uint8_t blocks[9] = {0x80, 0x80, 0x81, 0x82, 0x82, 0x82, 0x80, 0x83, 0x00};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(b[384 + i], blocks[i]) << "block " << i;
  for (int i = 9; i < 112; ++i) ASSERT_EQ(b[384 + i] & 0x80, 0) << "block " << i;
  // HISCORE's tenth entry (bytes 63 to 69: "EVE", score 2250, 0, 10) starts in the last byte
  // of block 1 and runs on at the start of block 6.
  EXPECT_EQ(b[496 + 32 * 1 + 31], 'E');
  const uint8_t rest[6] = {'V', 'E', 0xCA, 0x08, 0, 10};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b[496 + 32 * 6 + i], rest[i]) << i;
  EXPECT_EQ(std::string(b.begin() + 496 + 32 * 2, b.begin() + 496 + 32 * 2 + 8), "LEVEL 04");
  // The settings bytes.
  EXPECT_EQ(b[4000], 160);
  EXPECT_EQ(b[4002], 3);
  EXPECT_EQ(b[4003], 5);
  EXPECT_EQ(b[4004], 0);
  EXPECT_EQ(b[4007], 0);

  // The backup of HISCORE: key, 3 blocks, blocks 0, 1 and 6 in that order.
  Bytes pck = e.backup("HISCORE");
  ASSERT_EQ(pck.size(), 12u + 3 * 32);
  EXPECT_EQ(std::string(pck.begin(), pck.begin() + 8), "HISCORE ");
  EXPECT_EQ(peek32(pck, 8), 3u);
  EXPECT_TRUE(std::equal(pck.begin() + 12, pck.begin() + 12 + 64, b.begin() + 496));
  EXPECT_TRUE(std::equal(pck.begin() + 12 + 64, pck.end(), b.begin() + 496 + 6 * 32));
  EXPECT_TRUE(e.backup("NOSUCH").empty());

  // A full key table refuses a 49th cookie; a store without free blocks refuses more data.
  EepromImage full;
  for (int i = 0; i < 48; ++i) ASSERT_TRUE(full.saveCookie("K" + std::to_string(i), Bytes(1, 1)));
  EXPECT_FALSE(full.saveCookie("ONEMORE", Bytes(1, 1)));
  EepromImage big;
  EXPECT_TRUE(big.saveCookie("BIG", Bytes(111 * 32, 7)));
  EXPECT_FALSE(big.saveCookie("TWO", Bytes(33, 7)));
  EXPECT_TRUE(big.saveCookie("ONE", Bytes(32, 7)));
}

TEST(SampleCardWriter, NamesThatDifferOnlyInCaseAreRefused) {
  // On the card they would be one entry: the second would silently replace the first.
  const std::string dir = tempPath("writer");
  CardWriter card(dir, 0);
  card.addFolder("Pictures");
  card.addText("Pictures/photo.BMP", "a");
  EXPECT_THROW(card.addText("Pictures/photo.Bmp", "b"), std::invalid_argument);
  EXPECT_THROW(card.addFolder("PICTURES"), std::invalid_argument);
  card.addText("Pictures/photo.BMP.txt", "c");  // another name
  EXPECT_EQ(card.entries().size(), 3u);
  std::filesystem::remove_all(dir);
}
